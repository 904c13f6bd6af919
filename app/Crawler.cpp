// Sections: the dashboard's screens and ways back · settling and moving · the tappables ·
//     walking a screen: tap, record, go back
#include "app/Crawler.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "app/CrawlRules.h"
#include "app/LayoutChecks.h"
#include "app/ScreenLog.h"
#include "app/TapTarget.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/TrustRegistry.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"
#include "platform/web/WebView.h"

namespace app {
namespace {

// A move counts as settled once the screen has been quiet this many frames
// running, and no sooner than kMinFrames after the move (a tap's request
// starts on the loop's next pass).
constexpr uint64_t kQuietFrames = 4;
constexpr uint64_t kMinFrames = 8;
// Frames a move may take to settle before it is reported (30 s of the
// stepped clock).
constexpr uint64_t kPatience = 1800;
// Alerts answered after one tap before the crawler gives up on it.
constexpr int kMostAlertsATap = 3;
// The buttons a page shown over the tabs (or a page without a back button)
// offers as its way back.
constexpr const char* kWaysBack[] = {"Back", "Cancel", "Done", "Close", "OK", "Ok", "Go Back", "Continue"};

// --- the dashboard's screens and ways back ----------------------------------------------------------

using Dashboard = DashboardScreens;

// The crawl walks the tabbed dashboard: before the tabs show, only its root.
Dashboard dashboardNow() {
    const Dashboard d = dashboardScreens();
    return d.tabs ? d : Dashboard{d.root};
}

ui::ViewController* topOf(ui::NavigationController* stack) {
    return stack ? stack->visibleViewController() : nullptr;
}

// The page a player looks at: over the tabs when one shows there.
ui::ViewController* frontPage(const Dashboard& d) {
    if (ui::ViewController* page = topOf(d.firstRun)) return page;
    if (d.modal) return d.modalStack ? topOf(d.modalStack) : d.modal;
    return topOf(d.stack);
}

// Whether a view under `view` moves (its layer has animations: a page or
// a bar sliding, a fade) or a web view there still loads its page; the
// views in `steady` (the ticker's scrolling strip, the tab bar's breathing
// icon: they move for good) left out.
bool busyUnder(const ui::View& view, const std::vector<const ui::View*>& steady) {
    if (view.isHidden() || std::find(steady.begin(), steady.end(), &view) != steady.end()) return false;
    if (view.layer()->hasAnimations()) return true;
    if (const auto* web = dynamic_cast<const web::WebView*>(&view); web && web->isLoading()) return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [&](const auto& child) { return busyUnder(*child, steady); });
}

std::string pageName(const ui::ViewController* page) {
    return page ? "[" + page->className() + "] \"" + page->title() + "\"" : "no page";
}

ui::ModalSheet* frontSheet() {
    const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
    return sheets.empty() ? nullptr : sheets.back();
}

// The first text shown in `view`'s tree, in view order.
std::optional<std::string> firstText(const ui::View& view) {
    if (!isSeenWithAncestors(view)) return std::nullopt;
    if (std::optional<std::string> text = shownTextOf(view)) return text;
    for (const auto& child : view.subviews())
        if (std::optional<std::string> text = firstText(*child)) return text;
    return std::nullopt;
}

// Whether a text, a row or a button's title shows under `view`.
bool showsAnything(const ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0.01f) return false;
    if (const auto* table = dynamic_cast<const ui::TableView*>(&view))
        for (int s = 0; s < table->numberOfSections(); ++s)
            if (table->numberOfRowsInSection(s) > 0) return true;
    if (shownTextOf(view)) return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [](const auto& child) { return showsAnything(*child); });
}

gfx::Point middleInWindow(const ui::View& view) {
    const gfx::Rect b = view.bounds();
    return view.convertPointToWindow({b.midX(), b.midY()});
}

std::string placeOf(gfx::Point p) {
    return core::format("%.0f,%.0f", double(p.x), double(p.y));
}

// Taps `view`'s middle when a tap there reaches it.
bool tapView(const ui::View* view) {
    if (!view || !isSeenWithAncestors(*view)) return false;
    const gfx::Point middle = middleInWindow(*view);
    if (!tapReaches(ui::Application::sharedApplication(), middle, *view)) return false;
    core::log("Varnotrek: crawl back by \"%s\" at %s", firstText(*view).value_or("").c_str(),
              placeOf(middle).c_str());
    tapAt(middle);
    return true;
}

// The first seen, enabled button under `view` a tap reaches, titled as a
// way back or with one of `titles`.
const ui::View* wayBackIn(const ui::View* view, const std::vector<std::string>& titles = {},
                          const ui::View* ticker = nullptr) {
    if (!view || view == ticker || view->isHidden() || view->alpha() <= 0.01f) return nullptr;
    if (const auto* button = dynamic_cast<const ui::Button*>(view)) {
        const std::optional<std::string> title = shownTextOf(*button);
        if (button->isEnabled() && title &&
            (std::find(std::begin(kWaysBack), std::end(kWaysBack), *title) != std::end(kWaysBack) ||
             std::find(titles.begin(), titles.end(), *title) != titles.end()) &&
            tapReaches(ui::Application::sharedApplication(), middleInWindow(*button), *button))
            return button;
    }
    for (const auto& child : view->subviews())
        if (const ui::View* found = wayBackIn(child.get(), titles, ticker)) return found;
    return nullptr;
}

// A stack's way back: when it is deeper than `depth`, its back button, else
// a button titled as the back button would be (a page that hides the bar
// shows its own: the page below's back title or title); then a way-back
// button of the stack's bar or page, or of a window (the ticker's close
// button, which closes the dashboard, left out).
bool tapWayBackOf(ui::NavigationController* stack, size_t depth, const ui::View* ticker) {
    if (!stack) return false;
    ui::NavigationBar* bar = stack->navigationBar();
    const auto& pages = stack->viewControllers();
    std::vector<std::string> backTitles;
    if (pages.size() > depth && pages.size() >= 2) {
        if (bar && tapView(bar->backButton())) return true;
        ui::ViewController& below = *pages[pages.size() - 2];
        backTitles = {below.navigationItem()->backTitle(), below.title()};
    }
    if (stack->isViewLoaded() && tapView(wayBackIn(stack->view(), backTitles))) return true;
    // A framed stack draws its bar in its frame, outside the stack's view.
    for (const ui::Window* window : ui::Application::sharedApplication().windows())
        if (tapView(wayBackIn(window, backTitles, ticker))) return true;
    return false;
}

// What a tap answered with an alert or a sheet offers to leave it, as the
// crawler's rule has it (sheetAnswer): its cancel button, else its first
// that is not destructive; a destructive button never.
bool answerSheet(ui::ModalSheet* sheet) {
    if (auto* alert = dynamic_cast<ui::AlertView*>(sheet)) {
        const int32_t index = sheetAnswer(alert->numberOfButtons(), alert->cancelButtonIndex(), -1);
        return index >= 0 && tapView(alert->buttonAtIndex(index));
    }
    if (auto* actions = dynamic_cast<ui::ActionSheet*>(sheet)) {
        const int32_t index = sheetAnswer(actions->numberOfButtons(), actions->cancelButtonIndex(),
                                          actions->destructiveButtonIndex());
        return index >= 0 && tapView(actions->buttonAtIndex(index));
    }
    return false;
}

// Taps the button of an alert or a sheet titled `title`; false when it has none.
bool tapSheetButton(ui::ModalSheet* sheet, const std::string& title) {
    const auto tapTitled = [&](auto* shown) {
        for (int32_t i = 0; i < shown->numberOfButtons(); ++i)
            if (const ui::View* button = shown->buttonAtIndex(i); button && firstText(*button) == title)
                return tapView(button);
        return false;
    };
    if (auto* alert = dynamic_cast<ui::AlertView*>(sheet)) return tapTitled(alert);
    if (auto* actions = dynamic_cast<ui::ActionSheet*>(sheet)) return tapTitled(actions);
    return false;
}

// The segment rows under `view` (a list's "Following" and "Pending"), seen.
std::vector<const OFSegmentedView*> segmentRowsUnder(const ui::View& view) {
    std::vector<const OFSegmentedView*> found;
    const auto visit = [&](auto&& self, const ui::View& v) -> void {
        if (v.isHidden() || v.alpha() <= 0.01f) return;
        if (const auto* segments = dynamic_cast<const OFSegmentedView*>(&v)) {
            found.push_back(segments);
            return;
        }
        for (const auto& child : v.subviews()) self(self, *child);
    };
    visit(visit, view);
    return found;
}

// Whether an enabled switch shows under `view`.
bool holdsSwitch(const ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0.01f) return false;
    if (const auto* toggle = dynamic_cast<const ui::Switch*>(&view); toggle && toggle->isEnabled())
        return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [](const auto& child) { return holdsSwitch(*child); });
}

// The first seen picture of a row (a face, a game's icon), in view order.
const ui::View* firstPictureIn(const ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0.01f) return nullptr;
    if (dynamic_cast<const OFImageView*>(&view)) return &view;
    for (const auto& child : view.subviews())
        if (const ui::View* picture = firstPictureIn(*child)) return picture;
    return nullptr;
}

// The seen, enabled controls inside a row but its text fields and pictures
// (a picture is tapped as its row), in view order.
std::vector<const ui::View*> controlsIn(const ui::View& view) {
    std::vector<const ui::View*> found;
    const auto visit = [&](auto&& self, const ui::View& v) -> void {
        if (v.isHidden() || v.alpha() <= 0.01f) return;
        const auto* control = dynamic_cast<const ui::Control*>(&v);
        if (control && control->isEnabled() && !dynamic_cast<const ui::TextField*>(&v) &&
            !dynamic_cast<const OFImageView*>(&v)) {
            found.push_back(&v);
            return;
        }
        for (const auto& child : v.subviews()) self(self, *child);
    };
    for (const auto& child : view.subviews()) visit(visit, *child);
    return found;
}

// What a player sees change when a tap does something, in view order: each
// shown text, each row's accessory, each switch's and control's state, the
// pages and sheets up. A row's highlight alone is no change; the ticker's
// strip, which scrolls for good, is left out.
void describeState(const ui::View& view, const ui::View* ticker, std::string& out) {
    if (&view == ticker || view.isHidden() || view.alpha() <= 0.01f) return;
    if (std::optional<std::string> text = shownTextOf(view)) out += *text + "\n";
    if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view))
        out += core::format("accessory %d\n", static_cast<int>(cell->accessoryType()));
    if (const auto* toggle = dynamic_cast<const ui::Switch*>(&view))
        out += toggle->isOn() ? "on\n" : "off\n";
    else if (const auto* control = dynamic_cast<const ui::Control*>(&view);
             control && !dynamic_cast<const ui::TableViewCell*>(&view))
        out += core::format("control %d %d\n", control->isSelected(), control->isEnabled());
    for (const auto& child : view.subviews()) describeState(*child, ticker, out);
}

std::string withoutOrdinal(const std::string& key) {
    const size_t hash = key.rfind('#');
    return hash == std::string::npos || hash == 0 ? key : key.substr(0, hash);
}

}  // namespace

Crawler::Crawler(CrawlOptions options) : options_(std::move(options)) {
    // Nothing the crawl's taps send removes, whatever the control: refused
    // before it is sent, and a finding (CrawlRules.h). The gate runs on the
    // thread that starts the connection; the finding is made on the main
    // thread (check()).
    net::UrlConnection::setRequestGate([this](const net::UrlRequest& request) {
        const std::optional<std::string> removal = removalIn(request.method, request.url, request.body);
        if (!removal) return true;
        const std::lock_guard<std::mutex> lock(refusedMutex_);
        // The address without its query (the session's and the signature's parameters).
        refused_.push_back(request.method + " " + request.url.substr(0, request.url.find('?')) + " (" +
                           *removal + ")");
        return false;
    });
}

Crawler::~Crawler() {
    net::UrlConnection::setRequestGate({});
}

void Crawler::reportRefusals() {
    std::vector<std::string> refused;
    {
        const std::lock_guard<std::mutex> lock(refusedMutex_);
        refused.swap(refused_);
    }
    for (const std::string& request : refused)
        finding("refused a request that removes, after " + describePath(current_.path) +
                (tappedKey_.empty() ? "" : " > " + tappedKey_) + ": " + request);
}

std::string Crawler::identity() const {
    const Dashboard d = dashboardNow();
    if (!d.tabs) return "";
    const OFTabBarItem* tab = d.tabs->tabBar() ? d.tabs->tabBar()->selectedTab() : nullptr;
    std::string id = "tab \"" + (tab ? tab->name() : std::string()) + "\" " + pageName(topOf(d.stack));
    if (d.modal) id += ", over it " + pageName(d.modalStack ? topOf(d.modalStack) : d.modal);
    if (d.firstRun) id += ", first-run " + pageName(topOf(d.firstRun));
    // A page's segment shows other rows: each segment is a screen of its own.
    if (ui::ViewController* page = frontPage(d); page && page->isViewLoaded())
        for (const OFSegmentedView* segments : segmentRowsUnder(*page->view()))
            if (const OFTabBarItem* selected = segments->selectedTab())
                id += ", segment \"" + selected->name() + "\"";
    return id;
}

std::string Crawler::screenState() const {
    const Dashboard d = dashboardNow();
    std::string state = identity() + "\n";
    for (const ui::Window* window : ui::Application::sharedApplication().windows())
        describeState(*window, d.tabs ? d.tabs->tickerView() : nullptr, state);
    return state;
}

std::string Crawler::describePath(const std::vector<std::string>& path) const {
    std::string out;
    for (const std::string& part : options_.start) out += (out.empty() ? "" : " > ") + part;
    for (const std::string& part : path) out += " > " + part;
    return out;
}

void Crawler::finding(const std::string& what) {
    ++findings_;
    core::log("Varnotrek: crawl found: %s", what.c_str());
}

// --- settling and moving ----------------------------------------------------------------------------

bool Crawler::settled(uint64_t frames) {
    const Dashboard d = dashboardNow();
    const ui::ModalSheet* sheet = frontSheet();
    const std::vector<ui::Window*>& windows = ui::Application::sharedApplication().windows();
    std::vector<const ui::View*> steady;
    if (d.tabs) steady = {d.tabs->tickerView(), d.tabs->tabBar()};
    const bool quiet = !isArriving(d) && (!sheet || sheet->isVisible()) &&
                       !screenShowsSpinner(ui::Application::sharedApplication()) &&
                       net::UrlConnection::loadingOnThisThread() == 0 &&
                       std::none_of(windows.begin(), windows.end(),
                                    [&](const ui::Window* w) { return busyUnder(*w, steady); });
    if (!quiet) {
        quiet_ = false;
        if (frames > movedAt_ + kPatience) {
            finding("the screen never settled after " + describePath(current_.path) +
                    (tappedKey_.empty() ? "" : " > " + tappedKey_) + " (" + identity() + ")");
            return true;
        }
        return false;
    }
    if (!quiet_) quietSince_ = frames;
    quiet_ = true;
    return frames >= quietSince_ + kQuietFrames && frames >= movedAt_ + kMinFrames;
}

void Crawler::check(uint64_t frames) {
    reportRefusals();
    if (step_ == Step::Done || !settled(frames)) return;
    const Step before = step_;
    const int tapsBefore = taps_;
    move();
    if (step_ != before || taps_ != tapsBefore) {
        movedAt_ = frames;
        quiet_ = false;
    }
}

void Crawler::move() {
    const Dashboard d = dashboardNow();
    if (!d.tabs && step_ != Step::Start) {
        finding("the dashboard closed after " + describePath(current_.path) + " > " + tappedKey_);
        finish();
        return;
    }
    switch (step_) {
        case Step::Start: {
            if (!d.tabs && ++waitedForStart_ > kPatience) {
                finding("no dashboard showed to crawl in (is the scene one that opens it?)");
                finish();
            }
            if (!d.tabs) return;
            const OFSettings* settings = OFSettings::Instance();
            const std::string server = settings ? settings->getSettingOr("server-url") : std::string();
            if (!isLocalTestServer(server, net::TrustRegistry::hostMap())) {
                finding("refused: the crawl runs only against the local test server, not \"" + server + "\"");
                finish();
                return;
            }
            if (reset({})) step_ = Step::Replay;
            return;
        }
        case Step::Replay:
            // An alert on the way (the forums' notice) is answered as a
            // player would; the crawl reached it when it first came.
            if (ui::ModalSheet* sheet = frontSheet()) {
                // A start path may name the button that lets its page show
                // ("Continue" on a removal page's warning: the page stays,
                // and nothing it sends can remove: the gate).
                if (planIndex_ < plan_.size() && planIndex_ + 1 < options_.start.size() &&
                    tapSheetButton(sheet, plan_[planIndex_])) {
                    ++planIndex_;
                    ++taps_;
                    return;
                }
                if (!answerSheet(sheet)) {
                    finding("no way back from the alert on the way to " + describePath(current_.path));
                    finish();
                }
                return;
            }
            if (!tapNextOfPlan()) return;
            if (current_.identity.empty()) {
                // The crawl's root.
                current_.identity = identity();
                seen_.insert(current_.identity);
                checkLayout(current_.identity);
                reached_.push_back(current_.identity);
                core::log("Varnotrek: crawl reached %s at depth 0 by %s", current_.identity.c_str(),
                          describePath({}).c_str());
            }
            if (identity() != current_.identity) {
                core::log("Varnotrek: crawl %s shows %s now: it is left", describePath(current_.path).c_str(),
                          identity().c_str());
                nextScreen();
                return;
            }
            step_ = Step::Expand;
            return;
        case Step::Expand:
            expand();
            return;
        case Step::Tapped:
            recordReached();
            return;
        case Step::Back:
        case Step::Returned:
            if (identity() == current_.identity && !frontSheet()) {
                step_ = Step::Expand;
                return;
            }
            if (step_ == Step::Back && goBack()) {
                step_ = Step::Returned;
                return;
            }
            // Back somewhere else (or still there): start again from the root.
            if (reset(current_.path)) step_ = Step::Replay;
            return;
        case Step::Done:
            return;
    }
}

bool Crawler::reset(const std::vector<std::string>& path) {
    const Dashboard d = dashboardNow();
    ui::ModalSheet::removeAll();
    if (d.modal) d.root->dismissModalViewControllerAnimated(false);
    OFTabBar* bar = d.tabs->tabBar();
    OFTabBarItem* tab = nullptr;
    for (const auto& item : d.tabs->tabBarItems())
        if (item->name() == options_.start.front()) tab = item.get();
    if (!tab) {
        finding("no tab \"" + options_.start.front() + "\" to crawl");
        finish();
        return false;
    }
    if (bar->selectedTab() != tab) {
        const gfx::Point middle = middleInWindow(*tab);
        if (tapReaches(ui::Application::sharedApplication(), middle, *tab)) {
            core::log("Varnotrek: crawl tap tab \"%s\" at %s", tab->name().c_str(), placeOf(middle).c_str());
            tapAt(middle);
        } else {
            bar->showTab(tab);
        }
    }
    if (ui::NavigationController* stack = d.tabs->navigationController();
        stack && stack->viewControllers().size() > 1)
        stack->popToRootViewControllerAnimated(false);
    plan_.assign(options_.start.begin() + 1, options_.start.end());
    plan_.insert(plan_.end(), path.begin(), path.end());
    planIndex_ = 0;
    return true;
}

bool Crawler::tapNextOfPlan() {
    if (planIndex_ >= plan_.size()) return true;
    const std::string& key = plan_[planIndex_++];
    const bool startText = planIndex_ < options_.start.size();
    std::optional<gfx::Point> point;
    if (startText) {
        point = findTapTarget(ui::Application::sharedApplication(), key).point;
        // A row below the fold: the list is scrolled to it, as for any row.
        if (!point) point = pointOfTarget("row " + key);
    } else {
        point = pointOfTarget(key);
    }
    if (!point && (startText || current_.path.empty())) {
        finding("\"" + key + "\" does not show on " + identity() + " on the way to the crawl's start " +
                describePath({}));
        finish();
    } else if (!point) {
        // The screen's data changed since (a row gone): it is left.
        core::log("Varnotrek: crawl %s no longer shows on %s: %s is left", key.c_str(), identity().c_str(),
                  describePath(current_.path).c_str());
        nextScreen();
    }
    if (!point) return false;
    core::log("Varnotrek: crawl tap %s at %s", key.c_str(), placeOf(*point).c_str());
    ++taps_;
    tapAt(*point);
    return false;
}

// --- the tappables ----------------------------------------------------------------------------------

std::optional<gfx::Point> Crawler::pointOfTarget(const std::string& key) const {
    const std::vector<Target> shown = targets(&key);
    if (shown.empty() || shown.back().key != key) return std::nullopt;
    return shown.back().point;
}

std::vector<Crawler::Target> Crawler::targets(const std::string* stopAt) const {
    const Dashboard d = dashboardNow();
    const ui::Application& application = ui::Application::sharedApplication();
    std::vector<const ui::View*> excluded;
    if (d.tabs) {
        excluded.push_back(d.tabs->tabBar());
        excluded.push_back(d.tabs->tickerView());
    }
    for (ui::NavigationController* stack : {d.stack, d.modalStack, d.firstRun})
        if (stack && stack->navigationBar()) excluded.push_back(stack->navigationBar()->backButton());

    std::vector<Target> found;
    std::vector<ui::TableView*> tables;
    const auto visit = [&](auto&& self, const ui::View& view) -> void {
        if (view.isHidden() || view.alpha() <= 0.01f) return;
        if (std::find(excluded.begin(), excluded.end(), &view) != excluded.end()) return;
        if (auto* table = dynamic_cast<const ui::TableView*>(&view)) {
            if (table->allowsSelection() && table->dataSource()) {
                found.push_back({"", {}, &view, -2, placeOf(middleInWindow(view))});
                tables.push_back(const_cast<ui::TableView*>(table));
            }
            // Its rows are the targets (with their pictures and the controls
            // inside them, below); its header's and footer's controls are its
            // page's own ("Log in with e-mail" under a list of accounts).
            for (const ui::View* part : {table->tableHeaderView(), table->tableFooterView()})
                if (part) self(self, *part);
            return;
        }
        // A segment row's segments (a list's "Pending"), each by its name.
        if (const auto* segments = dynamic_cast<const OFSegmentedView*>(&view)) {
            for (const auto& item : segments->items()) {
                const gfx::Point p = middleInWindow(*item);
                if (isSeenWithAncestors(*item) && tapReaches(application, p, *item))
                    found.push_back({item->name(), p, item.get(), -1, ""});
            }
            return;
        }
        const auto* control = dynamic_cast<const ui::Control*>(&view);
        if (control && control->isEnabled() && !dynamic_cast<const ui::TextField*>(&view)) {
            if (const auto* segments = dynamic_cast<const ui::SegmentedControl*>(&view)) {
                const gfx::Rect b = view.bounds();
                const int32_t n = segments->numberOfSegments();
                for (int32_t i = 0; i < n; ++i) {
                    const gfx::Point p = view.convertPointToWindow(
                        {b.minX() + (float(i) + 0.5f) * b.width() / float(n), b.midY()});
                    if (tapReaches(application, p, view))
                        found.push_back({segments->titleForSegmentAtIndex(i), p, &view, -1, ""});
                }
                return;
            }
            const gfx::Point p = middleInWindow(view);
            if (tapReaches(application, p, view))
                found.push_back(
                    {firstText(view).value_or(view.className() + " at " + placeOf(p)), p, &view, -1, ""});
            return;
        }
        for (const auto& child : view.subviews()) self(self, *child);
    };
    for (const ui::Window* window : application.windows()) visit(visit, *window);

    // Each table's rows, scrolled into view one by one as the wheel would,
    // in place of the table's entry; a repeated key gets its ordinal. With
    // `stopAt`, the walk ends at that key, its row left in view for its tap;
    // else every table is scrolled back where it was.
    std::vector<Target> all;
    std::map<std::string, int> count;
    const auto add = [&](Target target) {
        if (const int n = ++count[target.key]; n > 1) target.key += core::format("#%d", n);
        all.push_back(std::move(target));
        return stopAt && all.back().key == *stopAt;
    };
    std::vector<std::pair<ui::TableView*, gfx::Point>> offsets;
    for (const Target& target : found) {
        if (target.section != -2) {
            if (add(target)) return all;
            continue;
        }
        auto* table = const_cast<ui::TableView*>(static_cast<const ui::TableView*>(target.view));
        offsets.emplace_back(table, table->contentOffset());
        for (int s = 0; s < table->numberOfSections(); ++s) {
            bool pictureTapped = false;  // once a section: its rows are of one kind
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
                table->scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::None, false);
                if (ui::Window* window = table->window()) window->layoutIfNeeded();
                const ui::TableViewCell* cell = table->cellForRowAtIndexPath({s, r});
                if (!cell || !isSeenWithAncestors(*cell)) continue;
                const gfx::Rect shown = table->convertRectToView(table->bounds(), nullptr)
                                            .intersection(cell->convertRectToView(cell->bounds(), nullptr));
                const gfx::Point p{shown.midX(), shown.midY()};
                if (shown.isEmpty() || !tapReaches(application, p, *cell)) continue;
                const std::string row = "row " + firstText(*cell).value_or(core::format("%d.%d", s, r));
                if (add({row, p, cell, s, target.table, true, true})) return all;
                // The section's first row with a picture again at its picture,
                // as a player taps a face or an icon; then each control inside
                // the row (a setting's switch).
                if (const ui::View* picture = pictureTapped ? nullptr : firstPictureIn(*cell)) {
                    const gfx::Point at = middleInWindow(*picture);
                    if (shown.containsPoint(at) && tapReaches(application, at, *cell)) {
                        pictureTapped = true;
                        if (add({row + " at its picture", at, cell, s, target.table, false, true}))
                            return all;
                    }
                }
                for (const ui::View* control : controlsIn(*cell)) {
                    const gfx::Point at = middleInWindow(*control);
                    if (!shown.containsPoint(at) || !tapReaches(application, at, *control)) continue;
                    const std::string name = firstText(*control).value_or(control->className());
                    if (add({row + " > " + name, at, control, s, target.table, false})) return all;
                }
            }
        }
    }
    for (const auto& [table, offset] : offsets) table->setContentOffset(offset);
    return all;
}

// --- walking a screen: tap, record, go back ---------------------------------------------------------

void Crawler::expand() {
    if (keys_.empty() && next_ == 0) {
        ++expanded_;
        for (const Target& target : targets()) {
            keys_.push_back(target.key);
            planned_.push_back(target);
            sections_.push_back(target.section >= 0 ? core::format("%s, section %d of the table at %s",
                                                                   current_.identity.c_str(), target.section,
                                                                   target.table.c_str())
                                                    : "");
        }
        core::log("Varnotrek: crawl expands %s at depth %zu: %zu to tap", current_.identity.c_str(),
                  current_.path.size(), keys_.size());
    }
    tapNext();
}

void Crawler::tapNext() {
    while (next_ < keys_.size()) {
        const std::string key = keys_[next_];
        const std::string section = sections_[next_];
        const Target plannedTarget = planned_[next_];
        ++next_;
        std::string text = withoutOrdinal(key);
        if (text.rfind("row ", 0) == 0) text = text.substr(4);
        // A listed row's picture and controls are left with it.
        const auto listed = [&](const std::string& skipped) {
            return text == skipped || text.rfind(skipped + " at its picture", 0) == 0 ||
                   text.rfind(skipped + " > ", 0) == 0;
        };
        if (std::any_of(options_.skip.begin(), options_.skip.end(), listed)) {
            if (skipped_.insert(current_.identity + "/" + key).second)
                core::log("Varnotrek: crawl not tapped %s on %s: listed", key.c_str(),
                          current_.identity.c_str());
            continue;
        }
        if (!section.empty() && alikeRun_[section] >= options_.alikeRows) {
            size_t left = 1;
            while (next_ < keys_.size() && sections_[next_] == section) ++next_, ++left;
            core::log("Varnotrek: crawl left %zu alike rows of %s", left, section.c_str());
            continue;
        }
        std::vector<Target> shown = targets(&key);
        if (shown.empty() || shown.back().key != key) {
            core::log("Varnotrek: crawl %s no longer shows on %s", key.c_str(), current_.identity.c_str());
            continue;
        }
        const Target& target = shown.back();
        const Dashboard d = dashboardNow();
        stackDepthBefore_ = d.stack ? d.stack->viewControllers().size() : 0;
        modalBefore_ = d.modal != nullptr;
        tappedKey_ = key;
        tappedSection_ = plannedTarget.countsAlike ? section : "";
        stateBefore_ = plannedTarget.mustChange ? screenState() : "";
        if (plannedTarget.mustChange) {
            const ui::ViewController* page = frontPage(d);
            const auto* cell = dynamic_cast<const ui::TableViewCell*>(target.view);
            tappedRow_ = {firstText(*target.view).value_or(""),
                          cell ? cell->reuseIdentifier() : std::string(),
                          page ? page->className() : std::string(), holdsSwitch(*target.view)};
        }
        alertsAnswered_ = 0;
        core::log("Varnotrek: crawl tap %s at %s on %s", key.c_str(), placeOf(target.point).c_str(),
                  current_.identity.c_str());
        ++taps_;
        tapAt(target.point);
        step_ = Step::Tapped;
        return;
    }
    nextScreen();
}

void Crawler::nextScreen() {
    // This screen is done: the next one, from the root.
    if (queue_.empty()) {
        finish();
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    keys_.clear();
    sections_.clear();
    planned_.clear();
    next_ = 0;
    if (reset(current_.path)) step_ = Step::Replay;
}

void Crawler::checkLayout(const std::string& screen) {
    for (const std::string& fault : layout::dashboardFaults()) finding("on " + screen + ": " + fault);
}

void Crawler::recordReached() {
    // An alert (or a sheet) first: logged by the screen log, answered here.
    if (ui::ModalSheet* sheet = frontSheet()) {
        if (++alertsAnswered_ > kMostAlertsATap || !answerSheet(sheet)) {
            finding("no way back from the alert after " + describePath(current_.path) + " > " + tappedKey_);
            if (reset(current_.path)) step_ = Step::Replay;
        }
        return;
    }
    const std::string id = identity();
    std::vector<std::string> path = current_.path;
    path.push_back(tappedKey_);
    const Dashboard d = dashboardNow();
    ui::ViewController* page = frontPage(d);
    const std::string pageClass = id == current_.identity ? "(stays)" : page ? page->className() : "";
    if (!tappedSection_.empty()) {
        const bool alike = !sectionClasses_[tappedSection_].insert(pageClass).second;
        alikeRun_[tappedSection_] = alike ? alikeRun_[tappedSection_] + 1 : 0;
    }
    if (id == current_.identity) {
        // A row whose tap changed nothing a player sees is a finding, but
        // for the rows a named rule allows to do nothing (CrawlRules.h).
        if (!stateBefore_.empty() && alertsAnswered_ == 0 && screenState() == stateBefore_) {
            const QuietRow row{tappedRow_.text, tappedRow_.cellKind, tappedRow_.pageClass,
                               tappedRow_.holdsSwitch};
            if (const QuietRowRule* rule = quietRowRule(row))
                core::log(
                    "Varnotrek: crawl noted: a tap on %s changed nothing on %s, which the rule \"%s\" allows",
                    tappedKey_.c_str(), id.c_str(), rule->name);
            else
                finding("a tap on " + tappedKey_ + " (a \"" + tappedRow_.cellKind +
                        "\" cell) changed nothing on " + id + " (reached by " + describePath(current_.path) +
                        ")");
        }
        step_ = Step::Expand;
        return;
    }
    core::log("Varnotrek: crawl reached %s at depth %zu by %s", id.c_str(), path.size(),
              describePath(path).c_str());
    if (page && page->title().empty() && (!page->isViewLoaded() || !showsAnything(*page->view())))
        finding("an empty untitled page " + pageName(page) + " reached by " + describePath(path));
    if (seen_.insert(id).second) {
        checkLayout(id);
        reached_.push_back(id);
        if (static_cast<int>(path.size()) < options_.depth) queue_.push_back({path, id});
    }
    step_ = Step::Back;
    move();
}

bool Crawler::goBack() {
    const Dashboard d = dashboardNow();
    bool tapped = false;
    if (ui::ModalSheet* sheet = frontSheet()) {
        tapped = answerSheet(sheet);
    } else if (d.firstRun) {
        tapped = tapWayBackOf(d.firstRun, 1, d.tabs->tickerView());
    } else if (d.modal && !modalBefore_) {
        tapped = d.modalStack ? tapWayBackOf(d.modalStack, 1, d.tabs->tickerView())
                              : d.modal->isViewLoaded() && tapView(wayBackIn(d.modal->view()));
    } else if (d.tabs->tabBar()->selectedTab() &&
               d.tabs->tabBar()->selectedTab()->name() != options_.start.front()) {
        for (const auto& item : d.tabs->tabBarItems())
            if (item->name() == options_.start.front() && tapView(item.get())) tapped = true;
    } else if (d.stack && d.stack->viewControllers().size() > stackDepthBefore_) {
        tapped = tapWayBackOf(d.stack, stackDepthBefore_, d.tabs->tickerView());
    } else {
        // The tap went back up (or the page replaced itself): no way back
        // is needed; the path is tapped again from the root.
        return false;
    }
    if (!tapped)
        finding("no way back from " + identity() + " reached by " + describePath(current_.path) + " > " +
                tappedKey_);
    return tapped;
}

void Crawler::finish() {
    step_ = Step::Done;
    core::log("Varnotrek: crawl done: %zu screens reached from %s, %d expanded, %d taps, %d findings",
              reached_.size(), describePath({}).c_str(), expanded_, taps_, findings_);
}

}  // namespace app
