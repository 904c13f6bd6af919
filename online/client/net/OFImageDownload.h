#pragma once
// The client core's picture downloads for records that load a picture of
// their own (a score's player picture, an icon): look the URL up in the
// shared image cache (OFImageCache) first, else download it into a holder
// the record keeps.
//
// Addresses: one beginning "http" or "www" is fetched as it stands ("www"
// gains "http://") by a fresh HTTP service without a base URL or cookies; a
// path without a scheme goes through the provider's service on the API's
// base address (OFProvider::createHttpService); any other address (another
// scheme, or empty) is refused: the failure delegate runs at once and nothing
// is sent.
//
// The success delegate receives the bytes of a 2xx answer with a body (an
// OFDataObject); every other outcome reaches the failure delegate with null.
// Whether the bytes are a picture, and storing it in the cache, is the
// receiver's part.
//
// Main thread.
#include <optional>
#include <string>

#include "online/client/net/OFImageViewHttpServiceObserver.h"
#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/net/OFRequestHandle.h"

// The download a record holds: the HTTP service and its observer. A new
// download through the holder, destroy() or the holder's end cancels the
// one before.
class OFImageDownloadHolder {
public:
    OFImageDownloadHolder() = default;
    ~OFImageDownloadHolder() { destroy(); }
    OFImageDownloadHolder(const OFImageDownloadHolder&) = delete;
    OFImageDownloadHolder& operator=(const OFImageDownloadHolder&) = delete;

    // Cancels the running download and empties the holder.
    void destroy();
    bool isEmpty() const { return !m_service; }

private:
    friend class OFImageDownload;
    core::Ref<OFHttpService> m_service;
    OFPointer<OFImageViewHttpServiceObserver> m_observer;
};

class OFImageDownload {
public:
    // The cached picture of `url` in `cached` and null when the cache has
    // it (nothing is sent); otherwise downloadImageFromUrl's handle.
    static core::Ref<OFRequestHandle> getImageFromUrl(const std::string& url, core::Ref<core::Object>& cached,
                                                      OFImageDownloadHolder& holder,
                                                      const OFDelegate& success, const OFDelegate& failure);
    // Starts the download into the holder; null when the address is refused.
    static core::Ref<OFRequestHandle> downloadImageFromUrl(const std::string& url,
                                                           OFImageDownloadHolder& holder,
                                                           const OFDelegate& success,
                                                           const OFDelegate& failure);

    // The absolute address of an "http…" or "www…" URL ("www" gains
    // "http://"); nothing for any other.
    static std::optional<std::string> absoluteUrlFor(const std::string& url);
    // The path to fetch from the online API for a URL without a scheme;
    // nothing for an absolute URL, one with any scheme, or an empty one.
    static std::optional<std::string> apiPathFor(const std::string& url);
};
