// Sections: helpers · alerts, forms, controls, banners and tables · ui-map · dashboard-list ·
//     registering the scenes

#include "app/UiScenes.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/UiHost.h"
#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/map/MapView.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Window.h"

namespace app {
namespace {

// --- helpers -------------------------------------------------------------------------------------

// A rounded, stretchable button picture.
core::Ref<ui::Image> roundedImage(gfx::Color fill) {
    // The side is two caps and a stretchable middle: 10 + 1 + 10 = 21. The corner radius of 8 fits
    // inside a cap, so corners keep their shape while the middle grows: on the 248 x 44 Send
    // button it covers 228 across and 24 down.
    constexpr int kSize = 21;
    auto c = gfx::BitmapContext::create(nullptr, kSize, kSize, 8, kSize * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->setFillColor(fill);
    c->addRoundedRect(gfx::makeRect(0, 0, kSize, kSize), 8, 8);
    c->fillPath();
    return ui::Image::withImage(c->createImage().get())->stretchable(10, 10);
}

core::Ref<ui::Label> label(const gfx::Rect& frame, const std::string& text, float size, gfx::Color colour) {
    core::Ref<ui::Label> l = ui::Label::labelWithFrame(frame);
    l->setText(text);
    l->setFont(gfx::SystemFont::boldSystemFontOfSize(size).get());
    l->setTextColor(colour);
    return l;
}

// --- alerts, forms, controls, banners and tables -------------------------------------------------

void showAlert(UiHost& host, ui::Window*) {
    // The window is not used: show() puts the alert up by itself. The host still has to be given
    // it, because onExit() ends an alert by dismissing it with its cancel button's index.
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
        "GAME PAUSED", "The road waits for you.", nullptr, "Resume", {"Restart", "Main Menu"});
    alert->show();
    host.shows(alert.get());
}

void showForm(UiHost& host, ui::Window* window) {
    core::Ref<ui::View> panel = ui::View::viewWithFrame(gfx::makeRect(20, 90, 280, 250));
    panel->setBackgroundColor(ui::Color::colorWithWhite(0.1f, 0.85f));
    panel->addSubview(label(gfx::makeRect(16, 12, 248, 24), "Sign in", 20, gfx::Color::white()).get());
    const char* names[] = {"Name", "E-mail"};
    for (int i = 0; i < 2; ++i) {
        // Rows are 64 points apart: captions at 52 and 116, fields at 74 and 138. The second field
        // ends at 168, above the button at 190; a third row would run into it.
        const float y = 52 + float(i) * 64;
        panel->addSubview(
            label(gfx::makeRect(16, y, 248, 18), names[i], 14, gfx::Color{0.8f, 0.85f, 1, 1}).get());
        core::Ref<ui::TextField> field =
            ui::TextField::textFieldWithFrame(gfx::makeRect(16, y + 22, 248, 30));
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setBackgroundColor(ui::Color::whiteColor());
        field->setPlaceholder(i == 0 ? "Your name" : "you@example.org");
        panel->addSubview(field.get());
        // Only the first field is reported, since the host's log lines call whatever field they
        // report Name.
        if (i == 0) host.reportsTextOf(field.get());
    }
    core::Ref<ui::Button> send = ui::Button::buttonWithType(ui::ButtonType::Custom);
    send->setFrame(gfx::makeRect(16, 190, 248, 44));
    send->setBackgroundImage(roundedImage({0.76f, 0.3f, 0.04f, 1}).get(), ui::ControlStateBit::Normal);
    send->setTitle("Send", ui::ControlStateBit::Normal);
    send->setTitleShadowColor(gfx::Color{0, 0, 0, 0.5f}, ui::ControlStateBit::Normal);
    panel->addSubview(send.get());
    window->addSubview(panel.get());
    host.shows(panel.get());
}

// A field (focused, so the keyboard slides in), a text view, a switch, a
// segmented control and a spinning indicator on one panel.
void showControls(UiHost& host, ui::Window* window) {
    core::Ref<ui::View> panel = ui::View::viewWithFrame(gfx::makeRect(20, 24, 280, 232));
    panel->setBackgroundColor(ui::Color::colorWithWhite(0.1f, 0.85f));
    panel->addSubview(label(gfx::makeRect(16, 10, 248, 24), "Controls", 20, gfx::Color::white()).get());
    core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(gfx::makeRect(16, 42, 248, 30));
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setPlaceholder("Your name");
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    panel->addSubview(field.get());
    core::Ref<ui::TextView> notes = ui::TextView::textViewWithFrame(gfx::makeRect(16, 80, 248, 56));
    notes->setText("A text view\nwith two lines");
    notes->setFont(gfx::SystemFont::systemFontOfSize(14).get());
    panel->addSubview(notes.get());
    core::Ref<ui::Switch> toggle = ui::Switch::switchWithFrame(gfx::makeRect(16, 146, 0, 0));
    toggle->setOn(true);
    panel->addSubview(toggle.get());
    core::Ref<ui::SegmentedControl> segments =
        ui::SegmentedControl::segmentedControlWithItems({"One", "Two", "Three"});
    segments->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    segments->setFrame(gfx::makeRect(120, 144, 144, 30));
    segments->setSelectedSegmentIndex(1);
    panel->addSubview(segments.get());
    core::Ref<ui::ActivityIndicator> spinner =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter({140, 204});
    spinner->startAnimating();
    panel->addSubview(spinner.get());
    window->addSubview(panel.get());
    host.shows(panel.get());
    // Focus comes last, when the field already sits in the window where the keyboard is to appear.
    field->becomeFirstResponder();
}

// In for 0.25 s, shown for 2 s, out for 0.5 s, again every 3 s.
void showBanner(UiHost& host, ui::Window* window) {
    // Starts out of sight, from -60 to -10, so its centre is at -35, the same place slide(false)
    // returns it to. A centre of 35 puts it from 10 to 60.
    core::Ref<ui::View> banner = ui::View::viewWithFrame(gfx::makeRect(10, -60, 300, 50));
    banner->setBackgroundColor(ui::Color::colorWithRed(0.1f, 0.15f, 0.4f, 0.9f));
    banner->addSubview(
        label(gfx::makeRect(12, 14, 276, 22), "Achievement: First Kilometre", 15, gfx::Color::white()).get());
    window->addSubview(banner.get());
    host.shows(banner.get());
    // The banner is held weakly, so the timer's copy of this function does not keep it alive. Once
    // the view is gone, lock() gives null and a late tick does nothing.
    auto slide = [b = core::Weak<ui::View>(banner)](bool in) {
        core::Ref<ui::View> v = b.lock();
        if (!v) return;
        ui::ViewAnimation::beginAnimations(in ? "BannerIn" : "BannerOut", nullptr);
        ui::ViewAnimation::setAnimationDuration(in ? 0.25 : 0.5);
        ui::ViewAnimation::setAnimationCurve(in ? ui::AnimationCurve::EaseOut : ui::AnimationCurve::EaseIn);
        v->setCenter({160, in ? 35.0f : -35.0f});
        ui::ViewAnimation::commitAnimations();
    };
    slide(true);
    int quarter = 0;
    // The count lives in the stored function (hence mutable) and wraps at 12: 12 * 0.25 = 3 s a
    // round. Tick 9 falls at 2.25 s, after 0.25 s of sliding in and 2 s of rest; the slide out
    // ends at 2.75 s, and tick 12 wraps to 0 and starts again. The first entry is made above,
    // since the first tick already counts 1.
    host.repeat(0.25, [slide, quarter](core::Timer*) mutable {
        quarter = (quarter + 1) % 12;
        if (quarter == 9) slide(false);
        if (quarter == 0) slide(true);
    });
}

// A grouped table of 3 × 10,000 rows under a search bar: the page puts a
// container with the bar in its view's place (so tableView() answers null
// and the page keeps its own link). Searching for a number shows that row.
class DirectoryPage : public ui::TableViewController, public ui::SearchBarDelegate {
public:
    static constexpr int kSections = 3;
    static constexpr int kRows = 10000;

    static core::Ref<DirectoryPage> make() {
        return core::makeInitialised(
            new DirectoryPage, [](DirectoryPage& p) { return p.initWithStyle(ui::TableViewStyle::Grouped); });
    }
    // Null until viewDidLoad() has run. The pointer is borrowed: the page holds the reference.
    ui::TableView* table() const { return table_.get(); }

    int numberOfSectionsInTableView(ui::TableView*) override { return kSections; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return kRows; }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView*, int section) override {
        // Raising kSections without adding a title would leave a null pointer here to build the
        // string from.
        static const char* const kTitles[kSections] = {"Drivers", "Tracks", "Cars"};
        return std::string(kTitles[section]);
    }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& path) override {
        // Cells that scrolled away are handed out again. The identifier must be the same in both
        // calls, or nothing would be found to reuse.
        core::Ref<ui::TableViewCell> cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = ui::TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, "row");
        // Set on every call, because a reused cell still carries its former row's text. Rows count
        // from 0 and the text from 1, in each section alike: row 249 reads Entry 250.
        cell->textLabel()->setText("Entry " + std::to_string(path.row + 1));
        return cell;
    }
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override {
        char* end = nullptr;
        // When there is no number, strtol leaves end at the start, which rules out abc; characters
        // after the digits are ignored, so 12abc gives 12.
        const long row = std::strtol(bar->text().c_str(), &end, 10);
        // The range is checked on the long, before the cast to int, so a huge number is dropped
        // rather than cut down. 250 scrolls to row 249 of the first section, Drivers; 0 and 10001
        // leave the table where it is.
        if (end != bar->text().c_str() && row >= 1 && row <= kRows)
            table_->scrollToRowAtIndexPath({0, int(row - 1)}, ui::TableViewScrollPosition::Top, true);
        bar->resignFirstResponder();
    }

protected:
    void viewDidLoad() override {
        ui::TableViewController::viewDidLoad();
        // The page takes its own reference here because tableView() no longer answers after
        // setView() below.
        table_ = core::keepAlive(tableView());
        const gfx::Rect frame = table_->frame();
        core::Ref<ui::View> container = ui::View::viewWithFrame(frame);
        // The container follows its parent in both directions, the search bar only in width, so
        // the bar keeps its height.
        container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        core::Ref<ui::SearchBar> search =
            ui::SearchBar::searchBarWithFrame(gfx::makeRect(0, 0, frame.size.width, ui::SearchBar::kHeight));
        search->setPlaceholder("Entry number");
        search->setDelegate(this);
        search->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        table_->setFrame(gfx::makeRect(0, ui::SearchBar::kHeight, frame.size.width,
                                       frame.size.height - ui::SearchBar::kHeight));
        container->addSubview(table_.get());
        container->addSubview(search.get());
        setView(container.get());
    }
    void viewWillAppear(bool animated) override {
        ui::TableViewController::viewWillAppear(animated);
        table_->reloadData();  // tableView() is null now: the page reloads through its own link
    }

private:
    core::Ref<ui::TableView> table_;
};

// A navigation stack over the directory, scrolled halfway down.
void showTable(UiHost& host, ui::Window* window) {
    core::Ref<DirectoryPage> page = DirectoryPage::make();
    page->setTitle("Directory");
    page->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Edit, nullptr, {}).get());
    core::Ref<ui::NavigationController> nav =
        ui::NavigationController::navigationControllerWithRootViewController(page.get());
    // This comes before the table is used below: table() needs the page's view loaded, and the
    // furthest scroll offset depends on the table's size.
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    ui::TableView* table = page->table();
    table->setContentOffset({0, table->maximumContentOffset().y / 2});
    // The view alone is not enough: the page inside the stack answers the table's calls, so the
    // controller is kept for as long as its view shows.
    host.keeps(nav.get());
    host.shows(nav->view());
}

// ---- ui-map: drivers' pins over western Europe, one callout open.

struct DriverPin {
    const char* name;
    // In degrees, north and east positive: -0.128 lies just west of Greenwich.
    double latitude, longitude;
    int rank;
    int score;    // kilometres driven
    double away;  // kilometres from the player (the first pin is the player)
};

// The order matters: showMap() takes the first entry as the player, with a red pin and no distance
// in the title. Distances are written in, not worked out from the coordinates, so a moved pin
// needs a new one and a different first entry needs them all redone. The entry with rank 2 has its
// callout opened.
constexpr DriverPin kDriverPins[] = {
    {"Claire", 48.857, 2.352, 3, 5210, 0},      {"Tom", 51.507, -0.128, 1, 6120, 343.5},
    {"Lucia", 40.417, -3.704, 2, 5480, 1053.2}, {"Sean", 53.350, -6.260, 4, 4875, 779.4},
    {"Anouk", 52.370, 4.900, 5, 4630, 430.1},   {"Jules", 45.760, 4.840, 6, 4410, 391.6},
    {"Marta", 41.390, 2.170, 7, 4180, 830.8},   {"Lena", 50.110, 8.680, 8, 3920, 478.9},
    {"Hugo", 44.840, -0.580, 9, 3760, 499.3},   {"Ines", 38.720, -9.140, 10, 3510, 1453.7},
    {"Ewan", 55.950, -3.190, 11, 3290, 872.0},  {"Noah", 47.370, 8.540, 12, 3050, 488.6},
    {"Giulia", 45.460, 9.190, 13, 2870, 640.6}, {"Remi", 43.300, 5.370, 14, 2640, 660.9},
    {"Pieter", 50.850, 4.350, 15, 2420, 264.0},
};

// A round picture for the callout's left side: the driver's initial colour.
core::Ref<ui::Image> driverPicture() {
    constexpr int kSide = 30;
    auto c = gfx::BitmapContext::create(nullptr, kSide, kSide, 8, kSide * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->setFillColor({0.95f, 0.55f, 0.15f, 1});
    c->beginPath();
    c->addRoundedRect(gfx::makeRect(0, 0, kSide, kSide), 6, 6);
    c->fillPath();
    c->setFillColor({1, 0.85f, 0.6f, 1});
    c->beginPath();
    c->addEllipseInRect(gfx::makeRect(9, 14, 12, 12));  // the head (y up)
    c->fillPath();
    c->beginPath();
    // Centred on 15 like the head, the middle of the 30-point picture. It runs from -8 to 10 up,
    // so the part below 0 falls outside the bitmap and only a rounded top, 10 points high, is left
    // under the head.
    c->addEllipseInRect(gfx::makeRect(4, -8, 22, 18));  // the shoulders
    c->fillPath();
    return ui::Image::withImage(c->createImage().get());
}

class DriverMap : public core::Object, public ui::MapViewDelegate {
public:
    static core::Ref<DriverMap> make() { return core::Ref<DriverMap>(new DriverMap); }
    core::Ref<ui::AnnotationView> mapViewViewForAnnotation(ui::MapView* map,
                                                           ui::MapAnnotation* annotation) override {
        // A view is built only when none can be reused. What the drivers have alike (callout,
        // offset, accessories) is set once at that time; what depends on the annotation must be
        // set outside the if.
        core::Ref<ui::AnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier("driver");
        if (!view) {
            view = ui::AnnotationView::annotationViewWithAnnotation(annotation, "driver");
            view->setCanShowCallout(true);
            view->setCenterOffset(ui::AnnotationView::kPinTipOffset);
            core::Ref<ui::Button> more = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
            view->setRightCalloutAccessoryView(more.get());
            view->setLeftCalloutAccessoryView(ui::ImageView::imageViewWithImage(picture_.get()).get());
        }
        // Chosen on every call, since a reused view may have shown the other colour. The player is
        // recognised by address, and until setFirst() is called every pin comes out green.
        view->setImage((annotation == first_ ? redPin_ : greenPin_).get());
        return view;
    }
    void mapViewAnnotationViewCalloutAccessoryControlTapped(ui::MapView*, ui::AnnotationView* view,
                                                            ui::Control*) override {
        core::log("ui-map: profile of %s", view->annotation()->title().c_str());
    }
    void setFirst(ui::MapAnnotation* annotation) { first_ = annotation; }

private:
    DriverMap() = default;
    core::Ref<ui::Image> redPin_ = ui::AnnotationView::pinImage({0.86f, 0.16f, 0.13f, 1});
    core::Ref<ui::Image> greenPin_ = ui::AnnotationView::pinImage({0.16f, 0.62f, 0.22f, 1});
    core::Ref<ui::Image> picture_ = driverPicture();
    ui::MapAnnotation* first_ = nullptr;  // not owned: the map holds it
};

void showMap(UiHost& host, ui::Window* window) {
    core::Ref<ui::MapView> map = ui::MapView::mapViewWithFrame(window->bounds());
    core::Ref<DriverMap> drivers = DriverMap::make();
    map->setDelegate(drivers.get());
    // Centre 46.5, 2.5 with a span of 26 degrees each way: latitudes 33.5 to 59.5, longitudes
    // -10.5 to 15.5. That takes in the outermost pins, at 38.72 and 55.95 north and at -9.14 and
    // 9.19 across.
    map->setRegion({{46.5, 2.5}, {26, 26}}, false);
    for (const DriverPin& pin : kDriverPins) {
        // Compares addresses, which works only because pin is a reference into the array; a copy
        // would never match.
        const bool player = &pin == &kDriverPins[0];
        // The player's title is the bare name, Claire; another driver's adds the distance to one
        // decimal, as in Tom [343.5 kms], with Rank in area 1. 6120 Kms beneath.
        core::Ref<ui::PointAnnotation> a = ui::PointAnnotation::annotation(
            {pin.latitude, pin.longitude},
            player ? pin.name : core::format("%s [%.1f kms]", pin.name, pin.away),
            core::format("Rank in area %d. %d Kms", pin.rank, pin.score));
        map->addAnnotation(a.get());
        if (player) drivers->setFirst(a.get());
        // By the table above this is Lucia's pin, opened without animation.
        if (pin.rank == 2) map->selectAnnotation(a.get(), false);
    }
    window->addSubview(map.get());
    host.keeps(drivers.get());
    host.shows(map.get());
}

// ---- dashboard-list: a paged leaderboard of 95 drivers, answered offline
// from the shared sample records (OFDashboardSamples).

// The leaderboard after one tap on its load-more row, scrolled to the end:
// 50 drivers and "Load 25 More" / "Showing 50 of 95".
void showDashboardList(UiHost& host, ui::Window* window) {
    core::Ref<OFSampleLeaderboardController> list = OFSampleLeaderboardController::controllerWithPages();
    list->setTitle("High Scores");
    core::Ref<ui::NavigationController> nav =
        ui::NavigationController::navigationControllerWithRootViewController(list.get());
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    list->viewDidAppear(false);
    // The tap adds 25 drivers to the first 25, so the list must have appeared before it. With 50
    // of 95 shown, 45 are left and the row still offers another 25.
    list->onTrailingCellWasClickedForSection(0);
    ui::TableView* table = list->tableView();
    // The path is asked for after the tap, since the load-more row moves down as drivers come in
    // above it. Without animation the list is at its end at once.
    table->scrollToRowAtIndexPath(list->paginationCellIndexPath(), ui::TableViewScrollPosition::Bottom,
                                  false);
    host.keeps(nav.get());
    host.shows(nav->view());
}

}  // namespace

// --- registering the scenes ----------------------------------------------------------------------

void registerUiScenes(SceneRegistry& registry) {
    registry.startGroup(kDemosGroup);
    // Each entry passes a function, not a scene, so every call of it builds a new test pattern
    // with a host of its own.
    registry.add("ui-alert", "the pause alert over the test pattern", [] { return sceneWithUi(showAlert); });
    registry.add("ui-form", "a sign-in form with text fields and a button over the test pattern",
                 [] { return sceneWithUi(showForm); });
    registry.add("ui-controls",
                 "a field with the on-screen keyboard, a text view, a switch, segments and a spinner",
                 [] { return sceneWithUi(showControls); });
    registry.add("ui-banner", "a banner sliding in and out at the top over the test pattern",
                 [] { return sceneWithUi(showBanner); });
    registry.add("ui-table", "a navigation stack over a grouped table of 3 x 10,000 rows with a search bar",
                 [] { return sceneWithUi(showTable); });
    registry.add("ui-map", "drivers' pins over the coastlines of western Europe, one callout open",
                 [] { return sceneWithUi(showMap); });
    // Entries added from here on fall under the dashboard's group, so a further demo scene belongs
    // above this line.
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-list",
                 "a dashboard leaderboard of 95 drivers paged 25 at a time, after one load-more tap",
                 [] { return sceneWithUi(showDashboardList); });
}

}  // namespace app
