// High-score writes into the offline store (WAL, full sync, as the client
// opens it) over 2 and over 50 leaderboards: the score service's local
// write beside the same statements prepared once and run through SQLite's
// C API: the definition, the previous best, the insert, the keep-ten row
// and delete, the last-sync time and the one-pending update. Scores rise,
// so every write is a new best that stays pending.
//
// A write is three committed statements (the insert, the delete, the
// pending update), each made durable with its own sync of the log, on both
// sides: the syncs are most of a write's time (1 to 10 ms a write on the
// shared host, by how busy its disk is), so a pass is 200 writes, three
// passes a side, the two sides of a row one after the other, and the whole
// run ends within a minute or two even on a busy disk (with 10,000 writes a
// pass it took up to 15 minutes there).
//
// And the local leaderboard list (the game's list while offline) over 50
// leaderboards with ten scores each, every leaderboard with the player's
// best: the leaderboard service beside the same statements through the C
// API (the active list, then per leaderboard its definition and the best
// row).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"

namespace {

// 200 writes a pass; ten in CI's smoke run (bench::smokeRun).
int writes() {
    return bench::smokeRun() ? 10 : 200;
}
constexpr int kWritePasses = 3;

std::string freshDatabase(const char* name) {
    const auto path =
        std::filesystem::temp_directory_path() / ("bench-scores-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
    return path.string();
}

void addLeaderboards(sqlite3* db, int count) {
    for (int i = 1; i <= count; ++i) {
        const std::string sql =
            "REPLACE INTO leaderboards(id, name, descending_sort_order, active, is_aggregate, visible, "
            "allow_posting_lower_scores, start_version, end_version, server_sync_at) VALUES (" +
            std::to_string(i) + ", 'Board', 1, 1, 0, 1, 0, '0000.00.00', '9999.99.99', 1)";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
}

// The scores the store keeps: what the writes left (each board keeps its ten best).
double scoresKept(sqlite3* db) {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM high_scores", -1, &count, nullptr);
    const double kept = sqlite3_step(count) == SQLITE_ROW ? double(sqlite3_column_int64(count, 0)) : 0;
    sqlite3_finalize(count);
    return kept;
}

void BM_ScoreWrites_Ours(benchmark::State& state) {
    const int boards = int(state.range(0));
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        servicestesting::TestClientState client;
        client.userId = "1";
        OFOfflineService store(client, {freshDatabase("ours"), "1.0.0", ""});
        addLeaderboards(store.database().handle(), boards);
        state.ResumeTiming();
        for (int i = 0, n = writes(); i < n; ++i)
            store.highScores().localSetHighScore(i, std::to_string(i % boards + 1), "1", std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt, false, true);
        state.PauseTiming();
        kept += scoresKept(store.database().handle());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * writes());
    bench::witnessWork(state, kept);
}

// The same statements through the C API.
struct Direct {
    explicit Direct(sqlite3* db) : db(db) {
        prepare(&definition, "SELECT * FROM leaderboards WHERE id = ?1");
        prepare(&best,
                "SELECT * FROM high_scores WHERE leaderboard_id = ?1 AND user_id = ?2 ORDER BY score DESC "
                "LIMIT 10");
        prepare(&insert,
                "REPLACE INTO high_scores (user_id, leaderboard_id, score, display_text, custom_data, blob, "
                "server_sync_at) VALUES(?1, ?2, ?3, NULL, NULL, NULL, NULL)");
        prepare(&keep,
                "SELECT min(x.score) AS keep_score, max(x.score) AS high_score FROM (SELECT score FROM "
                "high_scores "
                "WHERE user_id = ?1 AND leaderboard_id = ?2 ORDER BY score DESC LIMIT 10) AS x");
        prepare(&remove, "DELETE FROM high_scores WHERE user_id = ?1 AND leaderboard_id = ?2 AND score < ?3");
        prepare(
            &lastSync,
            "SELECT datetime(MAX(server_sync_at), 'unixepoch') last_sync_date, MAX(server_sync_at) "
            "last_sync_unix FROM (SELECT MIN(server_sync_at) AS server_sync_at FROM (SELECT "
            "MAX(server_sync_at) "
            "AS server_sync_at FROM (SELECT MAX(server_sync_at) AS server_sync_at FROM high_scores WHERE "
            "user_id = ?1 AND server_sync_at IS NOT NULL UNION SELECT 0 AS server_sync_at) X UNION SELECT "
            "MAX(server_sync_at) AS server_sync_at FROM leaderboards WHERE server_sync_at IS NOT NULL) Y ) "
            "Z");
        prepare(
            &onePending,
            "UPDATE high_scores SET server_sync_at = ?1 WHERE user_id = ?2 AND leaderboard_id = ?3 AND score "
            "!= ?4 AND server_sync_at IS NULL");
    }
    ~Direct() {
        for (sqlite3_stmt* s : {definition, best, insert, keep, remove, lastSync, onePending})
            sqlite3_finalize(s);
    }
    void prepare(sqlite3_stmt** s, const char* sql) { sqlite3_prepare_v2(db, sql, -1, s, nullptr); }
    static void text(sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    static bool row(sqlite3_stmt* s) { return sqlite3_step(s) == SQLITE_ROW; }

    void write(long long score, const std::string& board) {
        const std::string user = "1", scoreText = std::to_string(score);
        text(definition, 1, board);
        row(definition);
        sqlite3_reset(definition);
        text(best, 1, board);
        text(best, 2, user);
        row(best);
        sqlite3_reset(best);
        text(insert, 1, user);
        text(insert, 2, board);
        text(insert, 3, scoreText);
        row(insert);
        sqlite3_reset(insert);
        text(keep, 1, user);
        text(keep, 2, board);
        std::string keepScore, highScore;
        if (row(keep)) {
            const unsigned char* k = sqlite3_column_text(keep, 0);
            const unsigned char* h = sqlite3_column_text(keep, 1);
            keepScore = k ? reinterpret_cast<const char*>(k) : "";
            highScore = h ? reinterpret_cast<const char*>(h) : scoreText;
        }
        sqlite3_reset(keep);
        if (!keepScore.empty()) {
            text(remove, 1, user);
            text(remove, 2, board);
            text(remove, 3, keepScore);
            row(remove);
            sqlite3_reset(remove);
        }
        text(lastSync, 1, user);
        std::string since;
        if (row(lastSync)) {
            const unsigned char* t = sqlite3_column_text(lastSync, 1);
            since = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_reset(lastSync);
        text(onePending, 1, since);
        text(onePending, 2, user);
        text(onePending, 3, board);
        text(onePending, 4, highScore);
        row(onePending);
        sqlite3_reset(onePending);
    }

    sqlite3* db;
    sqlite3_stmt *definition = nullptr, *best = nullptr, *insert = nullptr, *keep = nullptr,
                 *remove = nullptr, *lastSync = nullptr, *onePending = nullptr;
};

void BM_ScoreWrites_Sqlite(benchmark::State& state) {
    const int boards = int(state.range(0));
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        servicestesting::TestClientState client;
        OFOfflineService store(client,
                               {freshDatabase("sqlite"), "1.0.0", ""});  // the same schema and pragmas
        addLeaderboards(store.database().handle(), boards);
        {
            Direct direct(store.database().handle());
            state.ResumeTiming();
            for (int i = 0, n = writes(); i < n; ++i) direct.write(i, std::to_string(i % boards + 1));
            state.PauseTiming();
        }
        kept += scoresKept(store.database().handle());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * writes());
    bench::witnessWork(state, kept);
}

constexpr int kListBoards = 50;
constexpr int kLists = 200;

// A store with kListBoards leaderboards and ten confirmed scores on each.
void fillForList(sqlite3* db) {
    addLeaderboards(db, kListBoards);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int board = 1; board <= kListBoards; ++board)
        for (int score = 1; score <= 10; ++score) {
            const std::string sql =
                "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) VALUES (1, " +
                std::to_string(board) + ", " + std::to_string(score * 100 + board) + ", 1)";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_LocalList_Ours(benchmark::State& state) {
    servicestesting::TestClientState client;
    client.logIn("1");
    OFOfflineService store(client, {freshDatabase("list-ours"), "1.0.0", ""});
    fillForList(store.database().handle());
    size_t withBest = 0;
    for (auto _ : state)
        for (int i = 0; i < kLists; ++i)
            for (const auto& board : store.leaderboards().getLeaderboardsLocal())
                withBest += board->currentUserScore ? 1 : 0;
    if (withBest != size_t(state.iterations()) * kLists * kListBoards)
        state.SkipWithError("a best is missing");
    state.SetItemsProcessed(int64_t(state.iterations()) * kLists);
    bench::witnessWork(state, double(withBest));
}

void BM_LocalList_Sqlite(benchmark::State& state) {
    servicestesting::TestClientState client;
    OFOfflineService store(client, {freshDatabase("list-sqlite"), "1.0.0", ""});
    sqlite3* db = store.database().handle();
    fillForList(db);
    sqlite3_stmt *active = nullptr, *definition = nullptr, *best = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM leaderboards WHERE active = 1 AND visible = 1 AND (start_version <= ?1 "
                       "AND end_version >= ?1)",
                       -1, &active, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM leaderboards WHERE id = ?1", -1, &definition, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT * FROM high_scores WHERE leaderboard_id = ?1 AND user_id = ?2 ORDER BY score "
                       "DESC LIMIT 10",
                       -1, &best, nullptr);
    const auto column = [](sqlite3_stmt* s, int i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    size_t withBest = 0;
    for (auto _ : state)
        for (int i = 0; i < kLists; ++i) {
            std::vector<std::pair<std::string, std::string>> boards;  // id, name
            Direct::text(active, 1, "0001.00.00");
            while (Direct::row(active)) boards.emplace_back(column(active, 0), column(active, 1));
            sqlite3_reset(active);
            for (const auto& [id, name] : boards) {
                Direct::text(definition, 1, id);
                Direct::row(definition);
                sqlite3_reset(definition);
                Direct::text(best, 1, id);
                Direct::text(best, 2, "1");
                if (Direct::row(best) && !column(best, 2).empty()) ++withBest;
                sqlite3_reset(best);
            }
        }
    for (sqlite3_stmt* s : {active, definition, best}) sqlite3_finalize(s);
    if (withBest != size_t(state.iterations()) * kLists * kListBoards)
        state.SkipWithError("a best is missing");
    state.SetItemsProcessed(int64_t(state.iterations()) * kLists);
    bench::witnessWork(state, double(withBest));
}

// Each side of a row right after the other, so both meet the same disk.
BENCHMARK(BM_ScoreWrites_Ours)->Arg(2)->Iterations(kWritePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreWrites_Sqlite)->Arg(2)->Iterations(kWritePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreWrites_Ours)->Arg(50)->Iterations(kWritePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreWrites_Sqlite)->Arg(50)->Iterations(kWritePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalList_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalList_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"200 writes over 2 leaderboards", "BM_ScoreWrites_Ours/2/iterations:3",
          "BM_ScoreWrites_Sqlite/2/iterations:3"},
         {"200 writes over 50 leaderboards", "BM_ScoreWrites_Ours/50/iterations:3",
          "BM_ScoreWrites_Sqlite/50/iterations:3"},
         {"200 local lists of 50 leaderboards with the player's best", "BM_LocalList_Ours",
          "BM_LocalList_Sqlite"}},
        "(real time per 200 writes, or per 200 lists; both on a store in WAL mode with full sync)");
}
