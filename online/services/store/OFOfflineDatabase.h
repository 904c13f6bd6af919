#pragma once
// The offline database: one SQLite connection on the file "ruzez_offline" in
// the documents folder (or a path a test gives; a missing folder is made), in write-ahead-log mode with
// synchronous=FULL, so a statement whose commit has returned survives the
// process being killed or the machine losing power.
//
// A file that cannot be opened, is not a database, or is a symbolic link
// (never followed) leaves handle() null;
// the services then prepare nothing, read no rows and write nothing.
//
// OFSqlTransaction runs BEGIN at construction and ROLLBACK at destruction
// unless commit() succeeded.
//
// Owned by the offline service; closed when it is destroyed (after every
// statement on it was finalised). Main thread.
#include <memory>
#include <string>

struct sqlite3;
class OFSqlQuery;

class OFOfflineDatabase {
public:
    static constexpr const char* kFileName = "ruzez_offline";

    explicit OFOfflineDatabase(const std::string& path);
    ~OFOfflineDatabase();
    OFOfflineDatabase(const OFOfflineDatabase&) = delete;
    OFOfflineDatabase& operator=(const OFOfflineDatabase&) = delete;

    // The database in the documents folder.
    static std::unique_ptr<OFOfflineDatabase> openInDocuments();

    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }

    // Runs statement text that takes no values (schema statements). False on
    // failure, with SQLite's message in lastError().
    bool execute(const char* sql);
    bool tableExists(const char* table);
    std::string lastError() const;

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
};

// A text column of the current row, whole (NUL bytes included); "" for
// NULL or a missing column.
std::string OFSqlText(OFSqlQuery& row, const char* column);

// Steps a prepared write to its end and resets it: true when it completed.
bool OFSqlRunToCompletion(OFSqlQuery& query);

class OFSqlTransaction {
public:
    explicit OFSqlTransaction(OFOfflineDatabase& db);
    ~OFSqlTransaction();
    OFSqlTransaction(const OFSqlTransaction&) = delete;
    OFSqlTransaction& operator=(const OFSqlTransaction&) = delete;

    bool began() const { return m_open; }
    // COMMIT; false (and the transaction rolled back) when it failed.
    bool commit();

private:
    OFOfflineDatabase& m_db;
    bool m_open = false;
};
