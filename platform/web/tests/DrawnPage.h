#pragma once
// Test helpers of the document suites: a page parsed and laid out 320 wide,
// and a page drawn into a store the way the compositor sets one up (points,
// y down), optionally scrolled, its pixels read back as 0xRRGGBBAA.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/web/WebDocument.h"

namespace webtest {

inline std::unique_ptr<web::WebDocument> parsed(const std::string& html, web::WebDocument::Options options,
                                                const std::string& url = "https://api.zz.test/help.iphone") {
    std::string why;
    std::unique_ptr<web::WebDocument> page = web::WebDocument::parse(html, url, options, &why);
    EXPECT_TRUE(page) << why;
    if (page) page->layout(320);
    return page;
}

// The part of the page from `scrollY` down drawn into a 320 × 480 store,
// as the scroll view shows it after scrolling that far.
struct Drawn {
    explicit Drawn(const web::WebDocument& page, float scrollY = 0) {
        context = gfx::BitmapContext::create(nullptr, 320, 480, 8, 320 * 4, gfx::ColorSpace::RGB,
                                             gfx::AlphaInfo::PremultipliedLast);
        context->translateCTM(0, 480);
        context->scaleCTM(1, -1);
        context->translateCTM(0, -scrollY);
        page.draw(*context, gfx::Rect{{0, scrollY}, {320, 480}});
    }
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = context->data() + size_t(y) * size_t(context->bytesPerRow()) + size_t(x) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // Pixels in the row band [y0, y1) that pass `test`.
    int countIn(int y0, int y1, bool (*test)(uint32_t)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 320; ++x) n += test(pixel(x, y)) ? 1 : 0;
        return n;
    }
    core::Ref<gfx::BitmapContext> context;
};

}  // namespace webtest
