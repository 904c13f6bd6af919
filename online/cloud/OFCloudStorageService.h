#pragma once
// Cloud storage: small named blobs kept on the online service per logged-in
// user, and blob transfer to the blob host with the server's upload
// parameters. A service of the client's table (made from the front's parts,
// OFServiceTable); its operations are static and use the running one
// (OFClientServices::get): with none running the cloud store refuses
// (failure(NotAcceptable)) and the blob host drops, as below.
//
// Cloud store (paths relative to "server-url"):
//  - uploadBlob: no data → failure(NotAcceptable); the data is packed into
//    the blob container when compression is on; packed data over
//    kMaxBlobBytes → failure(InsufficientStorage) (tested before the key);
//    a bad key → failure(NotAcceptable). Those refusals call the failure
//    delegate at once, send nothing and answer null. Otherwise POST
//    "/cloud_stores" with "key" (text) and "blob" (binary part); success
//    gets the caller's reply series; failure gets the status object for the
//    HTTP status (OFCloudStorageStatus::forUploadFailure).
//  - downloadBlobWithKey: a bad key → failure(NotAcceptable) at once; else an
//    authenticated GET "cloud_stores/<key>.blob"; success gets an
//    OFDataObject with the unpacked bytes (raw blobs pass unchanged); a
//    damaged container goes to failure(NotAcceptable), never to success.
//  - getIndex: GET "cloud_stores.xml"; success gets the OFCloudStorageBlob
//    series.
//  - keyIsValid: an ASCII letter, then ASCII letters, digits, '-' or '_'.
//
// Blob host:
//  - uploadS3Blob: no running service, no blob or no action URL → dropped
//    (logged with the reason; no request, no call-back). Field values with CR or LF, or a non-empty blob
//    whose packing fails → failure with an OFS3Response (no data, status 0) and nothing sent. Otherwise the
//    blob (packed by compressBlob when compression is on) is posted as the multipart body of
//    OFS3UploadParameters to the action URL. Success (2xx) and failure both
//    get an OFS3Response with the pass-through object.
//  - downloadS3Blob: GET of the URL; success gets an OFS3Response whose data
//    is unpacked when compression is on; a blob that does not unpack goes to
//    failure (its status kept, no data).
//  - compressBlob / uncompressBlob: the container, or in legacy headerless
//    mode a bare zlib stream (inflated to at most
//    OFCompressableData::kMaxUncompressedSize bytes).
//
// Main thread. The parts it is made from outlive the service.
#include <optional>
#include <string>
#include <string_view>

#include "online/client/net/OFService.h"
#include "online/cloud/OFCloudStorageStatus.h"
#include "online/cloud/OFS3UploadParameters.h"
#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/storage/OFCompressableData.h"

class OFCloudStorageService : public OFService {
public:
    static constexpr size_t kMaxBlobBytes = 262144;

    static constexpr std::string_view kServiceName = "OFCloudStorageService";

    // Reads its switches from the front's start-up settings.
    static core::Ref<OFCloudStorageService> make(const OFServiceParts& parts);
    // The running service (OFClientServices::get); null when none.
    static OFCloudStorageService* sharedInstance();

    static core::Ref<OFRequestHandle> uploadBlob(const std::optional<std::string>& data,
                                                 const std::string& key, const OFDelegate& success,
                                                 const OFDelegate& failure);
    static core::Ref<OFRequestHandle> downloadBlobWithKey(const std::string& key, const OFDelegate& success,
                                                          const OFDelegate& failure);
    static core::Ref<OFRequestHandle> getIndex(const OFDelegate& success, const OFDelegate& failure);
    static bool keyIsValid(std::string_view key);

    static void uploadS3Blob(const std::optional<std::string>& blob, const OFS3UploadParameters* parameters,
                             core::Object* passThroughUserData, const OFDelegate& success,
                             const OFDelegate& failure);
    static core::Ref<OFRequestHandle> downloadS3Blob(const std::string& url,
                                                     core::Object* passThroughUserData,
                                                     const OFDelegate& success, const OFDelegate& failure);

    // Packing of blob-host blobs; nullopt for empty data or a failure.
    std::optional<std::string> compressBlob(std::string_view data) const;
    std::optional<std::string> uncompressBlob(std::string_view data, ContainerError* error = nullptr) const;

    void disableCompression() { m_useCompression = false; }
    bool isCompressionEnabled() const { return m_useCompression; }
    void enableVerboseCompression() { m_verboseCompression = true; }
    bool isVerboseCompressionEnabled() const { return m_verboseCompression; }
    void useLegacyHeaderlessCompression() { m_useLegacyHeaderlessCompression = true; }
    bool isUsingLegacyHeaderlessCompression() const { return m_useLegacyHeaderlessCompression; }
    OFHttpService& getS3HttpService() const { return *m_s3HttpService; }

protected:
    OFCloudStorageService();
    ~OFCloudStorageService() override;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    void onUploadFailure(core::Object* loader, core::Object* nextCall);
    void onBlobDownloaded(core::Object* loader, core::Object* callbacks);
    void onDownloadFailure(core::Object* loader, core::Object* nextCall);
    void onS3BlobDownloaded(core::Object* response, core::Object* callbacks);

    core::Ref<OFHttpService> m_s3HttpService;
    bool m_useCompression = true;
    bool m_verboseCompression = false;
    bool m_useLegacyHeaderlessCompression = false;
};
