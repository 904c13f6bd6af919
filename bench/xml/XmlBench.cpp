// Parsing a reply of 25,000 score records (about 12 MB) into the online
// kernel's XML document, side by side in one run with expat (events only,
// handlers that do nothing), libxml2's tree (xmlReadMemory, default options)
// and pugixml's document (default options), on the same bytes. After Google
// Benchmark's table, a summary gives the throughput (MB/s) of each, the speed
// ratios ours / baseline (above 1: ours is faster) and the document's heap
// allocations (operator new) per element, and the blocks it takes from the
// XML block pool per element (elements and small child arrays). Each parser
// witnesses its work (bench::witnessWork): the bytes of the replies it parsed
// whole; the run fails when one of them did none.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <cstdio>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "online/kernel/xml/XMLBlockPool.h"

namespace {

constexpr int kRecords = 25000;

// A high-score page as the online service sends it, one element a line:
// every record with its player, and the escapes real names bring.
std::string makeReply() {
    std::mt19937 rng(18);
    static const char* const names[] = {
        "Ann", "Bob", "Chlo\xC3\xA9", "Dmitri", "Eve &quot;the fast&quot;", "Fiona", "Gus &amp; Co"};
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n";
    char buf[1024];
    for (int i = 0; i < kRecords; ++i) {
        const unsigned score = static_cast<unsigned>(rng() % 1000000);
        std::snprintf(
            buf, sizeof buf,
            "<high_score>\n"
            "<id>%u</id>\n"
            "<score type=\"integer\">%u</score>\n"
            "<display_text>%u Kms</display_text>\n"
            "<rank type=\"integer\">%d</rank>\n"
            "<leaderboard_id>%u</leaderboard_id>\n"
            "<latitude>%.6f</latitude>\n"
            "<longitude>%.6f</longitude>\n"
            "<created_at>2010-06-%02uT%02u:%02u:%02uZ</created_at>\n"
            "<blob_url></blob_url>\n"
            "<user>\n"
            "<id>%u</id>\n"
            "<name>%s %u</name>\n"
            "<profile_picture_url>http://img.example.net/a/%08x.png</profile_picture_url>\n"
            "<online>%s</online>\n"
            "</user>\n"
            "</high_score>\n",
            1000000u + static_cast<unsigned>(i), score, score, i + 1,
            90000u + static_cast<unsigned>(rng() % 100),
            (static_cast<int>(rng() % 180000000) - 90000000) / 1e6,
            (static_cast<int>(rng() % 360000000) - 180000000) / 1e6, 1 + static_cast<unsigned>(rng() % 28),
            static_cast<unsigned>(rng() % 24), static_cast<unsigned>(rng() % 60),
            static_cast<unsigned>(rng() % 60), static_cast<unsigned>(rng() % 5000000), names[rng() % 7],
            static_cast<unsigned>(rng() % 10000), static_cast<unsigned>(rng()), rng() % 2 ? "true" : "false");
        s += buf;
    }
    s += "</resources>\n";
    return s;
}

const std::string& reply() {
    static const std::string text = makeReply();
    return text;
}

// Elements of the reply, counted by expat.
size_t elementCount() {
    static const size_t count = [] {
        size_t n = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &n);
        XML_SetStartElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(data); });
        XML_Parse(parser, reply().data(), static_cast<int>(reply().size()), 1);
        XML_ParserFree(parser);
        return n;
    }();
    return count;
}

void BM_Xml_Document(benchmark::State& state) {
    const std::string& text = reply();
    double parsed = 0;
    {
        bench::AllocationCounter counter(state);
        const size_t poolBlocksBefore = xmlpool::blocksTaken();
        for (auto _ : state) {
            core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(text);
            if (!document || document->parseErrorCode() != 0 || !document->documentRoot())
                state.SkipWithError("parse failed");
            else
                parsed += double(text.size());
            benchmark::DoNotOptimize(document.get());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
        state.counters["pool/iter"] = static_cast<double>(xmlpool::blocksTaken() - poolBlocksBefore) /
                                      static_cast<double>(state.iterations());
    }
    bench::witnessWork(state, parsed);
}
BENCHMARK(BM_Xml_Document)->Unit(benchmark::kMillisecond);

void BM_Xml_Expat(benchmark::State& state) {
    const std::string& text = reply();
    double parsed = 0;
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(
            parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        else
            parsed += double(text.size());
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}
BENCHMARK(BM_Xml_Expat)->Unit(benchmark::kMillisecond);

void BM_Xml_Libxml2Tree(benchmark::State& state) {
    const std::string& text = reply();
    double parsed = 0;
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
        if (!document || !xmlDocGetRootElement(document))
            state.SkipWithError("parse failed");
        else
            parsed += double(text.size());
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}
BENCHMARK(BM_Xml_Libxml2Tree)->Unit(benchmark::kMillisecond);

void BM_Xml_Pugixml(benchmark::State& state) {
    const std::string& text = reply();
    double parsed = 0;
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size()) || !document.first_child())
            state.SkipWithError("parse failed");
        else
            parsed += double(text.size());
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    bench::witnessWork(state, parsed);
}
BENCHMARK(BM_Xml_Pugixml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // One heap that keeps what it gets, for every side: with the C library's
    // defaults a parse's tens of megabytes are mapped fresh and handed back
    // at each iteration, and a side that allocates from the general heap
    // (libxml2's tree, one block per node) measured this machine's page
    // faults, not its parser (0.26–8.9 s a parse against 0.11–0.45 s here).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    xmlInitParser();
    bench::FiguresReporter reporter(bench::consoleOptions(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Medians when the run has repetitions.
    auto figures = [&](const char* name) { return reporter.median(name); };
    auto megabytesPerSecond = [&](const char* name) {
        const auto* f = figures(name);
        if (!f) return 0.0;
        auto it = f->counters.find("bytes_per_second");
        return it == f->counters.end() ? 0.0 : it->second / 1e6;
    };
    const double ours = megabytesPerSecond("BM_Xml_Document");
    if (ours != 0) {
        std::printf("\nreply: %.1f MB, %d score records, %zu elements\n",
                    static_cast<double>(reply().size()) / 1e6, kRecords, elementCount());
        std::printf("%-22s %10s %14s   %s\n", "work (parser)", "MB/s", "ours / it",
                    bench::mediansNote(reporter.repetitions()).c_str());
        std::printf("%-22s %10.1f %14s\n", "OFXmlDocument", ours, "");
        static const struct {
            const char* label;
            const char* name;
        } baselines[] = {{"expat (events only)", "BM_Xml_Expat"},
                         {"libxml2 tree", "BM_Xml_Libxml2Tree"},
                         {"pugixml", "BM_Xml_Pugixml"}};
        for (const auto& b : baselines) {
            const double theirs = megabytesPerSecond(b.name);
            if (theirs != 0) std::printf("%-22s %10.1f %13.2fx\n", b.label, theirs, ours / theirs);
        }
        const auto* f = figures("BM_Xml_Document");
        auto it = f->counters.find("allocs/iter");
        if (it != f->counters.end())
            std::printf("document allocations per element: %.2f\n",
                        it->second / static_cast<double>(elementCount()));
        it = f->counters.find("pool/iter");
        if (it != f->counters.end())
            std::printf("document pool blocks per element: %.2f\n",
                        it->second / static_cast<double>(elementCount()));
        std::printf("(ours / it: throughput ratio, above 1 the document is faster)\n");
    }
    // Every comparison as a row of ours beside a baseline, so that a side
    // that witnessed no work fails the run as in the other benchmarks.
    std::vector<bench::Row> pairs;
    for (const char* baseline : {"BM_Xml_Expat", "BM_Xml_Libxml2Tree", "BM_Xml_Pugixml"})
        pairs.push_back({std::string("the reply, against ") + baseline, "BM_Xml_Document", baseline});
    const std::vector<std::string> idle = bench::idleSides(bench::pairRows(reporter, pairs, nullptr));
    for (const std::string& name : idle)
        std::fprintf(stderr, "bench: the row %s witnessed no work: its figures time nothing\n", name.c_str());
    benchmark::Shutdown();
    xmlCleanupParser();
    return idle.empty() ? 0 : 1;
}
