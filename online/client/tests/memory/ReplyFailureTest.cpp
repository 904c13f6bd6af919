// A server's reply read into records with its 1st, 2nd, ... allocation
// failing in turn (readsWholeOrReportsEachFailedAllocation): the XML parse,
// the document's scopes, the records, their nested records and lists, the
// sections, the header and the banner handed to the front. Each run gives
// the whole series or a failure (or std::bad_alloc), never records in part;
// nothing leaks (the suite runs under LeakSanitizer) and a normal read right
// after is whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFServerNotification.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/resource/OFUser.h"
#include "online/client/testing/TestRecords.h"
#include "platform/core/testing/ReaderUnderFailingAllocations.h"

namespace {

using clienttesting::Score;
using core::testing::ReadOutcome;

// A board of the reply: its name, one nested owner and a nested list of
// scores (and users, which the list skips: they are not scores).
class Board : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "leaderboard"; }
    const OFResourceDataMap& getDataMap() const override {
        // Built on the first call and shared by all boards after that. If an allocation throws
        // while it is being built, the static stays uninitialised and the next call builds it
        // afresh, so a failed run leaves no half-filled map behind.
        static const OFPointer<OFResourceDataMap> map = [] {
            OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
            offields::text(*m, "name", &Board::name);
            offields::nested(*m, "owner", &Board::owner);
            offields::nestedArray(*m, "high_scores", &Board::scores);
            return m;
        }();
        return *map;
    }
    std::string name;
    // Null when the reply names no owner; describeRecord() then prints "(null) " instead of
    // reading through it.
    core::Ref<OFUser> owner;
    std::vector<core::Ref<Score>> scores;
};
OF_RECORD_CLASS(Board);

// Collects what the decoder hands to the front. The notification comes by reference, so its two
// texts are copied into one line, text before detail.
struct Banners : OFServerNotificationSink {
    void showServerNotification(OFServerNotification& notification) override {
        shown.push_back(notification.text + " / " + notification.detail);
    }
    std::vector<std::string> shown;
};

// Maps element names to record classes for the decoder. The reply's unknown_kind is left out on
// purpose to show that an unmapped element is passed over; the banner and the pagination header
// need no entry, as they do not come back as records.
OFPointer<OFResourceNameMap> replyMap() {
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    map->addResource("leaderboard", &Board::kClass);
    map->addResource("high_score", &Score::kClass);
    map->addResource("user", &OFUser::kClass);
    map->addResource("game_profile_page_info", &OFGameProfilePageInfo::kClass);
    return map;
}

// Builds one board whose inner ids derive from its own: "b1" gives the owner "ub1" and the scores
// "b1-0", "b1-1" and so on. The name goes in unescaped, so a caller must pass valid XML, which is
// also what lets the second board use a CDATA section.
std::string board(const std::string& id, const std::string& name, int scores) {
    std::string text = "<leaderboard><id>" + id + "</id><name>" + name + "</name><owner><id>u" + id +
                       "</id><name>Owner &amp; co</name>"
                       "<online>true</online></owner><high_scores>";
    // Scores fall by 7 from 1000 and ranks start at 1, so three scores read 1000#1, 993#2 and
    // 986#3. The rank_hint attribute must leave no trace in the record.
    for (int i = 0; i < scores; ++i)
        text += "<high_score rank_hint=\"" + std::to_string(i) + "\"><id>" + id + "-" + std::to_string(i) +
                "</id><score>" + std::to_string(1000 - i * 7) + "</score><rank>" + std::to_string(i + 1) +
                "</rank></high_score>";
    return text + "<user><id>stray</id></user></high_scores></leaderboard>";
}

// A sectioned reply as the dashboard's pages get them: table meta data, a
// section of boards beside a player and the game's profile, with a header
// and a banner, and a second section of plain scores.
std::string realisticReply() {
    // The text mixes the ways of writing a character: hexadecimal and decimal references, a named
    // entity, CDATA and raw UTF-8 bytes, so each decoding path allocates at some point. The
    // header's total of 7 does not match the records sent, since it is reported as received and
    // not counted. The second section has no identifier, to cover the absent value.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<resource_sections>"
           "<table_meta_data><game_profile_page_info><id>g1</id><name>Varnotrek</name>"
           "<has_leaderboards>1</has_leaderboards><has_chat_rooms>0</has_chat_rooms>"
           "</game_profile_page_info></table_meta_data>"
           "<resource_section><name>Boards</name><identifier>boards</identifier><resources>"
           "<server_notification><text>Welcome back</text><detail>R&#xE9;sum&#233; &lt;3</detail>"
           "</server_notification>" +
           board("b1", "Fastest lap", 3) + board("b2", "<![CDATA[Longest & drift]]>", 2) +
           "<user><id>42</id><name>Ann\xC3\xA9</name><gamer_score>1250</gamer_score>"
           "<followed_by_local_user>true</followed_by_local_user></user>"
           "<pagination_header><current_offset>0</current_offset><current_page>1</current_page>"
           "<total_pages>2</total_pages><per_page>4</per_page><total_entries>7</total_entries>"
           "</pagination_header></resources></resource_section>"
           "<resource_section><name>Recent</name><resources>"
           "<high_score><id>r1</id><score>55</score><note>kept</note></high_score>"
           "<high_score><id>r2</id><score>66</score></high_score><unknown_kind/>"
           "</resources></resource_section></resource_sections>";
}

// Declared ahead because the two functions call each other: a section record holds a series of its
// own.
void describeRecords(const OFPaginatedSeries& series, std::string& out);

// Writes a record as one line of text, descending into nested records, so a lost, doubled or
// half-filled field at any depth changes the string. Each piece ends in a space, which the
// expected text has to repeat.
void describeRecord(const core::Object* object, std::string& out) {
    if (!object) {
        out += "(null) ";
    } else if (const auto* b = dynamic_cast<const Board*>(object)) {
        out += "board " + b->resourceId().value_or("?") + " '" + b->name + "' owner[";
        describeRecord(b->owner.get(), out);
        out += "] scores[";
        for (const core::Ref<Score>& s : b->scores) describeRecord(s.get(), out);
        out += "] ";
    } else if (const auto* s = dynamic_cast<const Score*>(object)) {
        // A score without a rank in the reply prints as -1, as with r1 and r2 in the second
        // section.
        out += "score " + s->resourceId().value_or("?") + "=" + s->score + "#" + std::to_string(s->rank) +
               "(" + s->note + ") ";
    } else if (const auto* u = dynamic_cast<const OFUser*>(object)) {
        out += "user " + u->userId() + " " + u->name() + " " + std::to_string(u->gamerScore()) +
               (u->online() ? " online" : "") + (u->followedByLocalUser() ? " followed" : "") + " ";
    } else if (const auto* g = dynamic_cast<const OFGameProfilePageInfo*>(object)) {
        out += "game " + g->resourceId().value_or("?") + " " + g->name() +
               (g->hasLeaderboards() ? " boards" : "") + (g->hasChatRooms() ? " chat" : "") + " ";
    } else if (const auto* section = dynamic_cast<const OFTableSectionDescription*>(object)) {
        out += "section '" + section->title.value_or("-") + "' (" + section->identifier.value_or("-") + ") {";
        if (section->page) describeRecords(*section->page, out);
        out += "} ";
    } else {
        out += "other ";
    }
}

// The order is fixed: meta data, records, then the page line. A header inside a section belongs to
// that section's series, so "page 1/2 of 7" appears within the braces of 'Boards'.
void describeRecords(const OFPaginatedSeries& series, std::string& out) {
    if (const OFResourceRecords* metaData = series.tableMetaDataObjects()) {
        out += "meta[";
        for (const core::Ref<core::Object>& record : *metaData) describeRecord(record.get(), out);
        out += "] ";
    }
    for (const core::Ref<core::Object>& record : series) describeRecord(record.get(), out);
    if (const OFPaginatedSeriesHeader* header = series.header())
        out += "page " + std::to_string(header->currentPage()) + "/" + std::to_string(header->totalPages()) +
               " of " + std::to_string(header->totalObjects()) + " ";
}

}  // namespace

TEST(ReplyFailure, ASectionedReplyOfSeveralKindsWithNestedLists) {
    // The reply, the name map and both expected values are built before the failing runs, so the
    // allocations made to fail are those of the decoding and of describing its result.
    const std::string reply = realisticReply();
    const std::vector<std::string> banner{"Welcome back / R\xC3\xA9sum\xC3\xA9 <3"};
    const OFPointer<OFResourceNameMap> map = replyMap();
    const std::string whole =
        "meta[game g1 Varnotrek boards ] "
        "section 'Boards' (boards) {"
        "board b1 'Fastest lap' owner[user ub1 Owner & co 0 online ] "
        "scores[score b1-0=1000#1() score b1-1=993#2() score b1-2=986#3() ] "
        "board b2 'Longest & drift' owner[user ub2 Owner & co 0 online ] "
        "scores[score b2-0=1000#1() score b2-1=993#2() ] "
        "user 42 Ann\xC3\xA9 1250 followed page 1/2 of 7 } "
        "section 'Recent' (-) {score r1=55#-1(kept) score r2=66#-1() } ";
    {
        // A plain read comes first and stops the test with a readable difference if the
        // expectation itself is off, before many failing runs could hide the cause. It also means
        // that maps built once are already in place.
        Banners banners;
        const OFDecodedResponse decoded = decodeResponse(reply, *map, &banners);
        ASSERT_TRUE(decoded.series) << decoded.error;
        std::string got;
        describeRecords(*decoded.series, got);
        ASSERT_EQ(got, whole);
        ASSERT_EQ(banners.shown, banner);
    }
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        // A new sink for each run, so that a banner shown in a run that failed is not counted in
        // the next.
        Banners banners;
        const OFDecodedResponse decoded = decodeResponse(reply, *map, &banners);
        // A missing series has to come with an error text; a silent failure counts as wrong. A
        // std::bad_alloc simply leaves the lambda and is left to the helper to judge.
        if (!decoded.series) return decoded.error.empty() ? ReadOutcome::Wrong : ReadOutcome::Refused;
        std::string got;
        describeRecords(*decoded.series, got);
        // A banner may have been shown before a later allocation failed;
        // a whole read shows exactly the one.
        return got == whole && banners.shown == banner ? ReadOutcome::Whole : ReadOutcome::Wrong;
    }));
}
