// The offline store's two bulk paths against the same SQL run through
// SQLite's C API directly on an identical database (WAL, synchronous=FULL):
//  - applying a bootstrap offline record of 500 leaderboards and 500
//    achievement definitions (two transactions and the user's
//    synchronisation date, as the store does);
//  - collecting 1,000 pending unlocks (claiming rows without a user, the
//    pending ids, each one's percent).
// Goal: the store within 1.3x of the direct statements. Each side witnesses
// its work (bench::witnessWork): the rows its statements changed, the pending
// unlocks collected.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"
#include "platform/core/RunLoop.h"

namespace {

namespace fs = std::filesystem;

// Pairs each store benchmark with a direct one that issues prepared SQLite statements on a file
// whose schema a Store created first. The apply pair shares one in-memory record, built on first
// use, while fillPending seeds a separate database for each collect benchmark. Setup stays outside
// the timed loops, so only the bulk work is measured. Database files live in one per-process
// folder, which main deletes after the ratios are reported.
constexpr int kDefinitions = 500;
constexpr int kPending = 1000;
const char* const kUser = "7";

// The static initialiser runs once, so the directory is created on the first call and later calls
// return the same path. The process id in the name keeps two simultaneous runs from sharing
// database files.
std::string folder() {
    static const std::string path = [] {
        fs::path p = fs::temp_directory_path() / ("bench-store-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p.string();
    }();
    return path;
}

// The offline record as decoded records, built once.
struct OfflineRecord {
    OFResourceRecords leaderboards;
    // Left empty by offlineRecord, so the store gets a list with nothing in it and the direct side
    // needs no matching loop.
    OFResourceRecords aggregations;
    OFResourceRecords achievements;
};

const OfflineRecord& offlineRecord() {
    static const OfflineRecord record = [] {
        OfflineRecord r;
        for (int i = 0; i < kDefinitions; ++i) {
            auto board = core::Ref<OFLeaderboard_Sync>(
                static_cast<OFLeaderboard_Sync*>(OFLeaderboard_Sync::create().get()));
            // Board ids run from 1000 to 1499 and achievement ids from 5000 to 5499. They are
            // distinct within each table, so a pass writes 500 separate rows, and later passes
            // replace those same rows.
            board->setResourceId(std::to_string(1000 + i));
            board->name = "Leaderboard " + std::to_string(i);
            board->active = board->visible = true;
            board->startVersion = "0000.00.00";
            board->endVersion = "9999.99.99";
            r.leaderboards.push_back(board);
            auto achievement = OFAchievement::withId(std::to_string(5000 + i));
            achievement->title = "Achievement " + std::to_string(i);
            achievement->description = "Reach stage " + std::to_string(i);
            achievement->gamerscore = 10;
            achievement->position = static_cast<uint32_t>(i);
            achievement->iconUrl = "http://media.zz.test/icons/" + std::to_string(i) + ".png";
            achievement->startVersion = "0000.00.00";
            achievement->endVersion = "9999.99.99";
            r.achievements.push_back(achievement);
        }
        return r;
    }();
    return record;
}

// A store of its own on a file of the bench folder (made afresh unless kept).
struct Store {
    explicit Store(const std::string& name, bool fresh = true) {
        core::RunLoop::initMain();
        const std::string path = folder() + "/" + name;
        // Passing fresh as false is what lets a benchmark reopen a file that fillPending has just
        // filled; removing it would discard the seeded rows.
        if (fresh) fs::remove(path);
        state.logIn(kUser);
        state.online = true;
        store = std::make_unique<OFOfflineService>(state, OFOfflineService::Options{path, "1.0.0", ""});
    }
    // Declared before store because members are destroyed in reverse order: the service is built
    // from this state and must go first.
    servicestesting::TestClientState state;
    std::unique_ptr<OFOfflineService> store;
};

// The same statements on a second connection to a store-made database.
class Direct {
public:
    // Expects a file whose tables already exist, since the statements prepared later are compiled
    // against them. The synchronous setting belongs to a connection, not to the file, so it has to
    // be set again here for commits to cost what FULL costs.
    explicit Direct(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    ~Direct() {
        // Statements are finalized before the close because sqlite3_close refuses with
        // SQLITE_BUSY, leaving the connection open, while any of them remain.
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    // The returned statement stays owned by this object and is finalized in its destructor, so
    // callers must neither finalize it nor use it afterwards.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        statements_.push_back(s);
        return s;
    }
    void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    sqlite3* handle() const { return db_; }
    // The name includes its leading colon, as SQLite's lookup requires. SQLITE_TRANSIENT makes
    // SQLite copy the bytes at once, which matters because callers pass temporaries such as
    // std::to_string(a->gamerscore) that are gone before the statement runs.
    static void text(sqlite3_stmt* s, const char* name, const std::string& value) {
        sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, name), value.data(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // One step completes a statement that returns no rows. The reset is needed before the next
    // round, because SQLite rejects binding to a statement that has been stepped and not reset.
    static void run(sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

void BM_Store_ApplyOfflineRecord(benchmark::State& state) {
    Store s("apply-store.db");
    const OfflineRecord& record = offlineRecord();
    // The counter covers the connection's whole life, so changes made while the store was set up
    // are subtracted from the witness.
    const int changesBefore = sqlite3_total_changes(s.store->database().handle());
    for (auto _ : state) {
        s.store->leaderboards().synchLeaderboardsList(record.leaderboards, record.aggregations, kUser, true);
        s.store->achievements().synchAchievementsList(record.achievements, kUser);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kDefinitions);
    bench::witnessWork(state, sqlite3_total_changes(s.store->database().handle()) - changesBefore);
}

void BM_Direct_ApplyOfflineRecord(benchmark::State& state) {
    Store made("apply-direct.db");  // the same schema
    Direct d(folder() + "/apply-direct.db");
    // The service was only needed to create the tables. Releasing it before the loop keeps it from
    // holding the same file during the timed writes.
    made.store.reset();
    sqlite3_stmt* board = d.prepare(
        "REPLACE INTO leaderboards(id, name, descending_sort_order, active, is_aggregate, visible, "
        "allow_posting_lower_scores, start_version, end_version, server_sync_at) VALUES (:id, :name, "
        ":descending_sort_order, :active, :is_aggregate, :visible, :allow_posting_lower_scores, "
        ":start_version, "
        ":end_version, :server_sync_at)");
    sqlite3_stmt* definition = d.prepare(
        "REPLACE INTO achievement_definitions (id, title, description, gamerscore, is_secret, "
        "icon_file_name, "
        "position, start_version, end_version, server_sync_at) VALUES (:id , :title , :description , "
        ":gamerscore "
        ", :is_secret , :icon_file_name, :position, :start_version, :end_version, strftime('%s', 'now'))");
    sqlite3_stmt* synchDate = d.prepare(
        "REPLACE INTO unlocked_achievements_synch_date (user_id, synch_date) VALUES (:user_id, "
        "strftime('%s', "
        "'now'))");
    const OfflineRecord& record = offlineRecord();
    const int changesBefore = sqlite3_total_changes(d.handle());
    for (auto _ : state) {
        // Read once per pass, so all 500 leaderboard rows carry the same second; the achievement
        // rows instead let SQLite compute theirs.
        const std::string now = std::to_string(static_cast<long long>(time(nullptr)));
        // Grouping the 500 rows means one synced commit for them all. Without the explicit
        // transaction each REPLACE would commit, and sync, by itself.
        d.exec("BEGIN TRANSACTION");
        for (const auto& object : record.leaderboards) {
            auto* l = static_cast<OFLeaderboard_Sync*>(object.get());
            Direct::text(board, ":id", l->resourceId().value_or(""));
            Direct::text(board, ":name", l->name);
            Direct::text(board, ":descending_sort_order", l->descendingSortOrder ? "1" : "0");
            Direct::text(board, ":active", l->active ? "1" : "0");
            Direct::text(board, ":visible", l->visible ? "1" : "0");
            Direct::text(board, ":is_aggregate", l->isAggregate ? "1" : "0");
            Direct::text(board, ":allow_posting_lower_scores", l->allowPostingLowerScores ? "1" : "0");
            Direct::text(board, ":start_version", l->startVersion);
            Direct::text(board, ":end_version", l->endVersion);
            Direct::text(board, ":server_sync_at", now);
            Direct::run(board);
        }
        d.exec("COMMIT");
        d.exec("BEGIN TRANSACTION");
        for (const auto& object : record.achievements) {
            auto* a = static_cast<OFAchievement*>(object.get());
            Direct::text(definition, ":id", a->resourceId().value_or(""));
            Direct::text(definition, ":title", a->title);
            Direct::text(definition, ":description", a->description);
            Direct::text(definition, ":gamerscore", std::to_string(a->gamerscore));
            Direct::text(definition, ":is_secret", a->isSecret ? "1" : "0");
            Direct::text(definition, ":position", std::to_string(a->position));
            Direct::text(definition, ":icon_file_name", a->iconUrl);
            Direct::text(definition, ":start_version", a->startVersion);
            Direct::text(definition, ":end_version", a->endVersion);
            Direct::run(definition);
        }
        d.exec("COMMIT");
        // Runs after the second COMMIT, so this row is committed on its own as a third commit in
        // each pass.
        Direct::text(synchDate, ":user_id", kUser);
        Direct::run(synchDate);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kDefinitions);
    // The statements of one pass add 500 + 500 + 1 = 1,001 changes; rows that REPLACE deletes to
    // resolve a conflict are not counted by SQLite. The items figure above leaves out the date row
    // and counts 1,000.
    bench::witnessWork(state, sqlite3_total_changes(d.handle()) - changesBefore);
}

// 1,000 pending unlocks of the user in a store-made database.
void fillPending(const std::string& name) {
    // The local Store is destroyed on return, so callers open the file after this service has
    // gone.
    Store s(name);
    for (int i = 0; i < kPending; ++i)
        s.store->achievements().localUpdateAchievement(std::to_string(5000 + i), kUser, 100.0);
}

void BM_Store_CollectPending(benchmark::State& state) {
    fillPending("pending-store.db");
    Store s("pending-store.db", false);
    double collected = 0;
    for (auto _ : state) {
        auto pending = s.store->achievements().collectPendingUnlocks(kUser);
        benchmark::DoNotOptimize(pending.ids.data());
        collected += double(pending.ids.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPending);
    bench::witnessWork(state, collected);
}

void BM_Direct_CollectPending(benchmark::State& state) {
    fillPending("pending-direct.db");
    Direct d(folder() + "/pending-direct.db");
    // Runs before the pending query in each pass, so that rows without a user are included in it.
    // Once claimed they no longer match, so later passes pay for the search but have nothing to
    // update.
    sqlite3_stmt* claim =
        d.prepare("UPDATE unlocked_achievements SET user_id = :user_id WHERE user_id IS NULL or user_id = 0");
    sqlite3_stmt* pendingQuery = d.prepare(
        "SELECT achievement_definition_id FROM unlocked_achievements WHERE user_id = :user_id AND "
        "server_sync_at "
        "IS NULL");
    sqlite3_stmt* percentQuery = d.prepare(
        "SELECT percent_complete FROM unlocked_achievements WHERE user_id = :user_id AND "
        "achievement_definition_id "
        "= :achievement_definition_id");
    double collected = 0;
    for (auto _ : state) {
        Direct::text(claim, ":user_id", kUser);
        Direct::run(claim);
        std::vector<std::string> ids;
        Direct::text(pendingQuery, ":user_id", kUser);
        while (sqlite3_step(pendingQuery) == SQLITE_ROW)
            ids.push_back(std::to_string(sqlite3_column_int(pendingQuery, 0)));
        // Ends the read and makes the statement ready for the next pass to bind.
        sqlite3_reset(pendingQuery);
        std::vector<double> percents;
        percents.reserve(ids.size());
        // Each id gets its own lookup, so 1,000 pending rows cost 1,002 statement runs per pass:
        // the claim, the list and 1,000 percents.
        for (const std::string& id : ids) {
            Direct::text(percentQuery, ":user_id", kUser);
            Direct::text(percentQuery, ":achievement_definition_id", id);
            // The value is narrowed to float and widened again, so 100.0 survives exactly while
            // 33.3 would come back as about 33.2999992. An id without a row yields 0.0, keeping
            // percents the same length as ids.
            percents.push_back(
                sqlite3_step(percentQuery) == SQLITE_ROW
                    ? static_cast<double>(static_cast<float>(sqlite3_column_double(percentQuery, 0)))
                    : 0.0);
            sqlite3_reset(percentQuery);
        }
        benchmark::DoNotOptimize(percents.data());
        collected += double(ids.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPending);
    bench::witnessWork(state, collected);
}

// The function names registered here are the keys main uses to pair results, so renaming one means
// changing its string there too.
BENCHMARK(BM_Store_ApplyOfflineRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_ApplyOfflineRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_CollectPending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_CollectPending)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    int result = bench::runWithRatios(
        argc, argv,
        {{"offline record, 500 leaderboards + 500 achievements", "BM_Store_ApplyOfflineRecord",
          "BM_Direct_ApplyOfflineRecord"},
         {"collect 1,000 pending unlocks", "BM_Store_CollectPending", "BM_Direct_CollectPending"}},
        "baseline: the same statements through SQLite's C API on the same schema; goal ratio <= 1.3.");
    // By now the benchmarks' local stores and connections are destroyed. The result is saved first
    // so that cleanup comes before the exit code is returned.
    fs::remove_all(folder());
    return result;
}
