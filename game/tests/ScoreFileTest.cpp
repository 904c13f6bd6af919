// The score file: made on first launch, recovered from every kind of bad
// file without a crash, other keys kept, and whole after a kill mid-write.
#include "game/ScoreFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/ReadFile.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"

namespace {

std::string readBytes(const std::string& path) {
    return core::readFile(path).value_or("");
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

core::Value::Array strings(std::initializer_list<const char*> texts) {
    core::Value::Array out;
    for (const char* t : texts) out.emplace_back(std::string(t));
    return out;
}

std::string plist(const core::Value& value) {
    std::string out;
    EXPECT_TRUE(core::writePropertyList(value, core::PropertyListFormat::XML, &out));
    return out;
}

game::ScoreRows rowsWithPrefix(const std::string& prefix) {
    game::ScoreRows rows;
    for (int i = 0; i < 10; ++i) rows.push_back({prefix + std::to_string(i), game::kmsText(100 - i)});
    return rows;
}

// The documents folder is a fresh temporary one (not made yet) and the main
// bundle an empty folder, for each test.
class ScoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNOTREK_DOCUMENTS", documents().c_str(), 1);
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(bundle_.path()).get());
    }
    void TearDown() override {
        unsetenv("VARNOTREK_DOCUMENTS");
        core::Bundle::setMainBundle(nullptr);
    }
    std::string documents() const { return dir_.file("Documents"); }
    std::string corruptCopy() const { return documents() + "/" + game::kCorruptScoreFileName; }
    void putFile(const std::string& bytes) {
        std::filesystem::create_directories(documents());
        writeBytes(game::scoreFilePath(), bytes);
    }
    // The file as the game reads it, without recovering it.
    core::Value::Dictionary onDisk() const {
        return core::dictionaryWithContentsOfFile(game::scoreFilePath());
    }

    core::testing::TempDir dir_;
    core::testing::TempDir bundle_;
};

TEST_F(ScoreFile, FirstLaunchMakesTheFolderAndTheTenDefaultRows) {
    core::LogCapture log{"it is missing; the default rows replace it"};
    const game::ScoreRows rows = game::prepareScoreFile();
    EXPECT_EQ(rows, game::defaultScoreRows());
    ASSERT_TRUE(std::filesystem::exists(documents() + "/newScore.plist"));
    const core::Value::Dictionary d = onDisk();
    EXPECT_EQ(d.at("bestName").asArray(), strings({"Player1", "Player2", "Player3", "Player4", "Player5",
                                                   "Player6", "Player7", "Player8", "Player9", "Player10"}));
    EXPECT_EQ(d.at("bestKms").asArray(), strings({"20 Kms", "15 Kms", "13 Kms", "12 Kms", "10 Kms", "9 Kms",
                                                  "7 Kms", "6 Kms", "4 Kms", "1 Kms"}));
    // One line says why the rows were written; no line per name.
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("it is missing; the default rows replace it"));
    EXPECT_EQ(game::kilometresOf(rows.front().kms), 20);
    EXPECT_EQ(game::kilometresOf(rows.back().kms), 1);
}

// Scores written without the launch's preparation (or after the folder
// went) make the folder and are kept.
TEST_F(ScoreFile, AWriteMakesTheDocumentsFolderItNeeds) {
    ASSERT_FALSE(std::filesystem::exists(documents()));
    ASSERT_TRUE(game::writeScores(rowsWithPrefix("W")));
    EXPECT_EQ(game::readScores(), rowsWithPrefix("W"));
}

TEST_F(ScoreFile, TheBundlesCopyIsUsedOnFirstLaunchAndAnExistingFileIsKept) {
    const game::ScoreRows bundled = rowsWithPrefix("B");
    core::Value::Array names, kms;
    for (const auto& row : bundled) names.emplace_back(row.name), kms.emplace_back(row.kms);
    writeBytes(bundle_.file("newScore.plist"),
               plist(core::Value(core::Value::Dictionary{{"bestName", core::Value(names)},
                                                         {"bestKms", core::Value(kms)}})));
    core::LogCapture log;
    EXPECT_EQ(game::prepareScoreFile(), bundled);
    EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "a start with nothing to repair logs nothing";

    ASSERT_TRUE(game::writeScores(rowsWithPrefix("S")));
    EXPECT_EQ(game::prepareScoreFile(), rowsWithPrefix("S"));  // not copied again
}

// Every bad file gives the ten default rows, rewritten whole, with one line
// saying why; one that does not parse is kept aside first; keys the game
// does not own survive when the file parsed.
TEST_F(ScoreFile, BadFilesAreReplacedByTheDefaultRows) {
    const std::string good = plist(core::Value(core::Value::Dictionary{
        {"bestName", core::Value(strings({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}))},
        {"bestKms", core::Value(strings({"9 Kms", "8 Kms", "7 Kms", "6 Kms", "5 Kms", "4 Kms", "3 Kms",
                                         "2 Kms", "1 Kms", "0 Kms"}))}}));
    auto withKeys = [](std::vector<std::pair<std::string, core::Value>> entries) {
        core::Value::Dictionary d;
        d.set("owner", core::Value(std::string("kept")));
        for (auto& [k, v] : entries) d.set(k, v);
        return plist(core::Value(d));
    };
    const core::Value ten = core::Value(strings({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    core::Value::Array nineStrings = strings({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    core::Value::Array aNumber = strings({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    aNumber.emplace_back(int64_t{10});
    struct Case {
        const char* what;
        std::string bytes;
        bool parses;  // kept aside as .corrupt when not
    };
    const Case cases[] = {
        {"garbage", "\x01\x02not a property list at all", false},
        {"empty file", "", false},
        {"truncated", good.substr(0, good.size() / 2), false},
        {"truncated binary header", "bplist00", false},
        {"an array at the top", plist(core::Value(strings({"a"}))), true},
        {"no bestKms", withKeys({{"bestName", ten}}), true},
        {"no arrays", withKeys({}), true},
        {"nine names", withKeys({{"bestName", core::Value(nineStrings)}, {"bestKms", ten}}), true},
        {"a number among the distances", withKeys({{"bestName", ten}, {"bestKms", core::Value(aNumber)}}),
         true},
        {"a string for the names", withKeys({{"bestName", core::Value(std::string("a"))}, {"bestKms", ten}}),
         true},
        {"a dictionary for the distances",
         withKeys({{"bestName", ten}, {"bestKms", core::Value(core::Value::Dictionary{})}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(documents());
        putFile(c.bytes);
        core::LogCapture log{"the default rows replace it"};
        EXPECT_EQ(game::readScores(), game::defaultScoreRows());
        size_t reasons = 0;
        for (const std::string& line : log.lines())
            reasons += line.find("the default rows replace it") != std::string::npos;
        EXPECT_EQ(reasons, 1u);
        const core::Value::Dictionary d = onDisk();
        ASSERT_TRUE(d.contains("bestName"));
        EXPECT_EQ(d.at("bestName").asArray().size(), 10u);
        EXPECT_EQ(std::filesystem::exists(corruptCopy()), !c.parses);
        if (!c.parses) {
            EXPECT_EQ(readBytes(corruptCopy()), c.bytes);
        }
        if (c.parses && c.bytes.find("owner") != std::string::npos) {
            ASSERT_TRUE(d.contains("owner"));
            EXPECT_EQ(d.at("owner").asString(), "kept");
        }
        // Once repaired, the file reads quietly.
        core::LogCapture quiet;
        EXPECT_EQ(game::readScores(), game::defaultScoreRows());
        EXPECT_TRUE(quiet.lines().empty());
    }
}

TEST_F(ScoreFile, TheFirstCorruptFileIsKeptOnce) {
    core::testing::expectLog("malformed XML property list; the default rows replace it");
    putFile("first bad file");
    game::readScores();
    putFile("second bad file");
    game::readScores();
    EXPECT_EQ(readBytes(corruptCopy()), "first bad file");
}

TEST_F(ScoreFile, WritesKeepTheKeysTheGameDoesNotOwn) {
    core::testing::expectLog("it is missing; the default rows replace it");
    core::testing::expectLog("must hold 10 rows, not 3; not written");
    game::prepareScoreFile();
    core::Value::Dictionary d = onDisk();
    d.set("theirs", core::Value(int64_t{42}));
    putFile(plist(core::Value(d)));
    ASSERT_TRUE(game::writeScores(rowsWithPrefix("N")));
    EXPECT_EQ(game::readScores(), rowsWithPrefix("N"));
    EXPECT_EQ(onDisk().at("theirs").asInteger(), 42);
    EXPECT_FALSE(game::writeScores(game::ScoreRows(3)));  // never fewer than ten rows
    EXPECT_EQ(game::readScores(), rowsWithPrefix("N"));
}

// A child rewrites the file as fast as it can, alternating two lists, and is
// killed (SIGKILL) at a different moment each round: once its writes have
// replaced the file `round + 1` times (each write is a new file under the
// name), wherever it then is. The file read after is always one of the two
// lists, whole, never the default rows the child started from.
TEST_F(ScoreFile, SurvivesAKillDuringAWrite) {
    core::testing::expectLog("it is missing; the default rows replace it");
    game::prepareScoreFile();
    const game::ScoreRows a = rowsWithPrefix("A"), b = rowsWithPrefix("B");
    // Which file is under the name: its inode and modification time (an
    // inode number alone may be reused by the next write).
    auto fileIdentity = [] {
        struct stat st {};
        if (::stat(game::scoreFilePath().c_str(), &st) != 0) return std::tuple<ino_t, time_t, long>{};
        return std::tuple<ino_t, time_t, long>{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    };
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(game::writeScores(game::defaultScoreRows()));
        core::testing::IsolatedChild writer([&] {
            for (int i = 0; i < 1000000; ++i) game::writeScores(i % 2 ? a : b);
            return 0;
        });
        ASSERT_TRUE(writer.started());
        int replaced = 0;
        bool childEnded = false;
        for (auto seen = fileIdentity(); replaced <= round && !childEnded;) {
            if (const auto now = fileIdentity(); now != seen) {
                seen = now;
                ++replaced;
            }
            childEnded = writer.ended();
        }
        ASSERT_FALSE(childEnded) << "the writer ended before it was killed";
        ASSERT_TRUE(WIFSIGNALED(writer.end()));
        core::Error error;
        ASSERT_TRUE(core::readPropertyListFile(game::scoreFilePath(), &error)) << error.message;
        core::LogCapture log;
        const game::ScoreRows rows = game::readScores();
        EXPECT_TRUE(rows == a || rows == b);
        EXPECT_TRUE(log.lines().empty());  // nothing was to be repaired
    }
}

// A write killed before its rename leaves its temporary beside the file; the
// next start removes it and keeps the file.
TEST_F(ScoreFile, TemporariesOfAKilledWriteGoAtTheNextStart) {
    core::testing::expectLog("it is missing; the default rows replace it");
    game::prepareScoreFile();
    ASSERT_TRUE(game::writeScores(rowsWithPrefix("K")));
    const std::string leftover = game::scoreFilePath() + ".partial.Xy12Zw";
    std::ofstream(leftover) << "half a write";
    EXPECT_EQ(game::prepareScoreFile(), rowsWithPrefix("K"));
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

}  // namespace
