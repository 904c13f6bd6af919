/*
 * Checks and writes the multipart form that carries one blob to the blob host. The values arrive
 * through the setters in the data map, or together through with(). The body writer tests nothing
 * itself, so refusalFor has to be asked first, with the same blob that will be written.
 */
#include "online/cloud/OFS3UploadParameters.h"

#include "online/kernel/oauth/OAuthURLRequest.h"

const OFResourceClass OFS3UploadParameters::kClass{"OFS3UploadParameters", &OFS3UploadParameters::create};

core::Ref<core::Object> OFS3UploadParameters::create() {
    return core::Ref<core::Object>(new OFS3UploadParameters);
}

core::Ref<OFS3UploadParameters> OFS3UploadParameters::with(std::string action, std::string key,
                                                           std::string accessKeyId, std::string acl,
                                                           std::string policy, std::string signature) {
    core::Ref<OFS3UploadParameters> p(new OFS3UploadParameters);
    p->m_action = std::move(action);
    p->m_key = std::move(key);
    p->m_accessKeyId = std::move(accessKeyId);
    p->m_acl = std::move(acl);
    p->m_policy = std::move(policy);
    p->m_signature = std::move(signature);
    return p;
}

const OFResourceDataMap& OFS3UploadParameters::getDataMap() const {
    // Built on the first call and shared between records; it holds setters, not values of a
    // particular record.
    static const OFPointer<OFResourceDataMap> map = [] {
        using P = OFS3UploadParameters;
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("action", OFResourceDataMap::makeSetter(&P::setAction), nullptr);
        m->addField("key", OFResourceDataMap::makeSetter(&P::setKey), nullptr);
        m->addField("AWSAccessKeyId", OFResourceDataMap::makeSetter(&P::setAWSAccessKeyId), nullptr);
        m->addField("acl", OFResourceDataMap::makeSetter(&P::setAcl), nullptr);
        m->addField("policy", OFResourceDataMap::makeSetter(&P::setPolicy), nullptr);
        m->addField("signature", OFResourceDataMap::makeSetter(&P::setSignature), nullptr);
        return m;
    }();
    return *map;
}

std::string OFS3UploadParameters::getBoundaryMarkerStart() {
    return "--" + std::string(getMultiPartBoundary()) + "\r\n";
}

std::string OFS3UploadParameters::getBoundaryMarkerEnd() {
    return "--" + std::string(getMultiPartBoundary()) + "--";
}

void OFS3UploadParameters::addParamToData(std::string& body, std::string_view boundaryStart,
                                          std::string_view name, std::string_view value) {
    body += boundaryStart;
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\n";
    // The line break above closes the header line; this one makes the empty line that separates
    // the part's headers from its value.
    body += getHeaderSpacer();
    body += value;
    // This break belongs to the next delimiter, not to the value, so an empty value still forms a
    // complete part.
    body += "\r\n";
}

std::string OFS3UploadParameters::createS3HttpBodyForBlob(std::string_view blob) const {
    const std::string start = getBoundaryMarkerStart();
    std::string body;
    // 512 is only a starting size for the fields and headers; longer values make the string grow.
    body.reserve(512 + blob.size());
    addParamToData(body, start, "key", m_key);
    addParamToData(body, start, "AWSAccessKeyId", m_accessKeyId);
    addParamToData(body, start, "acl", m_acl);
    addParamToData(body, start, "policy", m_policy);
    addParamToData(body, start, "signature", m_signature);
    body += start;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"test.blob\"\r\n";
    body += "Content-Type: \"application/octet-stream\"\r\n";
    body += getHeaderSpacer();
    body += blob;
    body += "\r\n";
    body += getBoundaryMarkerEnd();
    return body;
}

std::string OFS3UploadParameters::refusalFor(std::string_view blob) const {
    // The action is left out because it is the target URL and is not written into the body.
    for (const std::string* v : {&m_key, &m_accessKeyId, &m_acl, &m_policy, &m_signature}) {
        // Tested before the boundary, so a value with both faults is reported as a line break. The
        // blob gets no such test: a file part may hold CR and LF.
        if (v->find_first_of("\r\n") != std::string::npos) return "a form field holds a line break";
        if (OAuth::holdsMultipartDelimiter(*v, getMultiPartBoundary()))
            return "a form field holds the boundary line";
    }
    if (OAuth::holdsMultipartDelimiter(blob, getMultiPartBoundary()))
        return "the blob holds the boundary line";
    return {};
}
