// Reply decoding (bytes -> XML document -> records in a paginated series)
// against parsing the same bytes into the XML document alone, the floor the
// decoding builds on. Goal: decoding within 2x of the parse alone. Each side
// witnesses its work (bench::witnessWork): the records (or sections) decoded
// into the series, the record (or section) elements parsed under the
// document's root (counted in the last document, per document parsed).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/testing/TestRecords.h"
#include "online/kernel/xml/OFXmlDocument.h"

namespace {

std::string record(int i) {
    return "<high_score><id>" + std::to_string(i) + "</id><score>" + std::to_string(i * 37) +
           "</score><note>player " + std::to_string(i) + "</note></high_score>";
}

const std::string& flatReply() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>";
        for (int i = 0; i < 500; ++i) t += record(i);
        return t +
               "<pagination_header><current_page>1</current_page><total_pages>4</total_pages>"
               "</pagination_header></resources>";
    }();
    return text;
}

constexpr int kSections = 27;
constexpr int kPerSection = 20;

const std::string& sectionedReply() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resource_sections>";
        for (int s = 0; s < kSections; ++s) {
            t += "<resource_section><name>Section " + std::to_string(s) + "</name><resources>";
            for (int i = 0; i < kPerSection; ++i) t += record(s * kPerSection + i);
            t += "</resources></resource_section>";
        }
        return t + "</resource_sections>";
    }();
    return text;
}

void decode(benchmark::State& state, const std::string& reply, int records) {
    OFPointer<OFResourceNameMap> map = clienttesting::scoreMap();
    size_t decoded = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            OFDecodedResponse response = decodeResponse(reply, *map, nullptr);
            benchmark::DoNotOptimize(response.series.get());
            if (response.series) decoded += response.series->count();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records);
    bench::witnessWork(state, double(decoded));
}

// `recordName`: the name of the root's children the series holds.
void parseOnly(benchmark::State& state, const std::string& reply, int records, const char* recordName) {
    size_t parsed = 0;
    core::Ref<OFXmlDocument> last;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(reply);
            benchmark::DoNotOptimize(document.get());
            if (document && document->documentRoot()) ++parsed;
            last = std::move(document);  // the one before freed here, as each was before
        }
    }
    size_t recordsInLast = 0;
    if (last && last->documentRoot())
        for (size_t i = 0; i < last->documentRoot()->getChildCount(); ++i)
            recordsInLast += last->documentRoot()->getChildAt(i)->getName() == recordName;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * records);
    bench::witnessWork(state, double(parsed) * double(recordsInLast));
}

void BM_Decode_500Records(benchmark::State& state) {
    decode(state, flatReply(), 500);
}
void BM_Parse_500Records(benchmark::State& state) {
    parseOnly(state, flatReply(), 500, "high_score");
}
void BM_Decode_27Sections(benchmark::State& state) {
    decode(state, sectionedReply(), kSections * kPerSection);
}
void BM_Parse_27Sections(benchmark::State& state) {
    parseOnly(state, sectionedReply(), kSections * kPerSection, "resource_section");
}

BENCHMARK(BM_Decode_500Records)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_500Records)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode_27Sections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_27Sections)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"500-record reply", "BM_Decode_500Records", "BM_Parse_500Records"},
         {"27-section reply (540 records)", "BM_Decode_27Sections", "BM_Parse_27Sections"}},
        "baseline: the same bytes parsed into the XML document alone; goal ratio <= 2. "
        "allocs/iter divided by the records gives allocations per record.");
}
