// JSON parse and write throughput: our reader and writer against RapidJSON
// (DOM, default flags) and nlohmann::json, on the same bytes in the same run.
// Two documents: 10 MB of score records and a 5 MB array of doubles. After
// Google Benchmark's table, a summary gives the throughput (MB/s) of each and
// the throughput ratios ours / baseline (above 1: ours is faster). Each side
// witnesses its work (bench::witnessWork): the bytes of the documents it
// parsed whole, the bytes it wrote; the run fails when a side of a compared
// pair did none.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "bench/common/BenchSupport.h"
#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"

namespace {

// ~10 MB of score records as a score server would send them.
std::string makeScores() {
    std::mt19937 rng(7);
    static const char* const names[] = {"Ann",   "Bob", "Chloé", "Dmitri", "Eve \\\"the fast\\\"",
                                        "Fiona", "Gus"};
    static const char* const countries[] = {"GB", "FR", "DE", "US", "JP", "BR"};
    std::string s = "{\"scores\":[";
    char buf[512];
    for (int i = 0; s.size() < (10u << 20); ++i) {
        if (i) s += ',';
        std::snprintf(buf, sizeof buf,
                      "{\"position\":%d,\"name\":\"%s %u\",\"score\":%u,\"time\":%.3f,\"country\":\"%s\","
                      "\"device\":\"%08x%08x\",\"flags\":%u,\"location\":{\"lat\":%.6f,\"lng\":%.6f},"
                      "\"verified\":%s,\"comment\":null,\"category\":\"weekly\\/road\"}",
                      i + 1, names[rng() % 7], static_cast<unsigned>(rng() % 10000),
                      static_cast<unsigned>(rng() % 1000000), static_cast<double>(rng() % 100000) / 1000.0,
                      countries[rng() % 6], static_cast<unsigned>(rng()), static_cast<unsigned>(rng()),
                      static_cast<unsigned>(rng() % 8),
                      (static_cast<int>(rng() % 180000000) - 90000000) / 1e6,
                      (static_cast<int>(rng() % 360000000) - 180000000) / 1e6, rng() % 2 ? "true" : "false");
        s += buf;
    }
    s += "]}";
    return s;
}

// ~5 MB array of doubles of every magnitude, in shortest form.
std::string makeDoubles() {
    std::mt19937_64 rng(11);
    std::string s = "[";
    char buf[40];
    for (int i = 0; s.size() < (5u << 20); ++i) {
        if (i) s += ',';
        double d;
        switch (i % 3) {
            case 0:
                d = std::uniform_real_distribution<double>(-1000, 1000)(rng);
                break;
            case 1:
                d = std::uniform_real_distribution<double>(0, 1)(rng) * 1e-5;
                break;
            default:
                d = std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(rng),
                               static_cast<int>(rng() % 400) - 200);
        }
        std::snprintf(buf, sizeof buf, "%.17g", d);
        s += buf;
    }
    s += "]";
    return s;
}

const std::string& document(int which) {
    static const std::string scores = makeScores();
    static const std::string doubles = makeDoubles();
    return which == 0 ? scores : doubles;
}

void ParseOurs(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    auto deserializer = CJSONDeserializer::deserializer();
    double parsed = 0;
    for (auto _ : state) {
        auto v = deserializer->deserialize(text, nullptr);
        if (!v)
            state.SkipWithError("parse failed");
        else
            parsed += double(text.size());
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}

// A new deserializer for every document, as a caller reading one reply does.
void ParseOursOneShot(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    double parsed = 0;
    for (auto _ : state) {
        auto v = CJSONDeserializer::deserializer()->deserialize(text, nullptr);
        if (!v)
            state.SkipWithError("parse failed");
        else
            parsed += double(text.size());
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}

// A new document (and its allocator) for every parse.
void ParseRapidJson(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    double parsed = 0;
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        if (d.HasParseError())
            state.SkipWithError("parse failed");
        else
            parsed += double(text.size());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}

void ParseNlohmann(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    double parsed = 0;
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text);  // throws on an error
        benchmark::DoNotOptimize(j);
        if (!j.empty()) parsed += double(text.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}

// Writers are timed on their own document model of the same text; bytes are
// those of the text written.
void WriteOurs(benchmark::State& state) {
    auto value =
        *CJSONDeserializer::deserializer()->deserialize(document(static_cast<int>(state.range(0))), nullptr);
    auto serializer = CJSONSerializer::serializer();
    size_t bytes = 0;
    double written = 0;
    for (auto _ : state) {
        std::string out = serializer->serializeObject(value);
        bytes = out.size();
        written += double(bytes);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    bench::witnessWork(state, written);
}

void WriteRapidJson(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    size_t bytes = 0;
    double written = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        d.Accept(writer);
        bytes = buffer.GetSize();
        written += double(bytes);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    bench::witnessWork(state, written);
}

void WriteNlohmann(benchmark::State& state) {
    auto j = nlohmann::json::parse(document(static_cast<int>(state.range(0))));
    size_t bytes = 0;
    double written = 0;
    for (auto _ : state) {
        std::string out = j.dump();
        bytes = out.size();
        written += double(bytes);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    bench::witnessWork(state, written);
}

void documents(benchmark::internal::Benchmark* b) {
    b->ArgName("doc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(ParseOurs)->Apply(documents);
BENCHMARK(ParseOursOneShot)->Apply(documents);
BENCHMARK(ParseRapidJson)->Apply(documents);
BENCHMARK(ParseNlohmann)->Apply(documents);
BENCHMARK(WriteOurs)->Apply(documents);
BENCHMARK(WriteRapidJson)->Apply(documents);
BENCHMARK(WriteNlohmann)->Apply(documents);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::FiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    static const char* const docs[] = {"score records (10 MB)", "doubles (5 MB)"};
    std::printf("\n%-14s %-22s %10s %10s %10s %12s %12s   %s\n", "work", "document", "ours MB/s", "RapidJSON",
                "nlohmann", "ours/Rapid", "ours/nlohm", bench::mediansNote(reporter.repetitions()).c_str());
    // "Parse, one-shot" compares a new deserializer per document with the
    // same baselines. With --benchmark_repetitions the medians are used.
    static const struct {
        const char* label;
        const char* work;
        const char* ours;
    } works[] = {
        {"Parse", "Parse", "Ours"}, {"Parse, one-shot", "Parse", "OursOneShot"}, {"Write", "Write", "Ours"}};
    // Every compared pair as a row of ours beside a baseline, so that a side
    // that witnessed no work fails the run as in the other benchmarks.
    std::vector<bench::Row> pairs;
    for (const auto& work : works)
        for (int d = 0; d < 2; ++d)
            for (const char* baseline : {"RapidJson", "Nlohmann"}) {
                const std::string doc = "/doc:" + std::to_string(d);
                pairs.push_back({std::string(work.label) + ", " + docs[d] + ", " + baseline,
                                 std::string(work.work) + work.ours + doc,
                                 std::string(work.work) + baseline + doc});
            }
    const std::vector<std::string> idle = bench::idleSides(bench::pairRows(reporter, pairs, nullptr));
    for (const std::string& name : idle)
        std::fprintf(stderr, "bench: the row %s witnessed no work: its figures time nothing\n", name.c_str());
    for (const auto& work : works)
        for (int d = 0; d < 2; ++d) {
            auto get = [&](const char* who) {
                const std::string name = std::string(work.work) + who + "/doc:" + std::to_string(d);
                const auto* f = reporter.median(name);
                if (!f) return 0.0;
                auto it = f->counters.find("bytes_per_second");
                return it == f->counters.end() ? 0.0 : it->second / 1e6;
            };
            double ours = get(work.ours), rapid = get("RapidJson"), nlohmann = get("Nlohmann");
            if (ours == 0) continue;
            std::printf("%-14s %-22s %10.1f %10.1f %10.1f %11.2fx %11.2fx\n", work.label, docs[d], ours,
                        rapid, nlohmann, rapid != 0 ? ours / rapid : 0.0,
                        nlohmann != 0 ? ours / nlohmann : 0.0);
        }
    benchmark::Shutdown();
    return idle.empty() ? 0 : 1;
}
