#pragma once
// The images and style sheets of the page a web view shows, fetched through
// PageLoader and kept until the next page. The document asks for what it
// needs while it is parsed and laid out (WebResources); the web view starts
// what was asked for afterwards (startWanted) and hears of each arrival or
// failure through `arrived`, to lay the page out again, parse it again with
// its style sheets, or draw it again with a picture's pixels.
//
// Limits: at most kMaxResources per page (more are never fetched, logged
// once), kMaxLoadsAtOnce loads at a time, images up to kMaxImageBytes and PNG, JPEG or GIF by their header
// within the decoders' limits (gfx::imageSizeRefusal),
// style sheets up to kMaxStyleSheetBytes, read in their charset as UTF-8;
// only http(s). A failed resource stays missing: the page shows without it.
//
// Pictures. When a picture's file arrives only its header is read (and a
// GIF's first frame descriptor: a frame reaching past its screen is refused
// there, logged, so no GIF decodes larger than its header says): its size
// lays the page out (PictureSize). Its pixels are decoded when the page
// says at what size it is drawn (wantPixels, after a layout with every style
// sheet in), no larger than that size where the format allows
// (gfx::decodedSizeToCover), on a worker thread; the result comes back
// through the main run loop (PicturePixels). A picture drawn larger later
// is decoded again from its file. The decoded pixels of all the page's
// pictures, decodes under way included, stay within the budget
// (kPictureBudgetPixels unless set): a decode that would pass it is never
// started, and that picture stays as it is (missing when it had no pixels),
// logged once. A GIF cut short shows the rows that arrived (the decoder's
// part picture, charged like a whole one). The files kept for decoding take at most kMaxPictureFileBytes
// together; a file past that is left out like a failed one (logged).
//
// Imports: when a style sheet arrives, the sheets it imports (@import) are
// asked for at once, before its arrival is reported, so a chain of imports
// arrives while pending(StyleSheet) stays above 0 and the page waits for the
// whole chain once, not once a level; no deeper than
// WebResources::kMaxImportDepth and no more than kMaxStyleSheets sheets a page.
//
// Ownership and threads: owned by the web view; cancels its loads and its
// decodes not yet started when cleared or destroyed. Every call on the main
// thread. A decode's worker reads only the file (shared, immutable) and
// makes a fresh image; its completion runs on the main loop and is dropped
// when these resources are gone, cleared, or asked for another decode of
// that picture since, so a page closed or left with decodes under way is safe.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/OperationQueue.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Image.h"
#include "platform/web/PageLoader.h"
#include "platform/web/WebDocument.h"

namespace web {

class PageResources : public WebResources {
public:
    static constexpr size_t kMaxResources = 64;
    static constexpr size_t kMaxImageBytes = size_t(8) << 20;
    static constexpr size_t kMaxStyleSheetBytes = size_t(512) << 10;
    // Loads under way at once; the rest wait their turn.
    static constexpr size_t kMaxLoadsAtOnce = 6;
    // 64 MiB of RGBA.
    static constexpr size_t kPictureBudgetPixels = size_t(16) << 20;
    static constexpr size_t kMaxPictureFileBytes = size_t(32) << 20;
    // Worker threads decoding a page's pictures.
    static constexpr uint32_t kDecodeWorkers = 2;

    enum class Arrival {
        StyleSheet,     // a style sheet arrived or failed
        PictureSize,    // a picture's file arrived (its size is known) or failed
        PicturePixels,  // a picture's decode ended (its pixels are there, or it failed)
    };

    // `arrived` hears of each arrival with these resources and the resource's address.
    using ArrivalHandler = std::function<void(const PageResources& from, Arrival, const std::string& url)>;
    explicit PageResources(ArrivalHandler arrived);
    ~PageResources() override;
    PageResources(const PageResources&) = delete;
    PageResources& operator=(const PageResources&) = delete;

    const gfx::Image* image(const std::string& url) override;
    std::optional<gfx::PixelSize> imageSize(const std::string& url) override;
    void wantPixels(const std::string& url, gfx::PixelSize drawn) override;
    const std::string* styleSheet(const std::string& url) override;
    void want(const std::string& url, Kind kind) override;

    // The charset of the page the style sheets belong to: theirs when they
    // declare none (TextEncoding.h).
    void setPageCharset(std::string charset) { pageCharset_ = std::move(charset); }
    // The decoded pixels the page's pictures may take together (tests lower it).
    void setPictureBudget(size_t pixels) { budget_ = pixels; }
    // Starts the loads of what was wanted since the last call, and the
    // decodes of pictures drawn larger than they are decoded.
    void startWanted();
    // Cancels the loads under way; what arrived stays.
    void cancelPending();
    // Cancels every load and decode and forgets every resource.
    void clear();
    // Loads of that kind under way or not started yet; for images, decodes
    // under way too.
    size_t pending(Kind kind) const;
    size_t pending() const { return pending(Kind::Image) + pending(Kind::StyleSheet); }
    // Loads of that kind under way or not started yet (decodes not counted).
    size_t loadsPending(Kind kind) const;
    // Resources of that kind that arrived whole.
    size_t ready(Kind kind) const;

    // Decodes started so far; decoded pixels held now (decodes under way
    // included) and the most held at once.
    size_t decodesStarted() const { return decodesStarted_; }
    size_t picturePixels() const { return pixelsHeld_; }
    size_t peakPicturePixels() const { return peakPixelsHeld_; }
    // The queue the decodes run on (null before the first); a holder can
    // wait for decodes started here after these resources are gone.
    core::Ref<core::OperationQueue> decoder() const { return decoder_; }

private:
    enum class State { Wanted, Loading, Ready, Failed };
    struct Picture {
        std::shared_ptr<const std::string> file;
        gfx::ImageHeader header;
        core::Ref<gfx::Image> pixels;
        gfx::PixelSize cover;     // the largest size drawn at, in device pixels
        gfx::PixelSize decoding;  // the decode under way ({} for none)
        size_t decodeSerial = 0;  // tells a late completion from the one awaited
        bool refused = false;     // past the budget: no further decode
    };
    struct Entry {
        Kind kind = Kind::Image;
        State state = State::Wanted;
        Picture picture;
        std::string styleSheet;
        core::Ref<PageLoader> loader;
        size_t order = 0;     // asked for as the order-th resource
        int importDepth = 1;  // style sheets: 1 linked from the page, 2 imported by such a sheet…
    };
    // Asks for the sheets `sheet` (at `url`, `depth` deep) imports.
    void wantImports(const std::string& url, const std::string& sheet, int depth);
    void finish(const std::string& url, const net::UrlResponse* response, std::string body);
    // Keeps a picture's file and reads its header; false (logged) when it is
    // not a picture or past the files' cap.
    bool keepPictureFile(const std::string& url, Picture& picture, std::string body);
    void startDecode(const std::string& url, Picture& picture);
    void decoded(const std::string& url, size_t serial, core::Ref<gfx::Image> image);

    ArrivalHandler arrived_;
    std::map<std::string, Entry> entries_;
    std::vector<std::string> drawOrder_;  // pictures in the order first drawn
    std::string pageCharset_;
    bool loggedOverflow_ = false;
    size_t budget_ = kPictureBudgetPixels;
    size_t pixelsHeld_ = 0;
    size_t peakPixelsHeld_ = 0;
    size_t fileBytesHeld_ = 0;
    size_t decodesStarted_ = 0;
    size_t decodeSerial_ = 0;
    size_t wantSerial_ = 0;
    core::Ref<core::OperationQueue> decoder_;                // made with the first decode
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // completions hold it weakly
};

}  // namespace web
