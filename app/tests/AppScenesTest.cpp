// Every scene the app registers: listed, playable by name, and each played
// as the scenes' binary plays it (ScenePlay.h: the build's bundle, a home of
// its own, the game's online client running, the UI composed over the
// engine's frame, the screen log watching, 60 frames as CI's pictures take).
// What each scene shows is checked where the pixel comparison with the
// reference pictures (scripts/ci/scenes.sh, Release CI only) cannot look:
// whether the picture is one of its own, whether a dashboard scene shows
// the dashboard at all, and whether it shows the page it was made for. Each
// scene plays in a test of its own (ScenePlay.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "app/CommandLine.h"
#include "app/Launch.h"
#include "app/LayoutChecks.h"
#include "app/tests/ScenePlay.h"
#include "app/tests/ScreenChecks.h"
#include "engine/support/EAGLView.h"
#include "engine/testing/UiStage.h"
#include "game/testing/RecordingSound.h"
#include "platform/gfx/Image.h"
#include "platform/ui/views/Application.h"

namespace {

TEST(AppScenes, TheDefaultIsRegisteredAndEveryNameIsListedOnce) {
    const app::SceneRegistry& scenes = scenechecks::appScenes();
    ASSERT_NE(scenes.find(app::kDefaultScene), nullptr);
    EXPECT_EQ(std::string(app::kDefaultScene), "menu");
    for (const char* name : {"menu", "high-scores", "instructions", "test-pattern"})
        EXPECT_NE(scenes.find(name), nullptr) << name;
    const app::CommandLine list = app::readCommandLine({"--list-scenes"}, scenes, app::kDefaultScene);
    EXPECT_EQ(list.out, scenes.listing());
    // What CI reads of it (`cut -d' ' -f1`, empty fields dropped): every
    // name once, in the registry's order; the headings in between.
    std::vector<std::string> names, headings;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (const std::string first = line.substr(0, line.find(' ')); !first.empty())
            names.push_back(first);
        else
            headings.push_back(line);
    }
    std::vector<std::string> registered;
    for (const app::SceneEntry& entry : scenes.entries()) registered.push_back(entry.name);
    EXPECT_EQ(names, registered);
    EXPECT_EQ(names.front(), "menu");
    EXPECT_EQ(headings, (std::vector<std::string>{std::string(" ") + app::kGameScreensGroup + ":",
                                                  std::string(" ") + app::kDemosGroup + ":",
                                                  std::string(" ") + app::kDashboardGroup + ":"}));
    // The web view's own demos; every other "web-" scene is a dashboard page.
    const std::set<std::string> webViewDemos = {
        "web-view",     "web-right-to-left", "web-japanese",  "web-form",     "web-select",
        "web-pictures", "web-outlines",      "web-greetings", "web-wrapping", "web-many-controls"};
    for (const app::SceneEntry& entry : scenes.entries())
        EXPECT_EQ(entry.group == app::kDashboardGroup,
                  entry.name.rfind("dashboard-", 0) == 0 || entry.name.rfind("banner-", 0) == 0 ||
                      entry.name.rfind("fanbase-", 0) == 0 || entry.name.rfind("friend-", 0) == 0 ||
                      entry.name.rfind("first-run-", 0) == 0 || entry.name.rfind("account-", 0) == 0 ||
                      entry.name.rfind("send-challenge", 0) == 0 || entry.name == "challenge-completed" ||
                      entry.name == "share-achievement" || entry.name == "post-social" ||
                      entry.name.rfind("invite-", 0) == 0 || entry.name == "people-picker" ||
                      entry.name == "profile-picture" ||
                      (entry.name.rfind("web-", 0) == 0 && !webViewDemos.contains(entry.name)))
            << entry.name;
}

// ---- what a scene showed, played as the scenes' binary plays it

// Channel levels two pictures' pixels must differ by to count as unlike.
constexpr int kUnlikeLevels = 8;
// The least share of the screen a dashboard scene's UI draws over the
// game's frame: its narrowest screen, the notification strip along the
// bottom, takes 4%; a page fills most of the screen.
constexpr double kLeastDashboardShare = 0.02;

// What a scene showed after its frames.
struct PlayedScene {
    // What names the screen, one a line: the screen log's lines (without
    // "Varnotrek: "), then "pages" and the pages seen back to front
    // (scenechecks::seenPages), then "texts" and each text seen after " | ".
    std::string shown;
    uint64_t fingerprint = 0;  // of the composed picture
    size_t sampledColours = 0;
    size_t uiPixels = 0;  // where the composed picture is unlike the engine's frame
    size_t screenPixels = 0;
    std::vector<std::string> logged;  // the scene's and the client's lines, the screen log's aside
    std::string unreadable;           // texts that do not stand out, one a line (ScreenChecks.h)
    std::string cutOrOverdrawn;       // views cut by an edge or drawn over, one a line (LayoutChecks.h)
    std::string hiddenFocus;          // the first responder when not seen on top (LayoutChecks.h)
};

// Of a picture's size and colours (RGBA rows top first; alpha left out:
// a picture file may keep none).
uint64_t fingerprintOf(int width, int height, const uint8_t* rgba) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    const auto add = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (const int side : {width, height})
        for (int shift = 0; shift < 32; shift += 8) add(uint8_t(uint32_t(side) >> shift));
    for (size_t i = 0; i + 3 < size_t(width) * size_t(height) * 4; i += 4)
        for (size_t c = 0; c < 3; ++c) add(rgba[i + c]);
    return hash;
}

// The reference pictures (app/tests/scenes/NAME.png, what the scenes' binary
// draws) by scene: what the other scenes draw, without playing them.
const std::map<std::string, uint64_t>& referencePictures() {
    static const auto* const pictures = [] {
        auto* byScene = new std::map<std::string, uint64_t>;
        const char* root = std::getenv("VT_SOURCE_DIR");
        const std::filesystem::path folder =
            (root && *root ? std::filesystem::path(root) : std::filesystem::current_path()) /
            "app/tests/scenes";
        for (const app::SceneEntry& entry : scenechecks::appScenes().entries()) {
            const std::filesystem::path file = folder / (entry.name + ".png");
            if (!std::filesystem::exists(file)) continue;  // scripts/ci/scenes.sh fails a scene without one
            const core::Ref<gfx::Image> picture = gfx::Image::imageWithContentsOfFile(file.string());
            if (picture)
                (*byScene)[entry.name] = fingerprintOf(picture->width(), picture->height(), picture->rgba());
        }
        return byScene;
    }();
    return *pictures;
}

// Pixels of two pictures of one size whose colour channels differ by more
// than kUnlikeLevels; every pixel when the sizes differ.
size_t pixelsUnlike(const gl::Pixels& a, const gl::Pixels& b) {
    if (a.width != b.width || a.height != b.height) return size_t(std::max(a.width * a.height, 0));
    size_t unlike = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > kUnlikeLevels) {
                ++unlike;
                break;
            }
    return unlike;
}

// Plays the scene as the binary does (ScenePlay.h) and reads what it shows.
PlayedScene playedScene(const app::SceneEntry& entry) {
    PlayedScene played;
    const scenechecks::ScenePlay play = scenechecks::playAsTheBinary(entry, [&](enginetest::UiStage& stage) {
        const ui::Application& application = ui::Application::sharedApplication();
        played.shown += "pages";
        for (const std::string& page : scenechecks::seenPages(application)) played.shown += " " + page;
        played.shown += "\ntexts";
        for (const std::string& text : scenechecks::seenTexts(application)) played.shown += " | " + text;
        played.shown += "\n";
        const gl::Pixels& composed = stage.ui().image();
        played.fingerprint = fingerprintOf(composed.width, composed.height, composed.topDown().data());
        played.screenPixels = composed.rgba.size() / 4;
        const gfx::Size size = entry.screen;
        std::set<uint32_t> colours;
        for (float y = 4; y < size.height; y += size.height / 10)
            for (float x = 4; x < size.width; x += size.width / 10) colours.insert(stage.ui().pixel(x, y));
        played.sampledColours = colours.size();
        gl::Drawable* engineFrame = stage.view()->layer();
        played.uiPixels = pixelsUnlike(composed, engineFrame->readPixels(0, 0, engineFrame->storageWidth(),
                                                                         engineFrame->storageHeight()));
        played.unreadable =
            scenechecks::oneALine(scenechecks::unreadableTexts(application, stage.ui(), entry.screen));
        played.cutOrOverdrawn = scenechecks::oneALine(app::layout::cutOrOverdrawn(application, entry.screen));
        played.hiddenFocus = scenechecks::oneALine(app::layout::hiddenFocus(application));
    });
    played.shown = scenechecks::oneALine(play.screenLog) + played.shown;
    played.logged = play.logged;
    return played;
}

// ---- what each scene shows

// What each scene of the game's screens and of the dashboard's is made to
// show: parts of what names its screen (PlayedScene::shown), each of which
// must be there: the screen log's line where the screen log names the
// screen (the game's screens, the alerts, the dashboard's root and
// first-run pages, the banners), else the page's class and title, and a
// text where the page is another scene's too. A scene of those two groups
// without a row fails, so a new scene says here what it shows.
const std::map<std::string, std::vector<std::string>>& sceneClaims() {
    static const auto* const claims = new std::map<std::string, std::vector<std::string>>{
        // The game's screens and the alerts over a run.
        {"menu", {"showing menu"}},
        {"menu-buttons", {"showing menu"}},
        {"high-scores", {"showing high-scores"}},
        {"run", {"showing run"}},
        {"run-paused", {"showing run", "alert \"GAME PAUSED\""}},
        {"run-challenge", {"showing run"}},
        {"run-name-entry", {"showing run", "alert \"NEW HIGHSCORE\"", "typing into TextField"}},
        {"instructions", {"showing instructions"}},
        // The dashboard's frames, screens over the game and banners.
        {"dashboard-list", {"OFSampleLeaderboardController \"High Scores\"", "| 42. Driver 42"}},
        {"dashboard-overlay", {"dashboard page \"\" [ViewController]", "| Playing Varnotrek"}},
        {"dashboard-shell", {"dashboard page \"Ann Rally\" [OFSamplePlayerPage]"}},
        {"dashboard-form", {"dashboard page \"\": Save | Cancel | Friends | Scores [DashboardFormScreen]"}},
        {"dashboard-test", {"OFTestPageController \"Friends Board\""}},
        {"dashboard-test-landscape", {"OFTestPageController \"Friends Board\""}},
        {"dashboard-tabbed", {"OFTabbedDashboardPageController", "| You must go online once"}},
        {"dashboard-intro",
         {"dashboard first-run page \"Welcome\" [OFViewController]", "OFLoadingController"}},
        {"banner-top-left", {"banner [OFNotificationView]: New high score!"}},
        {"banner-bottom-left", {"banner [OFNotificationView]: New high score!"}},
        {"banner-top-right", {"banner [OFNotificationView]: New high score!"}},
        {"banner-bottom-right", {"banner [OFNotificationView]: New high score!"}},
        {"banner-challenge",
         {"banner [OFChallengeNotificationView]: New Challenge! | Ann has challenged you!"}},
        {"dashboard-notification-strip", {"| Ann has challenged you! Tap to see it."}},
        {"fanbase-login", {"| Log in to Fanbase"}},
        {"fanbase-login-landscape", {"| Log in to Fanbase"}},
        {"fanbase-permission", {"| Request for Permission", "| Allow | Don't Allow"}},
        {"dashboard-ticker", {"| Weekend cup: the longest run"}},
        {"dashboard-game-tab", {"OFGameProfileController \"Varnotrek\"", "| Leaderboards | Achievements"}},
        {"dashboard-loading", {"OFSampleLeaderboardController \"High Scores\" OFLoadingController"}},
        {"dashboard-error-dead-end", {"OFDeadEndErrorController \"Error\""}},
        {"dashboard-error-unreachable",
         {"OFDeadEndErrorController \"Error\"", "The server could not be reached", "| Offline Mode"}},
        {"dashboard-error-long-message", {"OFDeadEndErrorController \"Error\"", "| Offline Mode"}},
        {"dashboard-error-must-be-online", {"OFMustBeOnlineErrorController \"You're Offline\""}},
        {"dashboard-error-maintenance", {"OFServerMaintenanceNoticeController \"Maintenance\""}},
        {"dashboard-message-and-return", {"OFShowMessageAndReturnController", "| Password Reset"}},
        // The game tab's pages.
        {"dashboard-leaderboards", {"OFLeaderboardController \"Leaderboards\"", "| Longest Drive"}},
        {"dashboard-highscores", {"OFHighScoreController \"Longest Drive\"", "| 31. Tester"}},
        {"dashboard-high-score-data", {"OFHighScoreController \"Longest Drive\"", "| 31. Tester"}},
        {"dashboard-map", {"OFHighScoreMapViewController \"Near Me\"", "| Eli Novak [82.6 kms]"}},
        {"dashboard-games", {"OFGameDiscoveryController \"Games\""}},
        {"dashboard-played-games", {"OFPlayedGameController \"Games Played\""}},
        {"dashboard-news-item", {"OFGameDiscoveryNewsItemController \"News\""}},
        {"dashboard-fan-club", {"OFFanClubController \"Fan Club\""}},
        {"dashboard-fan-club-unread", {"OFFanClubController \"Fan Club\"", "| Developer Announcements"}},
        {"dashboard-favorite", {"OFFavoriteThisGameController \"Favorite\""}},
        {"dashboard-featured-games", {"OFFeaturedGamesController \"Featured Games\""}},
        {"dashboard-achievements",
         {"OFAchievementListController \"Achievements\"", "| Share an achievement"}},
        {"dashboard-achievements-compare", {"OFAchievementListController \"Achievements\"", "| Varnotrek"}},
        {"share-achievement", {"OFSelectAchievementToShareController \"Share\""}},
        {"post-social", {"OFSendSocialNotificationController \"Post\""}},
        // The first run and the account screens.
        {"first-run-approval",
         {"dashboard first-run page \"\": Use ZaruZudiv | Don't Use [OFUserRuzezApprovalController]"}},
        {"first-run-new-account",
         {"dashboard first-run page \"Creating New Account\": OK | I already have an "
          "account [OFNewAccountController]"}},
        {"first-run-existing-accounts",
         {"dashboard first-run page \"\": Edit | Log in with e-mail [OFExistingAccountController]"}},
        {"first-run-link-networks",
         {"[OFLinkSocialNetworksController]", "| Connect Fanbase | Connect Twitter"}},
        {"first-run-link-networks-linked",
         {"[OFLinkSocialNetworksController]", "| \u2713 Fanbase Connected | Connect Twitter"}},
        {"first-run-game-centre",
         {"dashboard first-run page \"\": Continue [OFGameCenterIntegrationController]"}},
        {"first-run-bootstrap", {"dashboard first-run page \"\": Retry | Close [OFDoBootstrapController]"}},
        {"first-run-web-approval", {"dashboard first-run page \"Approve OF\" [OFWebApprovalController]"}},
        {"dashboard-enable-online",
         {"dashboard first-run page \"\": Enable ZaruZudiv [OFEnableZaruZudivInDashboardController]"}},
        {"dashboard-choose-account", {"OFUseNewOrOldAccountController \"Choose Account\""}},
        {"account-email-login",
         {"dashboard first-run page \"\": Log In | Use Fanbase or Twitter | Create a new "
          "account [OFZaruZudivAccountLoginController]"}},
        {"dashboard-email-login",
         {"OFTabbedDashboardPageController \"\" OFZaruZudivAccountLoginController",
          "| Log In | Use Fanbase or Twitter | Create a new account | Choose Account"}},
        {"account-types",
         {"dashboard first-run page \"\": Fanbase | Twitter [OFSelectAccountTypeController]"}},
        {"account-twitter-login",
         {"dashboard first-run page \"Twitter\": Connect [OFTwitterAccountLoginController]"}},
        {"account-twitter-credential",
         {"dashboard first-run page \"\": Post | Not Now [OFTwitterExtendedCredentialController]"}},
        {"account-fanbase-credential",
         {"dashboard first-run page \"\": Log in with Fanbase | Skip "
          "[OFFanbaseExtendedCredentialController]"}},
        {"account-change-password", {"OFChangePasswordController \"Change Password\""}},
        {"account-secure", {"OFHttpCredentialsCreateController \"Secure Account\""}},
        {"account-change-email", {"OFChangeEmailController \"Change Email\""}},
        {"account-change-name", {"OFChangeNameController \"Change Name\""}},
        {"account-reset-password", {"OFResetPasswordController \"Reset Password\""}},
        // The player's own tab and the social pages.
        {"dashboard-profile", {"OFProfileController \"Marta's Profile\""}},
        {"dashboard-profile-flag", {"OFProfileController \"Marta's Profile\"", "| Yes, Report"}},
        {"dashboard-whos-playing", {"OFWhosPlayingController \"Who's Playing\""}},
        {"friend-picker", {"OFFriendPickerController \"Select Friend\""}},
        {"friend-picker-popover", {"SceneComposer \"Inbox\"", "OFFriendPickerController \"Select Friend\""}},
        {"dashboard-my-page", {"OFMyRuzezController \"My Ruzez\""}},
        {"dashboard-friends", {"OFFriendsController \"Ruzez Friends\""}},
        {"dashboard-find-user", {"OFFindUserController \"\"", "| Marta"}},
        {"profile-picture", {"OFSelectProfilePictureController \"Change Profile Picture\""}},
        {"friend-import", {"OFImportFriendsController \"Find Friends\""}},
        {"friend-import-message", {"OFFullScreenImportFriendsMessage \"Friends\""}},
        // Forums, chat and messages.
        {"dashboard-forums", {"OFForumTopicListController \"Forums & Chat\""}},
        {"dashboard-forum-threads", {"OFForumThreadListController \"General\""}},
        {"dashboard-forum-compose", {"OFPostNewMessage \"New Post\"", "typing into TextView"}},
        {"dashboard-forum-thread", {"OFForumThreadViewController \"Coast road at dusk\""}},
        {"dashboard-announcement", {"OFAnnouncementDetailController \"Winter tyres are in\""}},
        {"dashboard-announcements", {"OFAnnouncementBrowserController \"Announcements\""}},
        {"dashboard-chat-rooms",
         {"OFSelectChatRoomDefinitionController \"Chat Rooms\"", "| Last Visited Room"}},
        {"dashboard-lobby-tab", {"OFSelectChatRoomDefinitionController \"Chat Rooms\"", "| Weekend Cup"}},
        {"dashboard-chat-room-instances", {"OFSelectChatRoomInstanceController \"Racers\""}},
        {"dashboard-chat-room", {"OFChatRoomController \"Racers 1\"", "typing into TextField"}},
        {"dashboard-chat-room-long-line", {"OFChatRoomController \"Racers 1\"", "typing into TextField"}},
        {"dashboard-inbox", {"\"Inbox\"", "| Rules | Forum Posting"}},
        {"dashboard-message-center", {"OFInboxTopLevelController \"Inbox\""}},
        {"dashboard-conversations", {"\"IM Conversations\"", "| Bo Lindqvist | IM Conversation"}},
        {"dashboard-starred-threads", {"\"Starred Threads\"", "| Coast road at dusk"}},
        {"dashboard-starred-threads-empty",
         {"\"Starred Threads\" OFEmptyDataSetController", "| You haven't starred any forum threads."}},
        {"dashboard-conversation", {"OFConversationController \"Bo Lindqvist\"", "typing into OFTextView"}},
        {"dashboard-conversation-scripts", {"OFConversationController", "| Ann |", "typing into OFTextView"}},
        {"dashboard-conversation-thai", {"OFConversationController", "| Ann |"}},
        {"dashboard-conversation-long-name",
         {"OFConversationController \"Maximiliane Oberhauser-Lindqvist\"", "| Ann |"}},
        // Web pages in the dashboard.
        {"web-help", {"OFHelpController \"Help\""}},
        {"web-offline", {"OFHelpController \"Help\""}},
        {"web-nav", {"OFWebNavContentController \"Top Drivers\""}},
        {"web-application-description", {"OFApplicationDescriptionController \"Info\""}},
        // Challenges.
        {"dashboard-challenges", {"OFChallengeListController \"Challenges\""}},
        {"dashboard-challenge-detail", {"OFChallengeDetailController \"Challenge\""}},
        {"send-challenge", {"OFSendChallengeController \"Challenge Friends\""}},
        {"send-challenge-result", {"OFSendChallengeController \"Challenge Result\"", "| You won in 1:48!"}},
        {"challenge-completed", {"OFCompletedChallengeHeaderController \"Challenge Result\""}},
        // Settings.
        {"dashboard-settings", {"\"Settings\"", "| Online presence"}},
        {"dashboard-newsletter", {"OFNewsLetterController \"Newsletter\""}},
        {"dashboard-share-location", {"OFShareLocationController \"Location Sharing\""}},
        {"dashboard-remove-network", {"OFRemoveCredentialController \"Remove Fanbase\""}},
        {"dashboard-remove-device", {"OFRemoveDeviceFromAccountController", "| Remove and Log Out"}},
        // Invitations.
        {"invite-flow", {"OFSelectInviteTypeController \"Invite\""}},
        {"people-picker", {"OFSelectContactsToInviteController \"Invite Contacts\""}},
        {"invite-friends", {"\"Invite Friends\"", "| Friends To Invite"}},
        {"invite-compose", {"OFInviteFriendsController \"Compose Invite\""}},
        {"invite-sent", {"OFInviteCompleteController \"Sending Invite\""}},
        {"dashboard-invitations", {"OFInvitationsController \"Invitations\""}},
        {"dashboard-invitation", {"OFViewInviteController \"Invitation\""}},
        {"invite-notification", {"dashboard page \"\" [OFInviteNotificationController]", "| New Invitation"}},
    };
    return *claims;
}

// The running client's one line as it starts without a server, as the
// binary's does in every scene.
constexpr const char* kClientStartLine = "No server configured: the online client stays offline.";

// The lines a scene logs on purpose (a part of each), played as the binary
// plays it; any other line it logs fails it, as a stage's undeclared line
// does (docs/testing.md).
const std::map<std::string, std::vector<std::string>>& sceneLines() {
    static const auto* const lines = new std::map<std::string, std::vector<std::string>>{
        // What a script typing into the form waits for (UiHost::reportsTextOf).
        {"ui-form", {"ui-form: ready for typing", "ui-form: Name \"\""}},
        // The help page without a server, shown as offline on purpose.
        {"web-offline", {"no client or no server to ask for help.iphone; shown as offline"}},
        // The game tab's client has no server: a request it sends fails, and
        // the transport's own words go to the log (OFErrorText).
        {"dashboard-game-tab", {"Request failed: "}},
    };
    return *lines;
}

// Each scene, played once as the binary plays it, draws more than one colour and
// a picture no other scene draws (a scene that fell back to what is under
// it, or shows another scene's page, draws that picture again: the other
// scenes' reference pictures); a dashboard scene's UI covers a share of the
// screen (a dashboard that draws nothing leaves the game's frame as it
// was); a scene of the game's screens or the dashboard's shows the screen
// it claims (sceneClaims); each logs only the running client's start and
// what it declares (sceneLines); and what a player reads on it passes both
// of ScreenChecks.h's checks: every text stands out from what is behind it,
// and no control, picture or text is cut by an edge or drawn over; and
// what takes the keys is seen and on top (LayoutChecks.h, hiddenFocus).
class ScenePicture : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenePicture, IsItsOwnReadableAndUncutWithTheScreenItClaims) {
    VT_PLAY_APART();
    game::testing::RecordingSound sound;
    const app::SceneEntry& entry = *scenechecks::appScenes().find(GetParam());
    const PlayedScene played = playedScene(entry);
    ASSERT_GT(played.screenPixels, 0u) << "the scene was not made";
    EXPECT_GT(played.sampledColours, 1u);
    for (const auto& [other, picture] : referencePictures())
        EXPECT_TRUE(other == entry.name || picture != played.fingerprint) << "draws the picture of " << other;
    if (entry.group == app::kDashboardGroup) {
        EXPECT_GE(double(played.uiPixels), kLeastDashboardShare * double(played.screenPixels))
            << "the dashboard draws too little over the game's frame";
    }
    const auto claim = sceneClaims().find(entry.name);
    if (claim != sceneClaims().end()) {
        for (const std::string& part : claim->second)
            EXPECT_NE(played.shown.find(part), std::string::npos) << "claims " << part << ", shows:\n"
                                                                  << played.shown;
    } else if (entry.group == app::kGameScreensGroup || entry.group == app::kDashboardGroup) {
        ADD_FAILURE() << "no claim of what it shows; it shows:\n" << played.shown;
    }
    const auto declared = sceneLines().find(entry.name);
    const std::vector<std::string> none;
    const std::vector<std::string>& parts = declared != sceneLines().end() ? declared->second : none;
    std::set<std::string> matched;
    bool clientStarted = false;
    for (const std::string& line : played.logged) {
        bool known = line.find(kClientStartLine) != std::string::npos;
        clientStarted = clientStarted || known;
        for (const std::string& part : parts) {
            if (line.find(part) == std::string::npos) continue;
            matched.insert(part);
            known = true;
        }
        EXPECT_TRUE(known) << "a line the scene does not declare: " << line;
    }
    EXPECT_TRUE(clientStarted) << "the online client did not start as the binary's does";
    for (const std::string& part : parts) EXPECT_TRUE(matched.contains(part)) << "never logged: " << part;
    EXPECT_EQ(played.unreadable, "");
    EXPECT_EQ(played.cutOrOverdrawn, "");
    EXPECT_EQ(played.hiddenFocus, "");
}

INSTANTIATE_TEST_SUITE_P(AppScenes, ScenePicture, ::testing::ValuesIn(scenechecks::registeredScenes()),
                         scenechecks::sceneTestName);

// Each scene claimed or declared above is registered.
TEST(AppScenes, EveryClaimNamesARegisteredScene) {
    for (const auto& [name, claim] : sceneClaims())
        EXPECT_NE(scenechecks::appScenes().find(name), nullptr) << "no scene " << name;
    for (const auto& [name, lines] : sceneLines())
        EXPECT_NE(scenechecks::appScenes().find(name), nullptr) << "no scene " << name;
}

// The pictures the scenes' tests tell theirs from are unlike one another.
TEST(AppScenes, NoTwoReferencePicturesAreAlike) {
    ASSERT_EQ(referencePictures().size(), scenechecks::appScenes().entries().size())
        << "a scene without its reference picture";
    std::map<uint64_t, std::string> byPicture;
    for (const auto& [name, picture] : referencePictures()) {
        const auto [it, added] = byPicture.emplace(picture, name);
        EXPECT_TRUE(added) << name << " and " << it->second << " draw the same picture";
    }
}

}  // namespace
