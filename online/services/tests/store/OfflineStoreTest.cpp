// The offline store on disk: a fresh store's schema and version rows, older
// stores migrating with their rows, a failing migration rolled back and
// retried, the configuration file read once per change, and a file that is
// not a database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFUser.h"
#include "online/kernel/storage/OFSqlQuery.h"
#include "online/services/achievements/OFAchievement.h"
#include "online/services/scores/OFHighScore.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "online/services/store/OFOffline.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

namespace fs = std::filesystem;
using servicestesting::TestClientState;

// Raw access for setting fixtures up and reading results, beside the store's
// own connection.
class RawDb {
public:
    // Opens a connection separate from the store's. SQLite makes a missing file, so this also
    // starts the old stores that the migration tests build.
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~RawDb() { sqlite3_close(m_db); }
    // SQLite fills error only on failure, and the message that prints it is evaluated only then.
    void exec(const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << error;
    }
    // Rows as "a|b|c" lines.
    std::vector<std::string> rows(const std::string& sql) {
        // If the statement can't be prepared, s stays null: the loop is skipped, finalising null
        // does nothing, and the caller gets an empty list beside the failed expectation.
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                if (i) line += "|";
                // SQLite converts each value to text, so a DOUBLE of 100 reads as 100.0. A null
                // pointer means SQL NULL and is written as the word NULL, which keeps it apart
                // from an empty text.
                const unsigned char* t = sqlite3_column_text(s, i);
                line += t ? reinterpret_cast<const char*>(t) : "NULL";
            }
            out.push_back(line);
        }
        sqlite3_finalize(s);
        return out;
    }
    // The names come in table order. That order shows how a column arrived, because ALTER TABLE
    // adds new columns at the end.
    std::vector<std::string> columns(const std::string& table) {
        return rows("SELECT name FROM pragma_table_info('" + table + "')");
    }

private:
    sqlite3* m_db = nullptr;
};

// Gives each test an empty folder named after the process and the test. The folder is removed
// before it is made as well as afterwards, so remains of an earlier run with the same process id
// can't pass for an older store.
class OfflineStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            fs::temp_directory_path() / ("offline-store-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string dbPath() const { return (m_folder / "ruzez_offline").string(); }
    // Opens the store at dbPath() for version 1.2.3, which also migrates it. The caller owns the
    // result: kept in a variable the store stays open, while a call whose result is dropped opens,
    // works and closes within that one statement. Calling it again on the same file stands for the
    // next launch of the game.
    std::unique_ptr<OFOfflineService> start(const std::string& configuration = "") {
        return std::make_unique<OFOfflineService>(
            state, OFOfflineService::Options{dbPath(), "1.2.3", configuration});
    }

    fs::path m_folder;
    TestClientState state;
};

// Each entry is type|name|sql, sorted as kSchemaDump sorts, so the indexes come before the tables.
// SQLite keeps the text of a CREATE statement as it was written, so the double spaces and the
// space before percent_complete belong to the comparison. A change to the store's statements has
// to be repeated here letter by letter.
const char* const kFreshSchema[] = {
    "index|achievement_definitions_index|CREATE UNIQUE INDEX achievement_definitions_index ON "
    "achievement_definitions (id)",
    "index|high_scores_index|CREATE INDEX high_scores_index ON high_scores (user_id, leaderboard_id)",
    "index|leaderboard_aggregations_index|CREATE UNIQUE INDEX leaderboard_aggregations_index ON "
    "leaderboard_aggregations (aggregate_leaderboard_id,leaderboard_pushing_changes_id)",
    "index|leaderboards_index|CREATE UNIQUE INDEX leaderboards_index ON leaderboards (id)",
    "index|unlocked_achievements_index|CREATE UNIQUE INDEX unlocked_achievements_index ON "
    "unlocked_achievements "
    "(achievement_definition_id, user_id)",
    "index|unlocked_achievements_synch_date_index|CREATE UNIQUE INDEX unlocked_achievements_synch_date_index "
    "ON "
    "unlocked_achievements_synch_date (user_id)",
    "index|users_index|CREATE UNIQUE INDEX users_index ON users (id)",
    "table|achievement_definitions|CREATE TABLE achievement_definitions(id INTEGER NOT NULL,title TEXT "
    "DEFAULT "
    "NULL,description TEXT DEFAULT NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT "
    "0,icon_file_name "
    "TEXT DEFAULT NULL,position INTEGER DEFAULT 0,start_version  TEXT DEFAULT NULL,end_version  TEXT DEFAULT "
    "NULL,server_sync_at INTEGER DEFAULT NULL)",
    "table|high_scores|CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT "
    "NULL,score "
    "INTEGER DEFAULT 0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER "
    "DEFAULT "
    "NULL,blob BLOB DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score))",
    "table|leaderboard_aggregations|CREATE TABLE leaderboard_aggregations(aggregate_leaderboard_id INTEGER "
    "NOT "
    "NULL,leaderboard_pushing_changes_id INTEGER NOT NULL,server_sync_at INTEGER DEFAULT NULL)",
    "table|leaderboards|CREATE TABLE leaderboards(id INTEGER NOT NULL,name TEXT DEFAULT "
    "NULL,descending_sort_order "
    "INTEGER DEFAULT 0,active INTEGER DEFAULT 0,is_aggregate INTEGER DEFAULT 0,visible INTEGER DEFAULT "
    "0,allow_posting_lower_scores INTEGER DEFAULT 0,start_version  TEXT DEFAULT NULL,end_version  TEXT "
    "DEFAULT "
    "NULL,server_sync_at  INTEGER DEFAULT NULL)",
    "table|table_versions|CREATE TABLE table_versions(name TEXT NOT NULL,version INTEGER NOT "
    "NULL,UNIQUE(name))",
    "table|unlocked_achievements|CREATE TABLE unlocked_achievements(user_id INTEGER NOT "
    "NULL,achievement_definition_id INTEGER NOT NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT "
    "NULL,server_sync_at INTEGER DEFAULT NULL, percent_complete DOUBLE DEFAULT 100)",
    "table|unlocked_achievements_synch_date|CREATE TABLE unlocked_achievements_synch_date( user_id INTEGER "
    "NOT "
    "NULL,synch_date INTEGER NOT NULL)",
    "table|users|CREATE TABLE users(id INTEGER NOT NULL,name TEXT DEFAULT NULL,profile_picture_url TEXT "
    "DEFAULT "
    "NULL)",
};

// The version rows of an up-to-date store, sorted by name. unlocked_achievements_synch_date is a
// table without a row of its own. The migration tests expect the same list, so raising a table's
// version means changing it here once. It holds for a store started without a configuration file,
// since reading one adds a further row to table_versions.
const std::vector<std::string> kFreshVersions = {
    "achievement_definitions|3",
    "high_scores|3",
    "leaderboard_aggregations|1",
    "leaderboards|1",
    "table_versions|1",
    "unlocked_achievements|3",
    "users|1",
};

// The indexes that SQLite makes itself for UNIQUE constraints have no sql text. The condition
// leaves them out, so only statements that the store ran are compared.
const char* const kSchemaDump =
    "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type, name";
const char* const kVersionDump = "SELECT name, version FROM table_versions ORDER BY name";

// The first round creates the file and the second opens the one left behind, so a start that
// created, added or raised anything twice would show in the second comparison.
TEST_F(OfflineStore, AFreshStoreHasExactlyTheTablesAndVersionRowsAndStaysSoOnRestart) {
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        auto store = start();
        ASSERT_TRUE(store->isOpen());
        EXPECT_TRUE(store->isSchemaCurrent());
        RawDb raw(dbPath());
        EXPECT_EQ(raw.rows(kSchemaDump),
                  std::vector<std::string>(std::begin(kFreshSchema), std::end(kFreshSchema)));
        EXPECT_EQ(raw.rows(kVersionDump), kFreshVersions);
        // Write-ahead logging is recorded in the database file itself, which is why this second
        // connection can see the mode that the store chose.
        EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
}

// A statement still prepared when the store goes (a service that outlives
// it) keeps the connection only until it is finalised: the leak checker
// sees nothing left once both are gone.
TEST_F(OfflineStore, AStatementThatOutlivesTheStoreStillLetsItClose) {
    // In SQLite a plain sqlite3_close refuses while a statement is still prepared, whereas
    // sqlite3_close_v2 puts the closing off until the last one is finalised. The test needs the
    // second behaviour: the query must still run after its database object is gone.
    auto db = std::make_unique<OFOfflineDatabase>(dbPath());
    ASSERT_NE(db->handle(), nullptr);
    auto query = std::make_unique<OFSqlQuery>(db->handle(), "SELECT 1");
    db.reset();
    EXPECT_TRUE(query->execute());
    // Finalises the last statement, and with it the connection can be freed.
    query.reset();
}

// A client started before anything made its documents folder: the store
// makes the folder (and the folders above it) and opens.
TEST_F(OfflineStore, TheStoreMakesItsMissingFolder) {
    // SetUp() made only m_folder, so two levels are missing here and making just the last one
    // would not be enough.
    const fs::path folder = m_folder / "fresh" / "Documents";
    OFOfflineDatabase db((folder / OFOfflineDatabase::kFileName).string());
    EXPECT_NE(db.handle(), nullptr);
    EXPECT_TRUE(fs::is_regular_file(folder / OFOfflineDatabase::kFileName));
}

// Each case writes an old store by hand, starts the real one on it and compares columns, rows and
// versions. Tables that a fixture leaves out don't matter to the version check at the end: the
// list must be that of a fresh store whatever the start was.
TEST_F(OfflineStore, OlderStoresMigrateKeepingTheirRows) {
    // A case needs its table_versions rows in the fixture, because these, and not the columns
    // found, tell the store which steps to run.
    struct Case {
        const char* what;
        std::vector<std::string> fixture;  // statements building the old store
        const char* table;
        std::vector<std::string> columns;  // the table's columns afterwards
        // May read another table than the one whose columns are checked. The unlocks at version 1
        // use this: the columns are those of the definitions, the rows those of the unlocks.
        const char* rowsQuery;
        std::vector<std::string> rows;
    };
    const std::string versions =
        "CREATE TABLE table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))";
    const std::vector<std::string> scoreColumns = {"user_id",     "leaderboard_id", "score", "display_text",
                                                   "custom_data", "server_sync_at", "blob"};
    // Expected columns out of fresh order mean that the table was altered in place: high scores
    // from version 1 end with display_text, custom_data, blob after server_sync_at. Definitions at
    // version 1 occur twice with different outcomes. With unlocks also at version 1 the table is
    // made again, in fresh order; with unlocks at version 3 it is altered and its row 17 stays. In
    // the first of these the unlock (7, 17, 10, 5, 6) loses its time of 6 and so is pending, and
    // its creation time of 5 becomes the present, checked with ten minutes' tolerance.
    const Case cases[] = {
        {"high scores at version 1 gain display text, custom data and blob",
         {versions, "INSERT INTO table_versions VALUES('high_scores', 1)",
          "CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score INTEGER "
          "DEFAULT "
          "0,server_sync_at INTEGER DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score))",
          "INSERT INTO high_scores VALUES(7, 3, 1500, 99)"},
         "high_scores",
         {"user_id", "leaderboard_id", "score", "server_sync_at", "display_text", "custom_data", "blob"},
         "SELECT user_id, leaderboard_id, score, server_sync_at, blob FROM high_scores",
         {"7|3|1500|99|NULL"}},
        {"high scores at version 2 gain the blob only",
         {versions, "INSERT INTO table_versions VALUES('high_scores', 2)",
          "CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score INTEGER "
          "DEFAULT "
          "0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT "
          "NULL)",
          "INSERT INTO high_scores VALUES(7, 3, 1500, 'far', 'cd', NULL)"},
         "high_scores",
         {"user_id", "leaderboard_id", "score", "display_text", "custom_data", "server_sync_at", "blob"},
         "SELECT user_id, score, display_text, custom_data, server_sync_at FROM high_scores",
         {"7|1500|far|cd|NULL"}},
        {"unlocks at version 1 come back pending at 100 percent, and the definitions table is made again",
         {versions, "INSERT INTO table_versions VALUES('unlocked_achievements', 1)",
          "INSERT INTO table_versions VALUES('achievement_definitions', 1)",
          "CREATE TABLE unlocked_achievements(user_id INTEGER NOT NULL,achievement_definition_id INTEGER NOT "
          "NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT NULL,server_sync_at INTEGER DEFAULT "
          "NULL)",
          "INSERT INTO unlocked_achievements VALUES(7, 17, 10, 5, 6)",
          "CREATE TABLE achievement_definitions(id INTEGER NOT NULL,title TEXT)",
          "INSERT INTO achievement_definitions VALUES(17, 'old')"},
         "achievement_definitions",
         {"id", "title", "description", "gamerscore", "is_secret", "icon_file_name", "position",
          "start_version", "end_version", "server_sync_at"},
         "SELECT user_id, achievement_definition_id, percent_complete, server_sync_at, "
         "created_at > strftime('%s','now') - 600 FROM unlocked_achievements",
         {"7|17|100.0|NULL|1"}},
        {"unlocks at version 2 gain the percent and keep their state",
         {versions, "INSERT INTO table_versions VALUES('unlocked_achievements', 2)",
          "CREATE TABLE unlocked_achievements(user_id INTEGER NOT NULL,achievement_definition_id INTEGER NOT "
          "NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT NULL,server_sync_at INTEGER DEFAULT "
          "NULL)",
          "INSERT INTO unlocked_achievements VALUES(7, 17, 10, 5, 6)"},
         "unlocked_achievements",
         {"user_id", "achievement_definition_id", "gamerscore", "created_at", "server_sync_at",
          "percent_complete"},
         "SELECT * FROM unlocked_achievements",
         {"7|17|10|5|6|100.0"}},
        {"definitions at version 1 gain the version range and position",
         {versions, "INSERT INTO table_versions VALUES('unlocked_achievements', 3)",
          "INSERT INTO table_versions VALUES('achievement_definitions', 1)",
          "CREATE TABLE achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT NULL,description TEXT "
          "DEFAULT "
          "NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT 0,icon_file_name TEXT DEFAULT "
          "NULL,server_sync_at INTEGER DEFAULT NULL)",
          "INSERT INTO achievement_definitions VALUES(17, 'Far', 'd', 10, 0, 'i.png', 4)"},
         "achievement_definitions",
         {"id", "title", "description", "gamerscore", "is_secret", "icon_file_name", "server_sync_at",
          "start_version", "end_version", "position"},
         "SELECT id, title, server_sync_at, start_version, position FROM achievement_definitions",
         {"17|Far|4|NULL|0"}},
        {"definitions at version 2 gain the position",
         {versions, "INSERT INTO table_versions VALUES('unlocked_achievements', 3)",
          "INSERT INTO table_versions VALUES('achievement_definitions', 2)",
          "CREATE TABLE achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT NULL,start_version "
          "TEXT,"
          "end_version TEXT)",
          "INSERT INTO achievement_definitions VALUES(17, 'Far', '0001.00.00', '0002.00.00')"},
         "achievement_definitions",
         {"id", "title", "start_version", "end_version", "position"},
         "SELECT * FROM achievement_definitions",
         {"17|Far|0001.00.00|0002.00.00|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same path. The store and the raw connection of the previous round
        // are local to the loop body, so both are closed before the file is removed.
        fs::remove(dbPath());
        {
            // The block closes the raw connection before the store opens the file, so the
            // migration meets no second user of the database.
            RawDb raw(dbPath());
            for (const std::string& statement : c.fixture) raw.exec(statement);
        }
        auto store = start();
        EXPECT_TRUE(store->isSchemaCurrent());
        RawDb raw(dbPath());
        EXPECT_EQ(raw.columns(c.table), c.columns);
        EXPECT_EQ(raw.rows(c.rowsQuery), c.rows);
        // Whatever version a table started from, and also where the fixture had no row for it, one
        // start must bring all of them to the current versions.
        EXPECT_EQ(raw.rows(kVersionDump), kFreshVersions);
        // A migration may leave nothing of this name behind in the store.
        EXPECT_TRUE(
            raw.rows("SELECT name FROM sqlite_master WHERE name = 'unlocked_achievements_save'").empty());
    }
}

// Three things must hold after the failure: the old table is untouched, its version stays at 1 so
// that the next start tries again, and the other tables are still brought up to date.
TEST_F(OfflineStore, AFailingMigrationRollsBackKeepsItsVersionAndIsRetriedAtTheNextStart) {
    {
        RawDb raw(dbPath());
        raw.exec("CREATE TABLE table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))");
        raw.exec("INSERT INTO table_versions VALUES('high_scores', 1)");
        // Says version 1 but already has custom_data: adding it fails.
        raw.exec(
            "CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score INTEGER,"
            "custom_data TEXT,server_sync_at INTEGER)");
        raw.exec("INSERT INTO high_scores VALUES(7, 3, 1500, 'keep', NULL)");
    }
    {
        // The capture is in place before start(), because the migration runs while the store is
        // being constructed.
        core::LogCapture log{"migrating high_scores failed"};
        auto store = start();
        EXPECT_FALSE(store->isSchemaCurrent());
        // Adds 1 for each line with the text and passes over others, so the failure must be
        // reported once and not once for each column or statement.
        int lines = 0;
        for (const std::string& line : log.lines())
            lines += line.find("migrating high_scores failed") != std::string::npos;
        EXPECT_EQ(lines, 1);
        RawDb raw(dbPath());
        // Had the version moved on in spite of the failure, the next start would skip the step and
        // the columns would stay missing for good.
        EXPECT_EQ(raw.rows("SELECT version FROM table_versions WHERE name = 'high_scores'"),
                  std::vector<std::string>{"1"});
        // The may-fail column of the same migration was rolled back too.
        EXPECT_EQ(raw.columns("high_scores"), (std::vector<std::string>{"user_id", "leaderboard_id", "score",
                                                                        "custom_data", "server_sync_at"}));
        // The users table was made and versioned in the same start: one failing table does not
        // hold up the rest.
        EXPECT_EQ(raw.rows("SELECT version FROM table_versions WHERE name = 'users'"),
                  std::vector<std::string>{"1"});
    }
    // Removes the cause of the failure, and with the column its text 'keep', which is why
    // custom_data reads NULL below. The store of the block above is closed by now, and this
    // temporary connection closes at the end of the statement.
    RawDb(dbPath()).exec("ALTER TABLE high_scores DROP COLUMN custom_data");
    auto store = start();
    EXPECT_TRUE(store->isSchemaCurrent());
    RawDb raw(dbPath());
    // The player's score of 1500 has come through both the failed and the repeated migration. The
    // two columns read NULL because the second attempt has just added them.
    EXPECT_EQ(raw.rows("SELECT user_id, score, custom_data, blob FROM high_scores"),
              std::vector<std::string>{"7|1500|NULL|NULL"});
    EXPECT_EQ(raw.rows(kVersionDump), kFreshVersions);
}

// The title serves as a marker for whether the file was read: First from the first reading, a
// value set by hand that survives an unchanged file, and Second once the file's time has moved.
TEST_F(OfflineStore, TheConfigurationFileIsReadOncePerModificationTime) {
    const fs::path config = m_folder / "zaruzudiv_offline_config.xml";
    // The stream is a temporary, so the file is written and closed before its time is set; a later
    // close could overwrite that time. The time is set explicitly because two writes in quick
    // succession might otherwise carry the same one.
    auto writeConfig = [&](const char* title, int mtimeOffset) {
        std::ofstream(config)
            << "<resources><offline><achievements><achievement><id>17</id><title>" << title
            << "</title><start_version>0000.00.00</start_version><end_version>9999.00.00"
               "</end_version></achievement></achievements><leaderboards><leaderboard><id>3</id>"
               "<name>Distance</name><active>1</active><visible>1</visible><score>50</score>"
               "</leaderboard></leaderboards></offline></resources>";
        fs::last_write_time(config, fs::file_time_type::clock::now() + std::chrono::seconds(mtimeOffset));
    };
    writeConfig("First", 0);
    // The returned store is dropped at once, so it has read the file, stored the definitions and
    // closed before the database is looked at.
    start(config.string());
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT title FROM achievement_definitions"),
              std::vector<std::string>{"First"});
    // Definitions from the file are pending; no score is stored from it.
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT id, server_sync_at FROM leaderboards"),
              std::vector<std::string>{"3|NULL"});
    // The file gives board 3 a score of 50, yet no row may come of it: a shipped file can't know
    // what a player has reached.
    EXPECT_TRUE(RawDb(dbPath()).rows("SELECT * FROM high_scores").empty());
    // The time of the file last read is kept as a row in table_versions. One row must be there
    // after the reading, since it is what the next start compares with.
    EXPECT_EQ(
        RawDb(dbPath()).rows("SELECT count(*) FROM table_versions WHERE name = 'offline_config_file_date'"),
        std::vector<std::string>{"1"});

    // An edit behind the store's back. Reading the file again would put First back, so the edited
    // title shows that the second start left the file alone.
    RawDb(dbPath()).exec("UPDATE achievement_definitions SET title = 'Changed here'");
    start(config.string());  // same file time: not read again
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT title FROM achievement_definitions"),
              std::vector<std::string>{"Changed here"});

    writeConfig("Second", 10);  // touched: read again
    start(config.string());
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT title FROM achievement_definitions"),
              std::vector<std::string>{"Second"});
}

// The shipped configuration's game-profile record becomes the local game's
// profile information, beside the definitions it carries.
TEST_F(OfflineStore, TheConfigurationsGameProfileBecomesTheLocalGamesProfile) {
    // Here the profile record stands outside the offline element, which holds the definitions, so
    // the test covers both parts of one file.
    const fs::path config = m_folder / "zaruzudiv_offline_config.xml";
    std::ofstream(config)
        << "<resources><game_profile_page_info><name>Varnotrek</name><short_name>Velt</short_name>"
           "<has_leaderboards>true</has_leaderboards></game_profile_page_info>"
           "<offline><leaderboards><leaderboard><id>3</id><name>Distance</name><active>1</active>"
           "<visible>1</visible></leaderboard></leaderboards></offline></resources>";
    // Nothing is set before the start, so the profile found afterwards can only come from the
    // file.
    ASSERT_EQ(state.localGame, nullptr);
    // The store is gone after this line, but the profile was handed to state, which belongs to the
    // fixture and outlives it.
    start(config.string());
    ASSERT_NE(state.localGame, nullptr);
    EXPECT_EQ(state.localGame->textOr("name"), "Varnotrek");
    EXPECT_EQ(state.localGame->textOr("short_name"), "Velt");
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT id FROM leaderboards"), std::vector<std::string>{"3"});
}

// A store that can't open its file must still answer: false, an empty list or version 0, without
// touching the file. A caller can therefore use the services without first asking isOpen().
TEST_F(OfflineStore, AFileThatIsNotADatabaseLeavesTheStoreClosedAndHarmless) {
    core::testing::LogExpectations log;
    log.expect("ruzez_offline is not usable: file is not a database");
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // the store opens the path.
    std::ofstream(dbPath()) << "this is not a database, and it must stay as it is";
    auto store = start();
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->achievements().hasAchievements());
    EXPECT_TRUE(store->achievements().getAchievementsLocal().empty());
    EXPECT_FALSE(store->users().createLocalUser("1", "a", ""));
    // An open store gives 1 for this table, so 0 stands for no version known.
    EXPECT_EQ(store->schema().getTableVersion("users"), 0);
    std::ifstream in(dbPath());
    // Reads the file back whole. The extra parentheses round the first iterator keep the line from
    // being taken as the declaration of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "this is not a database, and it must stay as it is");
}

// A symbolic link where the database belongs is never followed: the store
// stays closed and the file it points to (empty, so a followed link would
// make it a database) is not touched, nor a journal made beside it.
TEST_F(OfflineStore, ASymbolicLinkInTheDatabasesPlaceIsNotFollowed) {
    // Set before start(), which is where the store tries the path and logs the refusal.
    core::testing::LogExpectations log;
    log.expect("ruzez_offline: unable to open database file");
    const fs::path elsewhere = m_folder / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "precious";
    // Makes an empty file. The braces matter: with parentheses the line would declare a stream
    // named target instead of opening that path.
    std::ofstream{target};
    fs::create_symlink(target, dbPath());
    auto store = start();
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->users().createLocalUser("1", "a", ""));
    // SQLite takes an empty file for a new database and would write its header on first use, so a
    // size of 0 shows that nothing was written through the link.
    EXPECT_EQ(fs::file_size(target), 0u);
    // Counts the folder's entries: the target alone. A journal or write-ahead file beside it would
    // make it two or more.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

// The first number is padded to four digits and the next two to two digits; missing parts become
// 00 and a fourth part is dropped. So 10.5 becomes 0010.05.00 and sorts after 0002.00.00, whereas
// the plain text 10.5 would sort before 2. The limits of the definitions, such as 9999.00.00, have
// the same form and can be compared with it directly.
TEST(OfflineStoreVersion, TheApplicationVersionIsFormattedForTextComparison) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3", "0001.02.03"}, {"10.5", "0010.05.00"}, {"1.2", "0001.02.00"},
        {"", "0000.00.00"},      {"2", "0002.00.00"},    {"1.2.3.4", "0001.02.03"},
    };
    for (const auto& [version, formatted] : cases)
        EXPECT_EQ(OFOfflineService::formatAppVersion(version), formatted) << version;
}

// The names the bootstrap reply and the shipped configuration may carry: a
// score left out would arrive as an unknown element and be dropped.
TEST(OfflineStoreResources, TheStoreKnowsEveryRecordItKeepsByItsResourceName) {
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    OFOfflineService::shareKnownResources(*map);
    // The classes are compared by address, so each name must lead to this very class object. The
    // name leaderboard leads to OFLeaderboard_Sync, the record type that also carries the player's
    // score.
    const std::pair<const char*, const OFResourceClass*> cases[] = {
        {"game_profile_page_info", &OFGameProfilePageInfo::kClass},
        {"offline", &OFOffline::kClass},
        {"achievement", &OFAchievement::kClass},
        {"unlocked_achievement", &OFUnlockedAchievement::kClass},
        {"high_score", &OFHighScore::kClass},
        {"leaderboard", &OFLeaderboard_Sync::kClass},
        {"leaderboard_aggregation", &OFLeaderboardAggregation::kClass},
        {"user", &OFUser::kClass},
    };
    for (const auto& [name, recordClass] : cases) EXPECT_EQ(map->getTypeNamed(name), recordClass) << name;
    // The loop finds missing or wrong names, and the size finds additional ones. A new record type
    // shared by the store therefore needs a line in the table above.
    EXPECT_EQ(map->getResources().size(), std::size(cases));
}

}  // namespace

namespace {

TEST_F(OfflineStore, TheRunningGameFindsItsShippedConfigurationInTheMainBundle) {
    // The main bundle is shared by the whole process. The old one is kept alive while it is
    // replaced and put back at the end; the checks between are expectations that don't leave the
    // test early, so the last line is reached even when one fails.
    const core::Ref<core::Bundle> previous = core::keepAlive(core::Bundle::mainBundle());
    auto bundle = core::Bundle::bundleWithPath(m_folder.string());
    core::Bundle::setMainBundle(bundle.get());
    EXPECT_EQ(OFOfflineService::Options::forRunningGame().configurationPath, "");  // not shipped
    // The same call that found nothing before must now find the file, so the bundle is searched
    // anew each time. The content hardly matters, because the options only name the path and no
    // store is started with them.
    std::ofstream(m_folder / "zaruzudiv_offline_config.xml") << "<resources/>";
    const OFOfflineService::Options options = OFOfflineService::Options::forRunningGame();
    EXPECT_EQ(options.configurationPath, (m_folder / "zaruzudiv_offline_config.xml").string());
    EXPECT_EQ(options.databasePath, "");  // the documents folder
    core::Bundle::setMainBundle(previous.get());
}

}  // namespace
