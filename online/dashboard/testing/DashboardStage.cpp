/*
 * Puts dashboard pages in a window and drives them for tests. show places a page in a navigation
 * controller, waitLoaded runs the loop until the loading indicator is gone, and the row methods
 * then read or tap what the table shows. Frames are asked of the driver, so show, waitLoaded,
 * tapRow and screenshot request their own. The free functions at the end collect the visible label
 * texts and find those that do not fit.
 */
#include "online/dashboard/testing/DashboardStage.h"

#include <chrono>

#include "online/dashboard/pictures/OFImageView.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/views/Device.h"

namespace dashboardtesting {

DashboardStage::DashboardStage(ui::testing::DriverOptions options) : m_driver(options) {
    m_window = ui::Window::windowWithFrame(ui::Screen::mainScreen().bounds());
    m_window->makeKeyAndVisible();
}

DashboardStage::~DashboardStage() {
    // Checked first so that a view that was never loaded is left alone. The stage lets go of the
    // pages before the window that showed them.
    if (m_navigation && m_navigation->isViewLoaded()) m_navigation->view()->removeFromSuperview();
    m_navigation = nullptr;
    m_window = nullptr;
}

ui::ViewController* DashboardStage::page() const {
    return m_navigation ? m_navigation->topViewController() : nullptr;
}

ui::TableView* DashboardStage::table() const {
    // Null before the first show and when the top page is no table page; the row methods accept a
    // null table.
    auto* tablePage = dynamic_cast<ui::TableViewController*>(page());
    return tablePage ? tablePage->tableView() : nullptr;
}

void DashboardStage::show(ui::ViewController* page) {
    if (!m_navigation) {
        m_navigation = OFFramedNavigationController::controllerWithRootViewController(page);
        m_navigation->view()->setFrame(m_window->bounds());
        m_window->addSubview(m_navigation->view());
    } else {
        m_navigation->pushViewController(page, false);
    }
    m_driver.frame();
}

bool DashboardStage::waitUntil(const std::function<bool()>& done, double seconds) {
    // Short slices: a stepped clock fires no ticks, so nothing else would
    // make the loop look at `done` again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // seconds. The deadline runs on real time, whatever the stage's clock does.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        core::RunLoop::main()->runUntil(done, 0.005);
    }
    return true;
}

bool DashboardStage::waitLoaded(double seconds) {
    // Before the first show there is no navigation controller, so this waits the whole time and
    // returns false.
    const bool loaded =
        waitUntil([&] { return m_navigation && !m_navigation->isShowingLoadingIndicator(); }, seconds);
    m_driver.frame();
    return loaded;
}

ui::TableViewCell* DashboardStage::cellAt(ui::TableView* rows, const ui::IndexPath& path) {
    if (!rows) return nullptr;
    // The row is scrolled into view and laid out first, so that the table can have a cell for it.
    // The scroll position stays changed afterwards.
    rows->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
    rows->layoutSubviews();
    return rows->cellForRowAtIndexPath(path);
}

std::vector<std::string> DashboardStage::rowTexts(int section) {
    return rowTexts(table(), section);
}

std::vector<std::string> DashboardStage::rowTexts(ui::TableView* rows, int section) {
    std::vector<std::string> texts;
    if (!rows || section >= rows->numberOfSections()) return texts;
    for (int row = 0; row < rows->numberOfRowsInSection(section); ++row) {
        ui::TableViewCell* cell = cellAt(rows, {section, row});
        // The placeholder keeps each text at the index of its row.
        texts.push_back(cell ? labelTexts(*cell) : "(no cell)");
    }
    return texts;
}

void DashboardStage::tapRow(int row, int section) {
    tapRow(table(), row, section);
}

void DashboardStage::tapRow(ui::TableView* rows, int row, int section) {
    tapRow(rows, row, section, RowSpot::Middle);
}

bool DashboardStage::tapRow(int row, int section, RowSpot spot) {
    return tapRow(table(), row, section, spot);
}

namespace {

// The first visible picture of `view` and its subviews, in view order.
const OFImageView* firstVisiblePicture(const ui::View& view) {
    // A hidden or nearly transparent view rules out its subviews too.
    if (view.isHidden() || view.alpha() <= 0.01f) return nullptr;
    if (const auto* picture = dynamic_cast<const OFImageView*>(&view)) return picture;
    for (const auto& subview : view.subviews())
        if (const OFImageView* picture = firstVisiblePicture(*subview)) return picture;
    return nullptr;
}

}  // namespace

const char* rowSpotName(RowSpot spot) {
    return spot == RowSpot::Middle ? "the row's middle" : "the row's picture";
}

bool DashboardStage::tapRow(ui::TableView* rows, int row, int section, RowSpot spot) {
    ui::TableViewCell* cell = cellAt(rows, {section, row});
    if (!cell) return false;
    const ui::View* target = cell;
    if (spot == RowSpot::Picture) target = firstVisiblePicture(*cell);
    // A row without a visible picture gets no tap, and the caller learns it from the false result.
    if (!target) return false;
    // One frame follows the scroll made by cellAt, the other follows the tap, so the caller sees
    // its effect.
    m_driver.frame();
    m_driver.tap(target);
    m_driver.frame();
    return true;
}

bool DashboardStage::screenshot(const std::string& path, std::string* error) {
    m_driver.frame();
    return m_driver.save(path, error);
}

namespace {

// Calls `visit` with each visible label of `view` and its subviews that
// shows text, in view order.
template <typename Visit>
void forEachVisibleLabel(const ui::View& view, const Visit& visit) {
    if (view.isHidden() || view.alpha() <= 0.01f) return;
    if (const auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty())
        visit(*label);
    for (const auto& subview : view.subviews()) forEachVisibleLabel(*subview, visit);
}

bool isCutShort(const ui::Label& label) {
    const gfx::Size room = label.bounds().size;
    if (label.numberOfLines() == 1) {
        // A single line may be drawn in a smaller font; it counts as cut only if the text is too
        // wide even in that one.
        const core::Ref<gfx::SystemFont> drawn = label.fontFittingWidth(room.width);
        return gfx::sizeWithFont(label.text(), drawn.get()).width > room.width;
    }
    // The text is wrapped at the label's width with practically no height limit: 48 points needed
    // in a 40-point label means it is cut.
    const gfx::Size wrapped =
        gfx::sizeWithFont(label.text(), label.font(), {room.width, 1e6f}, gfx::LineBreakMode::WordWrap);
    return wrapped.height > room.height;
}

}  // namespace

std::string labelTexts(const ui::View& view) {
    std::string joined;
    forEachVisibleLabel(view, [&joined](const ui::Label& label) {
        if (!joined.empty()) joined += " | ";
        joined += label.text();
    });
    return joined;
}

std::vector<std::string> labelsCutShort(const ui::View& view) {
    std::vector<std::string> cut;
    forEachVisibleLabel(view, [&cut](const ui::Label& label) {
        if (isCutShort(label)) cut.push_back(label.text());
    });
    return cut;
}

}  // namespace dashboardtesting
