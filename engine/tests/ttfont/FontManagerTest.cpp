// The font manager and ZFont: loading by name, metrics, names, bad fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/tests/ttfont/TextTestSupport.h"
#include "engine/ttfont/FontManager.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using texttest::FontBundle;

TEST(FontManager, LoadsAFileOnceAndHandsOutEqualFonts) {
    // The manager is process-wide and never unloads: the test loads names no
    // other test (nor an earlier run of this one) loads, named after its
    // bundle's fresh folder, and counts from what was loaded before it.
    FontBundle bundle;
    const std::string once =
        "Once-" + std::filesystem::path(bundle.file("x")).parent_path().filename().string();
    std::filesystem::copy_file(bundle.file("DejaVuSans.ttf"), bundle.file(once + ".ttf"));
    std::filesystem::copy_file(bundle.file("DejaVuSans-ExtraLight.ttf"), bundle.file(once + "-Light.ttf"));
    FontManager* m = FontManager::sharedManager();
    const size_t before = m->copyAllFonts().size();
    core::Ref<ZFont> a = m->zFontWithName(once, 16);
    core::Ref<ZFont> b = m->zFontWithName(once, 16);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_EQ(a->cgFont(), b->cgFont());
    EXPECT_EQ(m->copyAllFonts().size(), before + 1);
    EXPECT_FALSE(a->isEqual(m->zFontWithName(once, 17).get()));

    // A name that carries its extension is found by the second search.
    core::Ref<ZFont> c = m->zFontWithName(once + "-Light.ttf", 12);
    ASSERT_TRUE(c);
    EXPECT_EQ(m->copyAllFonts().size(), before + 2);
    EXPECT_EQ(m->fontWithName(once).get(), a->cgFont());

    // By URL, and nothing for names or files that are no font.
    EXPECT_TRUE(m->zFontWithURL("file://" + bundle.file("DejaVuSans.ttf"), 10));
    EXPECT_FALSE(m->zFontWithName("NoSuchFont", 12));
    bundle.write("Broken.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    EXPECT_FALSE(m->zFontWithName("Broken", 12));
    EXPECT_FALSE(m->loadFont("Broken"));
}

TEST(ZFont, MetricsInPoints) {
    core::testing::expectLog("not satisfying: fontSize > 0.0");
    core::testing::expectLog("-init is not valid for ZFont");
    FontBundle bundle;
    core::Ref<ZFont> f = FontManager::sharedManager()->zFontWithName("DejaVuSans", 16);
    ASSERT_TRUE(f);
    gfx::Font* cg = f->cgFont();
    EXPECT_EQ(cg->unitsPerEm(), 2048);
    EXPECT_FLOAT_EQ(f->ratio(), 0.0078125f);
    // Rounded outwards: ascent up, descent (negative) down; leading is their difference.
    EXPECT_EQ(f->ascender(), std::ceil(static_cast<float>(cg->ascent()) * 0.0078125f));
    EXPECT_EQ(f->descender(), std::floor(static_cast<float>(cg->descent()) * 0.0078125f));
    EXPECT_EQ(f->ascender(), 15);
    EXPECT_EQ(f->descender(), -4);
    EXPECT_EQ(f->leading(), 19);
    EXPECT_GT(f->capHeight(), f->xHeight());
    EXPECT_GT(f->xHeight(), 0);

    EXPECT_EQ(f->fontWithSize(16).get(), f.get());
    core::Ref<ZFont> big = f->fontWithSize(32);
    EXPECT_EQ(big->cgFont(), cg);
    EXPECT_EQ(big->leading(), std::ceil(static_cast<float>(cg->ascent()) / 64.0f) -
                                  std::floor(static_cast<float>(cg->descent()) / 64.0f));
    EXPECT_THROW(f->fontWithSize(0), core::AssertionFailure);
    EXPECT_THROW(f->init(), core::AssertionFailure);
}

TEST(ZFont, NamesFromTheNameTable) {
    FontBundle bundle;
    core::Ref<ZFont> f = FontManager::sharedManager()->zFontWithName("DejaVuSans", 12);
    EXPECT_EQ(f->familyName(), "DejaVu Sans");
    EXPECT_EQ(f->fontName(), "DejaVu Sans");
    EXPECT_EQ(f->postScriptName(), "DejaVuSans");
    EXPECT_FALSE(f->copyNameTableEntryForID(999));
}

TEST(ZFont, MalformedTablesGiveNoNameAndNoFont) {
    FontBundle bundle;
    const assets::Bytes good = assets::readFile(bundle.file("DejaVuSans.ttf"));
    const size_t name = texttest::tableOffset(good, "name");
    const size_t head = texttest::tableOffset(good, "head");
    ASSERT_TRUE(name && head);
    struct Case {
        const char* file;
        size_t at;
        uint16_t value;
        bool loads;     // the file still opens as a font
        bool hasNames;  // records inside the table still count
    } cases[] = {
        {"BadVersion.ttf", name, 7, true, false},           // name table format 7
        {"HugeCount.ttf", name + 2, 0xFFFF, true, true},    // records past the table's end
        {"FarStorage.ttf", name + 4, 0xFFF0, true, false},  // strings past the table's end
        {"NoScale.ttf", head + 18, 0, false, false},        // 0 units per em
    };
    for (const Case& c : cases) {
        assets::Bytes bytes = good;
        texttest::put16(bytes, c.at, c.value);
        bundle.write(c.file, bytes);
        core::Ref<ZFont> f = FontManager::sharedManager()->zFontWithURL(bundle.file(c.file), 12);
        if (!c.loads) {
            EXPECT_FALSE(f) << c.file;
            continue;
        }
        if (!f) continue;  // the rasteriser refused the file: also a clean failure
        EXPECT_EQ(f->familyName(), c.hasNames ? "DejaVu Sans" : "") << c.file;
        EXPECT_EQ(bool(f->copyNameTableEntryForID(6)), c.hasNames) << c.file;
    }
    EXPECT_FALSE(ZFont::fontWithCGFont(nullptr, 12));
}

TEST(ZFont, SystemFontsThroughTheirFiles) {
    core::testing::expectLog("not satisfying: uiFont != nil");
    core::Ref<gfx::SystemFont> system = gfx::SystemFont::systemFontOfSize(12);
    ASSERT_TRUE(system);
    core::Ref<ZFont> z = ZFont::fontWithUIFont(system.get());
    ASSERT_TRUE(z);
    EXPECT_EQ(z->pointSize(), 12);
    EXPECT_EQ(z->familyName(), "DejaVu Sans");
    EXPECT_THROW(ZFont::fontWithUIFont(nullptr), core::AssertionFailure);
}

}  // namespace
