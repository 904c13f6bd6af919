/*
 * Answers litehtml's callbacks with constants or integer arithmetic, so a layout run touches no
 * fonts, image files or network. Data flows through two paths: create_font records a size and
 * returns a handle that text_width turns back into that size, and link hands the engine the
 * stylesheet given at construction. The handles mean something only to the container that issued
 * them. The drawing, clipping, cursor and caption callbacks are empty, and the client rectangle
 * and media features describe the same 320 x 480 screen.
 */
#pragma once
// A layout-engine container that does no work, for measuring the engine
// alone: text 0.55 em a character, lines 1.2 em, pictures' sizes known
// ("photo" in the address: 800 x 600, else 64 x 64), one linked sheet given
// from memory, nothing drawn. One a document; main thread.
#include <litehtml.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace web::bench {

class IdleContainer : public litehtml::document_container {
public:
    IdleContainer() = default;
    // `sheet` is the text a link to `sheetPath` reads.
    IdleContainer(std::string sheetPath, const std::string* sheet)
        : sheetPath_(std::move(sheetPath)), sheet_(sheet) {}
    virtual ~IdleContainer() = default;
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                   unsigned int, litehtml::font_metrics* fm) override {
        // The handle is the list's length after the push, so the first font is 1 and 0 is never
        // issued.
        sizes_.push_back(size);
        if (fm) {
            // Whole-number division: size 16 gives height 19, ascent 16 and descent 3, so ascent
            // and descent still add up to the height.
            fm->height = size * 6 / 5;
            fm->ascent = size;
            fm->descent = size / 5;
            fm->x_height = size / 2;
            fm->draw_spaces = false;
        }
        return sizes_.size();
    }
    // The entry stays in the list, since erasing it would shift the sizes behind the later
    // handles.
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
        size_t characters = 0;
        // Skips UTF-8 continuation bytes, so a two-byte letter counts as one character.
        for (const char* c = text; *c; ++c) characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
        // Multiplies before dividing, so rounding down happens once per string: 5 characters at
        // size 16 give 880 / 20 = 44. The font must be a handle from create_font, as 0 would index
        // out of range.
        return int(characters) * sizes_[font - 1] * 11 / 20;
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override {}
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "Helvetica"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override {
        const bool photo = std::strstr(src, "photo") != nullptr;
        sz.width = photo ? 800 : 64;
        sz.height = photo ? 600 : 64;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                      bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {
        const litehtml::tchar_t* href = el->get_attr("href");
        // The address must equal the sheet's path exactly; a default-constructed container has no
        // sheet and ignores every link.
        if (href && sheet_ && sheetPath_ == href) doc->add_stylesheet(sheet_->c_str(), href, nullptr);
    }
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, 320, 480);
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null leaves the engine to build its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        // Keep in step with get_client_rect, or media queries and layout would see different
        // screens.
        media.width = media.device_width = 320;
        media.height = media.device_height = 480;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }

private:
    std::string sheetPath_;
    // Borrowed, not copied: the string must outlive any call to link.
    const std::string* sheet_ = nullptr;
    std::vector<int> sizes_;
};

}  // namespace web::bench
