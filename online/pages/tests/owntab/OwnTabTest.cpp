// The player's own tab against the test server, made by name as the
// dashboard makes it: the own page (the visit reported once, never in
// another player's context; the buttons by name; the badges and the tab's
// badge), the friends page (both tabs, the swipe-delete, the pending count
// moving and never below 0, another player's read-only list, the import
// page for an empty list), find user (nothing before a search, then the
// name from page 1) and the profile picture page (the rows ending with the
// default icon, a library picture uploaded as a 50 × 50 JPEG, a network
// chosen, and a refresh that never sees a change polling 3 times, 3 s
// apart on the stepped clock, then alerting).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/testing/TestContext.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFFindUserController.h"
#include "online/pages/social/OFFriendsController.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/social/OFMyRuzezController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFSelectProfilePictureController.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/community/OFUserSettingService.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/SquarePicture.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Application.h"

namespace {

using testserver::del;
using testserver::get;
using testserver::post;

core::Ref<OFUser> userRecord(int id, const std::string& name) {
    core::Ref<OFUser> user = OFUser::user();
    user->setResourceId(std::to_string(id));
    user->setName(name);
    return user;
}

class OwnTab : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        runProfileServices();
        registerRunning(OFUsersCredentialService::make(parts()));
        m_db = std::make_unique<OFOfflineDatabase>(m_dir.file("offline.db"));
        m_users = OFUserService::make(*m_db, parts().context);
        m_users->attach(parts().provider, parts().front);
        registerRunning(m_users);
        for (const char* key : {ZaruZudivKeys::kPendingFriendsCount, ZaruZudivKeys::kUnreadIMCount,
                                ZaruZudivKeys::kUnreadPostCount, ZaruZudivKeys::kUnreadInviteCount})
            core::UserDefaults::standard().setInteger(key, 0);
        m_context.userId = std::to_string(m_user);
        m_context.user = userRecord(m_user, "Ann");
        m_bob = srv().model().addUser("Bob");
        m_cy = srv().model().addUser("Cy");
        m_dee = srv().model().addUser("Dee");
    }
    // Lets pushes and pops finish (the stage's manual clock), then waits
    // for the requests they started.
    bool settle() {
        stage().driver().advance(1.0);
        return waitLoaded();
    }
    // Settled, and every request the page made has reached the server and
    // been answered: what the server has not seen by now was never asked.
    bool quiet() { return settle() && net::testing::runUntilNoConnectionLoads(); }
    template <class Page>
    Page* top() {
        return dynamic_cast<Page*>(stage().page());
    }
    size_t depth() { return stage().navigation()->viewControllers().size(); }
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // The names in the list's "User" rows, in order (not the pagination row).
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (const std::string& row : rowTexts())
            if (row.rfind("No More To Load", 0) != 0) shown.push_back(row.substr(0, row.find(" | ")));
        return shown;
    }
    OFFriendsController* showFriends() {
        show(OFFriendsController::kName);
        EXPECT_TRUE(settle());
        return top<OFFriendsController>();
    }
    void follow(int follower, int followed) { srv().model().social().follow(follower, followed); }

    core::testing::TempDir m_dir;
    std::unique_ptr<OFOfflineDatabase> m_db;
    core::Ref<OFUserService> m_users;
    clienttesting::TestContext m_context;
    clienttesting::CurrentContext m_current{m_context};
    int m_bob = 0, m_cy = 0, m_dee = 0;
};

// --- the own page -------------------------------------------------------------------------------

TEST_F(OwnTab, TheOwnPageReportsTheVisitOnceAndItsButtonsOpenRegisteredPagesByName) {
    registerRunning(OFClientApplicationService::make(parts()));  // the games page a button opens
    registerRunning(OFUserSettingService::make(parts()));        // the settings page
    show(OFMyRuzezController::kName);
    ASSERT_TRUE(settle());
    auto* page = top<OFMyRuzezController>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->buttons().size(), 5u);
    EXPECT_TRUE(page->friendsPlayingStrip()->isHidden()) << "no line about friends, no empty strip";
    // The visit is reported without an answer awaited: the page shows without
    // waiting for it, so the report may reach the server after the page settled.
    EXPECT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return srv().log().count(get("profiles/viewed_own")) > 0; }));
    EXPECT_EQ(srv().log().count(get("profiles/viewed_own")), 1u);

    struct Case {
        size_t button;
        const char* pushed;  // the page's title after the push; null: nothing pushed (no such page yet)
    } cases[] = {
        {4, "Ruzez Friends"}, {3, OFMyRuzezController::kMyGamesTitle}, {1, "Settings"},  // "UserSetting"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        stage().driver().tap(page->buttons()[c.button].get());
        ASSERT_TRUE(settle());
        if (!c.pushed) {
            EXPECT_EQ(depth(), 1u);
            continue;
        }
        ASSERT_EQ(depth(), 2u);
        EXPECT_EQ(stage().page()->navigationItem()->title(), c.pushed);
        stage().navigation()->popViewControllerAnimated(false);
        ASSERT_TRUE(settle());
    }
    ASSERT_TRUE(quiet());
    EXPECT_EQ(srv().log().count(get("profiles/viewed_own")), 1u) << "shown again, no second report";
}

TEST_F(OwnTab, InAnotherPlayersContextTheOwnPageReportsNoVisit) {
    show(OFProfileController::kName);
    ASSERT_TRUE(settle());
    core::Ref<ui::ViewController> own = OFDashboard::loadController(OFMyRuzezController::kName);
    ASSERT_NE(own, nullptr);
    stage().navigation()->pushViewController(own.get(), false, userRecord(m_bob, "Bob").get());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(top<OFMyRuzezController>()->reportedOwnProfileView()) << "the page has decided";
    ASSERT_TRUE(quiet());
    EXPECT_EQ(srv().log().count(get("profiles/viewed_own")), 0u);
}

// The tab's badge is the pending friends plus the unread inbox items, as
// their notifications come; a count below 0 reads 0.
TEST_F(OwnTab, TheTabBadgeIsPendingFriendsPlusUnreadInbox) {
    core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
    core::Ref<OFTabbedDashboardController> dashboard = OFTabbedDashboardController::dashboardInCode();
    ASSERT_NE(dashboard, nullptr);
    stage().window()->addSubview(dashboard->view());
    dashboard->setOnlineMode();
    dashboard->showTabViewControllerNamed(OFTabbedDashboardController::kTabMyRuzez);
    auto* page = dynamic_cast<OFMyRuzezController*>(dashboard->navigationController()->topViewController());
    ASSERT_NE(page, nullptr) << "the tab's root is the own page";
    OFTabBarItem* tab = dashboard->tabBar()->items()[1].get();

    ZaruZudiv::setPendingFriendsCount(2);
    ZaruZudiv::setUnreadIMCount(3);
    EXPECT_EQ(page->friendsBadge()->value(), 2);
    EXPECT_EQ(page->inboxBadge()->value(), 3);
    EXPECT_EQ(tab->badgeView()->valueText(), "5");
    ZaruZudivNotifications::postPendingFriendsCountChangedTo(-4);
    EXPECT_EQ(page->friendsBadge()->value(), 0);
    EXPECT_EQ(tab->badgeView()->valueText(), "3");
    dashboard->view()->removeFromSuperview();
}

// --- friends ------------------------------------------------------------------------------------

TEST_F(OwnTab, TheLocalPlayersFriendsAndPendingTabs) {
    follow(m_user, m_cy);
    follow(m_user, m_bob);
    follow(m_bob, m_user);  // followed back: a friend, not a request
    follow(m_dee, m_user);
    OFFriendsController* page = showFriends();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Ruzez Friends");
    EXPECT_EQ(names(), (std::vector<std::string>{"Bob", "Cy"}));
    EXPECT_EQ(page->friendCount(), 2);
    ASSERT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Add);
    screenshot(testFile("friends.png"));

    page->onFollowersSelected();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(names(), std::vector<std::string>{"Dee"});
    EXPECT_EQ(ZaruZudiv::pendingFriendsCount(), 1) << "the Pending tab's total";
    auto* header = dynamic_cast<OFFriendsHeaderController*>(page->tableHeaderController());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isForLocalUser());
    ASSERT_EQ(header->tabBar()->items().size(), 2u);
    EXPECT_EQ(header->tabBar()->items()[1]->badgeView()->valueText(), "1") << "the Pending tab's badge";
    ASSERT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Edit);
    page->toggleEditing();
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Done);
}

// A swipe-delete acts at once: DELETE users/<id>/following.xml (with
// "follower" on the Pending tab), then the list again.
TEST_F(OwnTab, ASwipeDeleteRemovesAFriendWhoFollowingBackBecomesPending) {
    follow(m_user, m_bob);
    follow(m_user, m_cy);
    follow(m_bob, m_user);
    OFFriendsController* page = showFriends();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(names(), (std::vector<std::string>{"Bob", "Cy"}));
    ui::TableView* table = stage().table();
    ASSERT_TRUE(page->tableViewCanEditRowAtIndexPath(table, {0, 0}));
    page->tableViewCommitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(stage().waitUntil([&] { return srv().log().count(get("users.xml")) >= 2; }));
    ASSERT_TRUE(waitLoaded());
    const testserver::LogEntry removal =
        srv().log().only(del("users/" + std::to_string(m_bob) + "/following.xml"));
    EXPECT_EQ(removal.param("follower"), nullptr);
    EXPECT_EQ(names(), std::vector<std::string>{"Cy"});
    EXPECT_EQ(ZaruZudiv::pendingFriendsCount(), 1) << "Bob still follows the player";
}

// The last request going while the player has no friends switches to the
// Friends tab; a stale count never goes below 0, nor does the friend count.
TEST_F(OwnTab, RemovingRequestsKeepsTheCountsAtOrAboveZero) {
    follow(m_bob, m_user);
    follow(m_cy, m_user);
    OFFriendsController* page = showFriends();
    ASSERT_NE(page, nullptr);
    page->onFollowersSelected();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(names(), (std::vector<std::string>{"Bob", "Cy"}));
    ASSERT_EQ(ZaruZudiv::pendingFriendsCount(), 2);

    ZaruZudiv::setPendingFriendsCount(0);  // another page has already counted them
    page->tableViewCommitEditingStyle(stage().table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_TRUE(stage().waitUntil([&] { return srv().log().count(del("users/:id/following.xml")) == 1; }));
    ASSERT_TRUE(waitLoaded());
    EXPECT_NE(srv().log().only(del("users/:id/following.xml")).param("follower"), nullptr);
    EXPECT_GE(ZaruZudiv::pendingFriendsCount(), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"Cy"});
    ASSERT_EQ(ZaruZudiv::pendingFriendsCount(), 1) << "the reload's total";

    page->tableViewCommitEditingStyle(stage().table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_TRUE(stage().waitUntil([&] { return srv().log().count(del("users/:id/following.xml")) == 2; }));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(page->curTabType(), OFFriendsController::kFriendsTab) << "no friends and no requests left";
    EXPECT_EQ(ZaruZudiv::pendingFriendsCount(), 0);

    for (int i = 0; i < 2; ++i) ZaruZudivNotifications::postRemoveFriend(*userRecord(m_bob, "Bob"));
    EXPECT_EQ(page->friendCount(), 0);
}

TEST_F(OwnTab, AnotherPlayersFriendsAreReadOnlyAndAnEmptyOwnListOffersImport) {
    follow(m_bob, m_cy);
    show(OFProfileController::kName);
    ASSERT_TRUE(settle());
    core::Ref<ui::ViewController> loaded = OFDashboard::loadController(OFFriendsController::kName);
    stage().navigation()->pushViewController(loaded.get(), false, userRecord(m_bob, "Bob").get());
    ASSERT_TRUE(settle());
    auto* bobs = top<OFFriendsController>();
    ASSERT_NE(bobs, nullptr);
    EXPECT_EQ(bobs->title(), "Friends");
    EXPECT_EQ(names(), std::vector<std::string>{"Cy"});
    EXPECT_EQ(bobs->tableHeaderController(), nullptr) << "no tabs";
    EXPECT_EQ(bobs->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_FALSE(bobs->tableViewCanEditRowAtIndexPath(stage().table(), {0, 0}));

    stage().navigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(settle());
    core::Ref<ui::ViewController> mine = OFDashboard::loadController(OFFriendsController::kName);
    stage().navigation()->pushViewController(mine.get(), false);
    ASSERT_TRUE(settle());
    auto* own = top<OFFriendsController>();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(dynamic_cast<OFImportFriendsController*>(own->emptyDataSetController()), nullptr)
        << "the player follows nobody: the import page";
}

// --- find user ----------------------------------------------------------------------------------

TEST_F(OwnTab, FindUserAsksNothingBeforeASearchThenTheNameFromPageOne) {
    show(OFFindUserController::kName);
    ASSERT_TRUE(settle());
    auto* page = top<OFFindUserController>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(srv().log().count(get("users.xml")), 0u);
    EXPECT_EQ(page->emptyDataSetMessage(),
              std::optional<std::string>(OFFindUserController::kNotLoadedYetMessage));
    auto* header = dynamic_cast<OFFindUserHeaderController*>(page->tableHeaderController());
    ASSERT_NE(header, nullptr);
    ui::SearchBar* bar = header->searchBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->delegate(), static_cast<ui::SearchBarDelegate*>(page));

    struct Case {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"e", {"Tester", "Dee"}},  // the server's first player, "Tester", is another player
        {"B", {"Bob"}},
        {"zz", {}},
        {"", {"Tester", "Bob", "Cy", "Dee"}},  // an empty text is still sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar->setText(c.text);
        page->searchBarSearchButtonClicked(bar);
        ASSERT_TRUE(waitLoaded());
        const testserver::LogEntry last = srv().log().all(get("users.xml")).back();
        ASSERT_NE(last.param("name"), nullptr);
        EXPECT_EQ(last.paramValue("name"), c.text);
        EXPECT_EQ(last.paramValue("page"), "1");
        if (c.found.empty())
            EXPECT_EQ(page->emptyDataSetMessage(),
                      std::optional<std::string>(OFFindUserController::kNoMatchMessage));
        else
            EXPECT_EQ(names(), c.found);
    }
}

// A found player opens their profile, by a tap at the row's middle or on
// their picture.
TEST_F(OwnTab, AFoundPlayerOpensTheirProfileFromTheRowOrItsPicture) {
    show(OFFindUserController::kName);
    ASSERT_TRUE(settle());
    auto* page = top<OFFindUserController>();
    ASSERT_NE(page, nullptr);
    auto* header = dynamic_cast<OFFindUserHeaderController*>(page->tableHeaderController());
    ASSERT_NE(header, nullptr);
    header->searchBar()->setText("B");
    page->searchBarSearchButtonClicked(header->searchBar());
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(names(), std::vector<std::string>{"Bob"});
    for (const dashboardtesting::RowSpot spot : dashboardtesting::kRowSpots) {
        SCOPED_TRACE(dashboardtesting::rowSpotName(spot));
        ASSERT_TRUE(tapRow(0, 0, spot));
        ASSERT_TRUE(settle());
        auto* profile = top<OFProfileController>();
        ASSERT_NE(profile, nullptr);
        OFUser* shown = stage().navigation()->currentUser();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name(), "Bob");
        stage().navigation()->popViewControllerAnimated(false);
        ASSERT_TRUE(settle());
        ASSERT_EQ(top<OFFindUserController>(), page);
    }
}

// --- the profile picture ------------------------------------------------------------------------

class OwnTabPicture : public OwnTab {
protected:
    OFSelectProfilePictureController* showPictures() {
        core::Ref<OFSelectProfilePictureController> loaded =
            OFPages::load<OFSelectProfilePictureController>();
        auto* page = loaded.get();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        page->setPictureFolder(m_dir.file("pictures"));
        show(page);
        EXPECT_TRUE(settle());
        return page;
    }
    // A 400 × 300 picture in the player's pictures folder: red on its left
    // half, dark on its right.
    // A 4 × 3 picture whose left half is red, as a PNG or as a JPEG.
    enum class Format { Png, Jpeg };
    void writeSplitPicture(Format format = Format::Png, int width = 400) {
        const int height = width * 3 / 4;
        std::vector<uint8_t> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rgba.insert(rgba.end(), {uint8_t(x < width / 2 ? 250 : 10), 40, 90, 255});
        std::filesystem::create_directories(m_dir.file("pictures"));
        const size_t stride = size_t(width) * 4;
        if (format == Format::Png) {
            ASSERT_TRUE(
                gfx::writePngFile(m_dir.file("pictures/road.png"), rgba.data(), width, height, 4, stride));
            return;
        }
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(gfx::encodeJpeg(rgba.data(), width, height, 4, stride, 0.9f, &jpeg));
        std::ofstream(m_dir.file("pictures/road.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    // The player's last upload is the 50 × 50 JPEG of the split picture's
    // centred square, and the player's picture is the uploaded one.
    void expectCentredSquareUploaded() {
        const auto upload = srv().model().pictures().lastUpload(m_user);
        ASSERT_TRUE(upload.has_value());
        EXPECT_EQ(upload->width, 50);
        EXPECT_EQ(upload->height, 50);
        const auto decoded = gfx::Image::imageWithData(upload->jpeg.data(), upload->jpeg.size());
        ASSERT_NE(decoded, nullptr);
        EXPECT_GT(decoded->pixel(5, 25)[0], 200) << "the square's left half is the picture's red middle-left";
        EXPECT_LT(decoded->pixel(44, 25)[0], 60);
        EXPECT_EQ(m_context.user->profilePictureSource(), "Upload");
        EXPECT_NE(m_context.user->profilePictureUrl().find("upload.jpg"), std::string::npos);
    }
    // Runs the main loop until `count` credential downloads have come.
    bool downloads(size_t count) {
        return stage().waitUntil([&] { return srv().log().count(get("profile_picture")) >= count; }) &&
               srv().log().count(get("profile_picture")) == count;
    }
};

TEST_F(OwnTabPicture, TheRowsEndWithTheDefaultIconMarkedForAPlayerWithoutAPicture) {
    m_context.user->setText("profile_picture_source", "Upload");
    OFSelectProfilePictureController* page = showPictures();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), OFSelectProfilePictureController::kTitle);
    const std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 4u) << "the own picture, two networks and the default icon";
    EXPECT_EQ(rows.front(), OFProfilePictureCell::kOwnPictureText);
    EXPECT_EQ(rows.back(), OFProfilePictureCell::kDefaultIconText);
    std::vector<bool> marked;
    for (int row = 0; row < 4; ++row) {
        auto* cell = dynamic_cast<OFProfilePictureCell*>(stage().table()->cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        marked.push_back(!cell->checkmark()->isHidden());
    }
    EXPECT_EQ(marked, (std::vector<bool>{false, false, false, true}));
}

// A picture from the library goes up as the 50 × 50 JPEG of its centred
// square; then only the own picture is waited for, and the player's
// picture becomes the uploaded one.
TEST_F(OwnTabPicture, ALibraryPictureUploadsAsA50By50JpegOfItsCentredSquare) {
    writeSplitPicture();
    OFSelectProfilePictureController* page = showPictures();
    ASSERT_NE(page, nullptr);

    tapRow(0);  // "Choose your own!": no camera, straight to the library
    ASSERT_NE(page->imagePicker(), nullptr);
    ASSERT_TRUE(page->imagePicker()->pickPictureAtIndex(0));
    EXPECT_EQ(page->imagePicker(), nullptr) << "the picker is gone";
    ASSERT_TRUE(downloads(2));
    ASSERT_TRUE(waitLoaded());

    expectCentredSquareUploaded();
    // Encoded at the upload's quality, 0.7: the very bytes of that encoding.
    const auto picture = gfx::Image::imageWithContentsOfFile(m_dir.file("pictures/road.png"));
    ASSERT_NE(picture, nullptr);
    std::vector<uint8_t> atQuality;
    ASSERT_TRUE(gfx::encodeCentredSquareJpeg(*picture, 50, 0.7f, &atQuality, nullptr));
    EXPECT_TRUE(srv().model().pictures().lastUpload(m_user)->jpeg ==
                std::string(atQuality.begin(), atQuality.end()));
    EXPECT_EQ(srv().log().count(post("profile_picture/refresh")), 1u);
    EXPECT_TRUE(page->refreshButton()->isEnabled());
    EXPECT_EQ(shownAlert(), nullptr);
}

// A large photo is decoded reduced (to no less than twice the upload's
// side) and still goes up as the same centred square.
TEST_F(OwnTabPicture, ALargeJpegIsPickedReducedAndUploadsTheSameSquare) {
    writeSplitPicture(Format::Jpeg, 1600);
    OFSelectProfilePictureController* page = showPictures();
    ASSERT_NE(page, nullptr);
    tapRow(0);
    ASSERT_NE(page->imagePicker(), nullptr);
    EXPECT_EQ(page->imagePicker()->minimumPictureSide(), 2 * OFSelectProfilePictureController::kUploadSide);
    ASSERT_TRUE(page->imagePicker()->pickPictureAtIndex(0));
    ASSERT_TRUE(downloads(2));
    ASSERT_TRUE(waitLoaded());
    expectCentredSquareUploaded();
}

TEST_F(OwnTabPicture, ALinkedNetworkBecomesTheSourceAndAFailedChoiceChangesNothing) {
    srv().model().account().linkCredential(m_user, "fbauth");
    OFSelectProfilePictureController* page = showPictures();
    ASSERT_NE(page, nullptr);
    tapRow(1);  // Fanbase, linked
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(srv().log().count(post("profile_picture/select/fbauth")), 1u);
    EXPECT_EQ(m_context.user->profilePictureSource(), "FbauthCredential");
    EXPECT_TRUE(m_context.user->usesFanbaseProfilePicture());

    srv().on(post("profile_picture/select/:type")).reply(testserver::Reply::status(500));
    const std::string before = m_context.user->profilePictureUrl();
    tapRow(3);  // the default icon
    ASSERT_TRUE(waitLoaded());
    ui::AlertView* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), OFSelectProfilePictureController::kSaveFailedMessage);
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(m_context.user->profilePictureSource(), "FbauthCredential");
    EXPECT_EQ(m_context.user->profilePictureUrl(), before);
}

// Pictures that never change: three downloads kRefreshInterval apart on the
// stepped clock, none sooner, then the list, the alert and the button back.
TEST_F(OwnTabPicture, ARefreshThatNeverChangesPollsThreeTimesThreeSecondsApartThenAlerts) {
    srv().model().account().linkCredential(m_user, "fbauth");
    srv().model().pictures().freeze(true);
    OFSelectProfilePictureController* page = showPictures();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(srv().log().count(get("profile_picture")), 1u);

    page->clickedRefresh();
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    ASSERT_TRUE(downloads(2)) << "the first download follows the refresh request";
    for (size_t download = 3; download <= 4; ++download) {
        ASSERT_TRUE(stage().waitUntil([page] { return page->isWaitingToRedownload(); }));
        stage().driver().advance(OFSelectProfilePictureController::kRefreshInterval - 0.5);
        ASSERT_TRUE(laterRequestAnswered());
        ASSERT_TRUE(downloads(download - 1)) << "not before the interval";
        stage().driver().advance(1.0);
        ASSERT_TRUE(downloads(download));
    }
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(page->refreshCount(), OFSelectProfilePictureController::kMaxDownloadsPerRefresh);
    EXPECT_EQ(shownAlert()->message(), OFSelectProfilePictureController::kRefreshFailedMessage);
    EXPECT_TRUE(page->refreshButton()->isEnabled());
    stage().driver().advance(10);
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(get("profile_picture")), 4u) << "no fourth download";
    shownAlert()->dismissWithClickedButtonIndex(0, false);
}

// On a large screen the library opens in a popover pointing at the own
// picture's row, not over the dashboard. A touch outside closes it: the page
// hears it and lets the picker go, and nothing is sent. Opened again, a pick
// closes the popover and uploads as on a small screen.
class LargeScreenPicture : public OwnTabPicture {
protected:
    ui::testing::DriverOptions stageOptions() const override { return largeScreen(); }

    // The picture page with "Choose your own!" tapped over a library of one picture.
    OFSelectProfilePictureController* pageWithLibraryTapped() {
        writeSplitPicture();
        OFSelectProfilePictureController* page = showPictures();
        if (page) tapRow(0);
        return page;
    }
};

TEST_F(LargeScreenPicture, TheLibraryOpensInAPopoverThatATouchOutsideClosesAndAPickUploadsFrom) {
    OFSelectProfilePictureController* page = pageWithLibraryTapped();
    ASSERT_NE(page, nullptr);
    core::Ref<ui::Popover> popover = core::keepAlive(page->imagePickerPopoverController());
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->contentViewController(), page->imagePicker());
    ui::ViewController* root = OFDashboard::getRootController();
    EXPECT_EQ(root ? root->modalViewController() : nullptr, nullptr) << "not over the dashboard";
    EXPECT_EQ(stage().navigation()->modalViewController(), nullptr);
    auto* row = dynamic_cast<OFProfilePictureCell*>(stage().table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    const gfx::Rect anchor =
        row->credentialImageView()->convertRectToView(row->credentialImageView()->bounds(), nullptr);
    ASSERT_NE(popover->panelView(), nullptr);
    EXPECT_FALSE(
        popover->panelView()->convertRectToView(popover->panelView()->bounds(), nullptr).intersects(anchor))
        << "the panel leaves the row's picture in view";
    screenshot(testFile("profile-picture-popover.png"));

    stage().driver().tap(gfx::Point{740, 1000});  // far from the panel
    stage().driver().advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(page->imagePickerPopoverController(), nullptr) << "the page heard the popover close";
    EXPECT_EQ(page->imagePicker(), nullptr);
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_FALSE(srv().model().pictures().lastUpload(m_user).has_value());
    EXPECT_EQ(srv().log().count(post("profile_picture/refresh")), 0u);

    tapRow(0);
    popover = core::keepAlive(page->imagePickerPopoverController());
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(page->imagePicker()->pickPictureAtIndex(0));
    EXPECT_EQ(page->imagePickerPopoverController(), nullptr);
    EXPECT_EQ(page->imagePicker(), nullptr);
    stage().driver().advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    ASSERT_TRUE(downloads(2));
    ASSERT_TRUE(waitLoaded());
    expectCentredSquareUploaded();
    EXPECT_EQ(shownAlert(), nullptr);
}

// The dashboard turning to another orientation closes the popover (the
// picker goes, nothing is sent); a notice naming the same orientation, or
// missing one, leaves it open.
TEST_F(LargeScreenPicture, TurningTheDashboardClosesThePopover) {
    OFSelectProfilePictureController* page = pageWithLibraryTapped();
    ASSERT_NE(page, nullptr);
    core::Ref<ui::Popover> popover = core::keepAlive(page->imagePickerPopoverController());
    ASSERT_NE(popover, nullptr);
    constexpr int kPortrait = int(ui::Orientation::Portrait),
                  kLandscape = int(ui::Orientation::LandscapeLeft);
    ZaruZudivNotifications::postDashboardOrientationChanged(kPortrait, kPortrait);
    core::NotificationCenter::defaultCenter().postNotificationName(
        OFNSNotificationDashboardOrientationChanged, nullptr,
        core::Value(core::Value::Dictionary{{OFNSNotificationInfoNewOrientation, kLandscape}}));
    stage().driver().advance(1);
    EXPECT_TRUE(popover->isPopoverVisible()) << "no change of orientation";
    EXPECT_EQ(page->imagePickerPopoverController(), popover.get());

    ZaruZudivNotifications::postDashboardOrientationChanged(kLandscape, kPortrait);
    stage().driver().advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(page->imagePickerPopoverController(), nullptr);
    EXPECT_EQ(page->imagePicker(), nullptr);
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_FALSE(srv().model().pictures().lastUpload(m_user).has_value());
    EXPECT_EQ(srv().log().count(post("profile_picture/refresh")), 0u);
}

}  // namespace
