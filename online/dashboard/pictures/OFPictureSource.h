#pragma once
// Where the picture views (OFImageView) fetch their pictures in place of the
// kernel's HTTP service: a scene's sample folder, a test's answers. A source
// is registered in the client's service registry (OFClientServices, under
// kServiceName) from its making to its end, found like any running service;
// making one replaces the source registered before, and its end removes it
// when it is still the registered one (the views then download through the
// HTTP service again). The front neither starts nor stops it (its name is
// not in the registry's start order).
//
//   OFPictureSource pictures([](const std::string& url, OFImageView::Done done) { … });
//
// Main thread.
#include <string>

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/pictures/OFImageView.h"

class OFPictureSource final : public OFServiceLifecycle {
public:
    static constexpr const char* kServiceName = "PictureSource";

    // Registers `downloader` (not empty) as the views' source.
    explicit OFPictureSource(OFImageView::Downloader downloader);
    ~OFPictureSource() override;
    OFPictureSource(const OFPictureSource&) = delete;
    OFPictureSource& operator=(const OFPictureSource&) = delete;

    // The registered source; null when none is.
    static OFPictureSource* registered();

    // As OFImageView::Downloader: `done` once on the main loop; the answer's
    // release cancels (may be null).
    core::Ref<core::Object> download(const std::string& url, OFImageView::Done done) const;

    void initializeService() override {}
    void shutdownService() override {}

private:
    OFImageView::Downloader m_downloader;
};
