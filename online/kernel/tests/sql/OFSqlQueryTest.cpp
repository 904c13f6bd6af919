// The SQL query wrapper on an in-memory database: binding by name, the step
// loop and its automatic reset, reading columns by name (hash collisions and
// missing names included), and what a failed statement does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "online/kernel/smart/OFSdbmHashedString.h"
#include "online/kernel/storage/OFSqlQuery.h"

namespace {

// Gives each test a new in-memory database with one table. Queries are locals of the test bodies,
// so they are gone before TearDown runs; sqlite3_close refuses with SQLITE_BUSY while a statement
// is still open.
class OFSqlQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        exec(
            "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score REAL, big INTEGER, "
            "data BLOB, flag INTEGER)");
    }
    void TearDown() override { sqlite3_close(db); }

    // A failed ASSERT returns from this helper only, so the calling test carries on after it.
    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Both values are bound as text; the INTEGER affinity of id turns "1" into the number 1 as the
    // row is stored. An INSERT yields no row, hence the false from execute().
    void insert(int id, const std::string& name) {
        OFSqlQuery query(db, "INSERT INTO items (id, name) VALUES (:id, :name)");
        ASSERT_EQ(query.bind("id", std::to_string(id)), SQLITE_OK);
        ASSERT_EQ(query.bind("name", name), SQLITE_OK);
        EXPECT_FALSE(query.execute());
        EXPECT_EQ(query.lastStepResult(), 0);  // done, and reset at once
    }

    // Collects rows until execute() returns false, which also resets the query, so the same query
    // can be passed in again. Each text is copied into a string before the next step. The selected
    // name must not be NULL, since a std::string cannot be built from a null pointer.
    std::vector<std::string> names(OFSqlQuery& query) {
        std::vector<std::string> out;
        while (query.execute()) out.push_back(query.getText("name"));
        return out;
    }

    sqlite3* db = nullptr;
};

// Text is bound by its length, so it reads back by its length: a NUL byte
// and what follows it are kept; NULL and unknown columns are no text.
TEST_F(OFSqlQueryTest, TextWithANulByteReadsBackWhole) {
    // The explicit 4 is needed: built from the literal alone, the string would stop at the first
    // NUL and hold just "a".
    const std::string name("a\0b\0", 4);
    {
        OFSqlQuery insert(db, "INSERT INTO items (id, name) VALUES (:id, :name)");
        ASSERT_EQ(insert.bind("id", "1"), SQLITE_OK);
        ASSERT_EQ(insert.bind("name", name), SQLITE_OK);
        EXPECT_FALSE(insert.execute());
    }
    OFSqlQuery query(db, "SELECT name, score FROM items");
    ASSERT_TRUE(query.execute());
    EXPECT_EQ(query.getString("name"), name);
    EXPECT_EQ(query.getString("score"), std::nullopt);  // NULL
    EXPECT_EQ(query.getString("missing"), std::nullopt);
}

TEST_F(OFSqlQueryTest, BoundValuesReadBackByColumnName) {
    const std::string blob("\x00\x01\xff\x00z", 5);
    {
        OFSqlQuery query(db, "INSERT INTO items VALUES (:id, :name, :score, :big, :data, :flag)");
        ASSERT_TRUE(query.isPrepared());
        EXPECT_EQ(query.bind("id", "7"), SQLITE_OK);
        EXPECT_EQ(query.bind("name", "caf\xc3\xa9"), SQLITE_OK);
        EXPECT_EQ(query.bind("score", "2.5"), SQLITE_OK);
        // This is 2^53 + 1, which a double cannot hold: a detour through floating point would read
        // back 9007199254740992.
        EXPECT_EQ(query.bind("big", "9007199254740993"), SQLITE_OK);
        EXPECT_EQ(query.bind("data", blob.data(), blob.size()), SQLITE_OK);
        EXPECT_EQ(query.bind("flag", "1"), SQLITE_OK);
        EXPECT_FALSE(query.execute());
    }
    OFSqlQuery query(db, "SELECT id, name, score, big, data, flag FROM items");
    ASSERT_EQ(query.columnCount(), 6);
    ASSERT_TRUE(query.execute());
    EXPECT_FALSE(query.hasReachedEnd());
    EXPECT_EQ(query.getInt("id"), 7);
    EXPECT_STREQ(query.getText("name"), "caf\xc3\xa9");
    EXPECT_DOUBLE_EQ(query.getDouble("score"), 2.5);
    EXPECT_EQ(query.getInt64("big"), 9007199254740993LL);
    EXPECT_TRUE(query.getBool("flag"));
    const void* bytes = nullptr;
    uint32_t length = 0;
    query.getBlob("data", bytes, length);
    ASSERT_EQ(length, blob.size());
    EXPECT_EQ(std::memcmp(bytes, blob.data(), length), 0);
    EXPECT_FALSE(query.execute());
    EXPECT_TRUE(query.hasReachedEnd());
}

TEST_F(OFSqlQueryTest, QueryWithNoRowsEndsAtOnceAndRunsAgain) {
    OFSqlQuery query(db, "SELECT name FROM items ORDER BY id");
    // Ending without a row resets the statement as well, so the later run sees the row inserted in
    // between.
    EXPECT_FALSE(query.execute());
    EXPECT_TRUE(query.hasReachedEnd());
    insert(1, "one");
    EXPECT_EQ(names(query), std::vector<std::string>{"one"});
}

TEST_F(OFSqlQueryTest, AfterTheLastRowTheNextRunStartsFromTheFirst) {
    insert(1, "one");
    insert(2, "two");
    OFSqlQuery query(db, "SELECT name FROM items WHERE id >= :min ORDER BY id");
    query.bind("min", "1");
    EXPECT_EQ(names(query), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(query.hasReachedEnd());
    // The bound "1" survives the automatic reset. Had it been lost, :min would be NULL, the
    // comparison would match no row and this list would be empty.
    EXPECT_EQ(names(query), (std::vector<std::string>{"one", "two"}));

    // resetQuery in the middle of a run starts over and keeps the bindings.
    query.bind("min", "2");
    // The new value of :min could be bound because the previous run had ended; SQLite refuses a
    // bind with SQLITE_MISUSE while a statement is in mid-run.
    ASSERT_TRUE(query.execute());
    query.resetQuery();
    EXPECT_TRUE(query.hasReachedEnd());
    EXPECT_EQ(names(query), std::vector<std::string>{"two"});
}

TEST_F(OFSqlQueryTest, MissingColumnsAndAbsentRowsReadAsEmpty) {
    insert(1, "one");
    OFSqlQuery query(db, "SELECT id, name FROM items");
    auto expectEmpty = [&](const char* column) {
        EXPECT_EQ(query.getText(column), nullptr) << column;
        EXPECT_EQ(query.getInt(column), 0) << column;
        EXPECT_EQ(query.getInt64(column), 0) << column;
        EXPECT_EQ(query.getDouble(column), 0.0) << column;
        EXPECT_FALSE(query.getBool(column)) << column;
        // Both outputs start out non-empty, so the checks below pass only if getBlob clears them
        // itself when there is nothing to read.
        const void* bytes = &query;
        uint32_t length = 99;
        query.getBlob(column, bytes, length);
        EXPECT_EQ(bytes, nullptr) << column;
        EXPECT_EQ(length, 0u) << column;
    };
    expectEmpty("name");  // no row yet
    ASSERT_TRUE(query.execute());
    expectEmpty("score");  // not a column of this result
    expectEmpty(nullptr);
    EXPECT_EQ(query.getInt("id"), 1);
}

// Columns are looked up by the hash of their name, not by the name. These two names share a hash,
// so asking for the second returns 1 from the first column, and its own 2 is out of reach by name.
TEST_F(OFSqlQueryTest, CollidingColumnNamesReadTheFirst) {
    ASSERT_EQ(OFSdbmHashedString("yictiexy"), OFSdbmHashedString("znlhayrh"));
    OFSqlQuery query(db, "SELECT 1 AS yictiexy, 2 AS znlhayrh");
    ASSERT_TRUE(query.execute());
    EXPECT_EQ(query.getInt("yictiexy"), 1);
    EXPECT_EQ(query.getInt("znlhayrh"), 1);
}

// Outside text goes in as a bound value: it is stored as it stands and never
// becomes part of the statement.
TEST_F(OFSqlQueryTest, HostileTextIsStoredVerbatim) {
    const std::string hostile = "x'); DROP TABLE items; --";
    insert(1, hostile);
    OFSqlQuery query(db, "SELECT name FROM items WHERE name = :name");
    query.bind("name", hostile);
    EXPECT_EQ(names(query), std::vector<std::string>{hostile});
}

// Takes a syntax error, an unknown table, a null database and null text through the interface;
// each must leave a query that has no columns, refuses binds and ends at once.
TEST_F(OFSqlQueryTest, StatementsThatFailToPrepareDoNothing) {
    struct Case {
        sqlite3* db;
        const char* sql;
    } cases[] = {{db, "SELEC name FROM items"},
                 {db, "SELECT name FROM nowhere"},
                 {nullptr, "SELECT 1"},
                 {db, nullptr}};
    for (const Case& c : cases) {
        OFSqlQuery query;
        EXPECT_NE(query.reset(c.db, c.sql), SQLITE_OK) << (c.sql ? c.sql : "(null)");
        EXPECT_FALSE(query.isPrepared());
        EXPECT_EQ(query.columnCount(), 0);
        EXPECT_NE(query.bind("name", "x"), SQLITE_OK);
        EXPECT_FALSE(query.execute());
        EXPECT_TRUE(query.hasReachedEnd());
        EXPECT_NE(query.lastStepResult(), SQLITE_OK);  // the failure stays visible
        EXPECT_EQ(query.getText("name"), nullptr);
        query.resetQuery();
    }
}

// Names are given without the colon used in the SQL. A refused bind does not spoil the query: the
// valid one after it still succeeds.
TEST_F(OFSqlQueryTest, UnknownParameterIsRejected) {
    OFSqlQuery query(db, "SELECT name FROM items WHERE id = :id");
    EXPECT_EQ(query.bind("missing", "1"), SQLITE_RANGE);
    EXPECT_EQ(query.bind(nullptr, "1"), SQLITE_RANGE);
    EXPECT_EQ(query.bind("id", "1"), SQLITE_OK);
}

TEST_F(OFSqlQueryTest, FailedStepIsReportedAndTheQueryRunsAgain) {
    insert(1, "one");
    OFSqlQuery query(db, "INSERT INTO items (id, name) VALUES (:id, :name)");
    query.bind("id", "1");
    query.bind("name", "again");
    EXPECT_FALSE(query.execute());
    EXPECT_TRUE(query.hasReachedEnd());
    // The low byte holds the primary code. An extended code such as SQLITE_CONSTRAINT_PRIMARYKEY,
    // 1555, is 6 * 256 + 19, and the mask leaves 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(query.lastStepResult() & 0xFF, SQLITE_CONSTRAINT);

    query.resetQuery();
    // Only id is bound again: name keeps "again" across the reset, and without it the NOT NULL
    // column would refuse the row.
    query.bind("id", "2");
    EXPECT_FALSE(query.execute());
    EXPECT_EQ(query.lastStepResult(), 0);
    OFSqlQuery count(db, "SELECT COUNT(*) AS n FROM items");
    ASSERT_TRUE(count.execute());
    EXPECT_EQ(count.getInt("n"), 2);
}

// The wrapper keeps its own copy of the query text: the caller's buffer may
// change or go away after reset().
TEST_F(OFSqlQueryTest, KeepsItsOwnCopyOfTheText) {
    insert(1, "one");
    OFSqlQuery query;
    {
        std::string sql = "SELECT name FROM items";
        ASSERT_EQ(query.reset(db, sql.c_str(), true), SQLITE_OK);
        // Overwrites the text at its old length, so a query holding on to the caller's buffer
        // would show the # characters.
        sql.assign(sql.size(), '#');
    }
    EXPECT_EQ(query.queryText(), "SELECT name FROM items");
    EXPECT_EQ(names(query), std::vector<std::string>{"one"});
}

TEST_F(OFSqlQueryTest, ResetAndDestroyReplaceTheStatement) {
    insert(1, "one");
    OFSqlQuery query(db, "SELECT id FROM items", false);
    ASSERT_TRUE(query.execute());
    // A new statement in mid-run: the old one is finalised, the columns rebuilt.
    ASSERT_EQ(query.reset(db, "SELECT name, id AS key FROM items"), SQLITE_OK);
    EXPECT_EQ(query.columnCount(), 2);
    // The row reached by the old statement is forgotten; the new one has to be stepped before its
    // columns can be read.
    EXPECT_TRUE(query.hasReachedEnd());
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.getInt("key"), 1);
    EXPECT_STREQ(query.getText("name"), "one");

    query.destroyQueryNow();
    EXPECT_FALSE(query.isPrepared());
    EXPECT_EQ(query.queryText(), "");
    EXPECT_FALSE(query.execute(true));
    EXPECT_EQ(query.getText("name"), nullptr);
}

}  // namespace
