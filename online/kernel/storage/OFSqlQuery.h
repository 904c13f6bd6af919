#pragma once
// One prepared statement on the client's offline database. Parameters are
// bound by name (":name"); result columns are read by name, found through the
// sdbm hashes of the statement's column names (the first equal hash wins).
// Reusable: reset() prepares a new statement on the same object.
//
// Typical loop: bind the parameters, then call execute() while it answers
// true, reading the columns of each row; when the statement is done it has
// already been reset, ready to run again with new bindings.
//
// The connection is not owned; the statement is. The query text is copied,
// so the caller's text may go away after reset(). Use from one thread at a
// time, like the connection it belongs to.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/kernel/smart/OFSdbmHashedString.h"

struct sqlite3;
struct sqlite3_stmt;

class OFSqlQuery {
public:
    OFSqlQuery() = default;
    OFSqlQuery(sqlite3* db, const char* sql);
    OFSqlQuery(sqlite3* db, const char* sql, bool flag);  // the flag changes nothing
    ~OFSqlQuery();

    OFSqlQuery(const OFSqlQuery&) = delete;
    OFSqlQuery& operator=(const OFSqlQuery&) = delete;

    // Finalises any current statement and prepares `sql` on `db`. Answers
    // SQLite's result code (0 when prepared); on failure no statement is left
    // and binds, steps and reads do nothing.
    int reset(sqlite3* db, const char* sql);
    int reset(sqlite3* db, const char* sql, bool flag);

    // Bind to the parameter ":name"; SQLite copies the value. Answer SQLite's
    // result code (a name the statement has no parameter for is rejected).
    int bind(const char* name, const void* bytes, size_t length);  // a blob
    int bind(const char* name, std::string_view text);             // UTF-8 text
    int bindNull(const char* name);                                // SQL NULL

    // Steps the statement and keeps the result; when the statement is done it
    // is reset at once. Answers true while a row is available.
    bool execute();
    bool execute(bool flag);
    bool step();
    // True when the last step gave no row (done, an error, or not yet run).
    bool hasReachedEnd() const;
    // SQLite's code from the last step: 100 row, 0 after a finished run or a
    // reset, an error code after a failed step or on an unprepared query.
    int lastStepResult() const { return m_lastStepResult; }
    // Resets the statement to run again; bindings are kept.
    void resetQuery();

    // Column readers by name. A name that is not a result column reads as null
    // text, 0, 0.0 or an empty blob. Text and blob pointers belong to SQLite and
    // stay valid until the next step or reset.
    const char* getText(const char* name);
    // The text of a column read by its length, so a NUL byte bound in it
    // comes back whole; nullopt for SQL NULL or a name that is not a column.
    std::optional<std::string> getString(const char* name);
    int32_t getInt(const char* name);
    int64_t getInt64(const char* name);
    double getDouble(const char* name);
    bool getBool(const char* name);
    void getBlob(const char* name, const void*& bytes, uint32_t& length);

    // Finalises the statement and forgets the connection and the text.
    void destroyQueryNow();

    bool isPrepared() const { return m_statement != nullptr; }
    const std::string& queryText() const { return m_query; }
    int columnCount() const { return static_cast<int>(m_columnHashes.size()); }

private:
    int parameterIndex(const char* name) const;
    int columnIndex(const char* name) const;
    int rowColumn(const char* name) const;  // -1 when there is nothing to read

    int32_t m_lastStepResult = 0;
    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::string m_query;
    std::vector<OFSdbmHashedString> m_columnHashes;
};
