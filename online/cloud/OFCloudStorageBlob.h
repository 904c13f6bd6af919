#pragma once
// One entry of the user's cloud-store key list: element "cloud_store" with
// "user_id" and "key". Owned by the series that holds it; main thread.
#include <string>

#include "online/client/resource/OFResource.h"

class OFCloudStorageBlob : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_cloud_storage_blob_discovered";
    }
    const char* getResourceName() const override { return "cloud_store"; }
    const OFResourceDataMap& getDataMap() const override;

    const std::string& userId() const { return m_userId; }
    const std::string& keyStr() const { return m_keyStr; }
    void setUserId(const std::string& v) { m_userId = v; }
    void setKeyStr(const std::string& v) { m_keyStr = v; }
    std::string getUserId() const { return m_userId; }
    std::string getKeyStr() const { return m_keyStr; }

protected:
    OFCloudStorageBlob() = default;

private:
    static core::Ref<core::Object> create();
    std::string m_userId;
    std::string m_keyStr;
};
