// The button panel's grid (columns, rows, centring, the header, hidden
// left-over slots, disabling) and the small controls: toggle taps and
// events, the touch receiver, the relationship indicator, the page strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client/resource/OFTextRecord.h"
#include "online/dashboard/forms/OFButtonPanel.h"
#include "online/dashboard/forms/OFSmallControls.h"
#include "platform/core/Object.h"
#include "platform/core/Selector.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Touch.h"

namespace {

gfx::Rect rect(float x, float y, float w, float h) {
    return gfx::Rect{{x, y}, {w, h}};
}

// Cells are 60 x 60 with gaps of 20, so neighbouring slots start 80 points apart. The geometry
// figures below all rest on these sizes.
core::Ref<OFButtonPanel> panel(int slots, float w = 320, float h = 480) {
    auto p = OFButtonPanel::panelWithFrame(rect(0, 0, w, h), slots, {60, 60}, {20, 20}, nullptr);
    return p;
}

// The origin is deliberately not zero, so a test can see that the panel moves the button to its
// entry's own origin.
core::Ref<ui::Button> button() {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(rect(100, 100, 60, 60));
    return b;
}

// Held to the log: a line the test did not declare fails it.
using ButtonPanel = core::testing::LogChecked<>;

// Lays out a fresh panel for each row, so no setting carries over from one case to the next.
TEST_F(ButtonPanel, GridGeometry) {
    struct Case {
        const char* what;
        int slots;
        // 0 lets the width decide: 4 * 60 + 3 * 20 = 300 fits in 320 and leaves 10 on each side.
        // Three fixed columns take 220, so the first starts at (320 - 220) / 2 = 50.
        int fixedColumns;
        bool centred;
        bool header;
        bool navBar;
        gfx::Point first;   // frame origin of slot 0
        gfx::Point second;  // of slot 1
        int hidden;         // slots past the grid
    };
    // The centred row's top margin comes from 6 * 60 + 5 * 20 = 460 in 480, which leaves 10 above
    // and below. Its 24 slots fill the 4 x 6 grid exactly, so none is hidden. The two nav bar rows
    // differ only in slot count: with four the first row moves up by 15, with three it stays at 0.
    const Case cases[] = {
        // 320 wide: 4 columns from x = 10; 480 high: 6 rows, centred from y = 10.
        {"centred", 24, 0, true, false, false, {10, 10}, {90, 10}, 0},
        {"top aligned", 24, 0, false, false, false, {10, 0}, {90, 0}, 0},
        {"three fixed columns", 6, 3, false, false, false, {50, 0}, {130, 0}, 0},
        // A 40-point header: the first row starts under it, never over it.
        {"under the header", 4, 0, false, true, false, {10, 40}, {90, 40}, 0},
        {"nav bar lifts row one", 4, 0, false, false, true, {10, -15}, {90, -15}, 0},
        {"nav bar needs four slots", 3, 0, false, false, true, {10, 0}, {90, 0}, 0},
    };
    for (const Case& c : cases) {
        auto p = panel(c.slots);
        p->setFixedNumColumns(c.fixedColumns);
        p->setCenteredVertically(c.centred);
        p->setWithNavBar(c.navBar);
        if (c.header) p->setHeaderView(ui::View::viewWithFrame(rect(0, 0, 100, 40)).get());
        // Called by hand after all the setters, as no window drives the layout here.
        p->layoutSubviews();
        // An ASSERT, because the lines below index slots 0 and 1.
        ASSERT_EQ(p->slots().size(), static_cast<size_t>(c.slots)) << c.what;
        EXPECT_EQ(p->slots()[0]->frame().origin, c.first) << c.what;
        EXPECT_EQ(p->slots()[1]->frame().origin, c.second) << c.what;
        int hidden = 0;
        for (const auto& s : p->slots()) hidden += s->isHidden() ? 1 : 0;
        EXPECT_EQ(hidden, c.hidden) << c.what;
        if (c.header) {
            // The header is centred across the panel: (320 - 100) / 2 = 110.
            EXPECT_EQ(p->headerView()->frame().origin, (gfx::Point{110, 0})) << c.what;
        }
    }
}

TEST_F(ButtonPanel, SlotsPastTheGridAreHiddenAndSlotsAreNeverDropped) {
    // Room for 4 cells in one 140 x 80 row pair? 300 x 60: 4 columns, 1 row.
    auto p = panel(6, 320, 60);
    // A second row would need 60 + 20 + 60 = 140 points and only 60 are there, so slots 0 to 3
    // show and 4 and 5 are hidden.
    p->layoutSubviews();
    EXPECT_FALSE(p->slots()[3]->isHidden());
    EXPECT_TRUE(p->slots()[4]->isHidden());
    EXPECT_TRUE(p->slots()[5]->isHidden());
    // A lower maximum leaves the six slots as they are, while a higher one adds the missing two,
    // each with its own subview.
    p->setMaxButtons(2);
    EXPECT_EQ(p->slots().size(), 6u);
    p->setMaxButtons(8);
    EXPECT_EQ(p->slots().size(), 8u);
    EXPECT_EQ(p->subviews().size(), 8u);
}

TEST_F(ButtonPanel, ButtonsReplacePlaceholdersAndDisableWithDecoration) {
    auto p = panel(4);
    auto b = button();
    // Starts disabled and hidden, so the checks below prove that setButton turns both round.
    b->setEnabled(false);
    b->setHidden(true);
    p->setButton(b.get(), 2);
    // The cast tells a filled slot from a placeholder: it gives null when the slot holds no
    // OFButtonPanelEntry.
    auto* entry = dynamic_cast<OFButtonPanelEntry*>(p->slots()[2].get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->button(), b.get());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->frame(), rect(0, 0, 60, 60));
    EXPECT_EQ(entry->frame().size, (gfx::Size{60, 60}));
    EXPECT_EQ(p->subviews().size(), 4u);  // the placeholder went

    // Valid slots are 0 to 3. The line must be declared before the call that logs it.
    expectLog("OFButtonPanel: slot 9 is outside the 4 slots; button not placed");
    p->setButton(button().get(), 9);  // outside the slots: refused, nothing changes
    EXPECT_EQ(p->slots().size(), 4u);

    auto stranger = button();
    // A button the panel does not hold must leave the placed one enabled.
    p->disableButton(stranger.get(), nullptr);
    EXPECT_TRUE(b->isEnabled());
    p->disableButton(b.get(), nullptr);  // no picture: decoration off
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(entry->decoration(), nullptr);

    // The filled slot goes back to a placeholder, so the count stays at 4. The entry pointer is
    // not used after this.
    p->removeAllButtons();
    EXPECT_EQ(dynamic_cast<OFButtonPanelEntry*>(p->slots()[2].get()), nullptr);
    EXPECT_EQ(p->subviews().size(), 4u);
}

// Counts value-changed actions.
class Counter : public core::Object {
public:
    void changed() { ++count; }
    int count = 0;
};

// Hands the view a finished touch directly, without a window or event dispatch. The tap count is
// set by hand, and (5, 5) lies inside each view tested here.
void tap(ui::View* view, int taps) {
    auto touch = ui::Touch::touchInView(view, {5, 5}, 0);
    touch->setTapCount(taps);
    view->touchesEnded(ui::TouchSet(touch.get()), nullptr);
}

// Held to the log: a line the test did not declare fails it.
using SmallControls = core::testing::LogChecked<>;

TEST_F(SmallControls, ToggleFlipsOnSingleTapsOnlyAndAlwaysReports) {
    auto toggle = OFToggleControl::toggleWithFrame(rect(0, 0, 80, 30));
    core::Ref<Counter> counter(new Counter);
    toggle->addTarget(counter.get(), CORE_SELECTOR(Counter, changed), ui::ControlEvent::ValueChanged);
    EXPECT_TRUE(toggle->isLeftSelected());
    // Cleared first, so the flag seen after the double tap can only come from that tap.
    toggle->clearNeedsDisplay();
    tap(toggle.get(), 2);
    EXPECT_TRUE(toggle->isLeftSelected());
    EXPECT_EQ(counter->count, 0);
    EXPECT_TRUE(toggle->needsDisplay());  // redrawn all the same
    tap(toggle.get(), 1);
    EXPECT_FALSE(toggle->isLeftSelected());
    EXPECT_EQ(counter->count, 1);
    // The toggle is already on the right, yet the count goes from 1 to 2: the setter reports each
    // call, not each change.
    toggle->setLeftSelected(false);  // same value: still reported
    EXPECT_EQ(counter->count, 2);
}

class Tapped final : public OFTouchReceiverDelegate {
public:
    virtual ~Tapped() = default;
    void touchReceiverWasTapped(OFTouchReceiverView* view) override { views.push_back(view); }
    std::vector<OFTouchReceiverView*> views;
};

TEST_F(SmallControls, TouchReceiverReportsSingleTaps) {
    auto receiver = OFTouchReceiverView::viewWithFrame(rect(0, 0, 50, 50));
    tap(receiver.get(), 1);  // no delegate: nothing
    Tapped tapped;
    receiver->setDelegate(&tapped);
    tap(receiver.get(), 2);
    tap(receiver.get(), 1);
    // Of three taps only the last is recorded: the first came before the delegate was set and the
    // second was a double tap.
    EXPECT_EQ(tapped.views, (std::vector<OFTouchReceiverView*>{receiver.get()}));
}

// The case checked is a null user: the indicator hides and holds no picture.
TEST_F(SmallControls, RelationshipIndicatorHidesForStrangers) {
    auto indicator = OFUserRelationshipIndicator::indicatorWithFrame(rect(0, 0, 16, 16));
    indicator->setUser(nullptr);
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_EQ(indicator->image(), nullptr);
}

TEST_F(SmallControls, PageStripHasThirtyPointPages) {
    auto strip = OFPageSelectionView::viewWithFrame(rect(0, 0, 30, 20), 5);
    // Five pages of 30 points make 150; the height is the strip's own.
    EXPECT_EQ(strip->pageScroller()->contentSize(), (gfx::Size{150, 20}));
    std::vector<std::string> labels;
    for (const auto& v : strip->pageScroller()->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(v.get())) labels.push_back(label->text());
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // The page is the nearest one, not the last one passed: 14 / 30 is under a half and stays on
    // page 0, while 16 / 30 is over it and gives page 1.
    for (auto [offset, page] : {std::pair{0.f, 0}, {30.f, 1}, {60.f, 2}, {14.f, 0}, {16.f, 1}}) {
        strip->pageScroller()->setContentOffset({offset, 0});
        // The scroll callback is called by hand, so currentPage is up to date with the offset just
        // set.
        strip->scrollViewDidScroll(strip->pageScroller());
        EXPECT_EQ(strip->currentPage(), page) << offset;
    }
    // A negative page count is raised to 0.
    EXPECT_EQ(OFPageSelectionView::viewWithFrame(rect(0, 0, 30, 20), -3)->maxPages(), 0);
}

}  // namespace
