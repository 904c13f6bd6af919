/*
 * Describes a cloud-store entry to the resource layer: kClass pairs the class name with a factory,
 * and getDataMap ties the two element names to setters and getters.
 */
#include "online/cloud/OFCloudStorageBlob.h"

const OFResourceClass OFCloudStorageBlob::kClass{"OFCloudStorageBlob", &OFCloudStorageBlob::create};

core::Ref<core::Object> OFCloudStorageBlob::create() {
    return core::Ref<core::Object>(new OFCloudStorageBlob);
}

const OFResourceDataMap& OFCloudStorageBlob::getDataMap() const {
    // Built by the lambda on the first call, then shared by all instances.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("user_id", OFResourceDataMap::makeSetter(&OFCloudStorageBlob::setUserId),
                    OFResourceDataMap::makeGetter(&OFCloudStorageBlob::getUserId));
        m->addField("key", OFResourceDataMap::makeSetter(&OFCloudStorageBlob::setKeyStr),
                    OFResourceDataMap::makeGetter(&OFCloudStorageBlob::getKeyStr));
        return m;
    }();
    return *map;
}
