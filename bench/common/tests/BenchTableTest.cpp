// The closing table every benchmark prints: each row pairs the medians of its
// own two benchmarks, whatever order the runs came in (repetitions may be
// interleaved), never another row's runs, another aggregate or a single
// repetition; the table says how many repetitions its medians stand for; a
// side that witnessed no work is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// One run of `function/arg` (real time) lasting `ms` per iteration; an
// aggregate when `aggregate` is set ("median", "mean", "stddev", "cv").
Run timedRun(const std::string& function, const std::string& arg, double ms,
             const std::string& aggregate = "", int64_t repetitions = 1) {
    Run run;
    run.run_name.function_name = function;
    run.run_name.args = arg;
    run.run_name.time_type = "real_time";
    run.run_type = aggregate.empty() ? Run::RT_Iteration : Run::RT_Aggregate;
    run.aggregate_name = aggregate;
    run.repetitions = repetitions;
    run.iterations = 1;
    run.time_unit = benchmark::kMillisecond;
    run.real_accumulated_time = ms / 1e3;
    run.cpu_accumulated_time = ms / 1e3;
    return run;
}

// Reports `runs` one at a time, as interleaved repetitions arrive.
void feed(bench::FiguresReporter& reporter, const std::vector<Run>& runs) {
    for (const Run& run : runs) reporter.ReportRuns({run});
}

std::string tableText(const std::vector<bench::TableLine>& lines) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    bench::printTable(out, lines, "note");
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

class BenchTable : public ::testing::Test {
protected:
    void SetUp() override { reporter_.SetOutputStream(&console_); }
    std::ostringstream console_;
    bench::FiguresReporter reporter_;
    const std::vector<bench::Row> rows_ = {{"drawing at 20 km", "Draw/20", "PlainDraw/20"},
                                           {"drawing at 60 km", "Draw/60", "PlainDraw/60"}};
};

TEST_F(BenchTable, InterleavedRepetitionsPairEachRowsOwnMedians) {
    // The first repetition of Draw/20 pays a one-time cost (111 ms); the
    // others, and every other benchmark, are steady. Runs arrive interleaved.
    feed(reporter_,
         {timedRun("Draw", "20", 111.0), timedRun("PlainDraw", "60", 0.20), timedRun("Draw", "60", 0.30),
          timedRun("PlainDraw", "20", 0.10), timedRun("Draw", "20", 0.31), timedRun("PlainDraw", "60", 0.21),
          timedRun("Draw", "60", 0.29), timedRun("PlainDraw", "20", 0.11), timedRun("Draw", "20", 0.30)});
    for (const auto& [function, arg, mean, median, spread] :
         {std::tuple{"Draw", "20", 37.2, 0.31, 63.9}, std::tuple{"PlainDraw", "20", 0.105, 0.105, 0.007},
          std::tuple{"Draw", "60", 0.295, 0.295, 0.007},
          std::tuple{"PlainDraw", "60", 0.205, 0.205, 0.007}}) {
        feed(reporter_,
             {timedRun(function, arg, mean, "mean", 3), timedRun(function, arg, median, "median", 3),
              timedRun(function, arg, spread, "stddev", 3)});
    }

    std::vector<std::string> missing;
    const auto lines = bench::pairRows(reporter_, rows_, &missing);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(lines[0].row->work, "drawing at 20 km");
    EXPECT_NEAR(lines[0].ours->ns, 0.31e6, 1);
    EXPECT_NEAR(lines[0].base->ns, 0.105e6, 1);
    EXPECT_NEAR(lines[1].ours->ns / lines[1].base->ns, 0.295 / 0.205, 1e-9);

    const std::string table = tableText(lines);
    EXPECT_NE(table.find("medians of 3 repetitions"), std::string::npos) << table;
    EXPECT_NE(table.find("drawing at 20 km"), std::string::npos) << table;
    EXPECT_NE(table.find("2.95"), std::string::npos) << table;  // 0.31 / 0.105
    // Tables of their own (figures other than time) say the same.
    EXPECT_EQ(bench::mediansNote(reporter_.repetitions()), "medians of 3 repetitions");
}

TEST_F(BenchTable, SingleRunsAreUsedAsTheyAreAndAMissingSideIsNamed) {
    feed(reporter_,
         {timedRun("Draw", "20", 0.30), timedRun("PlainDraw", "20", 0.15), timedRun("Draw", "60", 0.4)});

    std::vector<std::string> missing;
    const auto lines = bench::pairRows(reporter_, rows_, &missing);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].ours->ns / lines[0].base->ns, 2.0, 1e-9);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("PlainDraw/60"), std::string::npos);
    EXPECT_NE(missing[0].find("drawing at 60 km"), std::string::npos);

    const std::string table = tableText(lines);
    EXPECT_EQ(table.find("repetitions"), std::string::npos) << table;
    EXPECT_EQ(bench::mediansNote(reporter_.repetitions()), "");
    EXPECT_EQ(table.rfind("\nwork", 0), 0u) << table;
}

TEST_F(BenchTable, ABenchmarkWithItsOwnRepetitionsIsFoundByItsPlainName) {
    // Repetitions(7) on the benchmark puts "repeats:7" into its name.
    for (const auto& [function, median] :
         {std::pair{"Frame_Director", 2.0}, std::pair{"Frame_PlainLoop", 1.6}}) {
        benchmark::BenchmarkReporter::Run runs[] = {timedRun(function, "", 9.0, "mean", 7),
                                                    timedRun(function, "", median, "median", 7)};
        for (auto& run : runs) run.run_name.repetitions = "repeats:7";
        feed(reporter_, {runs[0], runs[1]});
    }
    std::vector<std::string> missing;
    const std::vector<bench::Row> rows = {{"Frame", "Frame_Director", "Frame_PlainLoop"}};
    const auto lines = bench::pairRows(reporter_, rows, &missing);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(missing.empty());
    EXPECT_NEAR(lines[0].ours->ns / lines[0].base->ns, 1.25, 1e-9);
    EXPECT_NE(tableText(lines).find("medians of 7 repetitions"), std::string::npos);
}

TEST_F(BenchTable, ARowFailsWhenASideWitnessedNoWork) {
    // "work" is each side's witness of what it timed (rows shown, bytes
    // decoded); every row's sides must report it, above 0.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> work;  // benchmark, its work counter
        std::vector<std::string> idle;                     // the sides named
    } cases[] = {
        {"both sides worked", {{"Draw", 95}, {"PlainDraw", 95}}, {}},
        {"ours showed nothing", {{"Draw", 0}, {"PlainDraw", 95}}, {"\"drawing at 20 km\" (Draw/20)"}},
        {"the baseline never said", {{"Draw", 95}}, {"\"drawing at 20 km\" (PlainDraw/20)"}},
        {"neither side said", {}, {"\"drawing at 20 km\" (Draw/20)", "\"drawing at 20 km\" (PlainDraw/20)"}},
    };
    for (const Case& c : cases) {
        bench::FiguresReporter reporter;
        reporter.SetOutputStream(&console_);
        for (const char* function : {"Draw", "PlainDraw"}) {
            benchmark::BenchmarkReporter::Run run = timedRun(function, "20", 0.1);
            for (const auto& [name, work] : c.work)
                if (std::string(name) == function) run.counters[bench::kWorkCounter] = work;
            reporter.ReportRuns({run});
        }
        const std::vector<bench::Row> rows = {rows_[0]};  // the lines point into it
        const auto lines = bench::pairRows(reporter, rows, nullptr);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(bench::idleSides(lines), c.idle) << c.what;
    }
}

TEST_F(BenchTable, ARowFailsWhenItsSidesDidDifferentWork) {
    // A list of 11 rows timed against a table of 12 says nothing of either;
    // a row whose sides witness in units of their own says so.
    struct Case {
        const char* what;
        double ours, base;
        bool ownUnits;
        bool fails;
    } cases[] = {
        {"the same work", 11, 11, false, false},
        {"one row fewer", 11, 12, false, true},
        {"one row more", 12, 11, false, true},
        {"a floor of other work, in units of its own", 11, 1, true, false},
        {"an idle side is idleSides' to name", 0, 12, false, false},
    };
    for (const Case& c : cases) {
        bench::FiguresReporter reporter;
        reporter.SetOutputStream(&console_);
        for (const auto& [function, work] : {std::pair{"Draw", c.ours}, std::pair{"PlainDraw", c.base}}) {
            benchmark::BenchmarkReporter::Run run = timedRun(function, "20", 0.1);
            run.counters[bench::kWorkCounter] = work;
            reporter.ReportRuns({run});
        }
        const std::vector<bench::Row> rows = {{"drawing at 20 km", "Draw/20", "PlainDraw/20", c.ownUnits}};
        const auto unequal = bench::unequalSides(bench::pairRows(reporter, rows, nullptr));
        ASSERT_EQ(unequal.size(), c.fails ? 1u : 0u) << c.what;
        if (c.fails) {
            EXPECT_EQ(unequal[0].rfind("\"drawing at 20 km\": ours ", 0), 0u) << unequal[0];
        }
    }
}

TEST_F(BenchTable, ABaselineThatRanIsPrintedByARow) {
    // A baseline no row names is a goal measured and never printed. A fixed
    // iteration count ("iterations:3", which a smoke run shrinks) is no part
    // of the name a row gives.
    benchmark::BenchmarkReporter::Run rules = timedRun("Rules_Baseline", "4", 1);
    rules.run_name.iterations = "iterations:3";
    feed(reporter_, {timedRun("Draw", "20", 0.3), timedRun("PlainDraw", "20", 0.1),
                     timedRun("Prose_Ours", "", 2), timedRun("Prose_Baseline", "", 1), rules});
    EXPECT_EQ(bench::unpairedBaselines(reporter_, rows_),
              (std::vector<std::string>{"Prose_Baseline", "Rules_Baseline/4"}));
    std::vector<bench::Row> rows = rows_;
    rows.push_back({"prose", "Prose_Ours", "Prose_Baseline/real_time"});
    rows.push_back({"rules", "Rules_Ours/4", "Rules_Baseline/4"});
    EXPECT_TRUE(bench::unpairedBaselines(reporter_, rows).empty());
    EXPECT_NE(reporter_.median("Rules_Baseline/4"), nullptr);
}

}  // namespace
