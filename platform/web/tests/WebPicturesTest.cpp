// Pictures on a page, judged by their pixels: `img` elements and CSS
// background pictures away from the page's corner (moved by margins, inside
// nested boxes, placed by background-position, repeated along one axis or
// both) and seen after scrolling. The picture is red over blue, so a
// picture drawn upside down shows too.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

// A 20 × 20 picture: red above, blue below.
core::Ref<gfx::Image> redOverBlue() {
    // The vector starts zeroed, so green is left at 0 and the loop sets just red, blue and alpha.
    std::vector<uint8_t> rgba(20 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Four bytes a pixel, rows one after another: x 5, y 15 is pixel 305, so its bytes
            // start at 1220.
            uint8_t* p = &rgba[size_t(y * 20 + x) * 4];
            p[0] = y < 10 ? 255 : 0;
            p[2] = y < 10 ? 0 : 255;
            p[3] = 255;
        }
    return gfx::Image::imageWithRGBA(rgba.data(), 20, 20);
}

// Serves one picture from memory, so a page can be laid out and drawn with no loading. The
// pictures belong to the map, and pages get plain pointers to them, so the object has to outlive
// each page that uses it.
class PictureResources : public web::WebResources {
public:
    PictureResources() { images_["https://api.zz.test/p.png"] = redOverBlue(); }
    // An address not in the map gives null; a found picture stays owned by the map.
    const gfx::Image* image(const std::string& url) override {
        auto it = images_.find(url);
        return it == images_.end() ? nullptr : it->second.get();
    }
    const std::string* styleSheet(const std::string&) override { return nullptr; }
    // Nothing has to be fetched later, as the picture is there from the start, so requests are
    // dropped.
    void want(const std::string&, Kind) override {}

private:
    std::map<std::string, core::Ref<gfx::Image>> images_;
};

// 'R' red, 'B' blue, '-' nothing drawn.
char classOf(uint32_t p) {
    // Pixels are packed as 0xRRGGBBAA, so opaque red is 0xFF0000FF.
    const uint32_t r = p >> 24, g = (p >> 16) & 0xFF, b = (p >> 8) & 0xFF, a = p & 0xFF;
    // Alpha is tested first, since the colour of a nearly transparent pixel says nothing about a
    // picture.
    if (a < 20) return '-';
    if (r > 200 && g < 60 && b < 60) return 'R';
    if (b > 200 && r < 60 && g < 60) return 'B';
    // No probe expects '?', so a blended or unexpected colour fails the comparison instead of
    // passing as one of the two halves.
    return '?';
}

// A point in the drawn view, counted after scrolling, and the class its pixel must have.
struct Probe {
    int x, y;
    char expected;
};

// Lays out and draws each case, then probes inside both halves of the picture and just outside its
// edges, so a wrong offset, size or orientation changes at least one answer.
TEST(WebPictures, DrawWhereTheLayoutPutsThem) {
    struct Case {
        const char* name;
        const char* body;
        // Moves the page up under the probes: a picture at page y 600 scrolled by 400 starts at
        // 200, so 205 is red and 215 blue.
        float scrollY;
        std::vector<Probe> probes;
    };
    // Percentages place the picture in the space left over: 100% in an 80 pixel box leaves 80 - 20
    // = 60, so with the margins it starts at 160, 120. In the shifted repeat one tile starts at y
    // 105, so the tile above it shows its last five rows from 100 and the probe at 102 is blue;
    // the tile from 145 is cut by the box's end at 150, so 147 is red.
    const Case cases[] = {
        {"an image at the corner", R"(<img src="p.png">)", 0, {{5, 5, 'R'}, {5, 15, 'B'}, {25, 5, '-'}}},
        {"an image moved by margins",
         R"(<img src="p.png" style="display:block; margin:30px 0 0 50px">)",
         0,
         {{55, 35, 'R'}, {55, 45, 'B'}, {45, 35, '-'}, {55, 25, '-'}, {105, 65, '-'}}},
        {"an image inside nested boxes",
         R"(<div style="padding:20px 0 0 40px"><div style="margin:15px 0 0 25px">
            <img src="p.png" style="display:block"></div></div>)",
         0,
         {{70, 40, 'R'}, {70, 50, 'B'}, {62, 40, '-'}, {70, 32, '-'}, {135, 75, '-'}}},
        {"an image scaled by its attributes, beside text",
         R"(<div style="margin-left:100px"><img src="p.png" width="40" height="40" style="display:block"></div>)",
         0,
         {{110, 10, 'R'}, {135, 18, 'R'}, {110, 30, 'B'}, {95, 10, '-'}, {145, 10, '-'}}},
        {"a background in a box away from the corner",
         R"(<div style="margin:60px 0 0 100px; width:80px; height:80px; background:url(p.png) no-repeat"></div>)",
         0,
         {{105, 65, 'R'}, {105, 75, 'B'}, {125, 65, '-'}, {105, 85, '-'}, {95, 65, '-'}}},
        {"a background placed in pixels",
         R"(<div style="margin:60px 0 0 100px; width:80px; height:80px;
            background:url(p.png) no-repeat; background-position:30px 10px"></div>)",
         0,
         {{135, 75, 'R'}, {135, 85, 'B'}, {125, 75, '-'}, {135, 65, '-'}, {105, 65, '-'}}},
        {"a background placed at the far corner",
         R"(<div style="margin:60px 0 0 100px; width:80px; height:80px;
            background:url(p.png) no-repeat; background-position:100% 100%"></div>)",
         0,
         {{165, 125, 'R'}, {175, 135, 'B'}, {155, 125, '-'}, {165, 115, '-'}}},
        {"a background repeated across",
         R"(<div style="margin:100px 0 0 40px; width:200px; height:60px;
            background:url(p.png) repeat-x; background-position:0 20px"></div>)",
         0,
         {{45, 125, 'R'},
          {235, 125, 'R'},
          {45, 135, 'B'},
          {235, 135, 'B'},
          {45, 110, '-'},
          {45, 145, '-'},
          {245, 125, '-'},
          {35, 125, '-'}}},
        {"a background repeated down",
         R"(<div style="margin:100px 0 0 40px; width:100px; height:100px;
            background:url(p.png) repeat-y; background-position:30px 0"></div>)",
         0,
         {{75, 105, 'R'},
          {75, 115, 'B'},
          {75, 185, 'R'},
          {75, 195, 'B'},
          {65, 105, '-'},
          {95, 105, '-'},
          {75, 205, '-'}}},
        {"a background repeated both ways, shifted",
         R"(<div style="margin:100px 0 0 40px; width:100px; height:50px;
            background:url(p.png); background-position:5px 5px"></div>)",
         0,
         {{42, 102, 'B'},
          {42, 107, 'R'},
          {42, 117, 'B'},
          {138, 147, 'R'},
          {142, 107, '-'},
          {42, 155, '-'},
          {38, 107, '-'}}},
        {"an image after scrolling",
         R"(<div style="height:600px"></div><img src="p.png" style="display:block; margin-left:70px">)",
         400,
         {{75, 205, 'R'}, {75, 215, 'B'}, {65, 205, '-'}, {75, 195, '-'}}},
        {"a background after scrolling",
         R"(<div style="height:600px"></div>
            <div style="margin-left:30px; width:60px; height:60px; background:url(p.png) no-repeat 10px 10px"></div>)",
         400,
         {{45, 215, 'R'}, {45, 225, 'B'}, {35, 215, '-'}, {45, 235, '-'}}},
    };
    PictureResources resources;
    web::WebDocument::Options options;
    // The options keep just a pointer, so the resources are declared before the loop and outlast
    // the pages made in it.
    options.resources = &resources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero body margin removes the browser default, so the probes can be worked out from
        // each case's own styles alone.
        auto page = webtest::parsed(std::string(R"(<body style="margin:0">)") + c.body + "</body>", options,
                                    "https://api.zz.test/page.html");
        // The page is dereferenced next; a failure here ends the whole test, not just this case.
        ASSERT_TRUE(page);
        const webtest::Drawn drawn(*page, c.scrollY);
        // A mismatch also prints the raw pixel in hex, which tells what a '?' really was.
        for (const Probe& p : c.probes)
            EXPECT_EQ(classOf(drawn.pixel(p.x, p.y)), p.expected)
                << "at (" << p.x << ", " << p.y << "): " << std::hex << drawn.pixel(p.x, p.y);
    }
}

}  // namespace
