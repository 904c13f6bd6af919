// The announcement service against the local test server: the download
// asks since the last-seen date in the HTTP date form, keeps the
// announcements sticky first and newest first, and posts the unread count
// (also 0); marking as read lowers the count and moves the last-seen date
// only forward; the split download's sort types and a reply without its
// two sections; a broken reply.
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/services/community/OFAnnouncementService.h"
#include "online/services/community/OFDateFormats.h"
#include "online/services/testing/SocialNet.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using kernelnet::NotificationCount;
using kernelnet::Recorder;
using socialtesting::Params;
using testserver::Reply;

// Runs the announcement service against the test server and watches it from three sides: the
// request log, the posted unread count and the calls recorded by the context. download is the
// usual entry: it starts a download, waits until the count is posted, and returns the date the
// request asked from. ids and announcement then read the list the service keeps, so they need a
// finished download first. The last-seen date lives in the context, which is how marking a record
// as read in one step changes the next request.
class Announcements : public socialtesting::SocialNet {
protected:
    void SetUp() override {
        SocialNet::SetUp();
        service = start<OFAnnouncementService>();
    }
    // Downloads and keeps; answers the request's "since".
    std::string download() {
        const size_t before = srv().log().entries().size();
        // Taken before the call, because the notification object counts across the whole test;
        // completion means one post more than this, not a count of 1.
        const int posted = unread.count;
        service->downloadAnnouncements();
        // The posted count is the sign that the download has ended. This works for an empty result
        // too, since a count of 0 is also posted.
        EXPECT_TRUE(waitUntil([&] { return unread.count > posted; }));
        const auto e = lastRequest(before);
        EXPECT_EQ(e.request.path, "/client_applications/1/forums/announcements.xml");
        const std::string* since = e.param("since");
        return since ? *since : "(none)";
    }
    int64_t postedCount() const {
        const core::Value* v = unread.userInfo.find(OFNSNotificationInfoUnreadAnnouncementCount);
        // A real count cannot be -1, so a post that lacks the key is told apart from a posted 0.
        return v ? v->asInteger() : -1;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        // Call this only while a list is kept: announcements() is null after
        // clearLocalAnnouncements. An entry whose class name is not exactly OFAnnouncement shows
        // up as "?" in the comparison instead of ending the test with a bad cast.
        for (size_t i = 0; i < service->announcements()->count(); ++i)
            out.push_back(service->announcements()->objectAtIndex(i)->className() == "OFAnnouncement"
                              ? dynamic_cast<OFAnnouncement&>(*service->announcements()->objectAtIndex(i))
                                    .resourceId()
                                    .value_or("")
                              : "?");
        return out;
    }
    // Returns the record in the service's own list, not a copy, so marking it as read is visible
    // to later lookups.
    OFAnnouncement& announcement(const std::string& id) {
        for (size_t i = 0; i < service->announcements()->count(); ++i) {
            auto& a = dynamic_cast<OFAnnouncement&>(*service->announcements()->objectAtIndex(i));
            if (a.resourceId() == id) return a;
        }
        // There is no record to refer to, so the throw ends the test with the missing id in its
        // message.
        throw std::runtime_error("no announcement " + id);
    }

    // Built with the fixture, before SetUp starts the service, so a post made during the start
    // would already be counted.
    NotificationCount unread{OFNSNotificationUnreadAnnouncementCountChanged};
    core::Ref<OFAnnouncementService> service;
};

TEST_F(Announcements, DownloadsSinceTheLastSeenDateAndCountsTheUnread) {
    EXPECT_EQ(download(), "Mon, 01 Jan 0001 00:00:00 +0000") << "the distant past";
    // 12 leads because it is sticky; 21 comes from the developer's section and is merged among the
    // application's own by date.
    EXPECT_EQ(ids(), (std::vector<std::string>{"12", "21", "11", "13"})) << "sticky first, then newest";
    EXPECT_EQ(service->unreadAnnouncements(), 4u);
    EXPECT_EQ(postedCount(), 4);
    OFAnnouncement& coast = announcement("11");
    EXPECT_EQ(coast.body, testserver::MessagingBoard::kCoastRoadText);
    EXPECT_EQ(coast.title, "Coast road open") << "the thread's own fields";
    EXPECT_EQ(coast.date, "2026-12-02T09:00:00Z");
    EXPECT_TRUE(announcement("12").isSticky);

    // Reading the 1 December one moves the date; an older one does not; a
    // read one changes nothing.
    service->markAsRead(coast);
    EXPECT_EQ(postedCount(), 3);
    // The recorded moment is 1 December, although coast.date above reads 2 December, so the
    // last-seen date is not simply that field.
    EXPECT_EQ(context.calls, std::vector<std::string>{
                                 "last-seen:" + std::to_string(*OFParseServerDate("2026-12-01T09:00:00Z"))});
    // Being read and moving the date are separate: the count drops from 3 to 2, while the context
    // hears no second call.
    service->markAsRead(announcement("13"));
    EXPECT_EQ(service->unreadAnnouncements(), 2u);
    EXPECT_EQ(context.calls.size(), 1u) << "an older date never moves the last-seen date back";
    const int posts = unread.count;
    service->markAsRead(coast);
    EXPECT_EQ(unread.count, posts);
    EXPECT_EQ(service->unreadAnnouncements(), 2u);

    // The next download asks since that date: two are newer.
    EXPECT_EQ(download(), "Tue, 01 Dec 2026 09:00:00 +0000");
    // The download replaces the count rather than adding to it: 2 were left unread before and 2
    // are newer now, and the result is 2, not 4.
    EXPECT_EQ(service->unreadAnnouncements(), 2u);
    EXPECT_EQ(postedCount(), 2);

    // Nothing newer: 0 is posted too.
    context.lastAnnouncement = static_cast<double>(*OFParseServerDate("2027-01-01T00:00:00Z"));
    // The context's date is set by hand to a moment later than the board's announcements, so the
    // server has nothing newer to report.
    download();
    EXPECT_EQ(service->unreadAnnouncements(), 0u);
    EXPECT_EQ(postedCount(), 0);
}

TEST_F(Announcements, MarkingAllAndClearingPostZero) {
    download();
    service->markAsRead(announcement("11"));
    service->markAllAnnouncementsAsRead();
    EXPECT_EQ(service->unreadAnnouncements(), 0u);
    EXPECT_EQ(postedCount(), 0);
    EXPECT_TRUE(announcement("12").isUnread) << "the records keep their flags";
    auto r = Recorder::make();
    service->getIndex(r->onSuccess());
    ASSERT_TRUE(waitFor(*r));
    // The same pointer, not an equal list: getIndex hands out the list the service already keeps.
    EXPECT_EQ(r->last.get(), service->announcements());

    // Marking when the count is already 0 never goes below it.
    const int posts = unread.count;
    // 12 still carries its unread flag after the mark-all, so this call gets past a check of the
    // flag and it is the count itself that must stop at 0. No post is made, as nothing changed.
    service->markAsRead(announcement("12"));
    EXPECT_EQ(service->unreadAnnouncements(), 0u);
    EXPECT_EQ(unread.count, posts);

    service->clearLocalAnnouncements();
    EXPECT_EQ(service->announcements(), nullptr);
    r = Recorder::make();
    service->getIndex(r->onSuccess());
    ASSERT_TRUE(waitFor(*r));
    // With nothing kept, getIndex still reports success, with a null result; callers have to check
    // for it.
    EXPECT_EQ(r->last, nullptr);
}

TEST_F(Announcements, TheSplitDownloadSortsEachListAndNeedsBothSections) {
    // The expected texts are registered before the replies that cause them. The first belongs to
    // the well-formed replies without both sections, the second to the one cut short.
    core::testing::LogExpectations log;
    log.expect("the reply lacks the applications' or the developer's section");
    log.expect("refused: reply is not well-formed XML");
    struct Case {
        int sortType;
        std::vector<std::string> apps;
    };
    // The same three application announcements in three orders. By update, 13 comes ahead of the
    // sticky 12, so stickiness does not put a record first here as it does in the kept list.
    const Case cases[] = {
        {OFAnnouncementService::ByCreation, {"12", "11", "13"}},
        {OFAnnouncementService::ByUpdate, {"13", "12", "11"}},
        {2, {"11", "12", "13"}},  // the reply's order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortType);
        std::vector<std::string> apps, developer;
        bool ended = false;
        service->downloadAnnouncementsSortedBy(
            c.sortType,
            [&](const OFAnnouncementService::Announcements& a,
                const OFAnnouncementService::Announcements& d) {
                for (const auto& x : a) apps.push_back(x->resourceId().value_or(""));
                for (const auto& x : d) developer.push_back(x->resourceId().value_or(""));
                // Both callbacks set the flag, so an unexpected failure shows up as empty lists
                // below rather than as a timeout.
                ended = true;
            },
            [&] { ended = true; });
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_EQ(apps, c.apps);
        // This section holds a single record, so the sort type cannot change it.
        EXPECT_EQ(developer, std::vector<std::string>{"21"});
    }

    struct Broken {
        const char* what;
        Reply reply;
    };
    const Broken broken[] = {
        {"one section", Reply::xml("<resource_sections><resource_section><name>Game</name><resources/>"
                                   "</resource_section></resource_sections>")},
        {"no sections", Reply::xml("<resources/>")},
        {"cut short", Reply::raw("<resource_sections><resource_section><name>Ga", "application/xml")},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.what);
        // The reply is used for one request, so each case gets its own and none is left over for
        // the next.
        srv().on(testserver::get("client_applications/:id/forums/announcements.xml")).times(1).reply(b.reply);
        bool failed = false, done = false;
        service->downloadAnnouncementsSortedBy(
            0, [&](const auto&, const auto&) { done = true; }, [&] { failed = true; });
        // Waits for either callback; a wrong success then fails the check below at once instead of
        // running into the time limit.
        ASSERT_TRUE(waitUntil([&] { return failed || done; }));
        EXPECT_TRUE(failed);
    }
}

TEST_F(Announcements, AnAnnouncementsRepliesLeaveOutItsOpeningPost) {
    download();
    auto forums = messaging::OFForumService::make(parts());
    struct Case {
        const char* what;
        Reply reply;
        const char* heard;
    };
    // The first post is taken to be the opening one and dropped: 1, 2, 3 is heard as "2 3". A lone
    // opening post is a success with no replies, while a reply with no post at all counts as a
    // failure.
    const Case cases[] = {
        {"three posts",
         Reply::xml(
             "<resources><post><id>1</id><body>Opening</body></post><post><id>2</id><body>Nice</body></post>"
             "<post><id>3</id><body>Thanks</body></post></resources>"),
         "2 3"},
        {"only the opening post", Reply::xml("<resources><post><id>1</id></post></resources>"), ""},
        {"no posts", Reply::xml("<resources/>"), "failed"},
        {"a failure", Reply::status(500), "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        srv().on(testserver::get("discussions/:id/posts.xml")).times(1).reply(c.reply);
        // Stays without a value until a callback runs, which keeps "not called yet" apart from the
        // empty text that a success with no replies gives.
        std::optional<std::string> heard;
        OFAnnouncementService::getPosts(
            announcement("11"), *forums,
            [&](const OFContextService::Records& posts) {
                std::string ids;
                for (const auto& p : posts)
                    ids += (ids.empty() ? "" : " ") + dynamic_cast<OFResource&>(*p).resourceId().value_or("");
                heard = ids;
            },
            [&] { heard = "failed"; });
        ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));
        EXPECT_EQ(*heard, c.heard);
        // The announcement's own id, 11, serves as the discussion id in the path.
        EXPECT_EQ(srv().log().entries().back().request.path, "/discussions/11/posts.xml");
    }
    forums = nullptr;
}

TEST_F(Announcements, AnotherGamesRecentAnnouncementsAreCombinedNewestFirst) {
    core::testing::LogExpectations log;
    log.expect("refused: reply is not well-formed XML");
    auto r = Recorder::make();
    service->recentAnnouncementsForApplication("7", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    const auto e = srv().log().entries().back();
    EXPECT_EQ(e.request.path, "/client_applications/7/forums/announcements.xml");
    // No "since" is sent for another game, which is why the records below are not flagged as
    // unread.
    EXPECT_EQ(plainParams(e), Params{});
    auto* combined = series(*r);
    ASSERT_TRUE(combined && combined->count() == 4u);
    std::vector<std::string> order;
    for (size_t i = 0; i < combined->count(); ++i)
        order.push_back(dynamic_cast<OFAnnouncement&>(*combined->objectAtIndex(i)).resourceId().value_or(""));
    EXPECT_EQ(order, (std::vector<std::string>{"12", "21", "11", "13"}));
    // Both sections end up in one flat list, so no section header remains on it.
    EXPECT_EQ(combined->header(), nullptr);
    EXPECT_FALSE(dynamic_cast<OFAnnouncement&>(*combined->objectAtIndex(0)).isUnread)
        << "no since: none unread";

    // The tags do not match, so the parser refuses the reply and the failure callback must run
    // once.
    srv()
        .on(testserver::get("client_applications/:id/forums/announcements.xml"))
        .times(1)
        .reply(Reply::raw("<resource_sections><discussion></post>", "application/xml"));
    r = Recorder::make();
    service->recentAnnouncementsForApplication("7", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->failures, 1);
}

}  // namespace
