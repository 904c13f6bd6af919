/*
 * Builds three dashboard screens that stop the player with a message, and registers their classes.
 * A class function loads a screen by its type and sets its text; the view is put together later,
 * when it is first asked for. On appearing, the base sets the title, shows the message and fits
 * the label to it. Both subclasses run that step first and then set their own title; one also
 * watches reachability to pop itself, the other changes the font and fits again.
 */
#include "online/pages/shell/OFDeadEndErrorController.h"

#include <algorithm>
#include <cmath>

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/views/Device.h"

namespace {

constexpr float kErrorHeightShare = 0.4f;
// Room kept above a message grown to its text, and between it and the button.
constexpr float kMessageTopMargin = 20;
constexpr float kMessageButtonGap = 20;
constexpr float kUnboundedHeight = 100000;
constexpr const char* kMaintenanceElement = "server_interruption_notice";

// Passes reachability reports to a must-be-online screen it does not keep
// alive (the observer's delegate retains its target).
class ReachabilityRelay : public core::Object, public OFCallbackable {
public:
    explicit ReachabilityRelay(OFMustBeOnlineErrorController* screen) : m_screen(screen) {}
    // Always: the weak screen reference decides.
    bool canReceiveCallbacksNow() override { return true; }
    void statusChanged(core::Object* result, core::Object*) {
        const auto* status = dynamic_cast<OFReachabilityStatus*>(result);
        // The locked reference holds the screen until the call returns, since the pop it may start
        // can drop the stack's own. A screen already gone, or a result of another type, makes the
        // report a no-op.
        if (core::Ref<OFMustBeOnlineErrorController> screen = m_screen.lock(); screen && status)
            screen->onReachabilityStatusChanged(status->status);
    }

private:
    core::Weak<OFMustBeOnlineErrorController> m_screen;
};

}  // namespace

// --- the dead end -------------------------------------------------------------------------------

void OFDeadEndErrorController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFDeadEndErrorController, ui::ViewController>(
         "OFDeadEndErrorController",
         [] { return core::Ref<OFDeadEndErrorController>(new OFDeadEndErrorController); })
        .outlet("messageView", &OFDeadEndErrorController::setMessageView)
        .outlet("offlineButton", &OFDeadEndErrorController::setOfflineButton)
        .action("offlinePressed", &OFDeadEndErrorController::offlinePressed)
        .action("dismiss", &OFDeadEndErrorController::dismiss);
    // The subclasses' constructors are protected; these factories may call them because each
    // subclass names this class a friend.
    r.add<OFMustBeOnlineErrorController, OFDeadEndErrorController>("OFMustBeOnlineErrorController", [] {
        return core::Ref<OFMustBeOnlineErrorController>(new OFMustBeOnlineErrorController);
    });
    r.add<OFServerMaintenanceNoticeController, OFDeadEndErrorController>(
        "OFServerMaintenanceNoticeController", [] {
            return core::Ref<OFServerMaintenanceNoticeController>(new OFServerMaintenanceNoticeController);
        });
}

// The body stands in this source file, so only code here can instantiate it. A failed load is
// passed on as null.
template <class Screen>
core::Ref<Screen> OFDeadEndErrorController::loadWithMessage(const std::string& message) {
    core::Ref<Screen> screen = OFPages::load<Screen>();
    if (screen) screen->setMessage(message);
    return screen;
}

core::Ref<OFDeadEndErrorController> OFDeadEndErrorController::deadEndErrorWithMessage(
    const std::string& message) {
    return loadWithMessage<OFDeadEndErrorController>(message);
}

core::Ref<OFDeadEndErrorController> OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(
    const std::string& message) {
    core::Ref<OFDeadEndErrorController> screen = deadEndErrorWithMessage(message);
    if (screen) screen->setOfflineButtonShown(true);
    return screen;
}

core::Ref<OFDeadEndErrorController> OFDeadEndErrorController::mustBeOnlineErrorWithMessage(
    const std::string& message) {
    return loadWithMessage<OFMustBeOnlineErrorController>(message);
}

// The flag is applied as the button arrives, so setOfflineButtonShown works whether it is called
// before or after the outlet is connected. A view that is not a button leaves the screen without
// one.
void OFDeadEndErrorController::setOfflineButton(ui::View* view) {
    m_offlineButton = core::keepAlive(dynamic_cast<ui::Button*>(view));
    if (m_offlineButton) m_offlineButton->setHidden(!m_offlineButtonShown);
}

void OFDeadEndErrorController::setOfflineButtonShown(bool shown) {
    m_offlineButtonShown = shown;
    if (m_offlineButton) m_offlineButton->setHidden(!shown);
}

void OFDeadEndErrorController::awakeFromNib() {
    OFViewController::awakeFromNib();
    if (m_offlineButton) m_offlineButton->setHidden(!m_offlineButtonShown);
    // The file's view is handed over when the view is first asked for, so
    // viewDidLoad runs then, in the stack that asks (as for a view made in
    // code), not here, before any stack holds the screen.
    if (isViewLoaded()) {
        // The reference is taken before the controller gives the view up; otherwise the view could
        // be freed before loadView hands it back.
        m_viewFromFile = core::keepAlive(view());
        setView(nullptr);
    }
}

// The file's view; without the interface file, the message alone, white on
// the page's background.
void OFDeadEndErrorController::loadView() {
    if (m_viewFromFile) {
        setView(m_viewFromFile.get());
        m_viewFromFile = nullptr;
        return;
    }
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    root->setBackgroundColor(ui::Color::colorWithWhite(0.1f, 1));
    core::Ref<ui::Label> text = ui::Label::labelWithFrame(gfx::makeRect(20, 60, 280, 120));
    text->setTextColor(gfx::Color::white());
    text->setNumberOfLines(0);
    text->setTextAlignment(gfx::TextAlignment::Center);
    root->addSubview(text.get());
    setMessageView(text.get());
    setView(root.get());
}

void OFDeadEndErrorController::viewDidLoad() {
    OFViewController::viewDidLoad();
    // The stack must already hold the screen here: navigationController() and its
    // modalViewController() decide on the button, which is why awakeFromNib puts the view off.
    if (ui::NavigationController* nav = navigationController(); nav && nav->modalViewController())
        OFNavigationController::addCloseButtonToViewController(
            this, this, core::CallSelector(CORE_SELECTOR(OFDeadEndErrorController, dismiss)), false,
            ui::BarButtonSystemItem::Done);
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();
    view()->setFrame(gfx::makeRect(0, 0, screen.width(), kErrorHeightShare * screen.height()));
}

void OFDeadEndErrorController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    setTitle(kTitle);
    m_message.show();
    fitMessage();
    if (m_hidesBackButton) navigationItem()->setHidesBackButton(true);
}

void OFDeadEndErrorController::fitMessage() {
    ui::Label* label = messageView();
    if (!label) return;
    // The places are recorded once, on the first fitting with a label. Later calls start from them
    // and not from the frames set below, so a message that was grown can shrink back for a shorter
    // text.
    if (!m_messagePlace) {
        m_messagePlace = label->frame();
        if (m_offlineButton) m_offlineButtonPlace = m_offlineButton->frame();
    }
    const gfx::Rect place = *m_messagePlace;
    const float needed = std::ceil(label->sizeThatFits({place.width(), kUnboundedHeight}).height);
    const float height = std::max(place.height(), needed);
    // Growth is centred on the old middle until the top margin stops it. For a place at y 60, 120
    // high (middle 120), a text of 160 gets top 40; one of 300 would get -30 and is held at 20,
    // ending at 320. A place that starts above 20 keeps its own top as the limit.
    const float top = std::max(std::min(place.minY(), kMessageTopMargin), place.midY() - height / 2);
    label->setFrame(gfx::makeRect(place.minX(), top, place.width(), height));
    if (m_offlineButton && m_offlineButtonPlace) {
        gfx::Rect button = *m_offlineButtonPlace;
        // Moves down only: with the message ending at 320, a button at y 200 goes to 340, while
        // one at 360 stays.
        button.origin.y = std::max(button.minY(), label->frame().maxY() + kMessageButtonGap);
        m_offlineButton->setFrame(button);
    }
}

void OFDeadEndErrorController::offlinePressed() {
    // The client offline first, then the dashboard: its pages redraw for the client as it now is.
    ZaruZudiv::continueOffline();
    OFDashboard::switchToOfflineDashboard();
}

void OFDeadEndErrorController::dismiss() {
    OFDashboard::dismissDashboard();
}

// --- must be online -----------------------------------------------------------------------------

void OFMustBeOnlineErrorController::viewWillAppear(bool animated) {
    OFDeadEndErrorController::viewWillAppear(animated);
    core::Ref<ReachabilityRelay> relay(new ReachabilityRelay(this));
    m_reachabilityObserver = OFPointer<OFReachabilityObserver>(
        new OFReachabilityObserver(OFDelegate(relay.get(), CORE_SELECTOR(ReachabilityRelay, statusChanged))));
    // The base call has just set its own title, so this one must follow it; kTitle here is this
    // class's constant.
    setTitle(kTitle);
    navigationItem()->setHidesBackButton(true);
}

void OFMustBeOnlineErrorController::onReachabilityStatusChanged(int status) {
    if (status == 0) return;
    ui::NavigationController* nav = navigationController();
    // A pop takes off whichever screen is on top, so the check keeps a report from removing a page
    // pushed over this one.
    if (nav && nav->topViewController() == this) nav->popViewControllerAnimated(true);
}

// --- maintenance --------------------------------------------------------------------------------

core::Ref<OFServerMaintenanceNoticeController>
OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(const std::string& body) {
    return loadWithMessage<OFServerMaintenanceNoticeController>(
        OFDashboard::elementTextOfReply(body, kMaintenanceElement));
}

void OFServerMaintenanceNoticeController::viewWillAppear(bool animated) {
    OFDeadEndErrorController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    setTitle(kTitle);
    // The base has already fitted the message in the label's former font. A new font can change
    // the height needed, so the fitting is repeated, from the places recorded the first time.
    if (ui::Label* label = messageView())
        label->setFont(gfx::SystemFont::systemFontOfSize(kMessageFontSize).get());
    fitMessage();
}
