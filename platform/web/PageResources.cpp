/*
 * Keeps one entry per address in a map and moves it from Wanted through Loading to Ready or
 * Failed. want and wantPixels only record requests; startWanted turns them into loads and decodes,
 * and finish and decoded take the results, update the entry and then call the arrival handler.
 * finish calls startWanted again, so a load that ends makes room for the next. Two running totals,
 * fileBytesHeld_ and pixelsHeld_, hold the page's pictures to their caps.
 */
#include "platform/web/PageResources.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/web/StyleSheetAddresses.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebUrl.h"

namespace web {

PageResources::PageResources(ArrivalHandler arrived) : arrived_(std::move(arrived)) {}

// A decode already running goes on with the file it shares; its completion then finds alive_
// expired and does nothing.
PageResources::~PageResources() {
    clear();
}

// --- what the document asks for -------------------------------------------------------

const gfx::Image* PageResources::image(const std::string& url) {
    auto it = entries_.find(url);
    // Ready means the file and its header are in, so the pointer is still null until a first
    // decode ends.
    return it != entries_.end() && it->second.kind == Kind::Image && it->second.state == State::Ready
               ? it->second.picture.pixels.get()
               : nullptr;
}

std::optional<gfx::PixelSize> PageResources::imageSize(const std::string& url) {
    auto it = entries_.find(url);
    if (it == entries_.end() || it->second.kind != Kind::Image || it->second.state != State::Ready)
        return std::nullopt;
    return it->second.picture.header.size;
}

void PageResources::wantPixels(const std::string& url, gfx::PixelSize drawn) {
    auto it = entries_.find(url);
    if (it == entries_.end() || it->second.kind != Kind::Image || it->second.state != State::Ready) return;
    Picture& p = it->second.picture;
    // An empty cover marks a picture not drawn yet; once it is set, a later draw keeps the place
    // in drawOrder_.
    if (p.cover.count() == 0) drawOrder_.push_back(url);
    const gfx::PixelSize own = p.header.size;
    // The old cover is the lower bound and the picture's own size the upper, so cover only grows:
    // with 800 wide as its own, draws at 300, 200 and 1000 give 300, 300 and 800.
    p.cover = {std::clamp(drawn.width, p.cover.width, own.width),
               std::clamp(drawn.height, p.cover.height, own.height)};
}

const std::string* PageResources::styleSheet(const std::string& url) {
    auto it = entries_.find(url);
    // The pointer leads into a map node, which later insertions do not move; it holds until clear.
    return it != entries_.end() && it->second.state == State::Ready && it->second.kind == Kind::StyleSheet
               ? &it->second.styleSheet
               : nullptr;
}

void PageResources::want(const std::string& url, Kind kind) {
    // The first request settles the kind, and a failed address is not tried again before clear.
    if (entries_.count(url)) return;
    if (entries_.size() >= kMaxResources) {
        if (!loggedOverflow_)
            core::log("WebView: more than %zu images and style sheets; the rest are left out", kMaxResources);
        loggedOverflow_ = true;
        return;
    }
    Entry& e = entries_[url];
    e.kind = kind;
    // An address that is not http(s) still gets an entry, so it takes one of the kMaxResources
    // places.
    e.state = isHttpUrl(url) ? State::Wanted : State::Failed;
    e.order = ++wantSerial_;
}

// --- loading ----------------------------------------------------------------------------

void PageResources::startWanted() {
    // Pictures in the order the page draws them, so the budget goes to the first.
    for (const std::string& url : drawOrder_)
        if (auto it = entries_.find(url); it != entries_.end() && it->second.state == State::Ready)
            startDecode(url, it->second.picture);
    // Loads in the order the page asked for them, a few at a time.
    size_t loading = 0;
    std::vector<std::pair<size_t, const std::string*>> waiting;
    for (const auto& [url, e] : entries_) {
        loading += e.state == State::Loading;
        if (e.state == State::Wanted) waiting.emplace_back(e.order, &url);
    }
    // The order numbers are unique, so the sort never gets to comparing the pointers.
    std::sort(waiting.begin(), waiting.end());
    for (const auto& [order, address] : waiting) {
        // With 4 loads under way and 5 waiting, two start here and three stay Wanted until finish
        // calls again.
        if (loading >= kMaxLoadsAtOnce) break;
        ++loading;
        const std::string key = *address;
        Entry& e = entries_[key];
        net::UrlRequest request;
        request.url = key;
        request.maxBodyBytes = e.kind == Kind::Image ? kMaxImageBytes : kMaxStyleSheetBytes;
        e.state = State::Loading;
        e.loader =
            PageLoader::start(request, {{},
                                        [this, key](const net::UrlResponse& response, std::string body) {
                                            finish(key, &response, std::move(body));
                                        },
                                        [this, key](const core::Error&) { finish(key, nullptr, {}); }});
        if (!e.loader) e.state = State::Failed;
    }
}

void PageResources::finish(const std::string& url, const net::UrlResponse* response, std::string body) {
    auto it = entries_.find(url);
    // The entry is gone when clear ran in the meantime.
    if (it == entries_.end()) return;
    Entry& e = it->second;
    e.loader.reset();
    // Failed unless a branch below says otherwise: a transport error, a status outside 200 to 299
    // and a refused picture all end here.
    e.state = State::Failed;
    if (response && response->statusCode >= 200 && response->statusCode < 300) {
        if (e.kind == Kind::Image) {
            if (keepPictureFile(url, e.picture, std::move(body))) e.state = State::Ready;
        } else {
            const std::string* contentType = response->valueForHTTPHeaderField("Content-Type");
            e.styleSheet =
                decodeStyleSheet(body, contentType ? charsetOfContentType(*contentType) : "", pageCharset_)
                    .text;
            e.state = State::Ready;
            // The sheet is passed by reference while new entries are added; std::map keeps its
            // nodes in place, so e stays valid.
            wantImports(url, e.styleSheet, e.importDepth);
        }
    }
    const Kind kind = e.kind;
    startWanted();  // the next waiting load
    if (arrived_) arrived_(*this, kind == Kind::Image ? Arrival::PictureSize : Arrival::StyleSheet, url);
}

void PageResources::wantImports(const std::string& url, const std::string& sheet, int depth) {
    // A sheet at the deepest level is used itself, but its own imports are not asked for.
    if (depth >= kMaxImportDepth) return;
    bool wanted = false;
    for (const std::string& reference : importedSheets(sheet)) {
        // References are relative to the importing sheet, not to the page.
        const std::string absolute = resolveUrl(url, reference);
        // Skipping known addresses also ends a circle of sheets that import each other. The count
        // is taken anew for each reference, since each want may raise it; failed sheets do not
        // count.
        if (entries_.count(absolute) ||
            pending(Kind::StyleSheet) + ready(Kind::StyleSheet) >= size_t(kMaxStyleSheets))
            continue;
        want(absolute, Kind::StyleSheet);
        // want adds nothing once kMaxResources is reached, hence the second lookup.
        if (auto it = entries_.find(absolute); it != entries_.end()) {
            it->second.importDepth = depth + 1;
            wanted = true;
        }
    }
    if (wanted) startWanted();
}

// --- pictures ---------------------------------------------------------------------------

bool PageResources::keepPictureFile(const std::string& url, Picture& picture, std::string body) {
    const std::optional<gfx::ImageHeader> header = gfx::readImageHeader(body.data(), body.size());
    if (!header) {
        core::log("WebView: %s is not a PNG, JPEG or GIF picture; it is left out", url.c_str());
        return false;
    }
    // By the header and a GIF's frame descriptor: what is kept decodes to the
    // header's size, which the budget is charged before any decode.
    if (const std::string refusal = gfx::imageHeaderRefusal(*header, body.data(), body.size());
        !refusal.empty()) {
        core::log("WebView: %s: %s; it is left out", url.c_str(), refusal.c_str());
        return false;
    }
    // With 30 MiB held, a 3 MiB file is refused and leaves the total alone, so a later 1 MiB file
    // still fits.
    if (fileBytesHeld_ + body.size() > kMaxPictureFileBytes) {
        core::log("WebView: the page's pictures pass %zu bytes of files at %s; it is left out",
                  kMaxPictureFileBytes, url.c_str());
        return false;
    }
    // Counted before the move below, after which the size of body can't be relied on.
    fileBytesHeld_ += body.size();
    picture.header = *header;
    picture.file = std::make_shared<const std::string>(std::move(body));
    return true;
}

void PageResources::startDecode(const std::string& url, Picture& p) {
    if (p.refused || p.cover.count() == 0) return;
    const gfx::PixelSize size = gfx::decodedSizeToCover(p.header, p.cover);
    auto covers = [&](gfx::PixelSize have) { return have.width >= size.width && have.height >= size.height; };
    // Nothing to do when the decode under way or the pixels held are large enough in both
    // directions.
    if (covers(p.decoding) || (p.pixels && covers(p.pixels->pixelSize()))) return;
    // The charge of the decode this one replaces is taken out, but pixels already held stay
    // charged, as they are kept until the new ones come. With a budget of 100 and 70 held, 20 of
    // them for the old decode, a new one of 50 makes exactly 100 and goes ahead.
    if (pixelsHeld_ - p.decoding.count() + size.count() > budget_) {
        p.refused = true;
        core::log(
            "WebView: the picture %s (%lu x %lu, %lu x %lu pixels decoded) passes the page's budget of "
            "%zu decoded pixels; it is left out",
            url.c_str(), p.header.size.width, p.header.size.height, size.width, size.height, budget_);
        return;
    }
    pixelsHeld_ += size.count() - p.decoding.count();  // a decode under way is superseded
    peakPixelsHeld_ = std::max(peakPixelsHeld_, pixelsHeld_);
    p.decoding = size;
    const size_t serial = p.decodeSerial = ++decodeSerial_;
    ++decodesStarted_;
    if (!decoder_) decoder_ = core::OperationQueue::queueWithWorkers(kDecodeWorkers);
    auto result = std::make_shared<core::Ref<gfx::Image>>();
    // The worker gets its own hold on the file and a copy of cover, and never touches this object;
    // result carries the image from it to the completion.
    decoder_->addOperation(
        [file = p.file, cover = p.cover, result] {
            *result = gfx::Image::imageWithDataToCover(file->data(), file->size(), cover);
        },
        [this, alive = std::weak_ptr<int>(alive_), url, serial, result] {
            if (!alive.expired()) decoded(url, serial, std::move(*result));
        });
}

void PageResources::decoded(const std::string& url, size_t serial, core::Ref<gfx::Image> image) {
    auto it = entries_.find(url);
    // Drops a superseded decode. clear does not reset decodeSerial_, so a completion from before
    // it cannot match a new entry for the same address.
    if (it == entries_.end() || it->second.picture.decodeSerial != serial ||
        it->second.picture.decoding.count() == 0)
        return;
    Picture& p = it->second.picture;
    // The charge made in startDecode is given back; the image's real size is charged below.
    pixelsHeld_ -= p.decoding.count();
    p.decoding = {};
    if (image) {
        const size_t held = p.pixels ? p.pixels->pixelSize().count() : 0;
        const size_t made = image->pixelSize().count();
        if (pixelsHeld_ - held + made > budget_) {  // never, while decodes make what the header says
            p.refused = true;
            core::log(
                "WebView: the picture %s decodes to %d x %d pixels, past the page's budget; it is left out",
                url.c_str(), image->width(), image->height());
        } else {
            // When made is below held the difference wraps as size_t and the sum wraps back: 50 in
            // all, 20 held and 10 made give 40.
            pixelsHeld_ += made - held;
            peakPixelsHeld_ = std::max(peakPixelsHeld_, pixelsHeld_);
            p.pixels = std::move(image);
        }
    } else if (!p.pixels) {
        // A picture that has pixels from an earlier decode keeps them and stays Ready.
        it->second.state = State::Failed;  // the decoder logged why
    }
    if (arrived_) arrived_(*this, Arrival::PicturePixels, url);
}

// --- state ------------------------------------------------------------------------------

void PageResources::clear() {
    if (decoder_) decoder_->cancelAllOperations();
    for (auto& [url, e] : entries_)
        if (e.loader) e.loader->cancel();
    entries_.clear();
    drawOrder_.clear();
    loggedOverflow_ = false;
    // Charges of decodes still running go too; their completions are dropped in decoded before
    // they subtract anything.
    pixelsHeld_ = fileBytesHeld_ = 0;
}

void PageResources::cancelPending() {
    for (auto& [url, e] : entries_) {
        if (e.loader) e.loader->cancel();
        e.loader.reset();
        // Failed keeps startWanted from picking these up again; decodes go on.
        if (e.state == State::Wanted || e.state == State::Loading) e.state = State::Failed;
    }
}

size_t PageResources::ready(Kind kind) const {
    size_t n = 0;
    for (const auto& [url, e] : entries_)
        if (e.kind == kind && e.state == State::Ready) ++n;
    return n;
}

size_t PageResources::loadsPending(Kind kind) const {
    size_t n = 0;
    for (const auto& [url, e] : entries_)
        if (e.kind == kind && (e.state == State::Wanted || e.state == State::Loading)) ++n;
    return n;
}

// A picture being decoded is Ready as well, so both this and ready count it.
size_t PageResources::pending(Kind kind) const {
    size_t n = 0;
    for (const auto& [url, e] : entries_)
        if (e.kind == kind && (e.state == State::Wanted || e.state == State::Loading ||
                               (e.state == State::Ready && e.picture.decoding.count() > 0)))
            ++n;
    return n;
}

}  // namespace web
