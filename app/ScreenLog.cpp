#include "app/ScreenLog.h"

#include <algorithm>

#include "app/GameScenes.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace app {
namespace {

// The titles of the shown buttons under `view`, in view order.
void collectShownButtons(const ui::View& view, std::string& out) {
    for (const auto& child : view.subviews()) {
        if (child->isHidden()) continue;
        if (const auto* button = dynamic_cast<const ui::Button*>(child.get())) {
            const std::optional<std::string> title = button->titleForState(ui::ControlStateBit::Normal);
            if (title && !title->empty()) out += (out.empty() ? "" : " | ") + *title;
        }
        collectShownButtons(*child, out);
    }
}

void logTickerScroll(const OFTickerView& ticker) {
    const float width = ticker.label() ? ticker.label()->frame().size.width : 0;
    core::log("Varnotrek: ticker \"%s\" %.0f points in %.0f at %.3f s for %.3f s", ticker.text().c_str(),
              double(width), double(ticker.bounds().size.width), ticker.scrollStartedAt(),
              ticker.scrollSeconds());
}

// The texts of the shown labels under `view`, in view order.
void collectShownTexts(const ui::View& view, std::string& out) {
    for (const auto& child : view.subviews()) {
        if (child->isHidden()) continue;
        if (const auto* label = dynamic_cast<const ui::Label*>(child.get()); label && !label->text().empty())
            out += (out.empty() ? "" : " | ") + label->text();
        collectShownTexts(*child, out);
    }
}

// `page "TITLE": BUTTONS [CLASS]` for a page of the dashboard's stacks.
std::string describePage(ui::ViewController& page) {
    std::string buttons;
    if (page.isViewLoaded()) collectShownButtons(*page.view(), buttons);
    return "page \"" + page.title() + "\"" + (buttons.empty() ? "" : ": " + buttons) + " [" +
           page.className() + "]";
}

}  // namespace

DashboardScreens dashboardScreens() {
    DashboardScreens d;
    d.root = OFDashboard::getRootController();
    d.tabs = d.root ? dynamic_cast<OFTabbedDashboardController*>(d.root->contentController()) : nullptr;
    OFIntroNavigationController* flow = OFIntroNavigationController::activeIntroNavigationController();
    d.firstRun = flow ? flow->navController() : nullptr;
    d.stack = d.tabs ? d.tabs->navigationController() : nullptr;
    d.modal = d.root ? d.root->modalViewController() : nullptr;
    // A screen the services show over the game (neither the tabs nor the
    // first-run flow) is the root's content itself.
    if (!d.modal && !d.tabs && !d.firstRun && d.root) d.modal = d.root->contentController();
    d.modalStack = dynamic_cast<ui::NavigationController*>(d.modal);
    return d;
}

namespace {

bool isSliding(const ui::NavigationController* stack) {
    return stack && stack->isTransitioning();
}

bool isLoading(const ui::NavigationController* stack) {
    const auto* dashboardStack = dynamic_cast<const OFNavigationController*>(stack);
    return dashboardStack && dashboardStack->isShowingLoadingIndicator();
}

}  // namespace

bool isSliding(const DashboardScreens& d) {
    return isSliding(d.firstRun) || isSliding(d.stack) || isSliding(d.modalStack) ||
           (d.root && d.root->isSlidingModal());
}

bool dashboardIsSliding() {
    return isSliding(dashboardScreens());
}

bool isArriving(const DashboardScreens& d) {
    return isSliding(d) || isLoading(d.firstRun) || isLoading(d.stack) || isLoading(d.modalStack);
}

void ScreenLog::checkDashboard() {
    const DashboardScreens d = dashboardScreens();
    // A page is logged once it has arrived: while a page or a modal slides
    // or a page loads, the line waits (a script clicks what the line names).
    if (!isArriving(d)) logDashboardPages(d.tabs, d.firstRun, d.stack, d.modal, d.modalStack);
    checkTicker(d.tabs);
}

void ScreenLog::logDashboardPages(OFTabbedDashboardController* dashboard,
                                  ui::NavigationController* firstRunStack, ui::NavigationController* stack,
                                  ui::ViewController* modal, ui::NavigationController* modalStack) {
    std::string shown;
    if (ui::ViewController* page = firstRunStack ? firstRunStack->visibleViewController() : nullptr)
        shown = "first-run " + describePage(*page);
    if (dashboard) {
        shown += shown.empty() ? "" : ", ";
        shown += "tabs";
        for (const auto& item : dashboard->tabBarItems()) shown += " \"" + item->name() + "\"";
        if (ui::ViewController* page = stack ? stack->visibleViewController() : nullptr)
            shown += ", " + describePage(*page);
    }
    // A page shown over the tabs or the first-run flow (a form, a picker, a
    // credential screen) names its visible page; one shown alone over the
    // game (the challenge service's screens) is described as a page is.
    ui::ViewController* top = modalStack ? modalStack->visibleViewController() : modal;
    if (top && !shown.empty())
        shown += ", over it page \"" + top->title() + "\" [" + top->className() + "]";
    else if (top)
        shown = describePage(*top);
    if (shown != dashboard_) {
        if (!shown.empty())
            core::log("Varnotrek: dashboard %s", shown.c_str());
        else
            core::log("Varnotrek: dashboard closed");
        dashboard_ = shown;
    }
}

void ScreenLog::checkTicker(OFTabbedDashboardController* dashboard) {
    // Each scroll is logged as it begins (a poll could miss one that a slow
    // frame swallowed whole); the end of the last one by the poll.
    OFTickerView* ticker = dashboard ? dashboard->tickerView() : nullptr;
    if (ticker != ticker_.lock().get()) {
        ticker_ = core::Weak<OFTickerView>(ticker);
        if (ticker) {
            ticker->setScrollObserver([](const OFTickerView& t) { logTickerScroll(t); });
            if (!ticker->text().empty()) logTickerScroll(*ticker);
        }
    }
    const bool scrolling = ticker && !ticker->text().empty();
    if (tickerScrolling_ && !scrolling) core::log("Varnotrek: ticker done at %.3f s", core::clockNow());
    tickerScrolling_ = scrolling;
}

void ScreenLog::checkBanner() {
    // Banners go straight into an application window (the dashboard's host).
    OFNotificationView* shown = nullptr;
    for (ui::Window* window : ui::Application::sharedApplication().windows())
        for (const auto& child : window->subviews())
            if (auto* banner = dynamic_cast<OFNotificationView*>(child.get())) shown = banner;
    if (!shown || shown == banner_.lock().get()) return;
    banner_ = core::Weak<ui::View>(shown);
    std::string texts;
    collectShownTexts(*shown, texts);
    core::log("Varnotrek: banner [%s]: %s", shown->className().c_str(), texts.c_str());
}

void ScreenLog::checkTyping() {
    const ui::Window* window = ui::Application::sharedApplication().keyWindow();
    const core::Ref<ui::Responder> responder = window ? window->firstResponder() : nullptr;
    auto* field = dynamic_cast<ui::View*>(responder.get());
    const bool takesText = dynamic_cast<ui::TextField*>(field) || dynamic_cast<ui::TextView*>(field);
    ui::View* typingInto = takesText ? field : nullptr;
    if (typingInto == typingInto_.lock().get()) return;
    typingInto_ = core::Weak<ui::View>(typingInto);
    if (!typingInto) {
        core::log("Varnotrek: typing done");
        return;
    }
    const gfx::Rect box = typingInto->convertRectToView(typingInto->bounds(), nullptr);
    core::log("Varnotrek: typing into %s at %.0f,%.0f", typingInto->className().c_str(), double(box.midX()),
              double(box.midY()));
}

void ScreenLog::check(CCDirector* director) {
    checkDashboard();
    checkTyping();
    checkBanner();
    if (CCScene* running = director->runningScene(); running != scene_.lock().get()) {
        scene_ = core::Weak<CCScene>(running);
        if (const std::string screen = gameScreenOf(running); !screen.empty())
            core::log("Varnotrek: showing %s", screen.c_str());
    }
    const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
    ui::ModalSheet* front = sheets.empty() ? nullptr : sheets.back();
    ui::ModalSheet* before = sheet_.lock().get();
    // An alert that went away may have been freed with it (its weak link then
    // reads null, as when nothing shows): the title kept says it was up.
    if (front == before && (front || alertTitle_.empty())) return;
    if (!alertTitle_.empty() && std::find(sheets.begin(), sheets.end(), before) == sheets.end())
        core::log("Varnotrek: alert closed: \"%s\"", alertTitle_.c_str());
    sheet_ = core::Weak<ui::ModalSheet>(front);
    alertTitle_.clear();
    if (const auto* alert = dynamic_cast<const ui::AlertView*>(front)) {
        core::log("Varnotrek: alert \"%s\": %s", alert->title().c_str(), alert->message().c_str());
        alertTitle_ = alert->title();
    }
}

}  // namespace app
