/*
 * Turns the cloud-storage service's object-carrying call-backs into plain delegate messages. Each
 * request method wraps a success and a failure lambda in cloudReporting, hands both to
 * OFCloudStorageService and passes the handle that comes back through registered. The lambdas
 * unpack the result by dynamic_cast, so the delegate sees only strings, key lists and integer
 * codes. All of them share the one class-wide delegate object behind cloudDelegate().
 */
#include "online/cloud/OFCloudStorage.h"

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/cloud/OFCloudStorageBlob.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/kernel/net/OFS3Response.h"

namespace {

using CloudDelegate = OFCloudStorageDelegate;

// The class-wide delegate; the facade's requests are filed under its module.
OFClassDelegate<CloudDelegate>& cloudDelegate() {
    return OFClassDelegateOf<CloudDelegate>();
}

// A null status and an object of another type both yield the not-found code, since dynamic_cast
// gives null for either; the failure messages thus have a number to pass in every case.
int codeOf(core::Object* status) {
    auto* s = dynamic_cast<OFCloudStorageStatus*>(status);
    return s ? s->getStatusCode() : OFCloudStorageStatus::notFound()->getStatusCode();
}

// A call-back of one request that reports to the delegate set now, while it
// is still the one set.
OFDelegate cloudReporting(std::function<void(CloudDelegate&, core::Object* result)> report) {
    return cloudDelegate().reporting(std::move(report));
}

// The handle can be empty: the service returns {} when it refuses a request at once, and it has
// then already invoked the failure delegate.
core::Ref<OFRequestHandle> registered(core::Ref<OFRequestHandle> handle) {
    return cloudDelegate().file(std::move(handle));
}

}  // namespace

const core::Object* OFCloudStorage::module() {
    return cloudDelegate().module();
}

void OFCloudStorage::setDelegate(OFCloudStorageDelegate* delegate) {
    cloudDelegate().set(delegate);
}

OFCloudStorageDelegate* OFCloudStorage::delegate() {
    return cloudDelegate().get();
}

core::Ref<OFRequestHandle> OFCloudStorage::upload(const std::optional<std::string>& data,
                                                  const std::string& key) {
    return registered(OFCloudStorageService::uploadBlob(
        data, key, cloudReporting([](CloudDelegate& d, core::Object*) { d.didUpload(); }),
        cloudReporting([](CloudDelegate& d, core::Object* status) { d.didFailUpload(codeOf(status)); })));
}

core::Ref<OFRequestHandle> OFCloudStorage::downloadDataWithKey(const std::string& key) {
    // The bytes arrive unpacked: where compression is on, the service's onBlobDownloaded has
    // undone it before this success call-back runs.
    return registered(OFCloudStorageService::downloadBlobWithKey(
        key, cloudReporting([](CloudDelegate& d, core::Object* data) {
            if (auto* bytes = dynamic_cast<OFDataObject*>(data)) d.didDownloadData(bytes->bytes);
        }),
        cloudReporting(
            [](CloudDelegate& d, core::Object* status) { d.didFailDownloadData(codeOf(status)); })));
}

core::Ref<OFRequestHandle> OFCloudStorage::downloadKeysForCurrentUser() {
    return registered(OFCloudStorageService::getIndex(
        cloudReporting([](CloudDelegate& d, core::Object* result) {
            std::vector<std::string> keys;
            if (auto* series = dynamic_cast<OFPaginatedSeries*>(result))
                for (size_t i = 0; i < series->count(); ++i)
                    if (auto* blob = dynamic_cast<OFCloudStorageBlob*>(series->objectAtIndex(i)))
                        keys.push_back(blob->keyStr());
            // Entries that are not blobs were skipped and a result that is no series left the list
            // empty, so either case can end here as a failure, just as a user without keys does.
            if (keys.empty())
                d.didFailDownloadKeysForCurrentUser();
            else
                d.didDownloadKeysForCurrentUser(keys);
        }),
        cloudReporting([](CloudDelegate& d, core::Object*) { d.didFailDownloadKeysForCurrentUser(); })));
}
