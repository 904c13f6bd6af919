#pragma once
// Internal to platform/web (WebDocument.cpp): the layout engine's document
// container over our graphics. The engine lays a page out and calls back
// here to make fonts, measure and draw text, draw backgrounds, borders, list
// markers and images, clip, and fetch style sheets and images; drawing goes
// into the gfx::BitmapContext passed as the engine's "hdc".
//
// It also makes the page's elements: `body` with its `bgcolor` (which the
// engine ignores) and the script bridge's body attributes in place of the
// page's own, the boxes the engine lays out otherwise than CSS says
// (EngineWorkarounds.h), and decides every
// media list of the page's style sheets itself (MediaQueries.h): `style`
// and `link` elements and imported sheets, remembered with the viewport
// they were decided on.
//
// Ownership: the container owns its fonts; the resources are the caller's.
// One thread at a time (the document's).
#include <litehtml.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/web/MediaQueries.h"
#include "platform/web/StyleMatches.h"
#include "platform/web/StyleWork.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebFont.h"

namespace web {

class PageContainer : public litehtml::document_container {
public:
    PageContainer(std::string url, gfx::Size viewport, const BodyAttributes& bodyAttributes,
                  WebResources* resources);
    virtual ~PageContainer();

    const std::string& url() const { return url_; }
    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& title() const { return title_; }
    const std::vector<std::string>& styleSheetUrls() const { return styleSheets_; }
    // The media lists the page was built with, decided on the viewport it was built for.
    const MediaDecisions& mediaDecisions() const { return media_; }
    // The viewport layouts see from now on (the client rect, the media
    // features the engine reads for viewport units); the lists stay as
    // decided: only for a viewport on which they decide alike.
    void setViewport(gfx::Size viewport) { viewport_ = viewport; }
    std::string resolve(std::string_view reference) const;
    // Undoes the clips a draw left set (the current context's states).
    void unwindClips();
    // The font behind an engine handle (null for an unknown one).
    const WebFont* font(litehtml::uint_ptr handle) const;
    // The bound on the style pass (StyleMatches.h): the page's sheets may
    // match at most this many (selector, element) pairs. The elements are
    // counted as the engine makes them, before any sheet is read; a sheet
    // that would pass the bound is withheld from the engine (the pass then
    // stays within it) and the page counts as over it.
    void setStyleMatchBudget(size_t pairs) { styleMatchBudget_ = pairs; }
    bool styleOverBudget() const { return styleMatchesAsked_ > styleMatchBudget_; }
    // The work of the style pass (StyleWork.h), counted on every element the
    // container makes while it is armed.
    StyleWork& styleWork() { return styleWork_; }
    const StyleWork& styleWork() const { return styleWork_; }
    // The pairs the page's sheets asked for, and those of the sheets given to the engine.
    size_t styleMatchesAsked() const { return styleMatchesAsked_; }
    size_t styleMatchesGiven() const { return styleMatchesGiven_; }
    // `css` when its rules keep the bound with the sheets given before; ""
    // (withheld) when not.
    std::string admittedSheet(std::string css);
    // Above 0: draws paint nothing and tell the resources the size each
    // picture is drawn at, in device pixels (this many a page pixel).
    void setMeasuringPictures(float devicePixelsPerPagePixel) { measuringScale_ = devicePixelsPerPagePixel; }
    // The content boxes of the right-to-left list items of the last layout
    // (rightToLeftListItems): a marker the engine places left of one is
    // drawn as far right of it instead.
    void setRightToLeftListItems(std::vector<litehtml::position> items) {
        rightToLeftItems_ = std::move(items);
    }

    // --- the engine's calls ---
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    // A text's words: split at its blanks (each blank a space of its own)
    // and at every other break opportunity Unicode's line breaking gives
    // (gfx/LineBreaking.h: between Thai words, Chinese and Japanese
    // letters, after "。" before Latin, before an ideograph after a
    // slash...), in every script, each cluster bounded
    // (gfx/CombiningMarks.h). The engine breaks a line between any two words.
    // The text of a style sheet or the title, which is not laid out, is one
    // word (the engine splits a script's not at all): the limit on runs of
    // text counts only text laid out (HtmlLimits.h). Such an element's text
    // is the first the engine splits after making it; an empty one's
    // neighbour, text right after it, stays one word too.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    // Also leaves the colour declarations that are not colours out of the
    // element's `style` attribute (StyleColours.h), as sheets are: the
    // engine passes a map of its own and gives the element its attributes
    // from it after this call, so the value is rewritten there.
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    // Where a list marker placed at `at` is drawn: mirrored to the right of
    // a right-to-left item it stands left of (setRightToLeftListItems).
    litehtml::position shownMarkerPlace(litehtml::position at) const;

    // The address of `src` (resolved against `base`, or the page's base); "" without resources.
    std::string imageUrl(const char* src, const char* base) const;
    // The pixels at `src`, or null (then asked for).
    const gfx::Image* imageFor(const char* src, const char* base);
    // Measuring: tells the resources the picture at `src` is drawn `size` page pixels large.
    void measurePicture(const std::string& src, const char* base, int width, int height);

    std::string url_;
    std::string baseUrl_;
    std::string title_;
    gfx::Size viewport_;
    MediaDecisions media_;
    const BodyAttributes& bodyAttributes_;
    WebResources* resources_;
    std::vector<std::unique_ptr<WebFont>> fonts_;  // handle = index + 1
    std::vector<std::string> styleSheets_;
    std::map<std::string, int> importDepths_;  // a sheet given to the engine → its import level
    int importsThisParse_ = 0;
    StyleMatches styleMatches_;
    StyleWork styleWork_;
    size_t styleMatchBudget_ = size_t(-1);
    size_t styleMatchesAsked_ = 0;
    size_t styleMatchesGiven_ = 0;
    bool loggedImportCap_ = false;
    bool rawTextNext_ = false;  // the element made last was a style sheet or the title
    int clipDepth_ = 0;         // set_clip calls not yet undone, per draw
    float measuringScale_ = 0;
    std::vector<litehtml::position> rightToLeftItems_;
};

// The context a draw call paints into (the engine passes it through as an integer).
inline gfx::BitmapContext* contextOf(litehtml::uint_ptr hdc) {
    return reinterpret_cast<gfx::BitmapContext*>(hdc);
}

}  // namespace web
