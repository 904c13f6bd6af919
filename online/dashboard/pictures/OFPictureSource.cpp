/*
 * Keeps no pointer of its own to the current source: making, finding and ending one all go through
 * the service registry.
 */
#include "online/dashboard/pictures/OFPictureSource.h"

#include <utility>

OFPictureSource::OFPictureSource(OFImageView::Downloader downloader) : m_downloader(std::move(downloader)) {
    OFClientServices::registerService(kServiceName, this);
}

OFPictureSource::~OFPictureSource() {
    // Had source B replaced A, A's end would find B here and leave it registered.
    if (registered() == this) OFClientServices::registerService(kServiceName, nullptr);
}

OFPictureSource* OFPictureSource::registered() {
    return dynamic_cast<OFPictureSource*>(OFClientServices::registeredService(kServiceName));
}

core::Ref<core::Object> OFPictureSource::download(const std::string& url, OFImageView::Done done) const {
    return m_downloader ? m_downloader(url, std::move(done)) : nullptr;
}
