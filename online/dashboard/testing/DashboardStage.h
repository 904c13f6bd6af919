#pragma once
// A dashboard page on a test stage: the headless UI driver (its own manual
// clock), a shown 320 × 480 window and a framed navigation stack filling it,
// as the tabbed dashboard holds its pages. The dashboard's table tests use
// it directly; online/pages/testing/PageStage adds the logged-in client and
// the page's service.
//
//   dashboardtesting::DashboardStage stage;
//   stage.show(page.get());                    // the page appears: its first request
//   ASSERT_TRUE(stage.waitLoaded());
//   EXPECT_EQ(stage.rowTexts()[0], "Bo | IM Conversation");
//   stage.tapRow(0);
//
// Rows are read through the top page's table: each row is scrolled into
// view and its cell's visible labels give its text, in view order, joined
// by " | " (empty labels left out).
//
// Every test is held to the log (core::testing::LogExpectations): a line
// logged while it runs fails it unless the test declared it, which it may do
// through the stage's expectLog(); a declared line never logged fails too.
//
// Ownership: the stage owns the driver, the window and the stack (and so
// the pages on it). One stage at a time (one driver); main thread only.
// The constructor throws core::Exception("GLUnavailable", …) without an
// OpenGL ES 1.1 display, as the driver does.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "platform/core/Ref.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace dashboardtesting {

// Where a tap on a row lands: its middle, or its picture (the centre of the
// first visible OFImageView in its cell, as a player taps a face or an icon).
enum class RowSpot { Middle, Picture };
inline constexpr RowSpot kRowSpots[] = {RowSpot::Middle, RowSpot::Picture};
const char* rowSpotName(RowSpot spot);

class DashboardStage {
public:
    explicit DashboardStage(ui::testing::DriverOptions options = {});
    ~DashboardStage();
    DashboardStage(const DashboardStage&) = delete;
    DashboardStage& operator=(const DashboardStage&) = delete;

    ui::testing::Driver& driver() { return m_driver; }
    ui::Window* window() const { return m_window.get(); }
    // Null until the first show().
    OFFramedNavigationController* navigation() const { return m_navigation.get(); }
    // The stack's top page (null before the first show()).
    ui::ViewController* page() const;
    // The top page's table: a table page's own, else null.
    ui::TableView* table() const;

    // The first page becomes the stack's root, later ones are pushed (not
    // animated); one frame is composed, so the page has appeared.
    void show(ui::ViewController* page);
    // Runs the main loop (the network's replies arrive through it) until
    // the stack's loading indicator is gone, then composes a frame. False
    // after `seconds` of real time (a page that never answers).
    bool waitLoaded(double seconds = 20);
    // Runs the main loop until `done`, as waitLoaded does; no frame.
    static bool waitUntil(const std::function<bool()>& done, double seconds = 20);

    // The texts of the section's rows (see above); "(no cell)" for a row
    // the table gives no cell.
    std::vector<std::string> rowTexts(int section = 0);
    // A tap on the row's cell through the driver (the row scrolled into view
    // first), then one frame.
    void tapRow(int row, int section = 0);
    // A tap on the row at `spot` (scrolled into view first), then one frame;
    // false, tapping nothing, when the row has no cell or no picture.
    bool tapRow(int row, int section, RowSpot spot);
    // The same for another table on screen (a page shown outside the stack).
    std::vector<std::string> rowTexts(ui::TableView* rows, int section = 0);
    void tapRow(ui::TableView* rows, int row, int section = 0);
    bool tapRow(ui::TableView* rows, int row, int section, RowSpot spot);
    // Composes a frame and writes it as a PNG; false (and `error`) when the
    // file cannot be written.
    bool screenshot(const std::string& path, std::string* error = nullptr);
    // Declares a log line (a substring of it) the test causes.
    void expectLog(std::string text) { core::testing::expectLog(std::move(text)); }

private:
    // Scrolls the row into view and answers its cell (null: none).
    static ui::TableViewCell* cellAt(ui::TableView* rows, const ui::IndexPath& path);

    ui::testing::Driver m_driver;
    core::Ref<ui::Window> m_window;
    core::Ref<OFFramedNavigationController> m_navigation;
};

// The visible labels' texts of `view` and its subviews, in view order,
// joined by " | " (empty ones left out).
std::string labelTexts(const ui::View& view);
// The texts of the visible labels of `view` and its subviews that do not
// fit their label: one line wider than the label even at the font it is
// drawn with (a shrinking label's smallest), or wrapped lines taller than
// it. A player sees them cut short.
std::vector<std::string> labelsCutShort(const ui::View& view);

}  // namespace dashboardtesting
