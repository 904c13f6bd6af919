// The checked-in interface files as the bundle holds them (assets/ui copied
// into ui/): every file loads without a log line, and its page connects the
// outlets, tags and actions the pages that load it rely on. The dashboard's
// page classes are stood in for by one recording controller registered
// under their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/navigation/ViewController.h"

namespace {

using core::Ref;

constexpr char kMessageView[] = "messageView";
constexpr char kOfflineButton[] = "offlineButton";
constexpr char kMessageLabel[] = "messageLabel";
constexpr char kMessageTitleLabel[] = "messageTitleLabel";
constexpr char kContinueButton[] = "continueButton";
constexpr char kOfflinePressed[] = "offlinePressed";
constexpr char kClickedContinue[] = "clickedContinue";

// Records what the file connects to it by name.
class PageStandIn : public ui::ViewController {
public:
    template <const char* Name>
    void setOutlet(ui::View* view) {
        outlets[Name] = Ref<ui::View>(view);
    }
    template <const char* Name>
    void act() {
        ++actions[Name];
    }
    std::map<std::string, Ref<ui::View>> outlets;
    std::map<std::string, int> actions;
};

// The shell's root: its container and dimming overlay.
class RootStandIn : public ui::ViewController {
public:
    void setContainerView(ui::View* view) { container = Ref<ui::View>(view); }
    void setBgOverlay(ui::View* view) { overlay = Ref<ui::View>(view); }
    Ref<ui::View> container, overlay;
};

// The shell's frame and strip (views whose files hold one object).
class ShellViewStandIn : public ui::View {
public:
    void setRoundedCorners(bool rounded) { roundedCorners = rounded; }
    bool roundedCorners = true;
};

struct Outlet {
    const char* name;
    int32_t tag;
    bool isButton;  // else a label
};

struct Action {
    int32_t tag;
    const char* name;
};

struct FileCase {
    const char* file;  // without .layout
    const char* className;
    std::vector<Outlet> outlets;
    std::vector<Action> actions;
};

const std::vector<FileCase>& fileCases() {
    static const std::vector<FileCase> cases = {
        {"DeadEndErrorControllerOf",
         "OFDeadEndErrorController",
         {{kMessageView, 1, false}, {kOfflineButton, 3, true}},
         {{3, kOfflinePressed}}},
        {"MustBeOnlineErrorControllerOf",
         "OFMustBeOnlineErrorController",
         {{kMessageView, 1, false}, {kOfflineButton, 3, true}},
         {{3, kOfflinePressed}}},
        {"ServerMaintenanceNoticeControllerOf",
         "OFServerMaintenanceNoticeController",
         {{kMessageView, 1, false}, {kOfflineButton, 3, true}},
         {{3, kOfflinePressed}}},
        {"EmptyDataSetControllerOf", "OFEmptyDataSetController", {{kMessageView, 1, false}}, {}},
        {"ShowMessageAndReturnControllerOf",
         "OFShowMessageAndReturnController",
         {{kMessageTitleLabel, 1, false}, {kMessageLabel, 2, false}, {kContinueButton, 3, true}},
         {{3, kClickedContinue}}},
    };
    return cases;
}

// The toolkit's classes and the stand-ins under the dashboard's names.
ui::ClassRegistry& registry() {
    static ui::ClassRegistry* r = [] {
        auto* made = new ui::ClassRegistry;
        ui::registerUiClasses(*made);
        ui::registerControlClasses(*made);
        made->add<PageStandIn, ui::ViewController>("OFDeadEndErrorController")
            .outlet(kMessageView, &PageStandIn::setOutlet<kMessageView>)
            .outlet(kOfflineButton, &PageStandIn::setOutlet<kOfflineButton>)
            .action(kOfflinePressed, &PageStandIn::act<kOfflinePressed>);
        made->add<RootStandIn, ui::ViewController>("OFRootController")
            .outlet("containerView", &RootStandIn::setContainerView)
            .outlet("bgOverlay", &RootStandIn::setBgOverlay);
        made->add<ShellViewStandIn, ui::View>("OFContentFrameView")
            .property("roundedCorners", &ShellViewStandIn::setRoundedCorners);
        made->add<ShellViewStandIn, ui::View>("OFBannerFrame");
        for (const char* errorScreen :
             {"OFMustBeOnlineErrorController", "OFServerMaintenanceNoticeController"})
            made->add<PageStandIn, ui::ViewController>(errorScreen)
                .outlet(kMessageView, &PageStandIn::setOutlet<kMessageView>)
                .outlet(kOfflineButton, &PageStandIn::setOutlet<kOfflineButton>)
                .action(kOfflinePressed, &PageStandIn::act<kOfflinePressed>);
        made->add<PageStandIn, ui::ViewController>("OFEmptyDataSetController")
            .outlet(kMessageView, &PageStandIn::setOutlet<kMessageView>);
        made->add<PageStandIn, ui::ViewController>("OFShowMessageAndReturnController")
            .outlet(kMessageLabel, &PageStandIn::setOutlet<kMessageLabel>)
            .outlet(kMessageTitleLabel, &PageStandIn::setOutlet<kMessageTitleLabel>)
            .outlet(kContinueButton, &PageStandIn::setOutlet<kContinueButton>)
            .action(kClickedContinue, &PageStandIn::act<kClickedContinue>);
        return made;
    }();
    return *r;
}

const std::string kUiFolder = std::string(core::Bundle::buildAssetsPath()) + "/ui";

TEST(InterfaceFiles, EveryFileInTheBundleHasItsChecks) {
    std::set<std::string> bundled, checked;
    for (const auto& f : std::filesystem::directory_iterator(kUiFolder))
        if (f.path().extension() == ".layout") bundled.insert(f.path().stem().string());
    for (const FileCase& c : fileCases()) checked.insert(c.file);
    // The status banners' files: the dashboard's banner tests load them and
    // draw through every outlet.
    for (const char* banner : {"NotificationViewOf", "ServerNotificationViewOf",
                               "AchievementNotificationViewOf", "ChallengeNotificationViewOf"})
        checked.insert(banner);
    // The segmented page header: the dashboard's frame tests load it through
    // the controller loader and check its segments.
    checked.insert("TabbedPageHeaderControllerOf");
    // The select-user widget's section header: the dashboard's wired table
    // tests load it through the controller loader and check its title label.
    checked.insert("SelectUserWidgetHeaderOf");
    // The dashboard shell's root, content frame and banner strip (below).
    for (const char* shell : {"RootControllerOf", "ContentFrameOf", "BannerFrameOf"}) checked.insert(shell);
    // The loading screen, the common cells and the plain table header: the
    // shell pages' suite (online/pages/tests/shell) loads them through the
    // controller loader with their own classes and checks every outlet.
    for (const char* shell : {"LoadingControllerOf", "DefaultLeadingCellOf", "PlainMessageTrailingCellOf",
                              "TrailingViewAllCellOf", "PlainTableHeaderControllerOf"})
        checked.insert(shell);
    // The tabbed dashboard: the dashboard's frame tests load it through the
    // controller loader with its own class (the host view, the strip, the
    // tabs below it).
    checked.insert("TabbedDashboardControllerOf");
    // The friend-import pages: the friends suite (online/pages/tests/friends)
    // loads them through the controller loader with their own classes and
    // presses their buttons and reads their label.
    for (const char* friends : {"ImportFriendsControllerOf", "FullscreenImportFriendsMessageControllerOf",
                                "HeaderedFullscreenImportFriendsMessageControllerOf"})
        checked.insert(friends);
    // The achievement list's rows: the game pages' suite (online/pages/tests/game)
    // loads them through the controller loader with their own classes and checks every outlet.
    for (const char* row : {"AchievementProgressionListCellOf", "AchievementCompareListCellOf",
                            "AchievementProgressionListLeadingCellOf"})
        checked.insert(row);
    // The profile page, the player rows, who is playing's section header and
    // the comparison user view: the social pages' suite (online/pages/tests/
    // social) loads each with its own class, without a log line, and reads
    // through its outlets.
    for (const char* social :
         {"ProfileControllerOf", "UserCellOf", "SelectableUserCellOf", "WhosPlayingCellOf",
          "WhosPlayingSectionHeaderViewOf", "ProfileComparisonUserOf"})
        checked.insert(social);
    // The friends page's tab header and the profile picture page's header:
    // the own tab's suite (online/pages/tests/owntab) shows both pages, which
    // load them through the controller loader (the tabs switch through the
    // header's outlet).
    for (const char* ownTab : {"FriendsHeaderControllerOf", "SelectProfilePictureHeaderOf"})
        checked.insert(ownTab);
    // The overlay announcing an invitation: the invitations' suite
    // (online/pages/tests/invites) shows it through the controller loader
    // with its own class, reads every outlet and taps its dismiss button.
    checked.insert("InviteNotificationControllerOf");
    // The secure-account form: the settings suite (online/pages/tests/
    // settings) loads it through the controller loader with its own class,
    // fills its fields by tag and sends it with its button.
    checked.insert("HttpCredentialsCreateControllerOf");
    // The plain lists' section header: the settings suite shows the page,
    // whose headers load it by name, and checks each header's tag-1 title
    // and its opaque band over the rows scrolling under it.
    checked.insert("PlainTableSectionHeaderOf");
    // The account chooser's header and footer: the settings suite shows the
    // page, which loads both by name with itself as their owner, and presses
    // the footer's button through its outlet.
    for (const char* chooser : {"UseNewOrOldAccountHeaderOf", "UseNewOrOldAccountFooterOf"})
        checked.insert(chooser);
    EXPECT_EQ(bundled, checked);
}

TEST(InterfaceFiles, PagesConnectTheirOutletsTagsAndActions) {
    const Ref<core::Bundle> bundle = core::Bundle::bundleWithPath(core::Bundle::buildAssetsPath());
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.file);
        core::LogCapture log;
        const auto objects = ui::Layout::load(*bundle, c.file, nullptr, registry());
        ASSERT_TRUE(objects.has_value());
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        auto* page = dynamic_cast<PageStandIn*>(ui::Layout::firstOfKind(*objects, c.className, registry()));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isViewLoaded());
        ui::View* root = page->view();
        EXPECT_EQ(page->outlets.size(), c.outlets.size());
        for (const Outlet& o : c.outlets) {
            SCOPED_TRACE(o.name);
            ui::View* view = page->outlets[o.name].get();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->tag(), o.tag);
            EXPECT_EQ(root->viewWithTag(o.tag), view);
            EXPECT_EQ(dynamic_cast<ui::Button*>(view) != nullptr, o.isButton);
            EXPECT_EQ(dynamic_cast<ui::Label*>(view) != nullptr, !o.isButton);
            EXPECT_TRUE(view->isDescendantOfView(root));
            EXPECT_LE(view->frame().maxX(), root->bounds().width()) << "inside the page";
        }
        for (const Action& a : c.actions) {
            auto* control = dynamic_cast<ui::Control*>(root->viewWithTag(a.tag));
            ASSERT_NE(control, nullptr);
            control->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
            EXPECT_EQ(page->actions[a.name], 1) << a.name;
        }
    }
}

// The root's container lies in front of its overlay, which starts clear
// (a show fades it in); the frame's and the strip's files hold their view.
TEST(InterfaceFiles, TheShellsRootFrameAndStripConnectTheirOutlets) {
    const Ref<core::Bundle> bundle = core::Bundle::bundleWithPath(core::Bundle::buildAssetsPath());
    core::LogCapture log;
    const auto rootFile = ui::Layout::load(*bundle, "RootControllerOf", nullptr, registry());
    ASSERT_TRUE(rootFile.has_value());
    auto* root =
        dynamic_cast<RootStandIn*>(ui::Layout::firstOfKind(*rootFile, "OFRootController", registry()));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->container, nullptr);
    ASSERT_NE(root->overlay, nullptr);
    ASSERT_TRUE(root->isViewLoaded());
    const auto& layers = root->view()->subviews();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], root->overlay);
    EXPECT_EQ(layers[1], root->container);
    EXPECT_EQ(root->overlay->alpha(), 0.0f);
    EXPECT_EQ(root->overlay->frame(), root->view()->bounds());
    for (const auto& [file, className] :
         {std::pair{"ContentFrameOf", "OFContentFrameView"}, std::pair{"BannerFrameOf", "OFBannerFrame"}}) {
        SCOPED_TRACE(file);
        const auto objects = ui::Layout::load(*bundle, file, nullptr, registry());
        ASSERT_TRUE(objects.has_value());
        EXPECT_NE(dynamic_cast<ShellViewStandIn*>(ui::Layout::firstOfKind(*objects, className, registry())),
                  nullptr);
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
