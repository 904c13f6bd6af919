// The connector's REST wire work and reply parsing, each beside a baseline
// doing the least the same result needs, in one run:
//   - signing and building the multipart bodies of 1,000 calls (ten
//     parameters each, as a stream post carries) against concatenating the
//     same bytes from a list sorted beforehand, with the same MD5 (goal ≤ 1.5×);
//   - parsing a 500-string translations reply into values against the same
//     event parser with handlers that do nothing (goal ≤ 2×), and against the
//     kernel's XML document over the same bytes.
// Each side witnesses its work (bench::witnessWork): the body bytes built,
// the reply's bytes parsed whole (into values only while the last read gave
// some).
#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/fanbase/FBRequest.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "platform/core/XmlEventParser.h"
#include "platform/net/Md5.h"

namespace {

constexpr int kCalls = 1000;
constexpr int kStrings = 500;

const std::vector<FBParams>& callParams() {
    static const std::vector<FBParams> calls = [] {
        std::vector<FBParams> out;
        for (int i = 0; i < kCalls; ++i) {
            const std::string n = std::to_string(i);
            out.push_back({{"method", "fanbase.stream.publish"},
                           {"api_key", "5c1e9a07b3d24f68e0a1c7b94d2f6e38"},
                           {"v", "1.0"},
                           {"format", "XML"},
                           {"session_key", "sk41a7f3-100000123456789"},
                           {"call_id", "17000" + n},
                           {"ss", "1"},
                           {"message", "I drove " + n + " Kms on the road!"},
                           {"attachment", "{\"name\":\"Road Works\",\"caption\":\"" + n + " Kms\"}"},
                           {"target_id", "1000001" + n}});
        }
        return out;
    }();
    return calls;
}

void BM_Rest_SignAndBuild(benchmark::State& state) {
    const auto& calls = callParams();
    double built = 0;
    for (auto _ : state) {
        size_t bytes = 0;
        for (const FBParams& params : calls) {
            FBParams signedParams = params;
            signedParams["sig"] = FBRequest::generateSig(params, "ss2a7f3");
            std::optional<std::string> body = FBRequest::generatePostBody(signedParams, nullptr);
            bytes += body->size();
        }
        benchmark::DoNotOptimize(bytes);
        built += double(bytes);
    }
    bench::witnessWork(state, built);
}
BENCHMARK(BM_Rest_SignAndBuild)->Unit(benchmark::kMillisecond);

// The same bytes, from pairs sorted beforehand (the signature's order and
// the body's order), by plain appends and the same MD5.
void BM_Rest_Concatenate(benchmark::State& state) {
    std::vector<std::vector<std::pair<std::string, std::string>>> sorted;
    for (const FBParams& params : callParams()) {
        std::vector<std::pair<std::string, std::string>> pairs(params.begin(), params.end());
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
            return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
        });
        sorted.push_back(std::move(pairs));
    }
    const std::string boundary = FBRequest::kBoundary;
    double built = 0;
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& pairs : sorted) {
            std::string text;
            for (const auto& [n, v] : pairs) text += n + "=" + v;
            const std::string sig = net::Md5::hex(net::Md5::digest(text + "ss2a7f3"));
            std::string body = "--" + boundary + "\r\n";
            for (const auto& [n, v] : pairs)
                body += "Content-Disposition: form-data; name=\"" + n + "\"\r\n\r\n" + v + "\r\n--" +
                        boundary + "\r\n";
            body +=
                "Content-Disposition: form-data; name=\"sig\"\r\n\r\n" + sig + "\r\n--" + boundary + "--\r\n";
            bytes += body.size();
        }
        benchmark::DoNotOptimize(bytes);
        built += double(bytes);
    }
    bench::witnessWork(state, built);
}
BENCHMARK(BM_Rest_Concatenate)->Unit(benchmark::kMillisecond);

const std::string& translationsReply() {
    static const std::string reply = [] {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<intl_getTranslations_response list=\"true\">"
            "<app_strings><strings list=\"true\">";
        for (int i = 0; i < kStrings; ++i) {
            const std::string n = std::to_string(i);
            xml += "<string><native_string>Distance " + n +
                   " &amp; points</native_string><translations list=\"true\"><translation_entry>"
                   "<translation>Distance " +
                   n + " et points</translation><description>The label of row " + n +
                   "</description></translation_entry></translations></string>\n";
        }
        return xml + "</strings></app_strings></intl_getTranslations_response>\n";
    }();
    return reply;
}

// The plain values (texts, numbers) in `value`, arrays and dictionaries opened.
size_t plainValuesIn(const core::Value& value) {
    size_t values = 0;
    if (const core::Value::Array* array = value.getArray()) {
        for (const core::Value& item : *array) values += plainValuesIn(item);
    } else if (const core::Value::Dictionary* dictionary = value.getDictionary()) {
        for (const auto& [key, item] : *dictionary) values += plainValuesIn(item);
    } else {
        values = 1;
    }
    return values;
}

void BM_Translations_Values(benchmark::State& state) {
    FBRequest::Parsed last;  // the last reply read, freed at the next as each was before
    double read = 0;
    for (auto _ : state) {
        FBRequest::Parsed parsed = FBRequest::parseXMLResponse(translationsReply(), "sn-api");
        if (parsed.error)
            state.SkipWithError("parse failed");
        else
            read += double(translationsReply().size());
        benchmark::DoNotOptimize(parsed.result.getArray());
        last = std::move(parsed);
    }
    bench::witnessWork(state, plainValuesIn(last.result) > 0 ? read : 0);
}
BENCHMARK(BM_Translations_Values)->Unit(benchmark::kMicrosecond);

class IgnoringDelegate final : public core::XmlEventParserDelegate {
public:
    void didStartElement(core::XmlEventParser*, const std::string&, const core::XmlAttributes&) override {}
    void didEndElement(core::XmlEventParser*, const std::string&) override {}
};

void BM_Translations_ParserAlone(benchmark::State& state) {
    IgnoringDelegate ignore;
    double parsed = 0;
    for (auto _ : state) {
        core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithData(translationsReply());
        parser->setDelegate(&ignore);
        if (parser->parse())
            parsed += double(translationsReply().size());
        else
            state.SkipWithError("parse failed");
    }
    bench::witnessWork(state, parsed);
}
BENCHMARK(BM_Translations_ParserAlone)->Unit(benchmark::kMicrosecond);

void BM_Translations_KernelDocument(benchmark::State& state) {
    double parsed = 0;
    for (auto _ : state) {
        core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(translationsReply());
        if (!document || document->parseErrorCode() != 0 || !document->documentRoot())
            state.SkipWithError("parse failed");
        else
            parsed += double(translationsReply().size());
        benchmark::DoNotOptimize(document.get());
    }
    bench::witnessWork(state, parsed);
}
BENCHMARK(BM_Translations_KernelDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"sign and build 1,000 REST bodies", "BM_Rest_SignAndBuild", "BM_Rest_Concatenate"},
         {"translations reply (500) vs event parser", "BM_Translations_Values",
          "BM_Translations_ParserAlone"},
         {"translations reply (500) vs kernel document", "BM_Translations_Values",
          "BM_Translations_KernelDocument"}},
        "(goals: bodies <= 1.5, reply vs parser <= 2)");
}
