// The records' class operations and their class-wide delegates: the server
// time, the invite definitions, sending an invite, the featured games and
// the invites' and games' icons, each through the running service; a
// delegate that is cleared hears nothing more, not even through a delegate
// set after it, and one that goes clears itself.
#include <optional>
#include <string>
#include <vector>

#include "online/client/front/OFImageCache.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/community/OFAnnouncementService.h"
#include "online/services/community/OFInviteService.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "online/services/testing/SocialNet.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/PngWriter.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using testserver::Reply;

// An 8 x `height` opaque picture.
std::string png(int height) {
    // Four bytes per pixel and rows of 8 * 4 = 32 bytes, so png(6) fills 6 * 32 = 192 bytes. The
    // width is fixed, so the tests tell their icons apart by height.
    std::vector<uint8_t> pixels(static_cast<size_t>(8 * height * 4), 200);
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(gfx::encodePng(pixels.data(), 8, height, 4, 8 * 4, &out));
    return std::string(out.begin(), out.end());
}

// Every message as one line.
struct Heard : OFTimeStampDelegate,
               OFInviteDefinitionDelegate,
               OFInviteDelegate,
               OFPlayedGameDelegate,
               OFAnnouncementDelegate,
               OFSocialNotificationApiDelegate {
    // A success whose record carries no time gets a line of its own, so it cannot pass for a
    // proper answer.
    void didGetServerTime(OFTimeStamp& t) override { lines.push_back(t.time ? "time" : "time without date"); }
    void didFailGetServerTime() override { lines.push_back("no time"); }
    void didGetPrimaryInviteDefinition(OFInviteDefinition& d) override {
        lines.push_back("primary " + d.inviteIdentifier);
    }
    void didFailGetPrimaryInviteDefinition() override { lines.push_back("no primary"); }
    void didGetInviteDefinition(OFInviteDefinition& d) override {
        lines.push_back("definition " + d.inviteIdentifier);
    }
    void didFailGetInviteDefinition() override { lines.push_back("no definition"); }
    void didSendInvite(OFInvite&) override { lines.push_back("sent"); }
    void didFailSendInvite(OFInvite&) override { lines.push_back("not sent"); }
    // Two delegate interfaces declare this name and differ in the second parameter. The prefix
    // records which overload ran, and so which class reported.
    void didGetInviteIcon(ui::Image& icon, OFInviteDefinition&) override { gotIcon("definition", icon); }
    void didFailGetInviteIcon(OFInviteDefinition&) override { lines.push_back("definition no icon"); }
    void didGetInviteIcon(ui::Image& icon, OFInvite&) override { gotIcon("invite", icon); }
    void didFailGetInviteIcon(OFInvite&) override { lines.push_back("invite no icon"); }
    // Names are joined with single spaces and may contain spaces themselves, so the line shows
    // their order but not where one ends. An empty list leaves the bare word "featured".
    void didGetFeaturedGames(const std::vector<core::Ref<OFPlayedGame>>& games) override {
        std::string line = "featured";
        for (const auto& g : games) line += " " + g->name;
        lines.push_back(line);
    }
    void didFailGetFeaturedGames() override { lines.push_back("no featured"); }
    void didGetGameIcon(ui::Image& icon, OFPlayedGame&) override { gotIcon("game", icon); }
    void didFailGetGameIcon(OFPlayedGame&) override { lines.push_back("game no icon"); }
    // The bar keeps the two lists apart: applications' ids before it, the developer's after it. An
    // empty list leaves its side blank.
    void didDownloadAnnouncements(const std::vector<core::Ref<OFAnnouncement>>& apps,
                                  const std::vector<core::Ref<OFAnnouncement>>& developer) override {
        lines.push_back("announcements " + ids(apps) + " | " + ids(developer));
    }
    void didSendSocialNotification() override { lines.push_back("social sent"); }
    void didFailSendSocialNotification() override { lines.push_back("social not sent"); }
    void didFailDownloadAnnouncements() override { lines.push_back("no announcements"); }
    void didGetPosts(const std::vector<core::Ref<core::Object>>& posts, OFAnnouncement& a) override {
        lines.push_back("posts of " + a.resourceId().value_or("?") + ": " + ids(posts));
    }
    void didFailGetPosts(OFAnnouncement& a) override {
        lines.push_back("no posts of " + a.resourceId().value_or("?"));
    }
    // Joins the records' ids with spaces: 12, 11 and 13 become "12 11 13", and no records give an
    // empty string. A record without an id shows as "?". The cast is to a reference, so a record
    // that is not an OFResource throws std::bad_cast instead of being skipped.
    template <class T>
    static std::string ids(const std::vector<core::Ref<T>>& records) {
        std::string out;
        for (const auto& r : records)
            out += (out.empty() ? "" : " ") + dynamic_cast<OFResource&>(*r).resourceId().value_or("?");
        return out;
    }
    // Shared by the three icon messages. The reference taken here keeps the image alive after the
    // callback returns, so a test can later compare it by address with what the cache holds.
    void gotIcon(const std::string& of, ui::Image& icon) {
        lastIcon = core::keepAlive(&icon);
        const gfx::Image* pixels = icon.pixels();
        lines.push_back(of + " icon " +
                        (pixels ? std::to_string(pixels->width()) + "x" + std::to_string(pixels->height())
                                : "without pixels"));
    }
    core::Ref<ui::Image> lastIcon;
    std::vector<std::string> lines;
};

// Fixture that starts the services and makes one Heard the delegate of all six classes. Those
// delegates are static and outlive a test, so whatever a test or helper sets in place of `heard`
// has to be replaced before it goes out of scope.
class ClassDelegates : public socialtesting::SocialNet {
protected:
    void SetUp() override {
        SocialNet::SetUp();
        startRegistered<OFTimeStampService>();
        startRegistered<OFInviteService>();
        startRegistered<OFGameDiscoveryService>();
        startRegistered<OFAnnouncementService>();
        // Kept in a member because the facade test posts through the service itself.
        social = startRegistered<OFSocialNotificationService>();
        forums = registerRunning(messaging::OFForumService::make(parts()));
        OFImageCache::initializeCache();
        // Comes last, so `heard` listens only once the services and the image cache are up.
        setAll(&heard);
    }
    // Undoes SetUp from the end: the delegates go first, so nothing that stops during the rest of
    // the teardown is reported to `heard`.
    void TearDown() override {
        setAll(nullptr);
        OFImageCache::shutdownCache();
        SocialNet::TearDown();
    }
    // Null clears all six delegates. A new delegate class that Heard implements must be added here
    // too, or its messages go unheard and its pointer stays set after the test.
    static void setAll(Heard* h) {
        OFTimeStamp::setDelegate(h);
        OFInviteDefinition::setDelegate(h);
        OFInvite::setDelegate(h);
        OFPlayedGame::setDelegate(h);
        OFAnnouncement::setDelegate(h);
        OFSocialNotificationApi::setDelegate(h);
    }
    // Waits until at least `count` lines are there and returns false if the limit passes first.
    // Lines pile up across calls, so a test clears them before starting an operation whose answer
    // it waits for. Callers compare the whole list afterwards, which also catches a surplus line
    // that came along.
    bool hears(size_t count) {
        return until([&] { return heard.lines.size() >= count; }, 10);
    }
    // Fetches the primary definition through a delegate of its own, so `heard` gets no line for
    // it. The result is null when no answer came in time, which callers have to check. Afterwards
    // `heard` is the delegate, whatever was set before.
    core::Ref<OFInviteDefinition> primary() {
        core::Ref<OFInviteDefinition> found;
        struct Keep : OFInviteDefinitionDelegate {
            // A local class cannot use the function's local variables, so it reaches `found`
            // through this pointer.
            core::Ref<OFInviteDefinition>* out;
            void didGetPrimaryInviteDefinition(OFInviteDefinition& d) override { *out = core::keepAlive(&d); }
        } keep;
        keep.out = &found;
        OFInviteDefinition::setDelegate(&keep);
        OFInviteDefinition::getPrimaryInviteDefinition();
        until([&] { return found.get() != nullptr; }, 10);
        // Has to happen before the return, since `keep` ends with this function.
        OFInviteDefinition::setDelegate(&heard);
        return found;
    }

    // Works like primary(), for the first of the featured games. A failure or an empty list leaves
    // `found` null, so the wait then runs to its limit and the caller gets null.
    core::Ref<OFPlayedGame> featuredGame() {
        core::Ref<OFPlayedGame> found;
        struct Keep : OFPlayedGameDelegate {
            core::Ref<OFPlayedGame>* out;
            void didGetFeaturedGames(const std::vector<core::Ref<OFPlayedGame>>& games) override {
                if (!games.empty()) *out = games.front();
            }
        } keep;
        keep.out = &found;
        OFPlayedGame::setDelegate(&keep);
        OFPlayedGame::getFeaturedGames();
        until([&] { return found.get() != nullptr; }, 10);
        OFPlayedGame::setDelegate(&heard);
        return found;
    }

    Heard heard;
    core::Ref<messaging::OFForumService> forums;
    core::Ref<OFSocialNotificationService> social;
};

TEST_F(ClassDelegates, EachOperationReportsToItsClassDelegate) {
    core::testing::LogExpectations log;
    // Belongs to the failing announcements row, whose reply has neither section.
    log.expect("the reply lacks the applications' or the developer's section");
    // A well-formed reply with nothing in it: the rows that use it fail over missing content, not
    // over an HTTP status.
    const Reply empty = Reply::xml("<resources/>");
    auto announcement = OFAnnouncement::make();
    announcement->setResourceId("11");
    // Three posts are served while the row below expects "2 3": the first post in the reply is not
    // reported as one of the replies.
    srv()
        .on(testserver::get("discussions/11/posts.xml"))
        .reply(Reply::xml("<resources><post><id>1</id></post><post><id>2</id></post>"
                          "<post><id>3</id></post></resources>"));
    // `pattern` names the request whose answer is swapped for `failure`. `got` and `failed` are
    // the single lines expected in `heard` for the two runs.
    struct Row {
        const char* what;
        std::function<void()> start;
        const char* pattern;
        const char* got;
        Reply failure;  // the reply that makes the operation fail
        const char* failed;
    };
    const Row rows[] = {
        {"server time", [] { OFTimeStamp::getServerTime(); }, "server_timestamp", "time", empty, "no time"},
        {"primary definition", [] { OFInviteDefinition::getPrimaryInviteDefinition(); },
         "invite_definitions/primary", "primary primary", empty, "no primary"},
        {"definition by id", [] { OFInviteDefinition::getInviteDefinition("7"); }, "invite_definitions/:id",
         "definition race-7", empty, "no definition"},
        {"featured games", [] { OFPlayedGame::getFeaturedGames(); }, "game_discovery_categories/:name",
         "featured Other Road Tunnel Sprint", Reply::status(500), "no featured"},
        {"announcements by creation", [] { OFAnnouncement::downloadAnnouncementsAndSortBy(0); },
         "client_applications/:id/forums/announcements.xml", "announcements 12 11 13 | 21", empty,
         "no announcements"},
        {"an announcement's replies", [&] { announcement->getPosts(); }, "discussions/:id/posts.xml",
         "posts of 11: 2 3", empty, "no posts of 11"},
    };
    for (const Row& row : rows) {
        // The success runs first, on the server's normal answer.
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (fails ? ", failing" : ""));
            // Limited to one use, so the planted failure is spent on this run and does not reach a
            // later request.
            if (fails) srv().on(testserver::get(row.pattern)).times(1).reply(row.failure);
            // Without this, hears(1) would be satisfied at once by the previous run's line.
            heard.lines.clear();
            row.start();
            ASSERT_TRUE(hears(1));
            EXPECT_EQ(heard.lines, std::vector<std::string>{fails ? row.failed : row.got});
        }
    }
}

TEST_F(ClassDelegates, WithoutARunningServiceTheFailureIsReportedAtOnce) {
    stopRunning<OFTimeStampService>();
    stopRunning<OFInviteService>();
    stopRunning<OFGameDiscoveryService>();
    // Taken after the services stopped, so the comparison at the end covers just the three calls
    // below.
    const size_t before = srv().log().entries().size();
    EXPECT_FALSE(OFTimeStamp::getServerTime());
    EXPECT_FALSE(OFInviteDefinition::getPrimaryInviteDefinition());
    EXPECT_FALSE(OFPlayedGame::getFeaturedGames());
    // There is no wait before this check: the failure lines have to be there by the time the calls
    // return.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"no time", "no primary", "no featured"}));
    EXPECT_EQ(srv().log().entries().size(), before);
}

// Clearing the delegate cancels what the class has running: neither it nor
// a delegate set afterwards hears the answers.
TEST_F(ClassDelegates, AClearedDelegateHearsNothingMore) {
    // Done before anything is cleared, because primary() needs an answer and sets a delegate
    // itself.
    auto definition = primary();
    ASSERT_TRUE(definition);
    auto invite = OFInvite::withDefinition(definition);
    heard.lines.clear();
    const size_t before = srv().log().entries().size();
    OFTimeStamp::getServerTime();
    OFInviteDefinition::getInviteDefinition("7");
    ASSERT_TRUE(invite->sendInviteToUsers({}));
    // No waiting happens between the three starts and this line, so their answers are still
    // outstanding when the delegates are cleared.
    setAll(nullptr);
    Heard later;
    setAll(&later);
    // Every request has ended or been cancelled: no answer is still on its way.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    // An upper bound, not an exact count: a cancelled request may or may not have reached the
    // server by then, but the three calls must not cause more than three.
    EXPECT_LE(srv().log().entries().size(), before + 3);
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_TRUE(later.lines.empty());
    // `later` is about to go out of scope, so the delegates are pointed back at the fixture's own
    // recorder.
    setAll(&heard);
}

// Game code opens the screen through the facade, and hears how the
// screen's post went; without the service nothing opens.
TEST_F(ClassDelegates, TheSocialNotificationFacadeOpensTheScreenAndHearsThePost) {
    context.calls.clear();
    // Set beforehand and not passed to the send call; it turns up as the last field of the
    // recorded page call.
    OFSocialNotificationApi::setCustomUrl("https://zz.test/ad");
    OFSocialNotificationApi::sendWithPrepopulatedText("I did it", "Can you?", "trophy");
    EXPECT_EQ(context.calls,
              std::vector<std::string>{"social-page:I did it|Can you?|trophy|https://zz.test/ad"});

    struct Case {
        const char* what;
        std::optional<Reply> reply;  // none: the server's own answer
        const char* heard;
    };
    const Case cases[] = {
        {"posted", std::nullopt, "social sent"},
        {"refused", Reply::status(500), "social not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the refused case plants an answer; the other takes what the server gives by itself.
        if (c.reply) srv().on(testserver::post("notifications.xml")).times(1).reply(*c.reply);
        heard.lines.clear();
        auto notification = OFSocialNotification::withText("Lap record");
        notification->addSendToNetwork(OFSocialNotification::Twitter);
        // Both per-call delegates are empty, so the outcome can only be seen through the
        // class-wide delegate.
        social->sendSocialNotification(*notification, OFDelegate(), OFDelegate());
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard.lines, std::vector<std::string>{c.heard});
    }

    // The calls are emptied after the stop, so the final check sees what the facade does without
    // its service.
    stopRunning<OFSocialNotificationService>();
    context.calls.clear();
    OFSocialNotificationApi::sendWithPrepopulatedText("Again", "", "");
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(ClassDelegates, AnInviteIsSentOnlyWithADefinition) {
    auto definition = primary();
    ASSERT_TRUE(definition);
    // An invite with a null definition can be made; it is sending it that is refused, by returning
    // false.
    auto orphan = OFInvite::withDefinition(nullptr);
    EXPECT_FALSE(orphan->sendInviteToUsers({}));
    auto invite = OFInvite::withDefinition(definition);
    auto rival = OFUser::user();
    rival->setResourceId("2");
    ASSERT_TRUE(invite->sendInviteToUsers({core::Ref<core::Object>(rival.get())}));
    ASSERT_TRUE(hears(1));
    // The lines were not cleared since the orphan's attempt, so this also shows that its refusal
    // reported nothing, not even "not sent".
    EXPECT_EQ(heard.lines, std::vector<std::string>{"sent"});
    // The receiver's resource id, "2", is what goes over the wire in the receivers parameter.
    const testserver::LogEntry sent = srv().log().only(testserver::post("invites.xml"));
    ASSERT_TRUE(sent.param("invite[receivers][]"));
    EXPECT_EQ(sent.paramValue("invite[receivers][]"), "2");

    invite->displayAndSendInviteScreen();
    orphan->displayAndSendInviteScreen();
    // Two screens were asked for and one call is recorded: the orphan opens none.
    EXPECT_EQ(context.calls, std::vector<std::string>{"invite-type-modal:primary"});
}

// A definition's, an invite's and a played game's icon: downloaded once
// into the shared image cache and answered from there next time; what is no
// picture, or cannot be fetched, is a failure; each reports to its own class.
TEST_F(ClassDelegates, RecordIconsDownloadOnceIntoTheImageCache) {
    core::testing::LogExpectations log;
    log.expect("Image: cannot decode image data");
    log.expect("icons/text.png is not a picture");
    log.expect("(unsupported address)");
    // The heights 6, 3 and 9 come back in the expected lines, such as "8x6", and so show which
    // picture was delivered.
    srv().putFile("media", "icons/race.png", Reply::raw(png(6), "image/png"));
    srv().putFile("media", "icons/duel.png", Reply::raw(png(3), "image/png"));
    srv().putFile("media", "icons/game.png", Reply::raw(png(9), "image/png"));
    srv().putFile("media", "icons/text.png", Reply::text("this is not a picture"));
    auto definition = primary();
    ASSERT_TRUE(definition);
    auto invite = OFInvite::withDefinition(definition);
    auto game = featuredGame();
    ASSERT_TRUE(game);
    const std::string race = srv().url("media", "icons/race.png");
    const std::string duel = srv().url("media", "icons/duel.png");
    struct Case {
        const char* what;
        char of;  // 'd'efinition, 'i'nvite or 'g'ame
        std::string url;
        // Also true for addresses that are refused without a download, such as another scheme or
        // an empty one; there the immediate answer is a failure.
        bool cached;  // answered before the call returns
        std::string heard;
    };
    // The order matters: a row marked as cached relies on an earlier row having downloaded the
    // same address, even through another class. Race goes from definition to invite, duel from
    // invite to game.
    const Case cases[] = {
        {"a definition's icon", 'd', race, false, "definition icon 8x6"},
        {"the same icon again, from the cache", 'd', race, true, "definition icon 8x6"},
        {"an invite's icon, cached by its definition", 'i', race, true, "invite icon 8x6"},
        {"an invite's own icon", 'i', duel, false, "invite icon 8x3"},
        {"a game's icon, cached by an invite", 'g', duel, true, "game icon 8x3"},
        {"a game's own icon", 'g', srv().url("media", "icons/game.png"), false, "game icon 8x9"},
        {"bytes that are no picture", 'i', srv().url("media", "icons/text.png"), false, "invite no icon"},
        {"a game's icon that is no picture", 'g', srv().url("media", "icons/text.png"), false,
         "game no icon"},
        {"a missing icon", 'd', srv().url("media", "icons/gone.png"), false, "definition no icon"},
        {"another scheme", 'd', "ftp://example.test/i.png", true, "definition no icon"},
        {"no address", 'i', "", true, "invite no icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.lines.clear();
        core::Ref<OFRequestHandle> handle;
        if (c.of == 'i') {
            invite->inviteIconURL = c.url;
            handle = invite->getInviteIcon();
        } else if (c.of == 'g') {
            game->iconUrl = c.url;
            handle = game->getGameIcon();
        } else {
            definition->inviteIconURL = c.url;
            handle = definition->getInviteIcon();
        }
        // A request handle is returned only when a download was started; an answer given at once
        // returns null.
        EXPECT_EQ(handle == nullptr, c.cached);
        EXPECT_EQ(heard.lines.empty(), !c.cached);  // a cached answer comes at once
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard.lines, std::vector<std::string>{c.heard});
        EXPECT_FALSE(invite->isDownloadingIcon());  // the download's service and observer are gone
        EXPECT_FALSE(definition->isDownloadingIcon());
        EXPECT_FALSE(game->isDownloadingIcon());
        // The trailing space picks out the successes: "invite icon 8x3" contains " icon ", while
        // "invite no icon" ends right after the word.
        if (c.heard.find(" icon ") != std::string::npos) {
            // Compares addresses: the cache must hold the very image the delegate was given, not
            // an equal copy.
            EXPECT_EQ(OFImageCache::sharedInstance()->fetch(c.url), heard.lastIcon.get());
        }
    }
    // Three rows used this address, and one request reached the server.
    EXPECT_EQ(srv().log().count(testserver::get("icons/race.png").host("media")), 1u);
    EXPECT_EQ(srv().log().count(testserver::get("icons/duel.png").host("media")), 1u);
    EXPECT_EQ(srv().log().count(testserver::get("icons/game.png").host("media")), 1u);
    // Bytes that could not be decoded leave no entry in the cache.
    EXPECT_EQ(OFImageCache::sharedInstance()->fetch(srv().url("media", "icons/text.png")), nullptr);
}

TEST_F(ClassDelegates, AnIconWhoseDelegateOrRecordWentBeforeTheReplyIsNotReported) {
    srv().putFile("media", "icons/late.png", Reply::raw(png(8), "image/png"));
    const std::string url = srv().url("media", "icons/late.png");
    auto definition = primary();
    ASSERT_TRUE(definition);
    // Four rounds: an invite's and a game's icon, each once with the delegate cleared and once
    // with the record released.
    for (const bool ofGame : {false, true}) {
        for (const bool recordGoes : {false, true}) {
            SCOPED_TRACE(std::string(ofGame ? "a game's icon, " : "an invite's icon, ") +
                         (recordGoes ? "the record went" : "the delegate was cleared"));
            // All rounds share one address. An icon left in the cache would be answered at once,
            // with no handle and nothing pending to interrupt.
            OFImageCache::sharedInstance()->purge();
            heard.lines.clear();
            // A round that cleared the delegates leaves them null, so they are set again before
            // the next one starts.
            setAll(&heard);
            // Declared outside the branches: once `game` or `invite` has gone out of scope, this
            // is the reference the test still holds, and dropping it below lets the record go
            // while its download runs.
            core::Ref<OFResource> record;
            if (ofGame) {
                auto game = featuredGame();
                ASSERT_TRUE(game);
                game->iconUrl = url;
                ASSERT_TRUE(game->getGameIcon());
                record = game;
            } else {
                auto invite = OFInvite::withDefinition(definition);
                invite->inviteIconURL = url;
                ASSERT_TRUE(invite->getInviteIcon());
                record = invite;
            }
            if (recordGoes)
                record = nullptr;
            else
                setAll(nullptr);
            ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());  // the download ended or was dropped
            EXPECT_TRUE(heard.lines.empty());
        }
    }
    setAll(&heard);
}

// A delegate destroyed while its request runs clears itself: the answer
// (or the cancelled request) reaches neither it nor a delegate set after it.
TEST_F(ClassDelegates, ADelegateThatGoesClearsItself) {
    {
        // Takes the place of `heard` and is destroyed at the end of this block, with its request
        // started and no waiting done in between.
        Heard brief;
        OFTimeStamp::setDelegate(&brief);
        ASSERT_TRUE(OFTimeStamp::getServerTime());
    }
    // The slot is empty after the block; it does not fall back to `heard`, which was the delegate
    // before `brief`.
    EXPECT_EQ(OFClassDelegateOf<OFTimeStampDelegate>().get(), nullptr);
    Heard later;
    OFTimeStamp::setDelegate(&later);
    // The request has ended or been cancelled: whatever it would tell, it has told.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_TRUE(later.lines.empty());
    OFTimeStamp::setDelegate(&heard);
}

}  // namespace
