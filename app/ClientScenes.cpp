/*
 * Fills the scene registry with views of the online dashboard and its banners, each set over the
 * game's menu. registerClientScenes stores a small builder per scene, and the scene itself is made
 * when its builder runs. The banner scenes add a BannerLoop node to the menu scene, so the node's
 * enter and exit drive them. The others hand menuSceneWithUi a function that receives the UiHost
 * and the window; it either presents a controller through OFDashboard's static calls or adds a
 * view to the window itself.
 */
#include "app/ClientScenes.h"

#include "app/ScoreScenes.h"
#include "app/UiHost.h"

#include <functional>
#include <memory>

#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "game/Menu.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFDashboardNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "online/dashboard/forms/OFButtonPanel.h"
#include "online/dashboard/forms/OFDefaultButton.h"
#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/dashboard/forms/OFTextFields.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/frame/OFTestDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/core/Timer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/Window.h"

namespace app {
namespace {

// Answers the banners' questions for a scene: its position, the GL view's
// window, portrait, no delegate.
class SceneBannerHost final : public OFNotificationHost {
public:
    virtual ~SceneBannerHost() = default;
    bool isDashboardHubOpen() override { return false; }
    bool isDisabled() override { return false; }
    // Asked of the director on each call and not stored, so the answer follows the current GL
    // view; with no view there is no window either, and the caller gets null.
    ui::View* topApplicationWindow() override {
        EAGLView* view = CCDirector::sharedDirector()->openGLView();
        return view ? view->window() : nullptr;
    }
    // The one answer that differs between scenes: BannerLoop::onEnter writes the field before the
    // dispatcher receives the host.
    int notificationPosition() override { return position; }
    int dashboardOrientation() override { return 1; }
    OFNotificationDelegate* notificationDelegate() override { return nullptr; }
    int position = 1;
};

// A text banner with the failure icon (the banner scenes' own).
void showTextBanner(OFNotification& banners) {
    auto data = OFNotificationData::dataWithText("New high score! Saving locally.", 5);
    banners.showBackgroundNotice(*data, OFNotificationStatusFailure);
}

// A received challenge from "Ann" (no pictures to download).
void showChallengeBanner(OFNotification& banners) {
    // The challenger is made on the spot and given just a name, so the scene needs no account to
    // show one.
    core::Ref<OFUser> ann = OFUser::user();
    ann->setName("Ann");
    auto data = OFReceivedChallengeNotificationData::dataWithChallenge(OFChallengeSummary{ann, ""});
    banners.showChallengeNotice(*data);
}

// Shows a banner when the scene starts and every 3 s after, through its own
// dispatcher with the scene's host; stops with it.
class BannerLoop : public CCNode {
public:
    // Builds the node in two steps: makeInitialised runs init, then the position and the show
    // function are stored. onEnter reads both, so they have to be in place before the node is
    // added to a running scene. A failed init gives back null.
    static core::Ref<BannerLoop> make(int position, void (*show)(OFNotification&) = showTextBanner) {
        core::Ref<BannerLoop> node =
            core::makeInitialised(new BannerLoop, [&](BannerLoop& made) { return made.init(); });
        if (!node) return nullptr;
        node->position_ = position;
        node->show_ = show;
        return node;
    }
    // Builds everything afresh on each entry: the host with this node's position, the dispatcher
    // over that host, then the timer. The first banner is shown directly because a repeating timer
    // first fires after a full interval; together they give banners at 0, 3, 6 s and so on.
    void onEnter() override {
        CCNode::onEnter();
        // Comes before the first banner, so that the registry knows the view classes by the time
        // one is made.
        OFNotificationView::registerClasses(ui::ClassRegistry::shared());
        auto host = std::make_shared<SceneBannerHost>();
        host->position = position_;
        banners_ = std::make_shared<OFNotification>(host);
        show_(*banners_);
        // The timer's function holds its own copies of show_ and of the shared dispatcher instead
        // of this node, so a tick reads no member and the dispatcher lives at least as long as
        // that function.
        timer_ = core::Timer::scheduledTimer(
            3.0, [show = show_, banners = banners_](core::Timer*) { show(*banners); }, true);
    }
    void onExit() override {
        // The timer is stopped first: its function shares ownership of the dispatcher, so clearing
        // banners_ alone would neither end the ticks nor let the dispatcher go. The check covers
        // an exit with no timer set.
        if (timer_) timer_->invalidate();
        timer_ = nullptr;
        banners_ = nullptr;
        CCNode::onExit();
    }

private:
    int position_ = 1;
    void (*show_)(OFNotification&) = showTextBanner;
    // Shared with the timer's function; set in onEnter and null again after onExit.
    std::shared_ptr<OFNotification> banners_;
    core::Ref<core::Timer> timer_;
};

// The dashboard's notification strip along the bottom of the window.
void showNotificationStrip(UiHost& host, ui::Window* window) {
    core::Ref<OFDashboardNotificationView> strip =
        OFDashboardNotificationView::notificationWithText("Ann has challenged you! Tap to see it.", false);
    // The strip keeps the size it was made with and moves until its lower edge meets the window's:
    // a strip 50 high in a window 480 high gets y = 480 - 50 = 430.
    gfx::Rect f = strip->frame();
    f.origin.y = window->bounds().height() - f.size.height;
    strip->setFrame(f);
    window->addSubview(strip.get());
    host.shows(strip.get());
}

// The dashboard's overlay: a panel over the darkened menu. A rounded navy
// panel with an orange rule on top; under the network's mark and name, the
// game's three pages as rows, each with its icon and a disclosure arrow.
constexpr float kOverlayWidth = 280, kOverlayHeight = 300;
// Rows step by 56 + 10 = 66, so their tops are at 86, 152 and 218. The last one ends at 274, which
// leaves 26 of the panel's 300 below it; a fourth row would need a taller panel.
constexpr float kOverlayRowHeight = 56, kOverlayRowGap = 10, kOverlayFirstRow = 86;

constexpr ui::Color kOverlayNavy = ui::Color::colorWithRed(0.08f, 0.13f, 0.24f, 1);
constexpr ui::Color kOverlayRow = ui::Color::colorWithRed(0.133f, 0.2f, 0.353f, 1);
constexpr ui::Color kOverlayOrange = ui::Color::colorWithRed(1, 0.416f, 0.075f, 1);

// Makes one piece of overlay text. The background is cleared so that the navy panel or the lighter
// row shows behind the letters.
core::Ref<ui::Label> overlayLabel(const gfx::Rect& frame, const char* text, float size, bool bold,
                                  gfx::Color colour) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
    label->setText(text);
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(bold ? gfx::SystemFont::boldSystemFontOfSize(size).get()
                        : gfx::SystemFont::systemFontOfSize(size).get());
    return label;
}

// The caller chooses the position only; the size stays the one the image view already has. The
// result can be null, so callers test it before adding it to a view.
core::Ref<ui::ImageView> overlayPicture(const char* name, float x, float y) {
    core::Ref<ui::ImageView> picture = ui::ImageView::imageViewWithImage(ui::Image::named(name).get());
    if (picture) picture->setFrame(gfx::Rect{{x, y}, picture->frame().size});
    return picture;
}

// Builds the panel with its heading and rows, then hands the controller to OFDashboard instead of
// adding a view to the window, which is why the window parameter has no name.
void showDashboardOverlay(UiHost& host, ui::Window*) {
    const gfx::Color white = gfx::Color::white();
    const gfx::Color yellow{1.0f, 0.82f, 0.25f, 1};
    core::Ref<ui::ViewController> panel = ui::ViewController::viewController();
    core::Ref<ui::View> view = ui::View::viewWithFrame(gfx::makeRect(0, 90, kOverlayWidth, kOverlayHeight));
    view->setBackgroundColor(kOverlayNavy);
    gfx::Path corners;
    // The path is in the view's own coordinates, so it starts at 0,0 although the panel's frame
    // starts at y = 90.
    corners.addRoundedRect(gfx::makeRect(0, 0, kOverlayWidth, kOverlayHeight), 12, 12);
    view->setClipPath(&corners);
    core::Ref<ui::View> rule = ui::View::viewWithFrame(gfx::makeRect(0, 0, kOverlayWidth, 4));
    rule->setBackgroundColor(kOverlayOrange);
    view->addSubview(rule.get());
    // Without the picture the panel simply goes without its mark; the labels keep their places
    // because their positions are fixed numbers.
    if (core::Ref<ui::ImageView> mark = overlayPicture("ZaruZudivLogoNotificationIcon.png", 18, 24))
        view->addSubview(mark.get());
    view->addSubview(overlayLabel(gfx::makeRect(62, 18, 200, 26), "ZaruZudiv", 22, true, yellow).get());
    view->addSubview(
        overlayLabel(gfx::makeRect(62, 44, 200, 18), "Playing Varnotrek", 13, false, {0.85f, 0.88f, 0.95f, 1})
            .get());
    const struct {
        const char* icon;
        const char* title;
    } rows[] = {{"HighScoreNotificationIcon.png", "Leaderboards"},
                {"OFUnlockedAchievementIcon.png", "Achievements"},
                {"OFMultiPeopleChallengeIcon.png", "Friends playing"}};
    float y = kOverlayFirstRow;
    for (const auto& r : rows) {
        // Each row stands 12 in from both sides of the panel, so it is 280 - 24 = 256 wide, and
        // its contents are placed in the row's own coordinates.
        core::Ref<ui::View> row =
            ui::View::viewWithFrame(gfx::makeRect(12, y, kOverlayWidth - 24, kOverlayRowHeight));
        row->setBackgroundColor(kOverlayRow);
        gfx::Path rounded;
        rounded.addRoundedRect(gfx::makeRect(0, 0, kOverlayWidth - 24, kOverlayRowHeight), 8, 8);
        row->setClipPath(&rounded);
        // Centring counts on an icon 32 high: (56 - 32) / 2 = 12, the same as its left margin.
        if (core::Ref<ui::ImageView> icon = overlayPicture(r.icon, 12, (kOverlayRowHeight - 32) / 2))
            row->addSubview(icon.get());
        row->addSubview(
            overlayLabel(gfx::makeRect(56, 0, 160, kOverlayRowHeight), r.title, 17, true, white).get());
        // The arrow's left edge is at 256 - 22 = 234 and its top at (56 - 13) / 2 = 21.5. The 13
        // is written in by hand, so a picture of another height needs another number here.
        if (core::Ref<ui::ImageView> arrow = overlayPicture("OFCustomDisclosure.png", kOverlayWidth - 24 - 22,
                                                            (kOverlayRowHeight - 13) / 2))
            row->addSubview(arrow.get());
        view->addSubview(row.get());
        y += kOverlayRowHeight + kOverlayRowGap;
    }
    panel->setView(view.get());
    OFDashboard::presentModalOverlay(panel.get());
    // The overlay went up through OFDashboard's static functions and not through this host, so the
    // reset is registered with the host for the scene's end.
    host.atEnd(&OFDashboard::reset);
}

// A form screen: three tagged fields, a profile picture and a panel of
// buttons, over the darkened menu. Nothing is sent: the scene shows looks.
class DashboardFormScreen : public OFFormControllerHelper {
public:
    // Returns the controller before its view is built; loadView does that part.
    static core::Ref<DashboardFormScreen> make() {
        return core::Ref<DashboardFormScreen>(new DashboardFormScreen);
    }

    // Builds the whole screen in code and hands it over with setView as the last step, when the
    // subviews are in.
    void loadView() override {
        core::Ref<ui::View> view = ui::View::viewWithFrame(gfx::makeRect(0, 40, 300, 400));
        view->setBackgroundColor(ui::Color::colorWithRed(0.08f, 0.13f, 0.24f, 0.97f));
        core::Ref<OFImageView> picture = OFImageView::imageViewWithFrame(gfx::makeRect(20, 20, 48, 48));
        picture->setShouldScaleImageToFillRect(true);
        picture->useLocalPlayerProfilePictureDefault();
        view->addSubview(picture.get());
        core::Ref<ui::Label> title = ui::Label::labelWithFrame(gfx::makeRect(84, 30, 200, 28));
        title->setText("Your profile");
        title->setTextColor(gfx::Color{1.0f, 0.82f, 0.25f, 1});
        title->setFont(gfx::SystemFont::boldSystemFontOfSize(20).get());
        view->addSubview(title.get());
        const char* texts[] = {"Ann", "ann@example.test", "Rally driver"};
        // Tags start at 1, hence texts[tag - 1], and the tops come out as 50 + 40 * tag: 90, 130
        // and 170. The last field ends at 201, clear of the button panel at 220.
        for (int tag = 1; tag <= 3; ++tag) {
            core::Ref<OFDefaultTextField> field =
                OFDefaultTextField::fieldWithFrame(gfx::makeRect(20, 50 + 40 * float(tag), 260, 31));
            field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
            field->setText(texts[tag - 1]);
            field->setTag(tag);
            view->addSubview(field.get());
        }
        core::Ref<OFButtonPanel> panel =
            OFButtonPanel::panelWithFrame(gfx::makeRect(0, 220, 300, 170), 6, {80, 37}, {12, 20}, nullptr);
        panel->setCenteredVertically(true);
        const char* labels[] = {"Save", "Cancel", "Friends", "Scores"};
        for (int i = 0; i < 4; ++i) {
            // Cancel, at index 1, is the only button with the red border. The size repeats the
            // {80, 37} given to the panel above, so the two should change together.
            core::Ref<OFDefaultButton> button = OFDefaultButton::buttonWithDress(
                i == 1 ? OFDefaultButton::Dress::RedBordered : OFDefaultButton::Dress::GreenBordered,
                gfx::makeRect(0, 0, 80, 37));
            button->setTitleForAllStates(labels[i]);
            panel->setButton(button.get(), i);
        }
        view->addSubview(panel.get());
        setView(view.get());
    }

protected:
    // The helper's questions get fixed answers, and the two hooks below are empty: this class
    // registers no actions and adds nothing after a submission.
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return "users/@me.xml"; }
    void onFormSubmitted() override {}
    void registerActionsNow() override {}
};

void showDashboardForm(UiHost& host, ui::Window*) {
    OFDashboard::presentModalOverlay(DashboardFormScreen::make().get());
    host.atEnd(&OFDashboard::reset);
}

// A dashboard screen over the game, turned for the dashboard orientation
// (1 portrait, 3 landscape), made by `make` for the turned bounds.
using ScreenMaker = std::function<core::Ref<ui::ViewController>(const gfx::Rect& bounds)>;
// Turns a screen maker into a function that menuSceneWithUi can run. Orientation and maker are
// captured by value because that function runs later, when there is a window to measure.
UiHost::Build showDashboardScreen(int orientation, ScreenMaker make) {
    return [orientation, make](UiHost& host, ui::Window* window) {
        const OFDashboardViewPlacement placement = dashboardViewPlacement(orientation, window->bounds().size);
        // The screen is made for the same bounds its view is given below; a maker may ignore them,
        // as tabbedDashboard and introFlow do.
        core::Ref<ui::ViewController> screen = make(placement.bounds);
        ui::View* view = screen->view();
        // The view is placed by transform, bounds and centre and not by its frame: once a view is
        // rotated, its frame is the box around it and no longer tells its own width and height.
        view->setTransform(placement.transform);
        view->setBounds(placement.bounds);
        view->setCenter(placement.center);
        window->addSubview(view);
        // The window is given the view alone, and the controller's reference here is a local one,
        // so the host gets the controller to keep.
        host.keeps(screen.get());
        host.shows(view);
    };
}

// The test dashboard: four tabs with badges, the Home stack two pages deep
// under the segmented header.
core::Ref<ui::ViewController> testDashboard(const gfx::Rect& bounds) {
    // The classes are registered ahead of build, so that they are known when it puts the dashboard
    // together.
    OFTestDashboard::registerClasses();
    return OFTestDashboard::build(bounds);
}

// The tabbed dashboard as it opens offline: the game tab's stack shows, the
// other two tabs wait.
core::Ref<ui::ViewController> tabbedDashboard(const gfx::Rect&) {
    // The bounds go unused because showDashboardScreen sets them on the view afterwards. Showing
    // the offline tab selects the stack that tabbedDashboardWith later pushes its pages on.
    core::Ref<OFTabbedDashboardController> dashboard = OFTabbedDashboardController::dashboard();
    dashboard->showTabViewControllerNamed(OFTabbedDashboardController::offlineTab());
    return dashboard;
}

// Puts the node into a fresh menu scene. A BannerLoop shows nothing yet at this point; it starts
// in onEnter, when the scene runs.
core::Ref<CCScene> menuWith(core::Ref<CCNode> node) {
    core::Ref<CCScene> scene = game::Menu::scene();
    scene->addChild(node.get());
    return scene;
}

// The first-run flow's frame with its stack's first page, loading.
core::Ref<ui::ViewController> introFlow(const gfx::Rect&) {
    core::Ref<OFViewController> page =
        core::makeInitialised(new OFViewController, [&](OFViewController& made) { return made.init(); });
    if (!page) return nullptr;
    page->setTitle("Welcome");
    core::Ref<OFIntroNavigationController> flow =
        OFIntroNavigationController::controllerWithRootViewController(page.get());
    // The page already has its title when the title label is added, here as in showDashboardShell;
    // keep that order.
    OFNavigationController::addTitleLabelToViewController(page.get());
    // The returned view is not used: the call is there to have the flow's view loaded before the
    // loading screen goes up on its page.
    flow->view();
    page->showLoadingScreenWithMessage("Connecting");
    return flow;
}

// The shell: a framed stack in the dashboard's root over the dimmed menu,
// a leaderboard with a driver's page pushed on it in the driver's context:
// the bar with the way back, the player banner (picture, name, gamer score,
// "playing Varnotrek", "ONLINE") in its strip, the list in the frame.
void showDashboardShell(UiHost& host, ui::Window*) {
    // The dashboard's state and the loader's prefix and suffix are set before the first page is
    // made, so that what the pages load goes by these names.
    useDashboardState(host);
    OFControllerLoader::setClassNamePrefix("OF");
    OFControllerLoader::setAssetFileSuffix("Of");
    core::Ref<OFSampleLeaderboardController> board = OFSampleLeaderboardController::controllerWithPages();
    board->setTitle("Varnotrek");
    core::Ref<OFFramedNavigationController> stack =
        OFFramedNavigationController::controllerWithRootViewController(board.get());
    core::Ref<OFSamplePlayerPage> driver = OFSamplePlayerPage::page();
    driver->setTitle("Ann Rally");
    OFNavigationController::addTitleLabelToViewController(driver.get());
    core::Ref<OFUser> ann = OFDashboardSamples::bannerPlayer(4210, "Ann Rally", 1250, "Varnotrek", true);
    // The driver travels with the push as the page's user context. There is no animation, so the
    // page is on top at once.
    stack->pushViewController(driver.get(), false, ann.get());
    // In a window 480 high this leaves 36 free above the stack and 480 - 36 - 408 = 36 below it.
    stack->view()->setFrame(gfx::makeRect(0, 36, 320, 408));
    OFDashboard::presentModalOverlay(stack.get(), false);
}

}  // namespace

// Adds the dashboard's scenes to the registry. The group is started first so that they are filed
// under kDashboardGroup, the group scenesElsewhere looks for when it decides whether a registry
// has these screens.
void registerClientScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    // Ties each scene's name to the number its host answers as notificationPosition, so the two
    // must stay matched: "banner-top-right" runs a BannerLoop with position 2.
    const struct {
        const char* name;
        int position;
    } scenes[] = {{"banner-top-left", 0},
                  {"banner-bottom-left", 1},
                  {"banner-top-right", 2},
                  {"banner-bottom-right", 3}};
    registry.add("dashboard-overlay",
                 "the game's menu under the online dashboard's overlay on a darkened background",
                 [] { return menuSceneWithUi(showDashboardOverlay); });
    registry.add("dashboard-shell",
                 "a framed page over the dimmed menu: a driver's page pushed on a leaderboard, with the "
                 "player banner in its strip and the list in the content frame",
                 [] { return menuSceneWithUi(showDashboardShell); });
    registry.add("dashboard-form",
                 "a dashboard form over the game's menu: three fields, a profile picture and a button panel",
                 [] { return menuSceneWithUi(showDashboardForm); });
    // Both orientations share one builder. The number is copied into the lambda under a new name
    // because a structured binding cannot be captured directly before C++20.
    for (const auto& [name, orientation] :
         {std::pair{"dashboard-test", 1}, std::pair{"dashboard-test-landscape", 3}})
        registry.add(
            name,
            std::string("the test dashboard over the game's menu (") +
                (orientation == 1 ? "portrait" : "landscape") +
                "): four tabs with badges, a stack two pages deep, a segmented header",
            [turn = orientation] { return menuSceneWithUi(showDashboardScreen(turn, testDashboard)); });
    registry.add("dashboard-tabbed",
                 "the tabbed dashboard over the game's menu, offline: the game tab's stack and two "
                 "waiting tabs on the image tab bar",
                 [] { return menuSceneWithUi(showDashboardScreen(1, tabbedDashboard)); });
    registry.add(
        "dashboard-intro",
        "the first-run flow's frame over the game's menu: its stack's first page under the loading screen",
        [] { return menuSceneWithUi(showDashboardScreen(1, introFlow)); });
    // The position is copied into the lambda because this table is local and gone by the time a
    // scene is built. Positions 2 and 3 get the extra note in their description.
    for (const auto& s : scenes)
        registry.add(
            s.name,
            "the game's menu with a status banner at notification position " + std::to_string(s.position) +
                (s.position > 1 ? " (a large screen's corner: at the top-left on this small screen)" : "") +
                ", again every 3 s",
            [position = s.position] { return menuWith(BannerLoop::make(position)); });
    // Uses position 1, as "banner-bottom-left" does, and swaps in the function that shows a
    // challenge.
    registry.add("banner-challenge",
                 "the game's menu with a received challenge's banner at the bottom, again every 3 s",
                 [] { return menuWith(BannerLoop::make(1, showChallengeBanner)); });
    registry.add("dashboard-notification-strip",
                 "the game's menu with the dashboard's notification strip along the bottom",
                 [] { return menuSceneWithUi(showNotificationStrip); });
}

// Begins with the dashboard that tabbedDashboard makes and adds the pages to it. The makers are
// moved into the returned function and stay there, so the pages are made anew each time it runs.
UiHost::Build tabbedDashboardWith(std::vector<PageMaker> pages) {
    return showDashboardScreen(1, [pages = std::move(pages)](const gfx::Rect& bounds) {
        // Held as the base type so that the lambda's returns all have the same type, which a
        // deduced return type requires; the cast below gets back to the tabs.
        core::Ref<ui::ViewController> dashboard = tabbedDashboard(bounds);
        auto* tabs = dynamic_cast<OFTabbedDashboardController*>(dashboard.get());
        ui::NavigationController* stack = tabs ? tabs->navigationController() : nullptr;
        if (!stack) return core::Ref<ui::ViewController>();
        for (const PageMaker& make : pages) {
            core::Ref<ui::ViewController> page = make();
            if (!page) return core::Ref<ui::ViewController>();
            // Pushed without animation, so the next page can follow at once; with pages A and B, B
            // ends on top and A lies under it.
            stack->pushViewController(page.get(), false);
        }
        return dashboard;
    });
}

}  // namespace app
