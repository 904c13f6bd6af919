#pragma once
// The offline store's tables and their versions: creates a fresh store and
// migrates older ones, in a fixed order (table_versions, the achievement
// tables, high_scores, the leaderboard tables, users). The exact table texts
// and version rows are in docs/online-store.md.
//
// Each table's migration runs in one transaction together with the write of
// its version row. A statement marked may-fail (adding a column that may be
// there already, copying a table that may be missing) does not count; any
// other failure rolls that migration back, leaves its version row as it was,
// is logged once and is retried at the next start. A table that is missing
// counts as version 0 whatever its row says, so it is created again.
//
// The two achievement tables (and their save copy) migrate together in one
// transaction: rebuilding unlocked_achievements at version 1 drops both.
//
// Not owned: the database outlives the schema. Main thread.
#include <string>

#include "online/kernel/storage/OFSqlQuery.h"

class OFOfflineDatabase;

class OFOfflineSchema {
public:
    explicit OFOfflineSchema(OFOfflineDatabase& db);

    // Creates or migrates every table; true when every migration committed.
    bool setupOfflineSupport();

    // Each service's tables; `recreate` drops them first.
    bool setupAchievementTables(bool recreate);
    bool setupHighScoreTables(bool recreate);
    bool setupLeaderboardTables(bool recreate);
    bool setupUserTables(bool recreate);

    // The stored version; 0 when the table has no row.
    int getTableVersion(const std::string& table);
    // REPLACEs the row; true when the statement completed.
    bool setTableVersion(const std::string& table, int version);

private:
    // The version, or 0 when the table itself is missing.
    int effectiveVersion(const char* table);

    OFOfflineDatabase& m_db;
    OFSqlQuery m_schemaVersionQuery;
    OFSqlQuery m_setSchemaVersionQuery;
};
