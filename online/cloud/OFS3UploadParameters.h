#pragma once
// The server's instructions for uploading one blob to the blob host
// (element "blob_upload_parameters"): the absolute URL to post to and the
// five form fields that must go with the file. The values come from the
// server; the client never makes them.
//
// createS3HttpBodyForBlob writes the multipart body byte for byte: a part per
// field in the order key, AWSAccessKeyId, acl, policy, signature, then the
// file part (filename "test.blob", media type written in double quotes),
// then the closing marker with no line break after it; the boundary is
// getMultiPartBoundary(). A field value holding CR or LF, or a value or the
// blob holding the boundary's delimiter line, could forge or cut parts, so
// such an upload is refused (refusalFor).
//
// Owned by the record that carries it; main thread.
#include <string>
#include <string_view>

#include "online/client/resource/OFResource.h"

class OFS3UploadParameters : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceDiscoveredNotification() const override {
        return "s3_upload_parameters_discovered";
    }
    const char* getResourceName() const override { return "blob_upload_parameters"; }
    const OFResourceDataMap& getDataMap() const override;

    static std::string_view getMultiPartBoundary() { return "8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff"; }
    static std::string getBoundaryMarkerStart();  // "--B\r\n"
    static std::string getBoundaryMarkerEnd();    // "--B--"
    static std::string_view getHeaderSpacer() { return "\r\n"; }

    std::string createS3HttpBodyForBlob(std::string_view blob) const;
    static void addParamToData(std::string& body, std::string_view boundaryStart, std::string_view name,
                               std::string_view value);
    // Why the body for `blob` could not be written faithfully (a field value
    // with CR or LF, a value or the blob holding the delimiter line); empty
    // when it can.
    std::string refusalFor(std::string_view blob) const;

    // A record with the given values (tests and the server-side fakes).
    static core::Ref<OFS3UploadParameters> with(std::string action, std::string key, std::string accessKeyId,
                                                std::string acl, std::string policy, std::string signature);

    const std::string& action() const { return m_action; }
    const std::string& key() const { return m_key; }
    const std::string& AWSAccessKeyId() const { return m_accessKeyId; }
    const std::string& acl() const { return m_acl; }
    const std::string& policy() const { return m_policy; }
    const std::string& signature() const { return m_signature; }
    void setAction(const std::string& v) { m_action = v; }
    void setKey(const std::string& v) { m_key = v; }
    void setAWSAccessKeyId(const std::string& v) { m_accessKeyId = v; }
    void setAcl(const std::string& v) { m_acl = v; }
    void setPolicy(const std::string& v) { m_policy = v; }
    void setSignature(const std::string& v) { m_signature = v; }

protected:
    OFS3UploadParameters() = default;

private:
    static core::Ref<core::Object> create();
    std::string m_action;
    std::string m_key;
    std::string m_accessKeyId;
    std::string m_acl;
    std::string m_policy;
    std::string m_signature;
};
