#include "online/cloud/OFCloudStorage.h"

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/cloud/OFCloudStorageBlob.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/kernel/net/OFS3Response.h"

namespace {

OFCloudStorageDelegate* s_delegate = nullptr;

int codeOf(core::Object* status) {
    auto* s = dynamic_cast<OFCloudStorageStatus*>(status);
    return s ? s->getStatusCode() : OFCloudStorageStatus::notFound()->getStatusCode();
}

// The target of the facade's call-backs; it forwards to the delegate.
class FacadeTarget : public core::Object, public OFCallbackable {
public:
    static FacadeTarget* shared() {
        static const core::Ref<FacadeTarget> target(new FacadeTarget);
        return target.get();
    }
    bool canReceiveCallbacksNow() override { return true; }

    void uploadSuccess(core::Object*, core::Object*) {
        if (s_delegate) s_delegate->didUpload();
    }
    void uploadFail(core::Object* status, core::Object*) {
        if (s_delegate) s_delegate->didFailUpload(codeOf(status));
    }
    void downloadSuccess(core::Object* data, core::Object*) {
        auto* d = dynamic_cast<OFDataObject*>(data);
        if (s_delegate && d) s_delegate->didDownloadData(d->bytes);
    }
    void downloadFail(core::Object* status, core::Object*) {
        if (s_delegate) s_delegate->didFailDownloadData(codeOf(status));
    }
    void keysSuccess(core::Object* result, core::Object*) {
        if (!s_delegate) return;
        std::vector<std::string> keys;
        if (auto* series = dynamic_cast<OFPaginatedSeries*>(result))
            for (size_t i = 0; i < series->count(); ++i)
                if (auto* blob = dynamic_cast<OFCloudStorageBlob*>(series->objectAtIndex(i)))
                    keys.push_back(blob->keyStr());
        if (keys.empty())
            s_delegate->didFailDownloadKeysForCurrentUser();
        else
            s_delegate->didDownloadKeysForCurrentUser(keys);
    }
    void keysFail(core::Object*, core::Object*) {
        if (s_delegate) s_delegate->didFailDownloadKeysForCurrentUser();
    }

private:
    FacadeTarget() = default;
};

#define FACADE(method) OFDelegate(FacadeTarget::shared(), CORE_SELECTOR(FacadeTarget, method))

core::Ref<OFRequestHandle> registered(core::Ref<OFRequestHandle> handle) {
    if (handle) OFRequestHandlesForModule::addHandle(handle.get(), OFCloudStorage::module());
    return handle;
}

}  // namespace

const core::Object* OFCloudStorage::module() {
    return FacadeTarget::shared();
}

void OFCloudStorage::setDelegate(OFCloudStorageDelegate* delegate) {
    s_delegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAndDropRequestsForModule(module());
}

OFCloudStorageDelegate* OFCloudStorage::delegate() {
    return s_delegate;
}

core::Ref<OFRequestHandle> OFCloudStorage::upload(const std::optional<std::string>& data,
                                                  const std::string& key) {
    return registered(
        OFCloudStorageService::uploadBlob(data, key, FACADE(uploadSuccess), FACADE(uploadFail)));
}

core::Ref<OFRequestHandle> OFCloudStorage::downloadDataWithKey(const std::string& key) {
    return registered(
        OFCloudStorageService::downloadBlobWithKey(key, FACADE(downloadSuccess), FACADE(downloadFail)));
}

core::Ref<OFRequestHandle> OFCloudStorage::downloadKeysForCurrentUser() {
    return registered(OFCloudStorageService::getIndex(FACADE(keysSuccess), FACADE(keysFail)));
}
