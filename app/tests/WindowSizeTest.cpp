// The player's window size: the largest whole multiple of the game's screen
// that fits the desktop's work area less the frame, and the size the player
// left the window at while it still fits.
#include <gtest/gtest.h>

#include <optional>

#include "app/WindowSize.h"
#include "platform/core/testing/TempDir.h"

using app::WindowExtent;

namespace {

// The sizes at 1×. On the 4K case's 3840 × 2112 work area the phone size would go 12 times across
// but only 4 times down, so 4× is expected: 1280 × 1920.
constexpr WindowExtent kPhone{320, 480};
constexpr WindowExtent kLarge{768, 1024};

// One call of chooseWindowSize and its result. An empty workArea means the display gave none, an
// empty stored means the player left no size, and frame is what the window's border and title bar
// add to the game's area.
struct SizeCase {
    const char* what;
    WindowExtent game;
    std::optional<WindowExtent> workArea;
    WindowExtent frame;
    std::optional<WindowExtent> stored;
    WindowExtent expected;
};

// The expected sizes follow from the work area less the frame, divided by the game's size and
// rounded down, with the smaller of the two sides deciding and 1× as the floor. With 1920 × 990
// and a frame of 2 × 37, 953 points of height remain, one short of two times 480 by 7 points, so
// 1× is expected.
TEST(WindowSize, TheLargestWholeMultipleThatFitsOrTheSizeThePlayerLeft) {
    // Several cases come in pairs around a limit, and both halves are needed to pin it. A stored
    // height of 1000 with a 32-point frame fills 1032 exactly and is kept; with 33 points it is
    // dropped for the computed 2×. Likewise 160 × 240, half the phone size, is kept, while a width
    // of 159 is not.
    const SizeCase cases[] = {
        // Work areas × game sizes, nothing stored.
        {"a full-HD desktop under a 48-point panel", kPhone, WindowExtent{1920, 1032}, {}, {}, {640, 960}},
        {"the same less a 37-point title bar", kPhone, WindowExtent{1920, 1032}, {0, 37}, {}, {640, 960}},
        {"a title bar that leaves no room for 2×", kPhone, WindowExtent{1920, 990}, {2, 37}, {}, {320, 480}},
        {"a 4K desktop: the height decides", kPhone, WindowExtent{3840, 2112}, {}, {}, {1280, 1920}},
        {"a wide, low desktop: the height decides", kPhone, WindowExtent{2560, 1400}, {}, {}, {640, 960}},
        {"a tall, narrow desktop: the width decides", kPhone, WindowExtent{700, 3000}, {}, {}, {640, 960}},
        {"exactly 3×", kPhone, WindowExtent{960, 1440}, {}, {}, {960, 1440}},
        {"a point short of 3×", kPhone, WindowExtent{960, 1439}, {}, {}, {640, 960}},
        {"a desktop smaller than the game: never below 1×", kPhone, WindowExtent{300, 400}, {}, {}, kPhone},
        {"a frame larger than the work area", kPhone, WindowExtent{1920, 1080}, {4000, 4000}, {}, kPhone},
        {"the display cannot say", kPhone, std::nullopt, {}, {}, kPhone},
        {"a large-screen game on full HD", kLarge, WindowExtent{1920, 1032}, {}, {}, kLarge},
        {"a large-screen game on 4K", kLarge, WindowExtent{3840, 2160}, {}, {}, {1536, 2048}},
        // A stored size: kept while it fits, else the computed one.
        {"the player's size, fitting",
         kPhone,
         WindowExtent{1920, 1032},
         {},
         WindowExtent{500, 700},
         {500, 700}},
        {"the player's size, just fitting with the frame",
         kPhone,
         WindowExtent{1920, 1032},
         {0, 32},
         WindowExtent{1920, 1000},
         {1920, 1000}},
        {"the player's size, too high with the frame",
         kPhone,
         WindowExtent{1920, 1032},
         {0, 33},
         WindowExtent{1920, 1000},
         {640, 960}},
        {"the player's size from a larger desktop",
         kPhone,
         WindowExtent{1366, 728},
         {},
         WindowExtent{1280, 1920},
         {320, 480}},
        {"the player's size, too wide",
         kPhone,
         WindowExtent{1920, 1032},
         {},
         WindowExtent{1921, 700},
         {640, 960}},
        {"the player's size below half the game",
         kPhone,
         WindowExtent{1920, 1032},
         {},
         WindowExtent{159, 700},
         {640, 960}},
        {"the player's size at half the game",
         kPhone,
         WindowExtent{1920, 1032},
         {},
         WindowExtent{160, 240},
         {160, 240}},
        {"a stored size when the display cannot say",
         kPhone,
         std::nullopt,
         {},
         WindowExtent{500, 700},
         kPhone},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the case's text tells which one
    // failed.
    for (const SizeCase& c : cases)
        EXPECT_EQ(app::chooseWindowSize(c.game, c.workArea, c.frame, c.stored), c.expected) << c.what;
}

// Checks the round trip through the settings file first, then what reading makes of values that
// storeWindowSize did not write.
TEST(WindowSize, TheSettingsKeepTwoWholeNumbersAboveZeroAndNothingElse) {
    const core::testing::TempDir dir;
    const std::string path = dir.file("UserDefaults.plist");
    {
        // The inner scope ends this settings object before the file is read again. The ASSERT
        // stops the test if writing fails, as the reading below would then tell nothing.
        core::UserDefaults settings(path);
        EXPECT_EQ(app::storedWindowSize(settings), std::nullopt) << "nothing stored";
        app::storeWindowSize(settings, {500, 700});
        ASSERT_TRUE(settings.synchronize());
    }
    // A new object on the same path has to get the size from the file, not from the memory of the
    // one that stored it.
    EXPECT_EQ(app::storedWindowSize(core::UserDefaults(path)), (WindowExtent{500, 700})) << "the next launch";

    // The sides are raw values, so a case can hold a text, a negative number or nothing at all. An
    // empty read means the pair is refused as a whole, even when one side is good.
    struct Stored {
        const char* what;
        core::Value width, height;
        std::optional<WindowExtent> read;
    };
    // Whole numbers written as text are accepted. The shift is done on an int64_t because 2 to the
    // power of 40 does not fit in 32 bits.
    const Stored stored[] = {
        {"numbers as texts", core::Value(std::string("640")), core::Value(std::string("960")),
         WindowExtent{640, 960}},
        {"zero", core::Value(int64_t{0}), core::Value(int64_t{960}), std::nullopt},
        {"negative", core::Value(int64_t{640}), core::Value(int64_t{-960}), std::nullopt},
        {"past any desktop", core::Value(int64_t{1} << 40), core::Value(int64_t{960}), std::nullopt},
        {"not a number", core::Value(std::string("wide")), core::Value(int64_t{960}), std::nullopt},
        {"one side missing", core::Value(int64_t{640}), core::Value(), std::nullopt},
    };
    for (const Stored& s : stored) {
        // A file of its own keeps the 500 × 700 stored above out of these cases. Both keys are set
        // in each turn, before the size is read.
        core::UserDefaults settings(dir.file("other.plist"));
        settings.setObject(app::kWindowWidthKey, s.width);
        settings.setObject(app::kWindowHeightKey, s.height);
        EXPECT_EQ(app::storedWindowSize(settings), s.read) << s.what;
    }
}

}  // namespace
