// Costs of the user defaults, each against a plain baseline doing the same work:
//  - a bootstrap's worth of options (40 keys) set and written durably through
//    the store vs the same dictionary written with writePropertyListFile (the
//    same durable writer, no store around it);
//  - 1,000 reads of registered text defaults as integers vs finding the text
//    in a dictionary and reading its leading number.
// After the usual Google Benchmark table, each pair prints ours, the baseline
// and their ratio (ours / baseline; below 1 is faster). Each side witnesses
// its work (bench::witnessWork): the options written durably, the sum of the
// integers read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/TempDir.h"

namespace {

constexpr int kKeys = 40;
constexpr int kReads = 1000;

std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kKeys; ++i) names.push_back("ZaruZudivUserOptionSomething" + std::to_string(i));
    return names;
}

void BM_StoreSetAndSynchronize(benchmark::State& state) {
    core::testing::TempDir dir;
    core::UserDefaults defaults(dir.file("d.plist"));
    const std::vector<std::string> names = keyNames();
    int64_t round = 0;
    double written = 0;
    for (auto _ : state) {
        ++round;  // new values each time, so every round writes
        for (int i = 0; i < kKeys; ++i) defaults.setInteger(names[size_t(i)], round + i);
        if (!defaults.synchronize())
            state.SkipWithError("write failed");
        else
            written += kKeys;
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_StoreSetAndSynchronize)->Unit(benchmark::kMicrosecond);

void BM_PlainDictionaryWrite(benchmark::State& state) {
    core::testing::TempDir dir;
    const std::string path = dir.file("d.plist");
    const std::vector<std::string> names = keyNames();
    core::Value::Dictionary d;
    int64_t round = 0;
    double written = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kKeys; ++i) d.set(names[size_t(i)], core::Value(round + i));
        if (!core::writePropertyListFile(core::Value(d), path, core::PropertyListFormat::XML))
            state.SkipWithError("write failed");
        else
            written += kKeys;
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_PlainDictionaryWrite)->Unit(benchmark::kMicrosecond);

void BM_StoreIntegerReads(benchmark::State& state) {
    core::testing::TempDir dir;
    core::UserDefaults defaults(dir.file("d.plist"));
    defaults.registerDefaults(
        {{"ZaruZudivSettingPollingFrequencyDefault", "30"}, {"ZaruZudivSettingPollingFrequencyChat", "3"}});
    double read = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kReads; ++i)
            sum += defaults.integerForKey(i % 2 ? "ZaruZudivSettingPollingFrequencyDefault"
                                                : "ZaruZudivSettingPollingFrequencyChat");
        benchmark::DoNotOptimize(sum);
        read += double(sum);
    }
    bench::witnessWork(state, read);
}
BENCHMARK(BM_StoreIntegerReads);

void BM_PlainDictionaryReads(benchmark::State& state) {
    const core::Value::Dictionary d{{"ZaruZudivSettingPollingFrequencyDefault", "30"},
                                    {"ZaruZudivSettingPollingFrequencyChat", "3"}};
    double read = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kReads; ++i) {
            const core::Value* v = d.find(i % 2 ? "ZaruZudivSettingPollingFrequencyDefault"
                                                : "ZaruZudivSettingPollingFrequencyChat");
            const core::CompactString* text = v ? v->getString() : nullptr;
            if (text) sum += core::integerValue(text->view());
        }
        benchmark::DoNotOptimize(sum);
        read += double(sum);
    }
    bench::witnessWork(state, read);
}
BENCHMARK(BM_PlainDictionaryReads);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"40 options set and written durably", "BM_StoreSetAndSynchronize", "BM_PlainDictionaryWrite"},
         {"1,000 integer reads of text defaults", "BM_StoreIntegerReads", "BM_PlainDictionaryReads"}},
        "(real time per iteration)");
}
