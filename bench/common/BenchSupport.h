#pragma once
// Shared by every benchmark: a reporter that keeps each run's figures, and a
// main() body that prints "ours beside the baseline, and the ratio" rows
// after Google Benchmark's own table. Allocation counting lives in
// CountingNew.h (link the bench_counting_new object library to use it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One row of the closing table: a piece of work measured two ways.
struct Row {
    std::string work;      // label printed in the first column
    std::string ours;      // benchmark name of our implementation
    std::string baseline;  // benchmark name of the baseline
};

// Keeps real time per iteration (ns) and every user counter of each run.
class FiguresReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double ns = 0;
        std::map<std::string, double> counters;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            Figures& f = figures[r.benchmark_name()];
            f.ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [name, counter] : r.counters) f.counters[name] = counter.value;
        }
    }
    const Figures* find(const std::string& name) const {
        auto it = figures.find(name);
        return it == figures.end() ? nullptr : &it->second;
    }
    std::map<std::string, Figures> figures;
};

// Runs the registered benchmarks, then prints one line per row: our time,
// the baseline's, their ratio (ours / baseline; below 1 is faster) and, when
// the runs report it, the "allocs/iter" counter of each.
inline int runWithRatios(int argc, char** argv, const std::vector<Row>& rows, const char* note = "") {
    benchmark::Initialize(&argc, argv);
    FiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-24s %14s %14s %8s %10s %10s   %s\n", "work", "ours", "baseline", "ratio", "allocs",
                "allocs base", note);
    for (const Row& row : rows) {
        const auto* ours = reporter.find(row.ours);
        const auto* base = reporter.find(row.baseline);
        if (!ours || !base) continue;
        auto allocs = [](const FiguresReporter::Figures* f) {
            auto it = f->counters.find("allocs/iter");
            return it == f->counters.end() ? -1.0 : it->second;
        };
        std::printf("%-24s %11.3f us %11.3f us %8.2f", row.work.c_str(), ours->ns / 1e3, base->ns / 1e3,
                    ours->ns / base->ns);
        if (allocs(ours) >= 0) std::printf(" %10.2f %10.2f", allocs(ours), allocs(base));
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
