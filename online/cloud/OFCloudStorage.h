#pragma once
// The game-facing cloud-storage facade: static calls and one class-wide
// delegate that receives plain results and status codes.
//
// Each call starts the service's operation and registers its request handle
// for the facade's module (an OFClassDelegate); setDelegate(nullptr) cancels
// every outstanding request of the module, so no call-back follows. A
// delegate message is sent only to the delegate that was set when the
// request started: a delegate replaced meanwhile hears nothing of the earlier
// requests, nor does its replacement. An empty key list is reported as
// didFailDownloadKeysForCurrentUser, not as an empty array.
//
// The delegate is not owned: it must clear itself (setDelegate(nullptr))
// before it goes. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "online/kernel/net/OFRequestHandle.h"

class OFCloudStorageDelegate {
public:
    virtual ~OFCloudStorageDelegate() = default;
    virtual void didUpload() {}
    virtual void didFailUpload(int /*statusCode*/) {}
    virtual void didDownloadData(const std::string& /*blob*/) {}
    virtual void didFailDownloadData(int /*statusCode*/) {}
    virtual void didDownloadKeysForCurrentUser(const std::vector<std::string>& /*keys*/) {}
    virtual void didFailDownloadKeysForCurrentUser() {}
};

class OFCloudStorage {
public:
    static void setDelegate(OFCloudStorageDelegate* delegate);
    static OFCloudStorageDelegate* delegate();

    static core::Ref<OFRequestHandle> upload(const std::optional<std::string>& data, const std::string& key);
    static core::Ref<OFRequestHandle> downloadDataWithKey(const std::string& key);
    static core::Ref<OFRequestHandle> downloadKeysForCurrentUser();
    // The object the facade's requests are registered under.
    static const core::Object* module();
};
