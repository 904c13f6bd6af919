/*
 * Brings the offline store's tables to their current form at start, whatever version the file
 * holds. The table_versions table records a version number for each table; it is set up first
 * because the version queries can only be prepared once it exists. The other tables follow in four
 * units, each a transaction that changes its tables and writes their versions together, so that a
 * rollback takes back both. A unit that fails is logged and makes the whole result false, but the
 * units after it still run.
 */
#include "online/services/store/OFOfflineSchema.h"

#include <sqlite3.h>

#include "online/services/store/OFOfflineDatabase.h"
#include "platform/core/Log.h"

namespace {

namespace sql {
// UNIQUE(name) carries the version logic: it lets REPLACE overwrite a table's row and makes a
// plain INSERT fail when the row is already there.
const char* const kTableVersions =
    "CREATE TABLE IF NOT EXISTS table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))";
// Leaves out percent_complete, which the next statement adds. A new table therefore needs both
// statements.
const char* const kUnlockedAchievements =
    "CREATE TABLE IF NOT EXISTS unlocked_achievements(user_id INTEGER NOT NULL,achievement_definition_id "
    "INTEGER "
    "NOT NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT NULL,server_sync_at INTEGER DEFAULT "
    "NULL)";
const char* const kUnlockedAchievementsPercent =
    "ALTER TABLE unlocked_achievements ADD COLUMN percent_complete DOUBLE DEFAULT 100";
// One unlock for each player and achievement; a second insert of the same pair fails unless the
// statement says how to resolve it.
const char* const kUnlockedAchievementsIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS unlocked_achievements_index ON unlocked_achievements "
    "(achievement_definition_id, user_id)";
const char* const kSynchDate =
    "CREATE TABLE IF NOT EXISTS unlocked_achievements_synch_date( user_id INTEGER NOT NULL,synch_date "
    "INTEGER NOT "
    "NULL)";
const char* const kSynchDateIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS unlocked_achievements_synch_date_index ON "
    "unlocked_achievements_synch_date "
    "(user_id)";
// Already has position, start_version and end_version, the columns that older tables gain through
// ALTER TABLE, so a table created from this text needs no further step.
const char* const kAchievementDefinitions =
    "CREATE TABLE IF NOT EXISTS achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT "
    "NULL,description "
    "TEXT DEFAULT NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT 0,icon_file_name TEXT DEFAULT "
    "NULL,position INTEGER DEFAULT 0,start_version  TEXT DEFAULT NULL,end_version  TEXT DEFAULT "
    "NULL,server_sync_at "
    "INTEGER DEFAULT NULL)";
const char* const kAchievementDefinitionsIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS achievement_definitions_index ON achievement_definitions (id)";
// The score is part of the unique key: a player can have rows for 100 and 250 on one leaderboard,
// but not two rows for 100.
const char* const kHighScores =
    "CREATE TABLE IF NOT EXISTS high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score "
    "INTEGER "
    "DEFAULT 0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT "
    "NULL,blob BLOB DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score))";
const char* const kHighScoresIndex =
    "CREATE INDEX IF NOT EXISTS high_scores_index ON high_scores (user_id, leaderboard_id)";
const char* const kLeaderboards =
    "CREATE TABLE IF NOT EXISTS leaderboards(id INTEGER NOT NULL,name TEXT DEFAULT "
    "NULL,descending_sort_order "
    "INTEGER DEFAULT 0,active INTEGER DEFAULT 0,is_aggregate INTEGER DEFAULT 0,visible INTEGER DEFAULT "
    "0,allow_posting_lower_scores INTEGER DEFAULT 0,start_version  TEXT DEFAULT NULL,end_version  TEXT "
    "DEFAULT "
    "NULL,server_sync_at  INTEGER DEFAULT NULL)";
const char* const kLeaderboardsIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS leaderboards_index ON leaderboards (id)";
const char* const kAggregations =
    "CREATE TABLE IF NOT EXISTS leaderboard_aggregations(aggregate_leaderboard_id INTEGER NOT "
    "NULL,leaderboard_pushing_changes_id INTEGER NOT NULL,server_sync_at INTEGER DEFAULT NULL)";
const char* const kAggregationsIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS leaderboard_aggregations_index ON leaderboard_aggregations "
    "(aggregate_leaderboard_id,leaderboard_pushing_changes_id)";
const char* const kUsers =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER NOT NULL,name TEXT DEFAULT NULL,profile_picture_url TEXT "
    "DEFAULT "
    "NULL)";
const char* const kUsersIndex = "CREATE UNIQUE INDEX IF NOT EXISTS users_index ON users (id)";
}  // namespace sql

// One migration unit in one transaction (see the header).
class Migration {
public:
    // The transaction opens with the object and is rolled back by its destructor unless finish()
    // committed it, so leaving a unit early undoes its changes.
    Migration(OFOfflineDatabase& db, const char* unit) : m_db(db), m_unit(unit), m_transaction(db) {
        if (!m_transaction.began()) fail("BEGIN TRANSACTION");
    }
    // After the first failure the remaining statements are skipped, so the one message logged
    // names the statement that broke the unit.
    void run(const char* statement) {
        if (m_ok && !m_db.execute(statement)) fail(statement);
    }
    // For a statement whose failure is an expected case. SQLite undoes just that statement and
    // keeps the transaction open; autocommit being on again shows that the transaction itself is
    // gone.
    void mayFail(const char* statement) {
        if (!m_ok) return;
        m_db.execute(statement);
        // A few errors (disk full, I/O) end the whole transaction: then the
        // rest must not run outside it.
        if (sqlite3_get_autocommit(m_db.handle())) fail(statement);
    }
    // Brings a result obtained outside run(), such as a version write through a prepared query,
    // into the unit's outcome.
    void require(bool done, const char* what) {
        if (m_ok && !done) fail(what);
    }
    bool ok() const { return m_ok; }
    // The only place where a unit is committed. It answers false for an earlier failure as well as
    // for a failed COMMIT.
    bool finish() {
        if (m_ok && !m_transaction.commit()) fail("COMMIT");
        return m_ok;
    }

private:
    void fail(const char* what) {
        m_ok = false;
        // The message is read straight away, because SQLite keeps only the error of the latest
        // call on the connection.
        core::log("offline store: migrating %s failed at \"%s\": %s; retried at the next start", m_unit, what,
                  m_db.lastError().c_str());
    }

    OFOfflineDatabase& m_db;
    const char* m_unit;
    OFSqlTransaction m_transaction;
    bool m_ok = true;
};

}  // namespace

OFOfflineSchema::OFOfflineSchema(OFOfflineDatabase& db) : m_db(db) {}

// A table without a row answers 0. The query is reset at once: a SELECT left in mid-step would
// make a later DROP TABLE on this connection fail as locked.
int OFOfflineSchema::getTableVersion(const std::string& table) {
    m_schemaVersionQuery.bind("name", table);
    int version = m_schemaVersionQuery.execute() ? m_schemaVersionQuery.getInt("version") : 0;
    m_schemaVersionQuery.resetQuery();
    return version;
}

bool OFOfflineSchema::setTableVersion(const std::string& table, int version) {
    m_setSchemaVersionQuery.bind("name", table);
    // Bound as text; the column's INTEGER type makes SQLite store "3" as the number 3.
    m_setSchemaVersionQuery.bind("version", std::to_string(version));
    return OFSqlRunToCompletion(m_setSchemaVersionQuery);
}

// A version row can outlive its table. Counting a missing table as 0 sends it to the branch that
// creates it instead of one that alters it.
int OFOfflineSchema::effectiveVersion(const char* table) {
    return m_db.tableExists(table) ? getTableVersion(table) : 0;
}

bool OFOfflineSchema::setupOfflineSupport() {
    if (!m_db.handle()) return false;
    {
        // The inner scope ends this transaction before the next unit begins its own.
        Migration versions(m_db, "table_versions");
        versions.run(sql::kTableVersions);
        if (!versions.finish()) return false;
    }
    m_schemaVersionQuery.reset(m_db.handle(), "SELECT * FROM table_versions WHERE name = :name");
    m_setSchemaVersionQuery.reset(m_db.handle(),
                                  "REPLACE INTO table_versions (name, version) values (:name, :version)");
    bool ok = setTableVersion("table_versions", 1);
    // A store without the row counts as version 1 of unlocked_achievements; an
    // existing row makes this insert fail, which is what keeps it.
    m_db.execute("INSERT INTO table_versions (name, version) values ('unlocked_achievements', 1)");
    // The call stands before "&& ok" so that it runs even after a failure. If the high scores
    // fail, the leaderboards and users are still set up and the result is false.
    ok = setupAchievementTables(false) && ok;
    ok = setupHighScoreTables(false) && ok;
    ok = setupLeaderboardTables(false) && ok;
    ok = setupUserTables(false) && ok;
    return ok;
}

// In a new store the row inserted by setupOfflineSupport says version 1 but no unlock table
// exists: nothing is saved, both tables are created and stamped 3. A real version 1 store has its
// unlocks copied aside, the tables rebuilt and the unlocks put back. Version 2 keeps its rows and
// gains percent_complete; version 3 keeps its unlock table as it is. With recreate set, nothing is
// saved and the old rows are gone.
bool OFOfflineSchema::setupAchievementTables(bool recreate) {
    Migration m(m_db, "unlocked_achievements and achievement_definitions");
    const int unlockedVersion = getTableVersion("unlocked_achievements");
    int definitionsVersion = effectiveVersion("achievement_definitions");
    bool restore = false;
    if (!recreate && unlockedVersion == 1) {
        // The copy is created without IF NOT EXISTS, so one left from before would make that
        // statement fail.
        m.run("DROP TABLE IF EXISTS unlocked_achievements_save");
        // May fail: a version-1 store may have no unlock table at all.
        restore = m_db.tableExists("unlocked_achievements");
        if (restore) m.run("CREATE TABLE unlocked_achievements_save AS SELECT * FROM unlocked_achievements");
    }
    bool unlockedRebuilt = false;
    if (recreate || unlockedVersion == 1) {
        m.run("DROP TABLE IF EXISTS unlocked_achievements");
        m.run("DROP TABLE IF EXISTS achievement_definitions");
        unlockedRebuilt = true;
        definitionsVersion = 0;  // dropped: create it again whatever its row says
    }
    // Has to be asked before the CREATE below, after which the table exists in either case. Adding
    // percent_complete to a table that already has it would fail the unit.
    const bool unlockedExisted = !unlockedRebuilt && m_db.tableExists("unlocked_achievements");
    m.run(sql::kUnlockedAchievements);
    // A table made just now by the statement above lacks the column too.
    if (!unlockedExisted || unlockedVersion < 3) m.run(sql::kUnlockedAchievementsPercent);
    m.run(sql::kUnlockedAchievementsIndex);
    m.run(sql::kSynchDate);
    m.run(sql::kSynchDateIndex);
    m.require(setTableVersion("unlocked_achievements", 3), "version of unlocked_achievements");

    // Version 1 lacks three columns, version 2 goes to the default branch and lacks only position,
    // and version 3 is current. Zero means a missing table, one just dropped above, or one without
    // a version row.
    switch (definitionsVersion) {
        case 0:
            m.run(sql::kAchievementDefinitions);
            m.run(sql::kAchievementDefinitionsIndex);
            break;
        case 1:
            m.run("ALTER TABLE achievement_definitions ADD COLUMN start_version  TEXT DEFAULT NULL");
            m.run("ALTER TABLE achievement_definitions ADD COLUMN end_version  TEXT DEFAULT NULL");
            m.run("ALTER TABLE achievement_definitions ADD COLUMN position INT DEFAULT 0");
            break;
        case 3:
            break;
        default:
            m.run("ALTER TABLE achievement_definitions ADD COLUMN position INT DEFAULT 0");
            break;
    }
    // Gives the older versions the index too; after case 0 it changes nothing, thanks to IF NOT
    // EXISTS.
    m.run(sql::kAchievementDefinitionsIndex);
    m.require(setTableVersion("achievement_definitions", 3), "version of achievement_definitions");
    // Comes after the rebuilt table has its percent column and unique index. Only the two ids are
    // copied: gamerscore falls back to 0 and created_at becomes the time of this migration.
    if (restore) {
        // Restored unlocks get percent 100 from the column default and stay
        // pending, so they are sent after the next login.
        m.run(
            "INSERT INTO unlocked_achievements (user_id, achievement_definition_id,created_at) SELECT "
            "user_id, "
            "achievement_definition_id, strftime('%s', 'now') FROM unlocked_achievements_save");
        m.run("DROP TABLE IF EXISTS unlocked_achievements_save");
    }
    return m.finish();
}

// No version number marks display_text, so adding it is tried at each start and normally fails
// once the column is there. After a recreate the table is gone: the ALTER fails, the effective
// version is 0 and the default branch creates the table complete.
bool OFOfflineSchema::setupHighScoreTables(bool recreate) {
    Migration m(m_db, "high_scores");
    if (recreate) m.run("DROP TABLE IF EXISTS high_scores");
    // May fail: the table is missing or already has the column.
    m.mayFail("ALTER TABLE high_scores ADD COLUMN display_text TEXT DEFAULT NULL");
    // Version 1 gains custom_data and blob, version 2 only blob. A table at version 3 also reaches
    // the default branch, where IF NOT EXISTS leaves it untouched.
    switch (effectiveVersion("high_scores")) {
        case 1:
            m.run("ALTER TABLE high_scores ADD COLUMN custom_data TEXT DEFAULT NULL");
            m.run("ALTER TABLE high_scores ADD COLUMN blob BLOB DEFAULT NULL");
            break;
        case 2:
            m.run("ALTER TABLE high_scores ADD COLUMN blob BLOB DEFAULT NULL");
            break;
        default:
            m.run(sql::kHighScores);
            break;
    }
    m.run(sql::kHighScoresIndex);
    m.require(setTableVersion("high_scores", 3), "version of high_scores");
    return m.finish();
}

// Both tables have had one form only, so there is nothing to alter: on a store already set up the
// CREATE statements do nothing and the versions are written again as 1. Sharing a unit, the two
// tables are committed or rolled back together.
bool OFOfflineSchema::setupLeaderboardTables(bool recreate) {
    Migration m(m_db, "leaderboards and leaderboard_aggregations");
    if (recreate) {
        m.run("DROP TABLE IF EXISTS leaderboards");
        m.run("DROP TABLE IF EXISTS leaderboard_aggregations");
    }
    m.run(sql::kLeaderboards);
    m.run(sql::kLeaderboardsIndex);
    m.require(setTableVersion("leaderboards", 1), "version of leaderboards");
    m.run(sql::kAggregations);
    m.run(sql::kAggregationsIndex);
    m.require(setTableVersion("leaderboard_aggregations", 1), "version of leaderboard_aggregations");
    return m.finish();
}

bool OFOfflineSchema::setupUserTables(bool recreate) {
    Migration m(m_db, "users");
    // Drops the stored players without saving them; the table made next starts empty.
    if (recreate) m.run("DROP TABLE IF EXISTS users");
    m.run(sql::kUsers);
    m.run(sql::kUsersIndex);
    m.require(setTableVersion("users", 1), "version of users");
    return m.finish();
}
