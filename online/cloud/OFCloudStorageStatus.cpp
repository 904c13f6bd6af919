/*
 * Turns HTTP statuses into shared status objects. The two mapping functions choose a named
 * accessor, which passes its code to a single lookup over a static table. The table keeps a
 * reference to each object, so the raw pointers handed out are borrowed and callers release
 * nothing.
 */
#include "online/cloud/OFCloudStorageStatus.h"

#include "platform/core/Ref.h"

OFCloudStorageStatus* OFCloudStorageStatus::shared(int code) {
    static const core::Ref<OFCloudStorageStatus> statuses[] = {
        core::Ref<OFCloudStorageStatus>(new OFCloudStorageStatus(200)),
        core::Ref<OFCloudStorageStatus>(new OFCloudStorageStatus(404)),
        core::Ref<OFCloudStorageStatus>(new OFCloudStorageStatus(406)),
        core::Ref<OFCloudStorageStatus>(new OFCloudStorageStatus(504)),
        core::Ref<OFCloudStorageStatus>(new OFCloudStorageStatus(507)),
    };
    for (const auto& s : statuses)
        if (s->m_code == code) return s.get();
    // Index 1 is the 404 entry, so a code without an entry becomes NotFound; reordering the table
    // would change this fallback.
    return statuses[1].get();
}

OFCloudStorageStatus* OFCloudStorageStatus::ok() {
    return shared(200);
}
OFCloudStorageStatus* OFCloudStorageStatus::notAcceptable() {
    return shared(406);
}
OFCloudStorageStatus* OFCloudStorageStatus::notFound() {
    return shared(404);
}
OFCloudStorageStatus* OFCloudStorageStatus::gatewayTimeout() {
    return shared(504);
}
OFCloudStorageStatus* OFCloudStorageStatus::insufficientStorage() {
    return shared(507);
}

OFCloudStorageStatus* OFCloudStorageStatus::forUploadFailure(int httpStatus) {
    // Zero means no response arrived, so it must not fall through to NotFound.
    if (httpStatus == 0) return gatewayTimeout();
    if (httpStatus == 200) return ok();
    return httpStatus == 507 ? insufficientStorage() : notFound();
}

OFCloudStorageStatus* OFCloudStorageStatus::forDownloadFailure(int httpStatus) {
    if (httpStatus == 0) return gatewayTimeout();
    return httpStatus == 200 ? ok() : notFound();
}
