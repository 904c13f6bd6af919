// Replies to records: series, headers, sections, server notifications, the
// limits that turn a broken reply into a failure, and writing records back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "online/client/front/OFDelegatesContainer.h"
#include "online/client/resource/OFFieldConversion.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFServerNotification.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/resource/OFXmlResourceWriter.h"
#include "online/client/testing/TestRecords.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "platform/core/Log.h"
#include "platform/core/testing/Isolated.h"

namespace {

using clienttesting::Score;
using clienttesting::scoreMap;

struct RecordingBanners : OFServerNotificationSink {
    void showServerNotification(OFServerNotification& notification) override {
        shown.push_back(std::string(notification.getResourceName()) + ": " + notification.text);
    }
    std::vector<std::string> shown;
};

const Score& scoreAt(const OFPaginatedSeries& series, size_t i) {
    return dynamic_cast<const Score&>(*series.objectAtIndex(i));
}

std::string repeated(const std::string& text, size_t n) {
    std::string out;
    out.reserve(text.size() * n);
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
}

// A reply whose one unknown element carries `n` attributes.
std::string withAttributes(size_t n) {
    std::string body = "<resources><x";
    for (size_t i = 0; i < n; ++i) body += " a" + std::to_string(i) + "=''";
    return body + "/></resources>";
}

// A reply of one element with as many attributes as `bytes` hold, written
// by `form` (a printf format of the attribute's number in hexadecimal, e.g.
// " a%zx=''", ten bytes each).
std::string oneTagOfAttributes(size_t bytes, const char* form = " a%zx=''") {
    const std::string end = "/></resources>";
    std::string body = "<resources xmlns:p='u'><x";
    char attribute[32];
    for (size_t i = 0;; ++i) {
        const int n = std::snprintf(attribute, sizeof attribute, form, i);
        if (body.size() + size_t(n) + end.size() > bytes) break;
        body.append(attribute, size_t(n));
    }
    return body + end;
}

std::string records(int n) {
    std::string body = "<resources>";
    for (int i = 0; i < n; ++i) body += "<high_score><id>" + std::to_string(i) + "</id></high_score>";
    return body + "</resources>";
}

// A sectioned reply of two sections, holding `first` and `second` records.
std::string sections(int first, int second) {
    return "<resource_sections><resource_section>" + records(first) +
           "</resource_section><resource_section>" + records(second) +
           "</resource_section></resource_sections>";
}

}  // namespace

TEST(ResponseDecoding, RecordsHeaderAndOneBannerFromAResourcesReply) {
    RecordingBanners banners;
    const OFDecodedResponse reply = decodeResponse(
        "<?xml version=\"1.0\"?><resources><server_notification><text>hi</text></server_notification>"
        "<high_score><score>10</score><id>7</id><score>12</score></high_score>"
        "<pagination_header><current_offset>20</current_offset><current_page>3</current_page>"
        "<total_pages>3</total_pages><per_page>abc</per_page><total_entries>42</total_entries></"
        "pagination_header>"
        "<high_score><id>8</id><unknown>x</unknown><note>n</note></high_score><mystery/></resources>",
        *scoreMap(), &banners);
    ASSERT_TRUE(reply.series) << reply.error;
    const OFPaginatedSeries& series = *reply.series;
    ASSERT_EQ(series.count(), 2u);
    EXPECT_EQ(banners.shown, std::vector<std::string>{"server_notification: hi"}) << "the record, decoded";
    // The id after a field is still found and never reaches the data map;
    // a repeated field calls its setter twice and the last value stays.
    EXPECT_EQ(scoreAt(series, 0).resourceId(), "7");
    EXPECT_EQ(scoreAt(series, 0).score, "12");
    EXPECT_EQ(scoreAt(series, 0).scoreSets, 2);
    EXPECT_EQ(scoreAt(series, 1).resourceId(), "8");
    EXPECT_EQ(scoreAt(series, 1).note, "n");
    ASSERT_NE(series.header(), nullptr);
    EXPECT_EQ(series.header()->currentOffset(), 20u);
    EXPECT_EQ(series.header()->perPage(), 0u);  // "abc" does not convert
    EXPECT_EQ(series.header()->totalObjects(), 42u);
    EXPECT_TRUE(series.header()->isLastPageLoaded());
    EXPECT_EQ(series.tableMetaDataObjects(), nullptr);
    EXPECT_EQ(series.httpResponseStatusCode(), -1);
}

TEST(ResponseDecoding, SectionedRepliesGiveSectionsWithTheirOwnPages) {
    const OFDecodedResponse reply = decodeResponse(
        "<resource_sections><table_meta_data><high_score><id>m</id></high_score></table_meta_data>"
        "<resource_section><name>Friends</name><identifier>f</identifier><resources>"
        "<high_score><id>1</id></high_score><high_score><id>2</id></high_score></resources></"
        "resource_section>"
        "<resource_section><resources/></resource_section></resource_sections>",
        *scoreMap(), nullptr);
    ASSERT_TRUE(reply.series) << reply.error;
    ASSERT_EQ(reply.series->count(), 2u);
    ASSERT_NE(reply.series->tableMetaDataObjects(), nullptr);
    EXPECT_EQ(reply.series->tableMetaDataObjects()->size(), 1u);
    auto* first = dynamic_cast<OFTableSectionDescription*>(reply.series->objectAtIndex(0));
    auto* second = dynamic_cast<OFTableSectionDescription*>(reply.series->objectAtIndex(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title, "Friends");
    EXPECT_EQ(first->identifier, "f");
    EXPECT_EQ(first->page->count(), 2u);
    EXPECT_FALSE(second->title.has_value());
    EXPECT_EQ(second->page->count(), 0u);

    const OFDecodedResponse empty = decodeResponse("<resource_sections/>", *scoreMap(), nullptr);
    ASSERT_TRUE(empty.series);
    EXPECT_EQ(empty.series->count(), 0u);
    EXPECT_EQ(empty.series->tableMetaDataObjects(), nullptr);
}

// A decoded reply's records, sections and meta-data are owned by what holds
// them and nothing else: one count each, so releasing the series frees them
// all (a count too many leaks a reply's records, one too few frees them early).
TEST(ResponseDecoding, EveryDecodedObjectIsOwnedOnlyByWhatHoldsIt) {
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"records", records(3)},
        {"sections", sections(2, 1)},
        {"meta-data",
         "<resource_sections><table_meta_data><high_score><id>m</id></high_score>"
         "</table_meta_data></resource_sections>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OFDecodedResponse reply = decodeResponse(c.body, *scoreMap(), nullptr);
        ASSERT_TRUE(reply.series) << reply.error;
        std::vector<core::Object*> held;
        for (size_t i = 0; i < reply.series->count(); ++i) {
            core::Object* object = reply.series->objectAtIndex(i);
            held.push_back(object);
            if (auto* section = dynamic_cast<OFTableSectionDescription*>(object))
                for (size_t k = 0; k < section->page->count(); ++k)
                    held.push_back(section->page->objectAtIndex(k));
        }
        if (const OFResourceRecords* metaData = reply.series->tableMetaDataObjects())
            for (const core::Ref<core::Object>& record : *metaData) held.push_back(record.get());
        EXPECT_FALSE(held.empty());
        for (core::Object* object : held) EXPECT_EQ(object->retainCount(), 1u) << object->className();
    }
}

TEST(ResponseDecoding, BrokenRepliesFailAndOddOnesDecodeWhatTheyCan) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<a>";
    for (int i = 0; i < 40; ++i) deep += "</a>";
    struct Case {
        const char* what;
        std::string body;
        bool succeeds;
        size_t records;
    };
    const Case cases[] = {
        {"truncated", "<resources><high_score><id>1</id></high_sc", false, 0},
        {"open element at the end", "<resources><high_score><id>1</id></high_score>", false, 0},
        {"not well-formed", "<resources><high_score></resources>", false, 0},
        {"not XML at all", "{\"json\": true}", false, 0},
        {"records past the limit", records(6), false, 0},
        {"nesting past the limit", "<resources>" + deep + "</resources>", false, 0},
        {"records at the limit", records(5), true, 5},
        // The limit counts each section and the records inside it; the series holds the sections.
        {"sections and their records past the limit", sections(2, 2), false, 0},
        {"sections and their records at the limit", sections(2, 1), true, 2},
        // The budget of 5 records: (5 + 1) × 50 elements, (5 + 1) × 20 attributes.
        {"unknown elements past the budget", "<resources>" + repeated("<x/>", 300) + "</resources>", false,
         0},
        {"unknown elements at the budget", "<resources>" + repeated("<x/>", 299) + "</resources>", true, 0},
        {"attributes past the budget", withAttributes(121), false, 0},
        {"attributes at the budget", withAttributes(120), true, 0},
        {"wrong root", "<other><high_score><id>1</id></high_score></other>", true, 0},
        {"unknown fields and elements", "<resources><x/><high_score><y>1</y></high_score></resources>", true,
         1},
        {"empty body", "", true, 0},
        {"white space only", " \r\n", true, 0},
    };
    const OFResponseLimits limits{5, 32};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(
            core::testing::runsWithinLimits([&] { decodeResponse(c.body, *scoreMap(), nullptr, limits); }));
        const OFDecodedResponse reply = decodeResponse(c.body, *scoreMap(), nullptr, limits);
        EXPECT_EQ(reply.series != nullptr, c.succeeds) << reply.error;
        EXPECT_EQ(reply.error.empty(), c.succeeds);
        if (reply.series) {
            EXPECT_EQ(reply.series->count(), c.records);
        }
    }
}

// Replies within the signed requests' cap, made of what costs the most to
// build, one past the budget of the default limits: refused, and the parse
// stops there instead of building the whole tree first.
TEST(ResponseDecoding, HostileRepliesStopWhileParsing) {
    const OFXmlBudget budget = OFResponseLimits{}.parseBudget();
    const struct {
        const char* what;
        std::string body;
        const char* error;
    } cases[] = {
        {"empty elements", "<resources>" + repeated("<x/>", budget.maxElements) + "</resources>", "elements"},
        {"attributes of one element", withAttributes(budget.maxAttributes + 1), "attributes"},
        {"nested elements", "<resources>" + repeated("<x>", 100000), "nest deeper"},
        // One tag filling the cap (391,000 attributes): refused within the
        // tag, before its attributes are gathered.
        {"one tag of attributes filling the cap", oneTagOfAttributes(kOAuthReplyMaxBytes), "attributes"},
        // Namespace declarations are attributes too, though no handler sees them.
        {"one tag of namespace declarations filling the cap",
         oneTagOfAttributes(kOAuthReplyMaxBytes, " xmlns:p%zx=''"), "attributes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.body.size(), kOAuthReplyMaxBytes);
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            const OFDecodedResponse reply = decodeResponse(c.body, *scoreMap(), nullptr);
            if (reply.series || reply.error.find(c.error) == std::string::npos)
                throw std::runtime_error(reply.error);
        }));
        const OFDecodedResponse reply = decodeResponse(c.body, *scoreMap(), nullptr);
        EXPECT_EQ(reply.series, nullptr);
        EXPECT_NE(reply.error.find(c.error), std::string::npos) << reply.error;
    }
}

// The parser asks the budget before each attribute it reads: a reply of one
// tag filling the cap, against a budget of a hundred-odd attributes, is
// refused inside the tag with next to no memory (gathering the tag's
// 391,000 attributes first took over 100 MiB).
TEST(ResponseDecoding, OneHugeTagIsRefusedInsideIt) {
    const OFResponseLimits limits{5, 32};
    for (const char* form : {" a%zx=''", " p:a%zx=''", " xmlns:p%zx=''"}) {
        SCOPED_TRACE(form);
        const std::string body = oneTagOfAttributes(kOAuthReplyMaxBytes, form);
        EXPECT_TRUE(core::testing::runsWithinLimits(
            [&] {
                const OFDecodedResponse reply = decodeResponse(body, *scoreMap(), nullptr, limits);
                core::testing::require(!reply.series, "taken as a reply");
                core::testing::require(reply.error.find("more than 120 attributes") != std::string::npos,
                                       "refused otherwise: " + reply.error);
            },
            {.seconds = 5, .maxResidentMiB = 8}));
    }
}

TEST(ResponseDecoding, TextThatDoesNotConvertKeepsTheDefaultAndIsLoggedOnce) {
    struct Case {
        const char* rank;
        int64_t expected;
    };
    const Case cases[] = {
        {"12", 12}, {" -3 ", -3}, {"+4", 4}, {"abc", -1}, {"7x", -1}, {"", -1}, {"99999999999999999999", -1}};
    forgetReportedFields();  // the field may have been reported before: by this test in an earlier round
    core::LogCapture log{"rank"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        const OFDecodedResponse reply = decodeResponse(
            std::string("<resources><high_score><rank>") + c.rank + "</rank></high_score></resources>",
            *scoreMap(), nullptr);
        ASSERT_TRUE(reply.series && reply.series->count() == 1u);
        EXPECT_EQ(scoreAt(*reply.series, 0).rank, c.expected);
    }
    size_t reports = 0;
    for (const std::string& line : log.lines()) reports += line.find("rank") != std::string::npos;
    EXPECT_EQ(reports, 1u);  // only this test sends bad ranks
}

TEST(PaginatedSeries, CopiesAndReplacementsKeepTheHeaderRules) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeriesWithObject(Score::create().get());
    series->setHttpResponseStatusCode(200);
    EXPECT_EQ(OFPaginatedSeries::paginatedSeriesFromSeries(*series)->header(), nullptr);
    series->setHeader(OFPaginatedSeriesHeader::withValues(0, 1, 0, 10, 3).get());
    EXPECT_TRUE(series->header()->isLastPageLoaded());  // no pages: every page is the last
    core::Ref<OFPaginatedSeries> copy = OFPaginatedSeries::paginatedSeriesFromSeries(*series);
    ASSERT_NE(copy->header(), nullptr);
    EXPECT_NE(copy->header(), series->header());
    EXPECT_EQ(copy->header()->perPage(), 10u);
    EXPECT_EQ(copy->httpResponseStatusCode(), -1);
    EXPECT_EQ(copy->objectAtIndex(0), series->objectAtIndex(0));
    copy->prependObject(Score::create().get());
    EXPECT_EQ(series->count(), 1u);  // the copy has its own array
    series->setObjects({});
    EXPECT_EQ(series->header(), nullptr);
}

// A copy shares its original's records until one of them changes its own:
// every change, on either side, leaves the other's records and their
// references as they were.
TEST(PaginatedSeries, ACopyAndItsOriginalChangeApart) {
    using Change = void (*)(OFPaginatedSeries&, core::Object*);
    const std::pair<const char*, Change> changes[] = {
        {"add", [](OFPaginatedSeries& s, core::Object* r) { s.addObject(r); }},
        {"prepend", [](OFPaginatedSeries& s, core::Object* r) { s.prependObject(r); }},
        {"replace", [](OFPaginatedSeries& s, core::Object* r) { s.setObjects({core::keepAlive(r)}); }},
    };
    for (const auto& [what, change] : changes) {
        for (const bool changeTheCopy : {true, false}) {
            SCOPED_TRACE(std::string(what) + (changeTheCopy ? " on the copy" : " on the original"));
            core::Ref<core::Object> first = Score::create(), second = Score::create(),
                                    added = Score::create();
            core::Ref<OFPaginatedSeries> original =
                OFPaginatedSeries::paginatedSeriesFromArray({first, second});
            core::Ref<OFPaginatedSeries> copy = OFPaginatedSeries::paginatedSeriesFromSeries(*original);
            OFPaginatedSeries& changed = changeTheCopy ? *copy : *original;
            OFPaginatedSeries& kept = changeTheCopy ? *original : *copy;
            change(changed, added.get());

            ASSERT_EQ(kept.count(), 2u);
            EXPECT_EQ(kept.objectAtIndex(0), first.get());
            EXPECT_EQ(kept.objectAtIndex(1), second.get());
            EXPECT_TRUE(std::find(changed.begin(), changed.end(), added) != changed.end());
            // The kept list still holds its records after the other side lets go.
            (changeTheCopy ? copy : original) = nullptr;
            EXPECT_EQ(kept.objectAtIndex(1), second.get());
        }
    }
    // An empty series copied, then changed on one side only.
    core::Ref<OFPaginatedSeries> empty = OFPaginatedSeries::paginatedSeries();
    core::Ref<OFPaginatedSeries> emptyCopy = OFPaginatedSeries::paginatedSeriesFromSeries(*empty);
    emptyCopy->addObject(Score::create().get());
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_EQ(emptyCopy->count(), 1u);
}

TEST(XmlResourceWriter, WritesExactEscapedXmlThatDecodesBack) {
    EXPECT_EQ(OFXmlResourceWriter::xmlStringFromResources({}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources></resources>");
    core::Ref<core::Object> object = Score::create();
    auto& score = dynamic_cast<Score&>(*object);
    score.setScore("<1 & \"2\"> '3'");
    score.note = "not written: no getter";
    EXPECT_EQ(score.toResourceArrayXml(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources><high_score><id></id>"
              "<score>&lt;1 &amp; &quot;2&quot;&gt; &apos;3&apos;</score></high_score></resources>");
    score.setResourceId("</id><id>x");
    const OFDecodedResponse back =
        decodeResponse(OFXmlResourceWriter::xmlStringFromResources({object}), *scoreMap(), nullptr);
    ASSERT_TRUE(back.series) << back.error;
    ASSERT_EQ(back.series->count(), 1u);
    EXPECT_EQ(scoreAt(*back.series, 0).resourceId(), "</id><id>x");
    EXPECT_EQ(scoreAt(*back.series, 0).score, "<1 & \"2\"> '3'");
    // Line ends and tabs read back as written: a parser takes a bare carriage
    // return for a line feed, so it goes as a reference.
    score.setScore("a\rb\r\nc\td\n");
    const OFDecodedResponse lines =
        decodeResponse(OFXmlResourceWriter::xmlStringFromResources({object}), *scoreMap(), nullptr);
    ASSERT_TRUE(lines.series) << lines.error;
    ASSERT_EQ(lines.series->count(), 1u);
    EXPECT_EQ(scoreAt(*lines.series, 0).score, "a\rb\r\nc\td\n");
}

TEST(DelegatesContainer, OneDelegateLeavesTheOthersAbsent) {
    ZaruZudivDelegate game;
    const OFDelegatesContainer one = OFDelegatesContainer::containerWithZaruZudivDelegate(&game);
    EXPECT_EQ(one.zaruZudivDelegate, &game);
    EXPECT_EQ(one.challengeDelegate, nullptr);
    EXPECT_EQ(one.notificationDelegate, nullptr);
    EXPECT_EQ(one.bragDelegate, nullptr);
}
