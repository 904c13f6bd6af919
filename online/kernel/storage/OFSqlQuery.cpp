/*
 * Wraps one prepared SQLite statement: reset() compiles the text, the bind calls fill named
 * parameters, execute() moves from row to row and the getters read columns by name. Column names
 * are hashed once at preparation, and lookups compare those hashes. The getters depend on
 * m_lastStepResult: unless the last step gave a row they return null, zero or nothing.
 */
#include "online/kernel/storage/OFSqlQuery.h"

#include <sqlite3.h>

#include <climits>

// A preparation error is not reported here. The object is then left without a statement, so
// binding answers SQLITE_MISUSE and execute() answers false.
OFSqlQuery::OFSqlQuery(sqlite3* db, const char* sql) {
    reset(db, sql);
}

OFSqlQuery::OFSqlQuery(sqlite3* db, const char* sql, bool) {
    reset(db, sql);
}

OFSqlQuery::~OFSqlQuery() {
    destroyQueryNow();
}

int OFSqlQuery::reset(sqlite3* db, const char* sql, bool) {
    return reset(db, sql);
}

int OFSqlQuery::reset(sqlite3* db, const char* sql) {
    destroyQueryNow();
    m_database = db;
    m_query = sql ? sql : "";
    m_lastStepResult = 0;
    if (!db || !sql) return SQLITE_MISUSE;

    // SQLite takes the length as an int, so longer text is refused before the cast.
    if (m_query.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    int rc = sqlite3_prepare_v2(db, m_query.c_str(), static_cast<int>(m_query.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return rc;
    }
    if (!m_statement) return SQLITE_OK;  // text with no statement in it (blank or a comment)

    int columns = sqlite3_column_count(m_statement);
    m_columnHashes.reserve(columns);
    // Kept in SQLite's column order, so a position in this list is also the index for the
    // sqlite3_column calls.
    for (int i = 0; i < columns; ++i) m_columnHashes.emplace_back(sqlite3_column_name(m_statement, i));
    return SQLITE_OK;
}

// The caller passes the name without its colon: "id" looks up ":id". An unknown name gives index
// 0, which SQLite's bind calls refuse with SQLITE_RANGE.
int OFSqlQuery::parameterIndex(const char* name) const {
    std::string parameter = ":";
    if (name) parameter += name;
    return sqlite3_bind_parameter_index(m_statement, parameter.c_str());
}

int OFSqlQuery::bind(const char* name, const void* bytes, size_t length) {
    if (!m_statement) return SQLITE_MISUSE;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go once this
    // returns. Binding after a row has been read needs resetQuery() first, or SQLite refuses it.
    return sqlite3_bind_blob64(m_statement, parameterIndex(name), bytes, length, SQLITE_TRANSIENT);
}

int OFSqlQuery::bind(const char* name, std::string_view text) {
    if (!m_statement) return SQLITE_MISUSE;
    return sqlite3_bind_text64(m_statement, parameterIndex(name), text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

int OFSqlQuery::bindNull(const char* name) {
    if (!m_statement) return SQLITE_MISUSE;
    return sqlite3_bind_null(m_statement, parameterIndex(name));
}

bool OFSqlQuery::execute() {
    if (!m_statement) {
        m_lastStepResult = SQLITE_MISUSE;
        return false;
    }
    m_lastStepResult = sqlite3_step(m_statement);
    // Rewinds at the end, so a query with two rows answers true, true, false, and a fourth call
    // starts over with the same bindings.
    if (m_lastStepResult == SQLITE_DONE) resetQuery();
    return m_lastStepResult == SQLITE_ROW;
}

bool OFSqlQuery::execute(bool) {
    return execute();
}

bool OFSqlQuery::step() {
    return execute();
}

// Also true before the first step and after a failed one, so it means "no current row".
bool OFSqlQuery::hasReachedEnd() const {
    return m_lastStepResult != SQLITE_ROW;
}

void OFSqlQuery::resetQuery() {
    if (m_statement) sqlite3_reset(m_statement);
    m_lastStepResult = 0;
}

int OFSqlQuery::columnIndex(const char* name) const {
    OFSdbmHashedString hash(name);
    int count = columnCount();
    for (int i = 0; i < count; ++i)
        if (m_columnHashes[i] == hash) return i;
    // The column count stands for "not found"; rowColumn() turns it into -1. When two columns
    // share a name, the first one wins.
    return count;
}

int OFSqlQuery::rowColumn(const char* name) const {
    // Reads only from a row that is there: SQLite's answers in other states
    // or for other columns are not something to rely on.
    if (!m_statement || m_lastStepResult != SQLITE_ROW) return -1;
    int index = columnIndex(name);
    return index < columnCount() ? index : -1;
}

// The text belongs to SQLite and lasts only until the next step, reset or destruction of the
// statement; getString() gives a copy instead.
const char* OFSqlQuery::getText(const char* name) {
    int index = rowColumn(name);
    return index < 0 ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
}

std::optional<std::string> OFSqlQuery::getString(const char* name) {
    const int index = rowColumn(name);
    // SQL NULL gives nullopt, while an empty text gives an empty string.
    if (index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL) return std::nullopt;
    // The pointer first, then the size, as SQLite asks.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    const auto length = static_cast<size_t>(sqlite3_column_bytes(m_statement, index));
    return text ? std::string(text, length) : std::string();
}

// A result of 0 can mean a stored zero, SQL NULL, an unknown column or no current row.
int32_t OFSqlQuery::getInt(const char* name) {
    int index = rowColumn(name);
    return index < 0 ? 0 : sqlite3_column_int(m_statement, index);
}

int64_t OFSqlQuery::getInt64(const char* name) {
    int index = rowColumn(name);
    return index < 0 ? 0 : sqlite3_column_int64(m_statement, index);
}

double OFSqlQuery::getDouble(const char* name) {
    int index = rowColumn(name);
    return index < 0 ? 0.0 : sqlite3_column_double(m_statement, index);
}

bool OFSqlQuery::getBool(const char* name) {
    return getInt(name) != 0;
}

// The bytes are borrowed from SQLite, as with getText(). An empty blob comes back as a null
// pointer with length 0, just like a missing one.
void OFSqlQuery::getBlob(const char* name, const void*& bytes, uint32_t& length) {
    bytes = nullptr;
    length = 0;
    int index = rowColumn(name);
    if (index < 0) return;
    // The pointer first, then the size, as SQLite asks.
    bytes = sqlite3_column_blob(m_statement, index);
    length = static_cast<uint32_t>(sqlite3_column_bytes(m_statement, index));
}

void OFSqlQuery::destroyQueryNow() {
    if (m_statement) sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_database = nullptr;
    m_query.clear();
    m_columnHashes.clear();
}
