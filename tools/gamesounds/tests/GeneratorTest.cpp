// The generator as a whole: two runs write the same bytes, and each tune is
// exactly periodic, so the loop has no seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/testing/TempDir.h"
#include "tools/gamesounds/Music.h"
#include "tools/gamesounds/SoundFiles.h"

namespace gamesounds {
namespace {

// A file that cannot be opened reads as an empty string rather than an error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GeneratorTest, TwoRunsWriteTheSameBytes) {
    core::testing::TempDir first, second;
    const std::vector<std::string> names = writeGameSounds(first.path());
    ASSERT_EQ(writeGameSounds(second.path()), names);
    ASSERT_EQ(names.size(), gameSoundFiles().size());
    for (const std::string& name : names) {
        const std::string a = bytesOf(first.file(name));
        // Two missing or empty files would compare equal below, so a minimum size is required
        // first.
        EXPECT_GT(a.size(), 1000u) << name;
        // A plain comparison keeps a failure from printing whole binary files, as EXPECT_EQ would.
        EXPECT_TRUE(a == bytesOf(second.file(name))) << name << " differs between runs";
    }
    size_t files = 0;
    // Every directory entry counts, so a leftover ".partial-" file would make the total too large.
    for (const auto& entry : std::filesystem::directory_iterator(first.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, names.size()) << "no temporary file is left behind";
}

TEST(GeneratorTest, OnlyTheWantedFilesAreWritten) {
    core::testing::TempDir dir;
    const auto written = writeGameSounds(dir.path(), [](const std::string& n) { return n == "spark.wav"; });
    EXPECT_EQ(written, std::vector<std::string>{"spark.wav"});
    EXPECT_TRUE(std::filesystem::exists(dir.file("spark.wav")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("blast.wav")));
}

TEST(GeneratorTest, AFolderThatCannotBeWrittenIsAnError) {
    core::testing::TempDir dir;
    // writeGameSounds creates no folders, so opening the first temporary file fails and the error
    // comes out as SoundError.
    EXPECT_THROW(writeGameSounds(dir.file("missing/folder")), SoundError);
}

struct TuneCase {
    const char* name;
    // Calls through this pointer lose the default argument, so the tests state the number of
    // passes.
    Track (*render)(int);
    int64_t frames;
};

// GoogleTest finds this by argument-dependent lookup and prints the tune's name instead of the
// struct's raw bytes.
void PrintTo(const TuneCase& c, std::ostream* os) {
    *os << c.name;
}

class TuneTest : public ::testing::TestWithParam<TuneCase> {};

TEST_P(TuneTest, TwoPassesGiveTwoIdenticalHalves) {
    const TuneCase c = GetParam();
    const Track once = c.render(1);
    const Track twice = c.render(2);
    // The lengths are asserted before the loop because it reads twice up to frame 2 * c.frames -
    // 1.
    ASSERT_EQ(once.frames(), c.frames);
    ASSERT_EQ(twice.frames(), 2 * c.frames);
    ASSERT_EQ(once.channels(), 2);
    double worst = 0;
    for (int64_t i = 0; i < c.frames; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            // The first check compares the two halves with each other. The second compares them
            // with the single pass, which catches a level that depends on the number of passes,
            // since that would change both halves alike.
            worst = std::max(worst, std::abs(twice.at(i, ch) - twice.at(i + c.frames, ch)));
            worst = std::max(worst, std::abs(twice.at(i, ch) - once.at(i, ch)));
        }
    // Only rounding: the sums are the same terms in another order.
    EXPECT_LT(worst, 1e-9) << c.name;
}

TEST_P(TuneTest, TheLoopPointIsAnOrdinaryStep) {
    const TuneCase c = GetParam();
    const Track tune = c.render(1);
    const int64_t n = tune.frames();
    for (int ch = 0; ch < 2; ++ch) {
        double largestStep = 0;
        for (int64_t i = 1; i < n; ++i)
            largestStep = std::max(largestStep, std::abs(tune.at(i, ch) - tune.at(i - 1, ch)));
        // When the file loops, frame n - 1 is followed by frame 0, so this is the step heard at
        // the join.
        const double seam = std::abs(tune.at(0, ch) - tune.at(n - 1, ch));
        // The limit is relative to the tune's own movement: if its largest step is 0.2, the join
        // must stay below 0.05.
        EXPECT_LT(seam, 0.25 * largestStep) << c.name << " channel " << ch;
        EXPECT_LT(tune.peak(), 1.0);
    }
}

// The generator's result becomes part of the test name, so each must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tunes, TuneTest,
                         ::testing::Values(TuneCase{"menu", renderMenuTune, kMenuTuneFrames},
                                           TuneCase{"gameplay", renderGameTune, kGameTuneFrames}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gamesounds
