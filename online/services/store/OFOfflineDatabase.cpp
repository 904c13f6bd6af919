#include "online/services/store/OFOfflineDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "online/kernel/storage/OFSqlQuery.h"
#include "online/kernel/storage/OFTransactionalSaveFile.h"
#include "platform/core/Log.h"

OFOfflineDatabase::OFOfflineDatabase(const std::string& path) : m_path(path) {
    if (path.empty()) {  // SQLite would open a private temporary database
        core::log("offline store: no path for the database");
        return;
    }
    // The store's folder (the documents folder) may not exist yet: the
    // client can start before anything else has written there.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code madeError;
    if (!folder.empty() && !std::filesystem::is_directory(folder, madeError)) {
        std::filesystem::create_directories(folder, madeError);
        if (madeError)
            core::log("offline store: cannot make the folder %s: %s", folder.c_str(),
                      madeError.message().c_str());
    }
    // A symbolic link in the database's place is refused: the store never
    // writes through one to a file elsewhere.
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        core::log("offline store: cannot open %s: %s", path.c_str(),
                  m_db ? sqlite3_errmsg(m_db) : "no memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // The journal mode answers a row; a file that is not a database fails here.
    if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL")) {
        core::log("offline store: %s is not usable: %s", path.c_str(), lastError().c_str());
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

OFOfflineDatabase::~OFOfflineDatabase() {
    // A service may outlive the store with its statements still prepared
    // (a page holding it past the client's stop): the connection then closes
    // once the last of them is finalised, instead of staying open for good.
    if (m_db) sqlite3_close_v2(m_db);
}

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
    query.execute();
    bool done = query.isPrepared() && query.lastStepResult() == SQLITE_OK;
    query.resetQuery();
    return done;
}

OFSqlTransaction::OFSqlTransaction(OFOfflineDatabase& db) : m_db(db) {
    m_open = m_db.execute("BEGIN TRANSACTION");
}

OFSqlTransaction::~OFSqlTransaction() {
    if (m_open) m_db.execute("ROLLBACK");
}

bool OFSqlTransaction::commit() {
    if (!m_open) return false;
    m_open = false;
    if (m_db.execute("COMMIT")) return true;
    m_db.execute("ROLLBACK");
    return false;
}
