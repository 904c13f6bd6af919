// The fan area against the test server: the game profile's featured banner
// cycling its pictures on the stepped clock (the first at once, the next
// after each one's display time with a 1.0-s cross-fade, the time left kept
// across a push and pop), the fan club's rows by the game's flags and its
// visit reported once, and the favourite page's star and review, which
// change the page only after the server has answered.
#include <gtest/gtest.h>

#include <functional>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/messaging/OFForumService.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/game/OFFanClubController.h"
#include "online/pages/game/OFFavoriteThisGameController.h"
#include "online/pages/game/OFFeaturedGameCell.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/game/OFPlayedGameController.h"
#include "online/pages/tests/game/GamesPageStage.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

using testserver::get;
using testserver::post;
using testserver::Reply;

// Drives the fan pages on one stage and checks them against what the test server logged. The
// helpers load a page, show it and hand back a plain pointer; a test then taps or steps the clock,
// waits for the answers, and compares the page's state with the server's log. Timers and fades
// move with step(), while server replies are awaited with waitUntil() or waitLoaded(), so a check
// on both needs both. Whatever a page reads while loading, such as the application id or a
// prepared reply, has to be in place before it is shown.
class FanArea : public gamespagestesting::GamesPageStage {
protected:
    // The fixture's own state goes before the base class takes the stage down: the profile
    // reference, alerts a test left up, and the application id that showProfileWithBanner()
    // stores. The id is user text outside the fixture, so it would otherwise carry over into the
    // next test.
    void TearDown() override {
        m_profile = nullptr;
        dismissAlerts();
        ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::nullopt);
        GamesPageStage::TearDown();
    }
    // Also called in the middle of a test, so that the next shownAlertMessage() reads a new alert
    // and not the one already checked.
    static void dismissAlerts() {
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet))
                alert->dismissWithClickedButtonIndex(0, false);
    }
    // Looks only at the last sheet in the list. The result is empty when no sheet is up and also
    // when that sheet is not an alert, so an empty string alone does not tell the two apart.
    static std::string shownAlertMessage() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        auto* alert = sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
        return alert ? alert->message() : std::string();
    }
    void step(double seconds) { stage().driver().advance(seconds); }
    // Steps the clock a frame at a time until `done` (at most 2 s).
    bool stepUntil(const std::function<bool()>& done) {
        // 120 frames of 1/60 s make the 2 s. The condition is tested before each step, so one that
        // already holds costs no clock time, which matters to tests that measure the time left.
        for (int frame = 0; frame < 120; ++frame) {
            if (done()) return true;
            step(1.0 / 60);
        }
        // The loop tests before stepping, so what the 120th step brought about is seen only here.
        return done();
    }
    // Null while the banner view holds nothing or a view of another type, so callers can poll it
    // until the featured cell is there.
    OFFeaturedGameCell* shownBanner() {
        return dynamic_cast<OFFeaturedGameCell*>(stage().navigation()->bannerView()->bannerSubview());
    }
    // Seconds until the banner's next picture.
    static double timeLeft(const OFFeaturedGameCell& banner) {
        // Without a timer the result is -1, which no running timer with a future fire date gives;
        // the range checks then fail instead of dereferencing null.
        return banner.cyclingTimer() ? banner.cyclingTimer()->fireDate() - core::clockNow() : -1;
    }
    // The rules are set before the page is shown, so its first rows already follow them; nullopt
    // leaves the page to work them out itself. The local reference ends on return, so the pointer
    // is good only while the stage keeps the page: don't use it after popping to the root.
    OFFanClubController* showFanClub(std::optional<OFFanClubController::Rules> rules) {
        core::Ref<OFFanClubController> loaded = OFPages::load<OFFanClubController>();
        auto* page = loaded.get();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        page->setRules(rules);
        show(page);
        return page;
    }
    // Returns after the page's loading has finished, so callers can read the favourite state and
    // review at once. As with showFanClub(), the pointer does not own the page.
    OFFavoriteThisGameController* showFavoritePage() {
        core::Ref<OFFavoriteThisGameController> loaded = OFPages::load<OFFavoriteThisGameController>();
        auto* page = loaded.get();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        show(page);
        EXPECT_TRUE(waitLoaded());
        return page;
    }
    // The star and the Submit button post to this same route, so the count covers marking,
    // unmarking and reviews alike, including posts the server answers with an error.
    size_t reviewPosts() { return srv().log().count(post("client_applications/:id/users/review.xml")); }
    // The game profile shown with its featured banner on screen; null when
    // either does not come.
    OFFeaturedGameCell* showProfileWithBanner() {
        // Stored before the page is loaded, since the profile is that of this application;
        // TearDown() clears it again.
        ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::string("1"));
        m_profile = show("GameProfile");
        if (!m_profile || !waitLoaded()) return nullptr;
        // The cell must have appeared, not merely exist. It is looked up afresh on each frame
        // because the banner may be filled in late.
        return stepUntil([&] { return shownBanner() && shownBanner()->isAppeared(); }) ? shownBanner()
                                                                                       : nullptr;
    }

    // Keeps the profile alive while other pages are pushed over it, and with it the banner the
    // tests go on using.
    core::Ref<ui::ViewController> m_profile;
};

TEST_F(FanArea, TheFeaturedBannerCrossFadesAfterEachPicturesTimeAndKeepsTheTimeLeftAcrossAPushAndPop) {
    OFFeaturedGameCell* banner = showProfileWithBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(stage().waitUntil([&] { return banner->imageHyperlinks().size() == 3; }));
    ASSERT_TRUE(stepUntil([&] { return banner->currentHyperlinkIndex() == 0; }))
        << "the first picture at once";
    EXPECT_EQ(banner->imageView()->imageUrl(), "banners/featured-401.png");
    EXPECT_EQ(banner->resource(), banner->imageHyperlinks()[0].get());

    // Each picture shows for its own time (4 s, then 3 s).
    double left = timeLeft(*banner);
    // The lower bound leaves 0.1 s, or six frames, for the clock to have moved between the
    // picture's showing and this reading.
    EXPECT_GT(left, 3.9);
    EXPECT_LE(left, 4.0);
    // Stops 0.05 s short of the change; the next 0.1 s ends 0.05 s past it. The pair shows that
    // the change comes neither early nor late.
    step(left - 0.05);
    EXPECT_EQ(banner->currentHyperlinkIndex(), 0u);
    step(0.1);
    EXPECT_EQ(banner->currentHyperlinkIndex(), 1u);
    EXPECT_EQ(banner->imageView()->imageUrl(), "banners/featured-402.png");
    left = timeLeft(*banner);
    // The moment at which `left` was read, not when the picture came up; the time kept at the push
    // is worked out from this pair.
    const double shownAt = core::clockNow();
    EXPECT_GT(left, 2.9);
    EXPECT_LE(left, 3.0);

    // The next picture fades in over 1.0 s once it has come.
    EXPECT_FLOAT_EQ(banner->imageView()->crossFadeDuration(), 1.0f);
    // The fade starts with the picture's arrival, so its half-way point can be measured only from
    // here.
    ASSERT_TRUE(stage().waitUntil([&] { return !banner->imageView()->isDownloading(); }));
    ASSERT_NE(banner->imageView()->imageFadingIn(), nullptr);
    step(0.5);
    EXPECT_NEAR(banner->imageView()->fadingImageAlpha(), 0.5f, 0.1f);
    // 0.5 + 0.55 = 1.05 s, just past the end of the 1.0-s fade.
    step(0.55);
    EXPECT_EQ(banner->imageView()->imageFadingIn(), nullptr) << "the fade ends after 1.0 s";

    // A page over the profile takes the banner away: the time left is kept.
    core::Ref<ui::ViewController> pushed = OFDashboard::loadController("FanClub");
    stage().navigation()->pushViewController(pushed.get(), false);
    ASSERT_TRUE(stepUntil([&] { return !banner->isAppeared(); }));
    EXPECT_EQ(banner->cyclingTimer(), nullptr);
    const float kept = banner->inProgressTransitionRemainingSeconds();
    // The two fade steps alone take 1.05 s, so with 2.95 s left at the reading about 1.9 s should
    // be kept, less whatever the waits used.
    EXPECT_NEAR(kept, left - (core::clockNow() - shownAt), 0.05);
    EXPECT_GT(kept, 0.5f);
    // Less than 3 s were left, so a timer still running would have fired well within these 10 s.
    step(10);
    EXPECT_EQ(banner->currentHyperlinkIndex(), 1u) << "no cycling off screen";

    stage().navigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(stepUntil([&] { return banner->isAppeared(); }));
    EXPECT_NEAR(timeLeft(*banner), kept, 0.05) << "resumed with the time left";
    step(timeLeft(*banner) - 0.05);
    EXPECT_EQ(banner->currentHyperlinkIndex(), 1u);
    step(0.1);
    EXPECT_EQ(banner->currentHyperlinkIndex(), 2u);
    // The index runs 0, 1, 2 over three pictures, so this change must wrap round to 0.
    step(timeLeft(*banner) + 0.05);
    EXPECT_EQ(banner->currentHyperlinkIndex(), 0u) << "after the last the first again";
}

// Going offline switches only the banner's background (the offline plate,
// the online one again when back); the pictures go on cycling.
TEST_F(FanArea, TheBannersBackgroundFollowsTheOnlineStateWhileItsPicturesCycle) {
    OFFeaturedGameCell* banner = showProfileWithBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(stage().waitUntil([&] { return banner->imageHyperlinks().size() == 3; }));
    ASSERT_TRUE(stepUntil([&] { return banner->currentHyperlinkIndex() == 0; }));
    EXPECT_EQ(banner->bgImageView()->image(), ui::Image::named("OFNowPlayingBanner.png").get());
    // The cases share one banner and depend on their order: it starts at picture 0, the offline
    // case moves it to 1 and the online case to 2.
    const struct {
        const char* notification;
        const char* background;
        uint32_t next;
    } cases[] = {{OFNSNotificationUserOffline, "OFNowPlayingBannerOffline.png", 1},
                 {OFNSNotificationUserOnline, "OFNowPlayingBanner.png", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        core::NotificationCenter::defaultCenter().postNotificationName(c.notification);
        // Checked with no step after the post, so the background has to change within the
        // notification itself.
        EXPECT_EQ(banner->bgImageView()->image(), ui::Image::named(c.background).get());
        ASSERT_NE(banner->cyclingTimer(), nullptr);
        step(timeLeft(*banner) + 0.05);
        EXPECT_EQ(banner->currentHyperlinkIndex(), c.next) << "still cycling";
    }
}

// A placement without pictures leaves the background alone on the banner
// and starts no timer.
TEST_F(FanArea, AnEmptyPlacementLeavesTheBackgroundAloneAndStartsNoTimer) {
    // Prepared before the profile is shown, as the banner asks for its placement then. The reply
    // serves a single request.
    srv()
        .on(get("game_discovery_categories/now_playing_featured_placement.xml"))
        .times(1)
        .reply(Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources></resources>"));
    OFFeaturedGameCell* banner = showProfileWithBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(stage().waitUntil([&] {
        return srv().log().count(get("game_discovery_categories/now_playing_featured_placement.xml")) == 1;
    }));
    // A logged request does not prove that its reply was handled, so more is awaited before
    // checking that nothing happened. The 5 s that follow outlast the 4 s the first picture gets
    // in the usual placement.
    ASSERT_TRUE(laterRequestAnswered());
    step(5);
    EXPECT_TRUE(banner->imageHyperlinks().empty());
    EXPECT_EQ(banner->cyclingTimer(), nullptr);
    EXPECT_EQ(banner->imageView()->imageUrl(), "");
    EXPECT_EQ(banner->bgImageView()->image(), ui::Image::named("OFNowPlayingBanner.png").get());
}

TEST_F(FanArea, TheFanClubShowsExactlyTheRowsItsFlagsAllow) {
    using Rules = OFFanClubController::Rules;
    // The first flag puts its row second, between these, while the other two add theirs at the
    // end. Cases with the first flag therefore spell out the whole list.
    const std::vector<std::string> always = {"Add Game as Favorite", "Developer Announcements",
                                             "Subscribe to Newsletter"};
    const struct {
        const char* name;
        Rules rules;
        std::vector<std::string> rows;
    } cases[] = {
        {"none", {false, false, false}, always},
        {"in-game purchases",
         {true, false, false},
         {"Add Game as Favorite", "Invite a Friend to Play", "Developer Announcements",
          "Subscribe to Newsletter"}},
        {"user content", {false, true, false}, {always[0], always[1], always[2], "Suggest a Feature"}},
        {"a featured application", {false, false, true}, {always[0], always[1], always[2], "More Games"}},
        {"all",
         {true, true, true},
         {"Add Game as Favorite", "Invite a Friend to Play", "Developer Announcements",
          "Subscribe to Newsletter", "Suggest a Feature", "More Games"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(showFanClub(c.rules), nullptr);
        EXPECT_EQ(rowTexts(), c.rows);
        stage().navigation()->popToRootViewControllerAnimated(false);
    }

    // Without rules: the stored local game's flags (none) and the client's
    // content rule (allowed without a running client).
    ASSERT_NE(showFanClub(std::nullopt), nullptr);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{always[0], always[1], always[2], "Suggest a Feature"}));
}

TEST_F(FanArea, TheFanClubReportsItsVisitOnceAndOpensItsRows) {
    // With only the last flag set "More Games" is the fourth row, which is why row 3 is tapped
    // below.
    OFFanClubController* page = showFanClub(OFFanClubController::Rules{false, false, true});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        stage().waitUntil([&] { return srv().log().count(get("client_application_users/fan_club")) == 1; }));
    EXPECT_EQ(srv().log().only(get("client_application_users/fan_club")).paramValue("client_application_id"),
              "1");

    tapRow(0);
    auto* favorite = waitForTopPage<OFFavoriteThisGameController>();
    ASSERT_NE(favorite, nullptr) << "the favourite page, by name";
    EXPECT_EQ(favorite->title(), OFFavoriteThisGameController::kTitle);
    ASSERT_TRUE(waitLoaded());
    stage().navigation()->popViewControllerAnimated(false);
    step(kPushSeconds);

    tapRow(3);  // "More Games": the developer's picks
    auto* picks = waitForTopPage<OFPlayedGameController>();
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(picks->targetDiscoveryPageName(), "developers_picks");
    EXPECT_EQ(picks->title(), "More Games");
    ASSERT_TRUE(waitLoaded());
    // The page came back on screen when the favourite page was popped. Counting after the picks
    // have loaded gives a second report time to reach the log.
    EXPECT_EQ(srv().log().count(get("client_application_users/fan_club")), 1u)
        << "shown again, the same page reports nothing";
    EXPECT_TRUE(page->registeredView());
}

// "Suggest a Feature" opens the suggestions forum of the stack's game (the
// forum the last bootstrap named without one, or when its profile names
// none), titled "Suggestions", and
// the list asks the server for that topic's threads.
TEST_F(FanArea, SuggestAFeatureOpensTheGamesSuggestionsForum) {
    keepRunning<messaging::OFForumService>();
    ZaruZudiv::setUserText(ZaruZudivKeys::kSuggestionsForumId, std::string("2"));
    core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Other Road", "Road");
    game->setResourceId("2");
    game->setText("suggestions_topic_id", "4");
    core::Ref<OFGameProfilePageInfo> withoutTopic = OFGameProfilePageInfo::defaultInfo("Third Road", "Road");
    withoutTopic->setResourceId("3");
    withoutTopic->setText("suggestions_topic_id", "");  // as a profile without the element reads
    // The game's own topic, 4, differs from the fallback, 2, so the opened forum shows which
    // source was used. An empty topic id must count as none.
    const struct {
        const char* name;
        OFGameProfilePageInfo* context;
        const char* topicId;
    } cases[] = {{"the stack's game", game.get(), "4"},
                 {"a game whose profile names no topic", withoutTopic.get(), "2"},
                 {"no game on the stack", nullptr, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(showFanClub(OFFanClubController::Rules{false, true, false}), nullptr);
        // Set once the page is already up, so the forum has to be chosen from the context as it
        // stands at the tap.
        stage().navigation()->setCurrentGameContext(c.context);
        ASSERT_EQ(rowTexts()[3], "Suggest a Feature");
        const std::string threads = std::string("topics/") + c.topicId + "/discussions.xml";
        // The log runs on through the cases and the last two ask for the same topic, so only the
        // increase counts: the third case goes from 1 to 2.
        const size_t asked = srv().log().count(get(threads));
        tapRow(3);
        auto* list = waitForTopPage<OFForumThreadListController>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->topic(), nullptr);
        EXPECT_EQ(list->topic()->resourceId().value_or(""), c.topicId);
        EXPECT_EQ(list->title(), "Suggestions");
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(srv().log().count(get(threads)), asked + 1);
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
    ZaruZudiv::setUserText(ZaruZudivKeys::kSuggestionsForumId, std::nullopt);
}

TEST_F(FanArea, TheStarChangesThePageOnlyAfterTheServersAnswer) {
    OFFavoriteThisGameController* page = showFavoritePage();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(srv().log().count(get("client_applications/:id/users/:user")), 0u);
    ASSERT_TRUE(page->isFavorite()) << "the seeded favourite";
    EXPECT_EQ(page->reviewTextField()->text(), "Fast and fun");
    EXPECT_TRUE(page->isReviewAreaAvailable());
    ASSERT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Submit");
    EXPECT_NE(page->descriptionLabel()->text().find("You've added Varnotrek to your Favorites."),
              std::string::npos);
    EXPECT_EQ(dashboardtesting::labelsCutShort(*page->descriptionLabel()), std::vector<std::string>{})
        << "the favourite's text shows whole above the star";
    EXPECT_LE(page->descriptionLabel()->frame().maxY(), page->favoriteButton()->frame().origin.y);

    stage().driver().tap(page->favoriteButton());
    EXPECT_TRUE(page->isFavorite()) << "nothing changes before the answer";
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(reviewPosts(), 1u);
    // Taken while the log holds a single post to this route; the next press adds another.
    const testserver::LogEntry unmark = srv().log().only(post("client_applications/:id/users/review.xml"));
    EXPECT_EQ(unmark.request.path, "/client_applications/1/users/review.xml");
    EXPECT_EQ(unmark.paramValue("client_application_user[favorite]"), "0");
    // Null means the field was not sent at all, which differs from sending an empty review.
    EXPECT_EQ(unmark.param("client_application_user[review]"), nullptr);
    EXPECT_FALSE(page->isFavorite());
    EXPECT_FALSE(page->isReviewAreaAvailable());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(page->descriptionLabel()->text(), OFFavoriteThisGameController::kNotFavoriteText);
    EXPECT_EQ(dashboardtesting::labelsCutShort(*page->descriptionLabel()), std::vector<std::string>{});

    stage().driver().tap(page->favoriteButton());
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(page->isFavorite()) << "pressed twice: as it was";
    EXPECT_TRUE(page->isReviewAreaAvailable());

    // Set after two answered presses, so the error meets the third post only. That post is still
    // logged, hence the count of 3: unmark, mark, failed unmark.
    srv().on(post("client_applications/:id/users/review.xml")).times(1).reply(Reply::status(500));
    stage().driver().tap(page->favoriteButton());
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(reviewPosts(), 3u);
    EXPECT_TRUE(page->isFavorite()) << "a failed unfavourite keeps the favourite";
    EXPECT_TRUE(page->isReviewAreaAvailable());
}

TEST_F(FanArea, SubmittingAReviewRefusesAnEmptyOneAndMarksTheFavourite) {
    OFFavoriteThisGameController* page = showFavoritePage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);

    // Replaces the seeded review text, which would otherwise be submitted.
    page->reviewTextField()->setText("");
    page->navigationItem()->rightBarButtonItem()->sendAction();
    EXPECT_EQ(shownAlertMessage(), "You must enter a comment before submitting.");
    EXPECT_EQ(reviewPosts(), 0u);
    // The refusal has to go, so that the message read after the second submit can only be the new
    // one.
    dismissAlerts();

    page->reviewTextField()->setText("Great ferry jumps");
    page->navigationItem()->rightBarButtonItem()->sendAction();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(reviewPosts(), 1u);
    const testserver::LogEntry sent = srv().log().only(post("client_applications/:id/users/review.xml"));
    EXPECT_EQ(sent.paramValue("client_application_user[review]"), "Great ferry jumps");
    EXPECT_EQ(sent.paramValue("client_application_user[favorite]"), "1");
    EXPECT_EQ(shownAlertMessage(), "Your comment has been submitted.");
    // Looks at what the server stored for this user and game, not just at what was sent.
    EXPECT_EQ(srv().model().games().review(m_user, "1").text, "Great ferry jumps");
}

}  // namespace
