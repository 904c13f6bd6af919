/*
 * Moves a user's blobs to and from two kinds of store: keyed entries under the API's cloud_stores
 * path, and S3 targets reached through a separate HTTP service. The static entry points look up
 * the shared instance, check their input and start a request; the member call-backs then turn the
 * raw loader or response into a status or unpacked bytes before invoking the caller's delegates.
 * Uploads pack the data and downloads unpack it under the same m_useCompression switch, so both
 * sides must agree on it. The bare zlib form is a further switch that affects only compressBlob
 * and uncompressBlob, which the S3 path uses.
 */
#include "online/cloud/OFCloudStorageService.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFServiceCallbacks.h"
#include "online/cloud/OFCloudStorageBlob.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "platform/core/Log.h"

namespace {

// Explicit ranges keep the test independent of the locale and reject the bytes of non-ASCII UTF-8
// characters, even where char is signed.
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives 0 when there is no HTTP status to read: the object is no loader, or its request ended
// without a response.
int statusOf(core::Object* loader) {
    auto* l = dynamic_cast<OAuthAPIRequestLoader*>(loader);
    return l && l->oauthResponse().urlResponse ? l->statusCode() : 0;
}

void fail(const OFDelegate& failure, core::Object* status) {
    failure.invoke(status);
}

}  // namespace

OFCloudStorageService::OFCloudStorageService() : m_s3HttpService(OFHttpService::service("", false)) {}

// Requests still in flight may hold a delegate that targets this object, as downloadS3Blob's do,
// so they are cancelled before it goes.
OFCloudStorageService::~OFCloudStorageService() {
    m_s3HttpService->cancelAllRequests();
}

core::Ref<OFCloudStorageService> OFCloudStorageService::make(const OFServiceParts& parts) {
    core::Ref<OFCloudStorageService> service =
        bound(core::Ref<OFCloudStorageService>(new OFCloudStorageService), parts);
    // The switches of the client's start-up settings.
    const core::Value::Dictionary& settings = parts.front.startupSettings();
    using namespace ZaruZudivSettings;
    // A setting that is absent counts as false, so each switch stays at its default unless it is
    // turned on explicitly.
    if (flag(settings, kDisableCloudStorageCompression).value_or(false)) service->disableCompression();
    if (flag(settings, kOutputCloudStorageCompressionRatio).value_or(false))
        service->enableVerboseCompression();
    if (flag(settings, kCloudStorageLegacyHeaderlessCompression).value_or(false))
        service->useLegacyHeaderlessCompression();
    return service;
}

OFCloudStorageService* OFCloudStorageService::sharedInstance() {
    return OFClientServices::get<OFCloudStorageService>();
}

void OFCloudStorageService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("cloud_store", &OFCloudStorageBlob::kClass);
}

// The key becomes part of a URL path in downloadBlobWithKey, and this rule keeps out slashes, dots
// and spaces. "save_1" and "a" pass; "1save", "a.b" and the empty key do not. The empty test must
// come first, as front() on an empty view is undefined.
bool OFCloudStorageService::keyIsValid(std::string_view key) {
    if (key.empty() || !isAsciiLetter(key.front())) return false;
    for (char c : key.substr(1))
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-' && c != '_') return false;
    return true;
}

core::Ref<OFRequestHandle> OFCloudStorageService::uploadBlob(const std::optional<std::string>& data,
                                                             const std::string& key,
                                                             const OFDelegate& success,
                                                             const OFDelegate& failure) {
    OFCloudStorageService* self = sharedInstance();
    // Absent data is refused here, while a present but empty string goes on. Each refusal in this
    // method invokes the failure delegate before the method returns an empty handle.
    if (!data || !self) {
        fail(failure, OFCloudStorageStatus::notAcceptable());
        return {};
    }
    const std::string sent =
        self->m_useCompression ? OFCompressableData::serializedDataFromData(*data) : *data;
    // The limit applies to the bytes as sent, so a larger blob passes if it packs down to
    // kMaxBlobBytes or less. Being tested before the key, an oversized blob with a bad key reports
    // insufficient storage.
    if (sent.size() > kMaxBlobBytes) {
        fail(failure, OFCloudStorageStatus::insufficientStorage());
        return {};
    }
    if (!keyIsValid(key)) {
        fail(failure, OFCloudStorageStatus::notAcceptable());
        return {};
    }
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    writer->addAsciiParameter("key", key);
    writer->addBlobParameter("blob", OFData(sent.begin(), sent.end()));
    // Success goes straight to the caller, but failure is routed through onUploadFailure with the
    // caller's delegate chained behind it, so that the loader is replaced by a status object.
    return self->postAction("/cloud_stores", writer.get(), success,
                            OFDelegate(self, CORE_SELECTOR(OFCloudStorageService, onUploadFailure), failure),
                            0, nullptr);
}

void OFCloudStorageService::onUploadFailure(core::Object* loader, core::Object* nextCall) {
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall))
        next->invokeWith(OFCloudStorageStatus::forUploadFailure(statusOf(loader)));
}

core::Ref<OFRequestHandle> OFCloudStorageService::downloadBlobWithKey(const std::string& key,
                                                                      const OFDelegate& success,
                                                                      const OFDelegate& failure) {
    OFCloudStorageService* self = sharedInstance();
    if (!keyIsValid(key) || !self || !self->provider()) {
        fail(failure, OFCloudStorageStatus::notAcceptable());
        return {};
    }
    // The success step carries both of the caller's delegates, because a request that succeeds can
    // still fail later, when onBlobDownloaded unpacks the bytes.
    return self->provider()->performAction(
        "cloud_stores/" + key + ".blob", {}, "GET",
        OFDelegate(self, CORE_SELECTOR(OFCloudStorageService, onBlobDownloaded),
                   OFServiceCallbacks::with(success, failure).get()),
        OFDelegate(self, CORE_SELECTOR(OFCloudStorageService, onDownloadFailure), failure), 0, nullptr, true);
}

void OFCloudStorageService::onBlobDownloaded(core::Object* loader, core::Object* callbacks) {
    auto* next = dynamic_cast<OFServiceCallbacks*>(callbacks);
    auto* l = dynamic_cast<OAuthAPIRequestLoader*>(loader);
    if (!next || !l) return;
    if (!m_useCompression) {
        next->success.invoke(OFDataObject::withBytes(l->data()).get());
        return;
    }
    ContainerError error = ContainerError::None;
    std::optional<std::string> blob =
        OFCompressableData::uncompressedDataFromSerializedData(l->data(), &error);
    // The HTTP request succeeded but the bytes could not be unpacked, so the caller's failure
    // delegate gets a not-acceptable status instead of damaged data.
    if (!blob) {
        core::log("Cloud storage: the downloaded blob was refused: %s", describeContainerError(error));
        next->failure.invoke(OFCloudStorageStatus::notAcceptable());
        return;
    }
    next->success.invoke(OFDataObject::withBytes(std::move(*blob)).get());
}

void OFCloudStorageService::onDownloadFailure(core::Object* loader, core::Object* nextCall) {
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall))
        next->invokeWith(OFCloudStorageStatus::forDownloadFailure(statusOf(loader)));
}

core::Ref<OFRequestHandle> OFCloudStorageService::getIndex(const OFDelegate& success,
                                                           const OFDelegate& failure) {
    OFCloudStorageService* self = sharedInstance();
    if (!self) {
        // No status object is at hand, so the failure delegate must accept null.
        fail(failure, nullptr);
        return {};
    }
    return self->getAction("cloud_stores.xml", nullptr, success, failure, 0, nullptr);
}

std::optional<std::string> OFCloudStorageService::compressBlob(std::string_view data) const {
    // Empty input gives nullopt, which uploadS3Blob would take for a packing failure; it therefore
    // calls this only for blobs with content.
    if (data.empty()) return std::nullopt;
    if (!m_useLegacyHeaderlessCompression) return OFCompressableData::serializedDataFromData(data);
    std::optional<std::string> stream = deflateBareZlib(data);
    // The ratio is logged for the bare form only. Data is not empty here, so the division is
    // defined: 1000 bytes packed into 250 log 25 percent.
    if (stream && m_verboseCompression)
        core::log("ZaruZudiv: BLOB compressed. Compressed size is %d percent of original size.",
                  int(stream->size() * 100 / data.size()));
    return stream;
}

std::optional<std::string> OFCloudStorageService::uncompressBlob(std::string_view data,
                                                                 ContainerError* error) const {
    if (data.empty()) return std::nullopt;
    // The form is chosen by the current switch, not detected from the data, so a blob must be read
    // under the same setting it was packed with.
    if (!m_useLegacyHeaderlessCompression)
        return OFCompressableData::uncompressedDataFromSerializedData(data, error);
    return inflateBareZlib(data, OFCompressableData::kMaxUncompressedSize, error);
}

void OFCloudStorageService::uploadS3Blob(const std::optional<std::string>& blob,
                                         const OFS3UploadParameters* parameters,
                                         core::Object* passThroughUserData, const OFDelegate& success,
                                         const OFDelegate& failure) {
    OFCloudStorageService* self = sharedInstance();
    // These cases end with a log line only; neither delegate is invoked.
    if (!self || !blob || !parameters || parameters->action().empty()) {
        core::log("Blob upload dropped: %s", !self  ? "the cloud-storage service is not running"
                                             : blob ? "the upload parameters name no target"
                                                    : "there is no blob");
        return;
    }
    // Reports a refusal in the shape of a response with no data and status 0, still carrying the
    // caller's user data so that it can tell which upload failed.
    const auto refuse = [&](const char* why) {
        core::log("Blob upload to %s refused: %s", parameters->action().c_str(), why);
        failure.invoke(OFS3Response::response({}, passThroughUserData, 0).get());
    };
    std::string packed = *blob;
    if (self->m_useCompression && !blob->empty()) {
        std::optional<std::string> compressed = self->compressBlob(*blob);
        if (!compressed) return refuse("the blob could not be packed");
        packed = std::move(*compressed);
    }
    // The check runs on the packed bytes, since those are what the form body will contain.
    if (const std::string why = parameters->refusalFor(packed); !why.empty()) return refuse(why.c_str());
    self->m_s3HttpService->startRequest(
        parameters->action(), "POST", parameters->createS3HttpBodyForBlob(packed), std::nullopt, std::nullopt,
        passThroughUserData, std::string(OFS3UploadParameters::getMultiPartBoundary()),
        new OFBlobDownloadObserver(success, failure, true));
}

core::Ref<OFRequestHandle> OFCloudStorageService::downloadS3Blob(const std::string& url,
                                                                 core::Object* passThroughUserData,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    OFCloudStorageService* self = sharedInstance();
    if (!self) {
        failure.invoke(OFS3Response::response({}, passThroughUserData, 0).get());
        return {};
    }
    // The observer's success goes through onS3BlobDownloaded for unpacking, while a failed request
    // reaches the caller's failure delegate directly.
    auto request = self->m_s3HttpService->startRequest(
        url, "GET", std::nullopt, std::nullopt, std::nullopt, passThroughUserData, std::nullopt,
        new OFBlobDownloadObserver(OFDelegate(self, CORE_SELECTOR(OFCloudStorageService, onS3BlobDownloaded),
                                              OFServiceCallbacks::with(success, failure).get()),
                                   failure, true));
    return OFRequestHandle::requestHandle(request.get());
}

void OFCloudStorageService::onS3BlobDownloaded(core::Object* response, core::Object* callbacks) {
    auto* next = dynamic_cast<OFServiceCallbacks*>(callbacks);
    auto* r = dynamic_cast<OFS3Response*>(response);
    if (!next || !r) return;
    // An empty body is passed on untouched: uploadS3Blob leaves empty blobs unpacked, and
    // uncompressBlob would answer nullopt and turn the download into a failure.
    if (m_useCompression && !r->data.empty()) {
        ContainerError error = ContainerError::None;
        std::optional<std::string> blob = uncompressBlob(r->data, &error);
        if (!blob) {
            core::log("Blob download refused: %s", describeContainerError(error));
            // The status code and user data of the real response are kept; only the unusable bytes
            // are left out.
            next->failure.invoke(OFS3Response::response({}, r->userParam.get(), r->statusCode).get());
            return;
        }
        // Replaced in place, so the caller receives the same response object with its status and
        // user data, now holding the unpacked bytes.
        r->data = std::move(*blob);
    }
    next->success.invoke(r);
}
