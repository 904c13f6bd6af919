#pragma once
// Shared by every benchmark: a reporter that keeps each run's figures, and a
// main() body that prints "ours beside the baseline, and the ratio" rows
// after Google Benchmark's own table, and fails a run in which a side of a
// row witnessed no work (witnessWork). Allocation counting lives in
// CountingNew.h (link the bench_counting_new object library to use it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

// One row of the closing table: a piece of work measured two ways. Both
// sides must witness the same work (unequalSides), unless the row says its
// sides witness in units of their own (kOwnUnits): a floor of other work
// (one quad filling the screen against a list's frame, another drawing of
// the same text; docs/benchmarks.md lists them with their reasons).
struct Row {
    std::string work;       // label printed in the first column
    std::string ours;       // benchmark name of our implementation
    std::string baseline;   // benchmark name of the baseline
    bool ownUnits = false;  // the sides' work counters are not compared
};

// A row's fourth member: its sides witness work in units of their own.
inline constexpr bool kOwnUnits = true;

// Console options as Google Benchmark's own reporter picks its colours from
// --benchmark_color (true, false or auto, the default: colour on a terminal
// only, so a table piped to a file carries no escape codes). Counters are
// always printed as columns. Read argv before benchmark::Initialize, which
// removes the flags it knows.
inline benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv) {
    static const char kFlag[] = "--benchmark_color=";
    std::string colour = "auto";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) colour = argv[i] + sizeof kFlag - 1;
    std::transform(colour.begin(), colour.end(), colour.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool on;
    if (colour == "auto") {
        const char* term = std::getenv("TERM");
        on = isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0;
    } else {
        on = !(colour == "0" || colour == "f" || colour == "n" || colour == "false" || colour == "no" ||
               colour == "off");
    }
    return on ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

// Keeps real time per iteration (ns) and every user counter of each run,
// under the run's full name ("Load_Ours/repeats:7/real_time") and, when the
// name has a time-kind, an iterations or a repetitions part, also without
// them ("Load_Ours"), so rows need not repeat UseRealTime(), UseManualTime(),
// Iterations() (which a smoke run shrinks) or Repetitions().
class FiguresReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double ns = 0;
        std::map<std::string, double> counters;
        int64_t repetitions = 1;  // how many runs an aggregate (a median) stands for
    };
    explicit FiguresReporter(OutputOptions options = OO_Tabular) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            Figures f;
            f.ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [name, counter] : r.counters) f.counters[name] = counter.value;
            if (r.run_type == Run::RT_Aggregate) f.repetitions = r.repetitions;
            figures[r.benchmark_name()] = f;
            benchmark::BenchmarkName plain = r.run_name;
            plain.time_type.clear();
            plain.repetitions.clear();
            const std::string suffix = r.run_type == Run::RT_Aggregate ? "_" + r.aggregate_name : "";
            figures[plain.str() + suffix] = f;  // with its iterations part, if any
            plain.iterations.clear();
            figures[plain.str() + suffix] = f;
            ran.insert(plain.str());
        }
    }
    const Figures* find(const std::string& name) const {
        auto it = figures.find(name);
        return it == figures.end() ? nullptr : &it->second;
    }
    // The figures a table uses for `name`: the median of its repetitions
    // when the run had repetitions (the "_median" aggregate of exactly that
    // name), else its single run; null when it did not run. A benchmark's
    // other aggregates (mean, stddev, cv) and its single repetitions are
    // never used.
    const Figures* median(const std::string& name) const {
        const Figures* aggregate = find(name + "_median");
        return aggregate ? aggregate : find(name);
    }
    // The most repetitions any kept median stands for; 1 without repetitions.
    int64_t repetitions() const {
        int64_t most = 1;
        for (const auto& [name, f] : figures) most = std::max(most, f.repetitions);
        return most;
    }
    std::map<std::string, Figures> figures;
    // The name of every benchmark that ran, without its time-kind,
    // iterations and repetitions parts ("Load_Ours/2").
    std::set<std::string> ran;
};

// A time in the unit that keeps it between 1 and 1000: "14.530 ns",
// "674.771 us", "1.489 ms".
inline std::string formatTime(double ns) {
    static const struct {
        const char* name;
        double ns;
    } kUnits[] = {{"s", 1e9}, {"ms", 1e6}, {"us", 1e3}, {"ns", 1}};
    for (const auto& unit : kUnits) {
        if (ns >= unit.ns || unit.ns == 1) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f %s", ns / unit.ns, unit.name);
            return text;
        }
    }
    return {};
}

// True in CI's smoke run of every benchmark (VT_BENCH_SMOKE set, not "0";
// scripts/ci/bench-smoke.sh): a benchmark that fixes its own iteration count
// or does a long piece of work per iteration does a small one instead, so
// that the run only shows it still works. Figures from such a run mean nothing.
inline bool smokeRun() {
    const char* value = std::getenv("VT_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
}

// True when the command line narrows the run with --benchmark_filter.
inline bool filtered(int argc, char** argv) {
    static const char kFlag[] = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) return true;
    return false;
}

// One line of the closing table: a row and the figures of its two sides.
struct TableLine {
    const Row* row;
    const FiguresReporter::Figures* ours;
    const FiguresReporter::Figures* base;
};

// What a table's header says of figures standing for `repetitions`:
// "medians of N repetitions", or nothing for single runs.
inline std::string mediansNote(int64_t repetitions) {
    return repetitions > 1 ? "medians of " + std::to_string(repetitions) + " repetitions" : std::string();
}

// The closing table's lines: each row paired with the figures of its own two
// benchmarks (FiguresReporter::median: the median of their repetitions, else
// their single run), whatever order the runs arrived in. A row with a side
// that did not run is left out and its name added to `missing`.
inline std::vector<TableLine> pairRows(const FiguresReporter& reporter, const std::vector<Row>& rows,
                                       std::vector<std::string>* missing) {
    std::vector<TableLine> lines;
    for (const Row& row : rows) {
        const auto* ours = reporter.median(row.ours);
        const auto* base = reporter.median(row.baseline);
        if (!ours || !base) {
            if (missing)
                missing->push_back("\"" + row.work + "\" (" + (!ours ? row.ours : row.baseline) + ")");
            continue;
        }
        lines.push_back({&row, ours, base});
    }
    return lines;
}

// The counter a benchmark sets to witness the work it timed: rows shown,
// layer rows drawn, bytes decoded, frames whose pixels were read back... per
// iteration. A side that timed nothing (an empty list, a page that dropped
// its reply) reports 0 and its row's ratio would say a goal was met.
inline constexpr char kWorkCounter[] = "work";

// Sets `state`'s work counter to `total` units of work over the timed loop,
// reported per iteration. Call it after the loop with what the benchmark
// itself checked was done.
inline void witnessWork(benchmark::State& state, double total) {
    state.counters[kWorkCounter] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

// The sides of `lines` that witnessed no work: a side of any row that
// reports the work counter as 0, or not at all, is named, as
// "\"label\" (Name)". Every row's sides must witness their work.
inline std::vector<std::string> idleSides(const std::vector<TableLine>& lines) {
    std::vector<std::string> idle;
    auto work = [](const FiguresReporter::Figures* f) {
        auto it = f->counters.find(kWorkCounter);
        return it == f->counters.end() ? -1.0 : it->second;
    };
    for (const TableLine& l : lines) {
        const double ours = work(l.ours), base = work(l.base);
        if (!(ours > 0)) idle.push_back("\"" + l.row->work + "\" (" + l.row->ours + ")");
        if (!(base > 0)) idle.push_back("\"" + l.row->work + "\" (" + l.row->baseline + ")");
    }
    return idle;
}

// The rows of `lines` whose sides witnessed different work (kOwnUnits rows
// aside), as "\"label\": ours 11, baseline 12 a run": a ratio of two
// different pieces of work says nothing of either. Sides that witnessed
// none are idleSides' to name.
inline std::vector<std::string> unequalSides(const std::vector<TableLine>& lines) {
    std::vector<std::string> unequal;
    auto work = [](const FiguresReporter::Figures* f) {
        auto it = f->counters.find(kWorkCounter);
        return it == f->counters.end() ? 0.0 : it->second;
    };
    for (const TableLine& l : lines) {
        const double ours = work(l.ours), base = work(l.base);
        if (l.row->ownUnits || !(ours > 0) || !(base > 0)) continue;
        if (std::abs(ours - base) <= 1e-9 * std::max(ours, base)) continue;
        char text[96];
        std::snprintf(text, sizeof text, "ours %.6g, baseline %.6g a run", ours, base);
        unequal.push_back("\"" + l.row->work + "\": " + text);
    }
    return unequal;
}

// The benchmarks that ran named as baselines ("..._Baseline" in their
// name's function part) that no row of `rows` pairs: a goal measured and
// never printed.
inline std::vector<std::string> unpairedBaselines(const FiguresReporter& reporter,
                                                  const std::vector<Row>& rows) {
    static const std::string kSuffix = "_Baseline";
    std::vector<std::string> unpaired;
    for (const std::string& name : reporter.ran) {
        const std::string function = name.substr(0, name.find('/'));
        if (function.size() < kSuffix.size() ||
            function.compare(function.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const bool paired = std::any_of(rows.begin(), rows.end(), [&](const Row& row) {
            return row.baseline == name || row.baseline.rfind(name + "/", 0) == 0;
        });
        if (!paired) unpaired.push_back(name);
    }
    return unpaired;
}

// Prints the closing table of `lines` to `out`: a header line starting with
// "work" (it names the repetitions when the figures are medians), then one
// line per row: our time, the baseline's, their ratio (ours / baseline;
// below 1 is faster) and, when either side reports it, the "allocs/iter"
// counter of each.
inline void printTable(std::FILE* out, const std::vector<TableLine>& lines, const char* note) {
    auto allocs = [](const FiguresReporter::Figures* f) {
        auto it = f->counters.find("allocs/iter");
        if (it == f->counters.end()) return std::string("-");
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", it->second);
        return std::string(text);
    };
    size_t workWidth = 4;
    bool counted = false;
    int64_t repetitions = 1;
    for (const TableLine& l : lines) {
        workWidth = std::max(workWidth, l.row->work.size());
        counted = counted || l.ours->counters.count("allocs/iter") || l.base->counters.count("allocs/iter");
        repetitions = std::max({repetitions, l.ours->repetitions, l.base->repetitions});
    }
    const std::string medians = mediansNote(repetitions);
    const int w = static_cast<int>(workWidth);
    std::fprintf(out, "\n%-*s %14s %14s %8s", w, "work", "ours", "baseline", "ratio");
    if (counted) std::fprintf(out, " %10s %11s", "allocs", "allocs base");
    if (!medians.empty()) std::fprintf(out, "   %s;", medians.c_str());
    std::fprintf(out, "   %s\n", note);
    for (const TableLine& l : lines) {
        std::fprintf(out, "%-*s %14s %14s %8.2f", w, l.row->work.c_str(), formatTime(l.ours->ns).c_str(),
                     formatTime(l.base->ns).c_str(), l.ours->ns / l.base->ns);
        if (counted) std::fprintf(out, " %10s %11s", allocs(l.ours).c_str(), allocs(l.base).c_str());
        std::fprintf(out, "\n");
    }
}

// Runs the registered benchmarks, then prints the closing table (pairRows,
// printTable) after Google Benchmark's own. Rows whose benchmarks were
// filtered out are left out; without a filter, a row whose benchmark did not
// run (failed, or misnamed in the row) is an error: it is named on stderr
// and the exit status is 1. A side of a printed row that witnessed no work
// (idleSides), a row whose sides witnessed different work (unequalSides)
// and a baseline no row prints (unpairedBaselines) are named on stderr too
// and fail the run, filtered or not.
inline int runWithRatios(int argc, char** argv, const std::vector<Row>& rows, const char* note = "") {
    const bool narrowed = filtered(argc, argv);
    FiguresReporter reporter(consoleOptions(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<std::string> missing;
    const std::vector<TableLine> lines = pairRows(reporter, rows, &missing);
    int status = 0;
    if (!narrowed) {
        for (const std::string& name : missing) {
            std::fprintf(stderr, "bench: the row %s has no figures: it did not run\n", name.c_str());
            status = 1;
        }
    }
    for (const std::string& name : idleSides(lines)) {
        std::fprintf(stderr, "bench: the row %s witnessed no work: its figures time nothing\n", name.c_str());
        status = 1;
    }
    for (const std::string& text : unequalSides(lines)) {
        std::fprintf(stderr, "bench: the row %s: its sides did different work\n", text.c_str());
        status = 1;
    }
    for (const std::string& name : unpairedBaselines(reporter, rows)) {
        std::fprintf(stderr, "bench: the baseline %s ran but no row prints it: add its row\n", name.c_str());
        status = 1;
    }
    if (!lines.empty()) printTable(stdout, lines, note);
    benchmark::Shutdown();
    return status;
}

}  // namespace bench
