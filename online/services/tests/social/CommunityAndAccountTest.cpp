// The community and account services against the local test server:
// ticker and server time, invites (the three receiver lists, SMS
// preferred), social notifications (networks in order, named or numbered
// images, the 430 reaction), settings and the newsletter, the push token's
// wire form, and abuse reports sent only after the action sheet's
// confirmation; every decoding operation given a broken reply.
#include <functional>
#include <map>

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/services/community/OFAbuseReporter.h"
#include "online/services/community/OFDateFormats.h"
#include "online/services/community/OFInviteService.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/community/OFUserSettingService.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/testing/SocialNet.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using kernelnet::Recorder;
using socialtesting::Params;
using testserver::Reply;

// Fixture shared by the tests below except the date test. SetUp starts one instance of each
// service against the test server, run() drives one operation to its end, and the tests then read
// three records of what happened: the server's log and model, the front's notices and calls, and
// the calls made on the context.
class CommunityAndAccount : public socialtesting::SocialNet {
protected:
    // The base is set up first because the services, the server model and m_user used in the
    // following lines come from it.
    void SetUp() override {
        SocialNet::SetUp();
        tickers = start<OFTickerService>();
        time = start<OFTimeStampService>();
        invites = start<OFInviteService>();
        notifications = start<OFSocialNotificationService>();
        settings = start<OFUserSettingService>();
        push = start<OFPushNotificationService>();
        abuse = start<OFAbuseReportService>();
        // The ids given here are written as literals further down: "2" is the reported user and
        // the invited player, "5" is the invite that gets ignored. Seed nothing ahead of these two
        // lines that would change them.
        srv().model().addUser("Rival");                                // 2
        srv().model().social().receiveInvite(2, m_user, "Come race");  // invite 5
    }
    // Both networks linked: the settings show their sections.
    void linkBothNetworks() {
        // The five sections of the settings row are counted in the request test alone, which calls
        // this first. The banner and broken-reply tests walk the same rows without links, since
        // neither compares the count.
        for (const char* network : {"fbauth", "twitter"})
            srv().model().account().linkCredential(m_user, network);
    }

    // One operation with the request it must produce. Params can hold a name more than once, as
    // the invite and notification tests need for their list fields.
    struct Row {
        const char* what;
        std::function<core::Ref<OFRequestHandle>(Recorder&)> call;
        const char* method;
        const char* path;
        Params params;
        // Length of the decoded series on success. 0 stands for an operation that succeeds with an
        // empty but non-null series, and the broken-reply test uses it to pick out the rows with
        // nothing to decode.
        size_t records;
    };

    // The handle that the call returns is dropped, so a lambda may return nullptr when its
    // operation has none. A wait that fails marks the test as failed but still hands back the
    // recorder, so callers should assert on its contents before they dereference any.
    core::Ref<Recorder> run(const std::function<core::Ref<OFRequestHandle>(Recorder&)>& call) {
        auto r = Recorder::make();
        call(*r);
        EXPECT_TRUE(waitFor(*r));
        return r;
    }

    // Null when the series is missing, empty or starts with another type, so the caller has to
    // check it before use.
    core::Ref<OFInviteDefinition> primaryDefinition() {
        auto r = run([&](Recorder& x) {
            return invites->getDefaultInviteDefinitionForApplication(x.onSuccess(), x.onFailure());
        });
        auto* s = series(*r);
        // The returned reference keeps the definition alive by itself once the local recorder is
        // gone.
        return core::Ref<OFInviteDefinition>(
            s && s->count() ? dynamic_cast<OFInviteDefinition*>(s->objectAtIndex(0)) : nullptr);
    }

    // The order of the rows matters, because they run against one server model: "subscribe" must
    // come before "newsletter", which expects one record. An empty application id puts the running
    // application's 1 into the path, while "9" goes in as given. Booleans travel as digits:
    // setting id "2" to false sends user_setting[value]=0, and true sends 1.
    std::vector<Row> rows() {
        auto s = [](Recorder& r) { return r.onSuccess(); };
        auto f = [](Recorder& r) { return r.onFailure(); };
        return {
            {"ticker",
             [&](Recorder& r) { return tickers->getPage(1, s(r), f(r)); },
             "GET",
             "/tickers.xml",
             {{"page", "1"}},
             3},  // the server's three seeded messages
            {"server time",
             [&](Recorder& r) { return time->getServerTime(s(r), f(r)); },
             "GET",
             "/server_timestamp",
             {},
             1},
            {"primary invite",
             [&](Recorder& r) { return invites->getDefaultInviteDefinitionForApplication(s(r), f(r)); },
             "GET",
             "/invite_definitions/primary",
             {},
             1},
            {"invite definition",
             [&](Recorder& r) { return invites->getInviteDefinition("7", s(r), f(r)); },
             "GET",
             "/invite_definitions/7.xml",
             {},
             1},
            {"invites",
             [&](Recorder& r) { return invites->getInvites(2, s(r), f(r)); },
             "GET",
             "/invites.xml",
             {{"page", "2"}, {"mark_viewed", "true"}},
             1},
            {"ignore invite",
             [&](Recorder& r) { return invites->ignoreInvite("5", s(r), f(r)); },
             "PUT",
             "/invites/5/ignore",
             {},
             0},
            {"notification image",
             [&](Recorder& r) {
                 // The name travels as a parameter and the application id as part of the path, so
                 // this row covers both.
                 return notifications->getImageUrlForNotificationImageNamed("trophy", s(r), f(r));
             },
             "GET",
             "/client_applications/1/notification_images/show.xml",
             {{"image_name", "trophy"}},
             1},
            {"settings",
             [&](Recorder& r) { return settings->getIndex(s(r), f(r)); },
             "GET",
             "/users/@me/settings.xml",
             {{"udid", "device-1"}},
             5},  // sections
            {"setting by key",
             [&](Recorder& r) { return settings->getUserSettingWithKey("presence", s(r), f(r)); },
             "GET",
             "/users/@me/settings/presence.xml",
             {},
             1},
            {"set by id",
             [&](Recorder& r) { return settings->setUserSettingWithId("2", false, s(r), f(r)); },
             "POST",
             "/users/@me/settings.xml",
             {{"user_setting[id]", "2"}, {"user_setting[value]", "0"}},
             0},
            {"set by key",
             [&](Recorder& r) { return settings->setUserSettingWithKey("presence", true, s(r), f(r)); },
             "POST",
             "/users/@me/settings.xml",
             {{"user_setting[key]", "presence"}, {"user_setting[value]", "1"}},
             0},
            {"subscribe",
             [&](Recorder& r) { return settings->setSubscribeToDeveloperNewsLetter(true, "", s(r), f(r)); },
             "POST",
             "/client_applications/1/news_letter_subscription.xml",
             {},
             1},
            {"newsletter",
             [&](Recorder& r) { return settings->getSubscribingToDeveloperNewsLetter("", s(r), f(r)); },
             "GET",
             "/client_applications/1/news_letter_subscription.xml",
             {},
             1},
            {"unsubscribe",
             [&](Recorder& r) { return settings->setSubscribeToDeveloperNewsLetter(false, "9", s(r), f(r)); },
             "DELETE",
             "/client_applications/9/news_letter_subscription.xml",
             {},
             0},
        };
    }

    core::Ref<OFTickerService> tickers;
    core::Ref<OFTimeStampService> time;
    core::Ref<OFInviteService> invites;
    core::Ref<OFSocialNotificationService> notifications;
    core::Ref<OFUserSettingService> settings;
    core::Ref<OFPushNotificationService> push;
    // The abuse tests compare this service's retain count with a value taken at their start, as a
    // sign of whether a reporter still lives. A lasting extra reference taken in the middle of
    // such a test would make its final check fail.
    core::Ref<OFAbuseReportService> abuse;
};

// Every row goes through the same checks: method, path, parameters, a valid OAuth signature, one
// success and the size of the series. A new operation therefore needs just a new row.
TEST_F(CommunityAndAccount, EachOperationSendsItsRequestAndDecodesTheReply) {
    linkBothNetworks();
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // The log grows over the whole loop, so its size before the call tells lastRequest where
        // this row's entries begin.
        const size_t before = srv().log().entries().size();
        auto r = run(row.call);
        const auto e = lastRequest(before);
        EXPECT_EQ(testserver::effectiveMethod(e.request), row.method);
        EXPECT_EQ(e.request.path, row.path);
        EXPECT_EQ(plainParams(e), row.params);
        EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();
        // These two checks are fatal because the next line dereferences the series. The transcript
        // shows what the server saw when a row fails.
        ASSERT_EQ(r->successes, 1) << srv().log().transcript();
        ASSERT_NE(series(*r), nullptr);
        EXPECT_EQ(series(*r)->count(), row.records);
    }
    // The last row unsubscribes from application 9, so the subscription to application 1 made by
    // the "subscribe" row has to be still there.
    EXPECT_TRUE(srv().model().account().subscribed(1, "1"));
}

// Which operations load with a status banner, and the notice the game's
// notification delegate is told (absent: no banner at all).
TEST_F(CommunityAndAccount, EachOperationsBannerIsWhatTheGameIsTold) {
    // Keyed by Row::what. A row that is renamed without its entry here counts as having no banner,
    // and the test fails on the notice it then did not expect. The digits after the text are
    // category and type, so "1.0" is category 1, type 0.
    const std::map<std::string, std::string> banners = {
        {"settings", "Downloaded Settings 1.0"}, {"setting by key", "Downloaded Settings 1.0"},
        {"set by id", "Updated Setting 1.0"},    {"set by key", "Updated Setting 1.0"},
        {"subscribe", "Subscribing 1.0"},        {"newsletter", "Retrieving Data 1.0"},
        {"unsubscribe", "Unsubscribing 1.0"},
    };
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // Notices pile up across rows, and without clearing them the second row would be compared
        // with the first row's notice as well.
        m_front.notices.clear();
        run(row.call);
        const auto banner = banners.find(row.what);
        // The whole list is compared, so a notice told twice fails just as a missing one does.
        EXPECT_EQ(m_front.notices, banner == banners.end() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{banner->second});
    }
}

TEST_F(CommunityAndAccount, BrokenRepliesReachTheFailureCallback) {
    core::testing::LogExpectations log;
    log.expect("refused: reply is not well-formed XML");
    // Two ways of not being well-formed: the first text stops inside an open name element, the
    // second closes ticker with an invite end tag.
    const Reply broken[] = {
        Reply::raw("<resources><user_setting><id>1</id><name>Onl", "application/xml"),
        Reply::raw("<resources><ticker></invite></resources>", "application/xml"),
    };
    for (const Reply& reply : broken) {
        for (const Row& row : rows()) {
            // Operations that expect no records have nothing to decode, so a broken body is not
            // tried on them.
            if (row.records == 0) continue;
            SCOPED_TRACE(row.what);
            // The server's patterns are written without the leading slash, so "/tickers.xml" is
            // registered as "tickers.xml". Any method is matched because the rows mix GET and
            // POST, and times(1) limits the broken reply to this row's own request.
            srv().on(testserver::anyMethod(std::string(row.path).substr(1))).times(1).reply(reply);
            auto r = run(row.call);
            // Both counts are checked: the failure must be told exactly once, and no success may
            // come along with it.
            EXPECT_EQ(r->failures, 1);
            EXPECT_EQ(r->successes, 0);
        }
    }
}

TEST_F(CommunityAndAccount, RecordsKeepWhatTheServerSent) {
    auto r = run([&](Recorder& x) { return tickers->getPage(1, x.onSuccess(), x.onFailure()); });
    // A cast to a reference throws std::bad_cast when the record has another type, so the test
    // stops here instead of reading fields that are not there.
    auto& ticker = dynamic_cast<OFTicker&>(*series(*r)->objectAtIndex(0));
    EXPECT_EQ(ticker.date, "yesterday, 10:00") << "passed through unparsed";

    // Assigning r gives up the previous recorder, and the records in its series may go with it.
    // References such as ticker are therefore read before this point, and the same holds at each
    // later assignment.
    r = run([&](Recorder& x) { return time->getServerTime(x.onSuccess(), x.onFailure()); });
    auto& stamp = dynamic_cast<OFTimeStamp&>(*series(*r)->objectAtIndex(0));
    // The time is optional and has to be present before it is dereferenced. It must name the same
    // second as the separate epoch field.
    ASSERT_TRUE(stamp.time);
    EXPECT_EQ(*stamp.time, stamp.secondsSinceEpoch);

    m_front.notices.clear();
    r = run([&](Recorder& x) { return settings->getIndex(x.onSuccess(), x.onFailure()); });
    // Asked for from the settings page: a foreground notice (category 1).
    EXPECT_EQ(m_front.notices, std::vector<std::string>{"Downloaded Settings 1.0"});
    auto& privacy = dynamic_cast<OFTableSectionDescription&>(*series(*r)->objectAtIndex(0));
    EXPECT_EQ(privacy.title, "Privacy");
    auto& first = dynamic_cast<OFUserSetting&>(*privacy.page->objectAtIndex(0));
    EXPECT_EQ(first.resourceId(), "1");
    EXPECT_EQ(first.key, "presence");
    EXPECT_EQ(first.value, "1");
    EXPECT_EQ(first.valueType, "bool");
    // Sections and their entries are addressed by position: section 2 is the fanbase one, and its
    // third entry is one that opens a controller instead of holding a value.
    auto& fanbase = dynamic_cast<OFTableSectionDescription&>(*series(*r)->objectAtIndex(2));
    ASSERT_NE(dynamic_cast<OFUserSettingPushController*>(fanbase.page->objectAtIndex(2)), nullptr);

    r = run([&](Recorder& x) {
        return settings->getUserSettingWithKey("presence", x.onSuccess(), x.onFailure());
    });
    EXPECT_NE(dynamic_cast<OFUserSetting*>(series(*r)->objectAtIndex(0)), nullptr)
        << "\"setting\" is a setting too";

    r = run([&](Recorder& x) {
        return settings->setSubscribeToDeveloperNewsLetter(true, "", x.onSuccess(), x.onFailure());
    });
    auto& subscription = dynamic_cast<OFNewsletterSubscription&>(*series(*r)->objectAtIndex(0));
    ASSERT_TRUE(subscription.user && subscription.developer);
    EXPECT_EQ(subscription.user->name(), "Tester");
    EXPECT_EQ(subscription.developer->name(), "Road Works");

    // The "invites" row shows that listing asks the server to mark invites as viewed. The reply to
    // this first listing still carries the state "unviewed".
    r = run([&](Recorder& x) { return invites->getInvites(1, x.onSuccess(), x.onFailure()); });
    auto& invite = dynamic_cast<OFInvite&>(*series(*r)->objectAtIndex(0));
    ASSERT_TRUE(invite.senderUser && invite.receiverUser);
    EXPECT_EQ(invite.senderUser->name(), "Rival");
    EXPECT_EQ(invite.state, "unviewed");
}

// Loads the same entry three times: with its action unregistered, with it registered, and with no
// selector at all. The controller is returned each time, and the action runs in the second case
// alone.
TEST_F(CommunityAndAccount, ASettingsEntryCallsOnlyARegisteredAction) {
    linkBothNetworks();
    core::testing::LogExpectations log;
    log.expect("RemoveCredential has no registered action setupForFanbase; ignored");
    class Loader : public OFSettingPageLoader {
    public:
        // Notes the name and returns an arbitrary non-null object, which is enough for
        // getController to have something to hand on.
        core::Ref<core::Object> loadController(const std::string& name) override {
            loaded.push_back(name);
            // The temporary lives until the end of the full expression, so the new Ref takes its
            // own reference before the temporary drops its one.
            return core::Ref<core::Object>(OFBoolean::with(true).get());
        }
        std::vector<std::string> loaded;
    } loader;
    auto r = run([&](Recorder& x) { return settings->getIndex(x.onSuccess(), x.onFailure()); });
    auto& fanbase = dynamic_cast<OFTableSectionDescription&>(*series(*r)->objectAtIndex(2));
    auto& entry = dynamic_cast<OFUserSettingPushController&>(*fanbase.page->objectAtIndex(2));
    ASSERT_EQ(entry.selectorToCall, "setupForFanbase");

    int calls = 0;
    EXPECT_TRUE(entry.getController(loader)) << "an unregistered action is ignored";
    OFUserSettingPushController::registerSettingAction("RemoveCredential", "setupForFanbase",
                                                       [&](core::Object&) { ++calls; });
    EXPECT_TRUE(entry.getController(loader));
    EXPECT_EQ(calls, 1);
    // Without a selector the entry still loads its controller, but the action registered above
    // must stay uncalled, so the count remains 1.
    entry.selectorToCall.reset();
    EXPECT_TRUE(entry.getController(loader));
    EXPECT_EQ(calls, 1);
    // The registration is static and its action refers to the local calls, so it has to be taken
    // back before the test returns. The checks since registering are non-fatal, so a failure among
    // them cannot skip this line.
    OFUserSettingPushController::registerSettingAction("RemoveCredential", "setupForFanbase", nullptr);
    // One load for each getController call, which shows that a missing action or selector does not
    // stop the loading.
    EXPECT_EQ(loader.loaded,
              (std::vector<std::string>{"RemoveCredential", "RemoveCredential", "RemoveCredential"}));
}

TEST_F(CommunityAndAccount, InvitesSendTheThreeReceiverListsWithSmsPreferred) {
    auto definition = primaryDefinition();
    ASSERT_NE(definition, nullptr);
    // The message is filled in from the definition, and nothing in this test sets it. The same
    // text is expected later as invite[sender_message].
    auto invite = OFInvite::withDefinition(definition);
    EXPECT_EQ(invite->userMessage, "Come race with me");

    auto contact = [](std::string number, std::string email) {
        auto c = OFDeviceContact::make();
        c->number = std::move(number);
        c->email = std::move(email);
        return core::Ref<core::Object>(c.get());
    };
    auto rival = OFUser::user();
    // The id is all the request takes from a player, so a bare user carrying Rival's id is enough.
    rival->setResourceId("2");
    // Six entries give four receivers. The first contact has both a number and an address and goes
    // out by SMS alone; the contact with neither and the definition object are passed over. The
    // receivers keep the order of this list, so 5550102 comes last, after the e-mail address.
    const std::vector<core::Ref<core::Object>> recipients = {
        contact("5550101", "both@zz.test"),         // SMS only
        core::Ref<core::Object>(rival.get()),       // a player
        contact("", "mail@zz.test"),                // e-mail
        contact("", ""),                            // nothing to reach
        core::Ref<core::Object>(definition.get()),  // not a recipient
        contact("5550102", ""),
    };
    auto r = run(
        [&](Recorder& x) { return invites->sendInvite(*invite, recipients, x.onSuccess(), x.onFailure()); });
    EXPECT_EQ(r->successes, 1);
    EXPECT_EQ(plainParams(srv().log().only(testserver::post("invites.xml"))),
              (Params{{"key", "1"},
                      {"invite[sender_message]", "Come race with me"},
                      {"invite[sms_receivers][]", "5550101"},
                      {"invite[receivers][]", "2"},
                      {"invite[email_receivers][]", "mail@zz.test"},
                      {"invite[sms_receivers][]", "5550102"}}));

    // An invite without a definition cannot be sent: the call returns no handle, and neither
    // callback is heard.
    auto orphan = OFInvite::withDefinition(nullptr);
    auto x = Recorder::make();
    EXPECT_FALSE(invites->sendInvite(*orphan, recipients, x->onSuccess(), x->onFailure()));
    // Lets any connection finish before the checks, so a request sent by mistake would show up in
    // the count below, which must still be the one from the first invite.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_FALSE(x->done());
    EXPECT_EQ(srv().log().count(testserver::post("invites.xml")), 1u);

    invites->displaySendInviteModal("primary");
    EXPECT_EQ(context.calls.back(), "invite-type-modal:primary");
}

TEST_F(CommunityAndAccount, ASocialNotificationPostsItsNetworksInOrder) {
    struct Case {
        const char* what;
        core::Ref<OFSocialNotification> notification;
        std::vector<int> networks;
        Params params;
    };
    // The first case adds Twitter, Fanbase, Twitter and 7, and sends Twitter and Fbauth: the
    // repeat and the unknown number are dropped, and the order of first adding is kept. In the
    // second case the image goes by id in image_id instead of image_name, and the url parameter is
    // still sent, but empty.
    const Case cases[] = {
        {"named image, both networks",
         OFSocialNotification::withImageNamed("Reached 100 km", "trophy", std::string("https://zz.test/run")),
         {OFSocialNotification::Twitter, OFSocialNotification::Fanbase, OFSocialNotification::Twitter, 7},
         {{"msg", "Reached 100 km"},
          {"image_type", "notification_images"},
          {"networks[]", "Twitter"},
          {"networks[]", "Fbauth"},
          {"image_name", "trophy"},
          {"url", "https://zz.test/run"}}},
        {"image by id, empty link dropped",
         OFSocialNotification::withText("New best", std::string("achievement_icons"), std::string("17"),
                                        std::string()),
         {OFSocialNotification::Fanbase},
         {{"msg", "New best"},
          {"image_type", "achievement_icons"},
          {"networks[]", "Fbauth"},
          {"image_id", "17"},
          {"url", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This changes the notification held by the case, so cases[0] still has its two networks
        // when it is sent again for the 430 reply.
        for (int n : c.networks) c.notification->addSendToNetwork(n);
        context.calls.clear();
        m_front.calls.clear();
        m_front.notices.clear();
        const size_t before = srv().log().entries().size();
        auto r = run([&](Recorder& x) {
            return notifications->sendSocialNotification(*c.notification, x.onSuccess(), x.onFailure());
        });
        EXPECT_EQ(r->successes, 1);
        EXPECT_EQ(plainParams(lastRequest(before)), c.params);
        EXPECT_EQ(context.calls, std::vector<std::string>{"social-sent"});
        EXPECT_EQ(m_front.calls,
                  std::vector<std::string>{"banner:Published Game Event: " + c.notification->text});
        // What the game's notification delegate is told: category 7, type 1.
        EXPECT_EQ(m_front.notices,
                  std::vector<std::string>{"Published Game Event: " + c.notification->text + " 7.1"});
    }
    EXPECT_FALSE(cases[1].notification->url) << "an empty link is no link";

    // Game code opens the dashboard's page with the link set before.
    context.calls.clear();
    // The recorded call joins text, second text, image name and link with bars. The first call
    // ends in an empty link because setCustomUrl has not run yet; the second has two empty fields
    // and then the link.
    notifications->sendWithPrepopulatedText("I did it", "Can you?", "trophy");
    notifications->setCustomUrl("https://zz.test/ad");
    notifications->sendWithPrepopulatedText("Again", "", "");
    EXPECT_EQ(context.calls, (std::vector<std::string>{"social-page:I did it|Can you?|trophy|",
                                                       "social-page:Again|||https://zz.test/ad"}));

    // Without extended rights the server answers 430: the front starts the
    // extended-credential flow, then the screen and the caller hear of it.
    m_front.calls.clear();
    context.calls.clear();
    // The override answers a single request, the resend of cases[0] just below.
    srv()
        .on(testserver::post("notifications.xml"))
        .times(1)
        .reply(Reply::extendedCredentials({"FbauthCredential"}));
    auto r = run([&](Recorder& x) {
        return notifications->sendSocialNotification(*cases[0].notification, x.onSuccess(), x.onFailure());
    });
    EXPECT_EQ(r->failures, 1);
    // Fatal, since the next line reads the second entry.
    ASSERT_EQ(m_front.calls.size(), 2u);
    // rfind with position 0 can match at the very start alone, so this is a test for the prefix
    // "extended:".
    EXPECT_EQ(m_front.calls[1].rfind("extended:", 0), 0u) << m_front.calls[1];
    EXPECT_EQ(context.calls, std::vector<std::string>{"social-failed"});
}

TEST_F(CommunityAndAccount, ThePushTokenIsSentInItsPrintedFormEscaped) {
    auto r = run([&](Recorder& x) {
        // The length is passed because a token is raw bytes and may hold a zero, at which a plain
        // C string would end.
        push->setDeviceToken(std::string("\x0a\x1b\x2c\x3d\x4e\x5f\x60\x71", 8), x.onSuccess(),
                             x.onFailure());
        // run() expects a handle and this call's result is not used as one, so the lambda returns
        // none. The recorder alone tells when the operation is done.
        return nullptr;
    });
    EXPECT_EQ(r->successes, 1);
    const auto e = srv().log().only(testserver::post("push_notification_device_tokens.xml"));
    // Eight bytes print as two groups of eight hex digits with a space between them. The parameter
    // carries that space as %20, and the server's model stores the token with the space back in
    // place.
    EXPECT_EQ(plainParams(e), (Params{{"apns_environment", "sandbox"},
                                      {"udid", "device-1"},
                                      {"device_token", "0a1b2c3d%204e5f6071"}}));
    ASSERT_EQ(srv().model().account().pushTokens().size(), 1u);
    EXPECT_EQ(srv().model().account().pushTokens()[0].token, "0a1b2c3d 4e5f6071");

    // A missing token reports failure without a request, which is why the count at the end of the
    // test is still 1.
    r = run([&](Recorder& x) {
        push->setDeviceToken(std::nullopt, x.onSuccess(), x.onFailure());
        return nullptr;
    });
    EXPECT_EQ(r->failures, 1);
    // Three bytes make a single group, so no space appears, and the zero byte keeps both its
    // digits.
    EXPECT_EQ(OFPushNotificationService::printedToken(std::string("\xff\x00\x01", 3)), "ff0001");
    EXPECT_EQ(srv().log().count(testserver::post("push_notification_device_tokens.xml")), 1u);
}

// A calling page: what it was told goes to `calls`, which outlives it.
class Screen : public core::Object, public OFLoadingIndicator {
public:
    // Keeps a reference to the list and not a copy, so the list must live longer than the screen
    // and anything that still holds the screen.
    explicit Screen(std::vector<std::string>& calls) : m_calls(calls) {}
    void showLoadingScreen() override { m_calls.push_back("show"); }
    void hideLoadingScreen() override { m_calls.push_back("hide"); }

private:
    std::vector<std::string>& m_calls;
};

// A screen that is no page (no core::Object): the reporter takes it as none.
class PlainScreen : public OFLoadingIndicator {
public:
    void showLoadingScreen() override {}
    void hideLoadingScreen() override {}
};

TEST_F(CommunityAndAccount, AnAbuseReportIsSentOnlyAfterConfirmation) {
    // Each case names the button pressed and what must follow. Empty params mean that no request
    // may be sent, and screen lists the loading calls the page should get.
    struct Case {
        const char* what;
        std::function<void(Screen*)> start;
        int button;  // -1: no sheet expected
        Params params;
        std::vector<std::string> screen;
    };
    // A report on a player alone has the type "chat"; one on a thread or post has "forum" plus the
    // id and kind of the flagged item. A thread with an empty id stays "forum" but leaves both
    // item fields out.
    const Case cases[] = {
        {"player, confirmed",
         [&](Screen* s) { OFAbuseReporter::reportAbuseByUser(*abuse, "2", s); },
         0,
         {{"abuse_flag[abuse_type]", "chat"}},
         {"show", "hide"}},
        {"thread, confirmed",
         [&](Screen* s) { OFAbuseReporter::reportAbuseByUser(*abuse, "2", "44", s); },
         0,
         {{"abuse_flag[abuse_type]", "forum"},
          {"abuse_flag[flaggable_id]", "44"},
          {"abuse_flag[flaggable_type]", "Discussion"}},
         {"show", "hide"}},
        {"post, confirmed",
         [&](Screen* s) { OFAbuseReporter::reportAbuseInPost(*abuse, "2", "45", s); },
         0,
         {{"abuse_flag[abuse_type]", "forum"},
          {"abuse_flag[flaggable_id]", "45"},
          {"abuse_flag[flaggable_type]", "Post"}},
         {"show", "hide"}},
        {"thread without id",
         [&](Screen* s) { OFAbuseReporter::reportAbuseByUser(*abuse, "2", "", s); },
         0,
         {{"abuse_flag[abuse_type]", "forum"}},
         {"show", "hide"}},
        {"cancelled", [&](Screen* s) { OFAbuseReporter::reportAbuseByUser(*abuse, "2", s); }, 1, {}, {}},
        {"no user", [&](Screen* s) { OFAbuseReporter::reportAbuseByUser(*abuse, "", s); }, -1, {}, {}},
        {"no screen", [&](Screen*) { OFAbuseReporter::reportAbuseByUser(*abuse, "2", nullptr); }, -1, {}, {}},
        {"not a page",
         [&](Screen*) {
             // This screen is gone when the lambda returns, whereas the call itself must already
             // have decided to open no sheet for it.
             PlainScreen plain;
             OFAbuseReporter::reportAbuseByUser(*abuse, "2", &plain);
         },
         -1,
         {},
         {}},
    };
    // A reporter holds the service: its count shows whether one is still alive.
    const uint32_t idle = abuse->retainCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> calls;
        const core::Ref<Screen> screen(new Screen(calls));
        context.calls.clear();
        // Drops what an earlier case may have left, so that a sheet found later belongs to this
        // case.
        context.sheet = nullptr;
        const size_t before = srv().log().entries().size();
        c.start(screen.get());
        if (c.button < 0) {
            EXPECT_TRUE(context.calls.empty());
            EXPECT_FALSE(context.sheet);
        } else {
            ASSERT_EQ(context.calls,
                      std::vector<std::string>{"sheet:" + std::string(OFAbuseReporter::kTitle) +
                                               " [Yes, Report] [Cancel]"});
            EXPECT_EQ(srv().log().entries().size(), before) << "nothing before the confirmation";
            // Moving the call-back out leaves this local as its holder, and it is destroyed at the
            // end of the block. Otherwise the context would keep the reporter alive and the count
            // would not return to idle.
            auto chosen = std::move(context.sheet);
            chosen(c.button);
        }
        if (!c.params.empty()) {
            // The request is complete for the page when both "show" and "hide" have been heard, so
            // the log can be read after that.
            ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
            const auto e = lastRequest(before);
            EXPECT_EQ(e.request.path, "/users/2/abuse_flags.xml");
            EXPECT_EQ(plainParams(e), c.params);
        } else {
            ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
            EXPECT_EQ(srv().log().entries().size(), before) << "cancelled: nothing is sent";
        }
        EXPECT_EQ(calls, c.screen);
        // Waits instead of comparing at once, because the reporter may be let go a little after
        // the page has heard "hide".
        ASSERT_TRUE(waitUntil([&] { return abuse->retainCount() == idle; })) << "the reporter is released";
    }
    // Four cases have parameters to send: player, thread, post and thread without id. The other
    // four must leave no flag behind.
    EXPECT_EQ(srv().model().account().abuseFlags().size(), 4u);
}

TEST_F(CommunityAndAccount, AnAbuseReporterGoesWithItsSheetAndNeverOutlivesItsScreen) {
    const uint32_t idle = abuse->retainCount();
    std::vector<std::string> calls;

    // A context that drops the sheet's call-back (shows none): the reporter goes with it.
    core::Ref<Screen> screen(new Screen(calls));
    OFAbuseReporter::reportAbuseByUser(*abuse, "2", screen.get());
    ASSERT_TRUE(context.sheet);
    // Proves that the count does rise while a sheet is open; without this the comparison after it
    // could pass with no reporter at all.
    EXPECT_GT(abuse->retainCount(), idle);
    context.sheet = nullptr;
    EXPECT_EQ(abuse->retainCount(), idle) << "nothing keeps a reporter whose sheet never answers";

    // The page closed while the report is under way (Back under the
    // loading screen): the answer tells nobody and the reporter goes.
    const size_t flags = srv().model().account().abuseFlags().size();
    OFAbuseReporter::reportAbuseByUser(*abuse, "2", screen.get());
    auto chosen = std::move(context.sheet);
    chosen(0);
    // Drops the test's hold on the reporter, so that from here just the running request can keep
    // it.
    chosen = nullptr;
    EXPECT_EQ(calls, std::vector<std::string>{"show"});
    // Releases the test's only reference to the page while the answer is outstanding. If the
    // reporter kept the page alive, "hide" would turn up in calls.
    screen = nullptr;
    // Two waits for two sides: first the server has stored the flag, then the client has dealt
    // with the answer. The list is compared after both, so a late "hide" would be seen.
    ASSERT_TRUE(waitUntil([&] { return srv().model().account().abuseFlags().size() == flags + 1; }));
    ASSERT_TRUE(waitUntil([&] { return abuse->retainCount() == idle; })) << "released after the answer";
    EXPECT_EQ(calls, std::vector<std::string>{"show"}) << "a closed page is not told";
}

// A confirmed report that the login flow drops (no session, and the login
// failing abandons the request): nothing is sent, the cover comes down with
// it and the reporter goes.
TEST_F(CommunityAndAccount, AReportTheFailedLoginDropsTakesTheCoverDown) {
    const uint32_t idle = abuse->retainCount();
    // With no local credentials the confirmed report cannot go out directly and is handed to the
    // login flow, where the front keeps it.
    m_provider->destroyLocalCredentials();
    m_front.calls.clear();
    std::vector<std::string> calls;
    const core::Ref<Screen> screen(new Screen(calls));
    OFAbuseReporter::reportAbuseByUser(*abuse, "2", screen.get());
    auto chosen = std::move(context.sheet);
    // Checked first because calling an empty std::function throws.
    ASSERT_TRUE(chosen);
    chosen(0);
    chosen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return m_front.kept != nullptr; })) << "held by the login flow";
    EXPECT_EQ(calls, std::vector<std::string>{"show"});
    m_front.kept->abandonInLightOfASeriousError();  // what the front does when the login fails
    // Gives up the front's hold on the abandoned request before the retain count is compared, as
    // the request could still keep the reporter.
    m_front.kept = nullptr;
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide"})) << "the cover comes down with the request";
    EXPECT_EQ(abuse->retainCount(), idle) << "the reporter goes with it";
    // Lets the network settle first, so that the zero below also covers a request sent late.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(srv().log().count(testserver::post("users/:id/abuse_flags.xml")), 0u);
}

TEST_F(CommunityAndAccount, ClassLevelDownloadsNeedAtLeastOneRecord) {
    // Each starts one download and reports "got <what>" or "failed".
    struct Row {
        // The pattern is the server route to override, and got is the exact text heard when the
        // real endpoint answers.
        const char* what;
        const char* pattern;
        std::function<void(std::vector<std::string>&)> start;
        const char* got;
    };
    const Row rows[] = {
        {"server time", "server_timestamp",
         [&](std::vector<std::string>& heard) {
             // This form hands over one typed record in place of a series, so there must be a
             // record of the right type to hand over. That is what the outcomes below vary.
             time->getServerTime(
                 [&](OFTimeStamp& t) { heard.push_back(t.time ? "got time" : "got nothing"); },
                 [&] { heard.push_back("failed"); });
         },
         "got time"},
        {"primary invite", "invite_definitions/primary",
         [&](std::vector<std::string>& heard) {
             invites->getPrimaryInviteDefinition(
                 [&](OFInviteDefinition& d) { heard.push_back("got " + d.inviteIdentifier); },
                 [&] { heard.push_back("failed"); });
         },
         "got primary"},
        {"invite definition", "invite_definitions/:id",
         [&](std::vector<std::string>& heard) {
             invites->getInviteDefinition(
                 "7", [&](OFInviteDefinition& d) { heard.push_back("got " + d.inviteIdentifier); },
                 [&] { heard.push_back("failed"); });
         },
         "got race-7"},
    };
    struct Outcome {
        const char* what;
        std::optional<Reply> reply;  // none: the endpoint answers
        bool got;
    };
    // Only the first outcome succeeds. An empty reply and a reply with just a ticker are both
    // valid XML with status 200 semantics left to the server helper, yet they count as failures
    // because no record of the wanted type arrives.
    const Outcome outcomes[] = {
        {"the endpoint", std::nullopt, true},
        {"an empty reply", Reply::xml("<resources/>"), false},
        {"a record of another kind", Reply::xml("<resources><ticker><id>1</id></ticker></resources>"), false},
        {"a failure", Reply::status(500), false},
    };
    for (const Row& row : rows) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(std::string(row.what) + ", " + o.what);
            // The endpoint's own outcome registers nothing. The others override one request each,
            // so the next round starts with the normal endpoint again.
            if (o.reply) srv().on(testserver::get(row.pattern)).times(1).reply(*o.reply);
            std::vector<std::string> heard;
            row.start(heard);
            ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
            // Comparing the whole list also catches a download that reports both a record and a
            // failure.
            EXPECT_EQ(heard, std::vector<std::string>{o.got ? row.got : "failed"});
        }
    }
    std::vector<std::string> heard;
    invites->getInviteDefinition(
        "", [&](OFInviteDefinition&) { heard.push_back("got"); }, [&] { heard.push_back("failed"); });
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"failed"}) << "no identifier: fails at once";
}

TEST(DateFormats, ServerAndHttpDates) {
    struct Case {
        const char* server;
        std::optional<int64_t> seconds;
    };
    // The second date is 20800 days after the epoch, 1797120000 seconds, plus 14706 for 04:05:06.
    // The refused ones are a 29 February outside a leap year, a space in place of the T, a missing
    // Z, month 13 and empty text.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-13T04:05:06Z", 1797134706},
        {"2024-02-29T23:59:59Z", 1709251199},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2026-12-13 04:05:06Z", std::nullopt},
        {"2026-12-13T04:05:06", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(OFParseServerDate(c.server), c.seconds);
        // Accepted dates must format back to exactly the text they were read from; refused ones
        // have no seconds to format.
        if (c.seconds) {
            EXPECT_EQ(OFFormatServerDate(*c.seconds), c.server);
        }
    }
    EXPECT_EQ(OFFormatHttpDate(1797134706), "Sun, 13 Dec 2026 04:05:06 +0000");
    EXPECT_EQ(OFFormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 +0000");
    // This value lies far outside 32 bits, so the seconds must stay 64-bit throughout, and the
    // year has to be padded to four digits.
    EXPECT_EQ(OFFormatHttpDate(-62135596800), "Mon, 01 Jan 0001 00:00:00 +0000") << "the distant past";
}

}  // namespace
