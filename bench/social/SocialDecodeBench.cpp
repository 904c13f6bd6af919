// Reply decoding of the social services (bytes -> XML document -> nested
// records) against parsing the same bytes into the XML document alone.
// Nested records (a copy holds a challenge, which holds a definition and a
// player) cost a record and a data-map walk each. Goal: within 3x of the
// parse alone. Each side witnesses its work (bench::witnessWork): the
// records (or sections) decoded into the series, the elements parsed under
// the document's root.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "online/services/social/OFUserRecords.h"

namespace {

// Records per reply. The friend page splits them into two halves, so the number should stay even;
// the labels in main state it as text.
constexpr int kRecords = 200;

// One user element with four fields derived from the id: 5 gives "Player 5" and a gamer_score of
// 50.
std::string user(int id) {
    return "<user><id>" + std::to_string(id) + "</id><name>Player " + std::to_string(id) +
           "</name><gamer_score>" + std::to_string(id * 10) + "</gamer_score><online>true</online></user>";
}

// Built once, on the first call. For i = 0 the copy has id 0, its challenge has id 1000 and holds
// the definition and user 2, and user 1 follows outside the challenge. Those are the four nested
// records per copy that the row label mentions.
const std::string& challengePage() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>";
        for (int i = 0; i < kRecords; ++i)
            t += "<challenges_user><id>" + std::to_string(i) +
                 "</id><result_text>%@ won</result_text><result>win</result><viewed>1</viewed>"
                 "<attempts>2</attempts><challenge><id>" +
                 std::to_string(1000 + i) +
                 "</id><description>Beat 12 km</description><user_data_url>/empty.blob</user_data_url>"
                 "<challenge_definition><id>1</id><name>Beat My "
                 "Distance</name><multi_attempt>0</multi_attempt>"
                 "</challenge_definition>" +
                 user(i + 2) + "</challenge>" + user(1) + "</challenges_user>";
        return t + "</resources>";
    }();
    return text;
}

// Two sections of 100 users: the first pass makes "Online Now" with ids 0 to 99, the second makes
// "All" with ids 1000 to 1099, so no id occurs twice.
const std::string& friendSections() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resource_sections>";
        for (int s = 0; s < 2; ++s) {
            t += "<resource_section><name>" + std::string(s ? "All" : "Online Now") + "</name><resources>";
            for (int i = 0; i < kRecords / 2; ++i) t += user(s * 1000 + i);
            t += "</resources></resource_section>";
        }
        return t + "</resource_sections>";
    }();
    return text;
}

// Links element names to record classes for the decoder. The names must match the tags written by
// challengePage(). One map serves both replies, the friend page relying on the entry from
// addUserRecord(). Later calls return the same map.
const OFResourceNameMap& challengeMap() {
    static const OFPointer<OFResourceNameMap> map = [] {
        OFPointer<OFResourceNameMap> m(new OFResourceNameMap);
        m->addResource("challenge", &OFChallenge::kClass);
        m->addResource("challenges_user", &OFChallengeToUser::kClass);
        addUserRecord(*m);
        return m;
    }();
    return *map;
}

void decode(benchmark::State& state, const std::string& reply) {
    double decodedRecords = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            OFDecodedResponse decoded = decodeResponse(reply, challengeMap(), nullptr);
            benchmark::DoNotOptimize(decoded.series.get());
            // A reply that yields no series adds nothing, so a failed decode shows up as a low
            // witness. The count covers the top level alone: nested records are not added.
            if (decoded.series) decodedRecords += double(decoded.series->count());
        }
    }
    // Items are the 200 records of the reply, nested ones not counted. parseOnly uses the same
    // figure, so the two rates compare directly. The cast comes first to keep the multiplication
    // in 64 bits.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    bench::witnessWork(state, decodedRecords);
}

// The baseline for decode(): same bytes and same loop, but it stops at the XML document and builds
// no records.
void parseOnly(benchmark::State& state, const std::string& reply) {
    double parsed = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(reply);
            benchmark::DoNotOptimize(document.get());
            // Counts direct children of the root: 200 for the challenge page but 2 for the friend
            // page, whose users sit inside the sections. A missing document or root adds nothing.
            if (document && document->documentRoot())
                parsed += double(document->documentRoot()->getChildCount());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    bench::witnessWork(state, parsed);
}

void BM_Decode_ChallengeCopies(benchmark::State& state) {
    // The page is built while the argument is evaluated, before decode() starts its loop, so
    // generating the text is not timed.
    decode(state, challengePage());
}
void BM_Parse_ChallengeCopies(benchmark::State& state) {
    parseOnly(state, challengePage());
}
void BM_Decode_FriendSections(benchmark::State& state) {
    decode(state, friendSections());
}
void BM_Parse_FriendSections(benchmark::State& state) {
    parseOnly(state, friendSections());
}

BENCHMARK(BM_Decode_ChallengeCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_ChallengeCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode_FriendSections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_FriendSections)->Unit(benchmark::kMicrosecond);

}  // namespace

// Pairs each decode with the parse of the same reply. The strings must match the registered
// function names.
int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"200 challenge copies (4 nested records each)", "BM_Decode_ChallengeCopies",
          "BM_Parse_ChallengeCopies"},
         {"200 friends in 2 sections", "BM_Decode_FriendSections", "BM_Parse_FriendSections"}},
        "baseline: the same bytes parsed into the XML document alone; goal ratio <= 3.");
}
