/*
 * Shows a picture fetched from a URL, with a default picture standing in until it arrives.
 * setImageUrl cancels the running download, gives the new one a number, starts a timer and calls
 * the process-wide downloader. The bytes, a failure and the timer all come back through the same
 * callback, which passes only the first report for the current number to finishDownload. That
 * shows the picture if the bytes decode, then runs the finished call. Cancelling raises the
 * number, so late reports are dropped.
 */
#include "online/dashboard/OFImageView.h"

#include "platform/core/Log.h"

namespace {

// Holds a URL connection; releasing it cancels the download.
class ConnectionHolder : public core::Object {
public:
    explicit ConnectionHolder(core::Ref<net::UrlConnection> c) : connection(std::move(c)) {}
    ~ConnectionHolder() override {
        if (connection) connection->cancel();
    }
    core::Ref<net::UrlConnection> connection;
};

// When the URL is refused or no connection starts, done runs before this returns, so callers must
// be ready for a report during the call itself.
core::Ref<core::Object> downloadOverTheNetwork(const std::string& url, OFImageView::Done done) {
    const std::optional<std::string> address = OFImageView::downloadUrlFor(url);
    if (!address) {
        done(std::nullopt);
        return nullptr;
    }
    net::UrlRequest request;
    request.url = *address;
    request.timeoutInterval = OFImageView::kDownloadTimeoutSeconds;
    auto connection = net::UrlConnection::sendAsynchronousRequest(
        request, [done](const net::UrlResponse* response, std::string body, const core::Error* error) {
            const bool ok = !error && response && response->statusCode >= 200 && response->statusCode < 300;
            done(ok ? std::optional<std::string>(std::move(body)) : std::nullopt);
        });
    if (!connection) {
        done(std::nullopt);
        return nullptr;
    }
    return core::Ref<core::Object>(new ConnectionHolder(std::move(connection)));
}

OFImageView::Downloader& downloader() {
    static OFImageView::Downloader d = downloadOverTheNetwork;
    return d;
}

}  // namespace

std::optional<std::string> OFImageView::downloadUrlFor(const std::string& url) {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return url;
    if (url.rfind("www", 0) == 0) return "http://" + url;
    return std::nullopt;
}

core::Ref<OFImageView> OFImageView::imageViewWithFrame(const gfx::Rect& frame) {
    core::Ref<OFImageView> view(new OFImageView);
    view->initWithFrame(frame);
    return view;
}

bool OFImageView::initWithFrame(const gfx::Rect& frame) {
    return ui::ImageView::initWithFrame(frame);
}

OFImageView::~OFImageView() {
    cancelDownload();
}

void OFImageView::setDownloader(Downloader d) {
    downloader() = d ? std::move(d) : Downloader(downloadOverTheNetwork);
}

// The default goes up at once unless a download is running over a picture already on show, which
// then stays.
void OFImageView::setDefaultImage(ui::Image* image) {
    m_defaultImage = core::keepAlive(image);
    if (!m_downloading || !this->image()) setImage(image);
}

bool OFImageView::setDefaultImageNamed(const std::string& name) {
    core::Ref<ui::Image> image = name.empty() ? nullptr : ui::Image::named(name);
    if (image) setDefaultImage(image.get());
    return image != nullptr;
}

// An empty URL stops after the cancel, so the picture stays as it is and the finished call does
// not run.
void OFImageView::setImageUrl(const std::string& url) {
    cancelDownload();
    m_url = url;
    if (url.empty()) return;
    m_downloading = true;
    const uint64_t number = ++m_downloadNumber;
    core::Weak<OFImageView> weak(this);
    auto done = [weak, number](std::optional<std::string> bytes) {
        core::Ref<OFImageView> view = weak.lock();
        if (view && view->m_downloading && view->m_downloadNumber == number)
            view->finishDownload(std::move(bytes));
    };
    m_timeout = core::Timer::scheduledTimer(
        kDownloadTimeoutSeconds, [done](core::Timer*) { done(std::nullopt); }, false);
    core::Ref<core::Object> download = downloader()(url, done);
    // The downloader may already have reported during the call, and the finished call may even
    // have set another URL. The handle is kept only if this download is still the running one;
    // otherwise it would replace the newer download's handle.
    if (m_downloading && m_downloadNumber == number) m_download = std::move(download);
}

void OFImageView::finishDownload(std::optional<std::string> bytes) {
    m_downloading = false;
    if (m_timeout) m_timeout->invalidate();
    m_timeout = nullptr;
    m_download = nullptr;  // cancels a download that timed out
    if (bytes) {
        if (core::Ref<ui::Image> image = ui::Image::fromData(bytes->data(), bytes->size()))
            setImage(image.get());
        else
            core::log("OFImageView: %s is not a picture", m_url.c_str());
    }
    if (m_finished) {
        auto finished = m_finished;  // may replace itself
        finished();
    }
}

void OFImageView::cancelDownload() {
    m_downloading = false;
    ++m_downloadNumber;
    if (m_timeout) m_timeout->invalidate();
    m_timeout = nullptr;
    m_download = nullptr;
}
