/*
 * Wraps one SQLite connection, with helpers for prepared statements and a transaction bound to a
 * scope. Failing to open is no exception: the handle stays null and execute() answers false.
 */
#include "online/services/store/OFOfflineDatabase.h"

#include <sqlite3.h>

#include "online/kernel/storage/OFSqlQuery.h"
#include "online/kernel/storage/OFStoreDatabaseOpen.h"
#include "online/kernel/storage/OFTransactionalSaveFile.h"

OFOfflineDatabase::OFOfflineDatabase(const std::string& path)
    : m_db(OFOpenStoreDatabase(path, "offline store")), m_path(path) {}

OFOfflineDatabase::~OFOfflineDatabase() {
    // A service may outlive the store with its statements still prepared
    // (a page holding it past the client's stop): the connection then closes
    // once the last of them is finalised, instead of staying open for good.
    if (m_db) sqlite3_close_v2(m_db);
}

// Never answers null. Without a save path an empty path is passed on, so callers check handle() to
// learn whether the store opened.
std::unique_ptr<OFOfflineDatabase> OFOfflineDatabase::openInDocuments() {
    auto path = OFTransactionalSaveFile::getSavePathForFile(kFileName);
    return std::make_unique<OFOfflineDatabase>(path ? *path : std::string());
}

bool OFOfflineDatabase::execute(const char* sql) {
    if (!m_db) return false;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool OFOfflineDatabase::tableExists(const char* table) {
    OFSqlQuery query(m_db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name");
    query.bind("name", table);
    bool found = query.execute();
    query.resetQuery();
    return found;
}

std::string OFOfflineDatabase::lastError() const {
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

std::string OFSqlText(OFSqlQuery& row, const char* column) {
    return row.getString(column).value_or(std::string());
}

bool OFSqlRunToCompletion(OFSqlQuery& query) {
    // execute() tells whether a row came, which a write does not give, so success is read from the
    // last step's result, and before the reset.
    query.execute();
    bool done = query.isPrepared() && query.lastStepResult() == SQLITE_OK;
    query.resetQuery();
    return done;
}

// SQLite does not nest BEGIN. If it fails, m_open stays false, and neither commit() nor the
// destructor touches a transaction someone else has open.
OFSqlTransaction::OFSqlTransaction(OFOfflineDatabase& db) : m_db(db) {
    m_open = m_db.execute("BEGIN TRANSACTION");
}

OFSqlTransaction::~OFSqlTransaction() {
    if (m_open) m_db.execute("ROLLBACK");
}

bool OFSqlTransaction::commit() {
    if (!m_open) return false;
    // Cleared before COMMIT, so the destructor does not roll back again.
    m_open = false;
    if (m_db.execute("COMMIT")) return true;
    // A failed COMMIT, for example on a busy database, can leave the transaction open; this ends
    // it.
    m_db.execute("ROLLBACK");
    return false;
}
