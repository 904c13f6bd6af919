#pragma once
// CCMenu: the layer that turns touches into menu commands. It holds only menu
// items, gets single touches from the touch dispatcher ahead of every
// ordinary delegate (targeted, swallowing, priority INT_MIN + 1), highlights
// the item under the finger while it moves and activates the item under the
// finger when it lifts. It lays its items out in a row, a column or a grid,
// and passes colour and opacity on to the items that show something.
//
// Geometry: a new menu covers the window (relative anchor point off) and sits
// at (window width / 2, (window height − status bar) / 2), so item positions
// are measured from the middle of the visible screen. The status bar counts
// with its height in the portrait orientations and its width in the
// landscape ones (ui::Application's setting; nothing when it is hidden).
//
// Touch states: waiting, or tracking one touch (the item under it is
// selected). A menu that leaves the running scene while tracking unselects
// its item and goes back to waiting, so it works again when shown again.
//
// Ownership: the items are children; the selected item is one of them and is
// not retained apart. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/touch/CCLayer.h"

enum tCCMenuState : int32_t {
    kCCMenuStateWaiting = 0,
    kCCMenuStateTrackingTouch = 1,
};

// The menu's touch priority: below every ordinary delegate's.
inline constexpr int32_t kCCMenuTouchPriority = INT32_MIN + 1;

class CCMenu : public CCLayer, public CCRGBAProtocol {
public:
    // The items get z 0, 1, 2... in the order given.
    static core::Ref<CCMenu> menuWithItems(std::initializer_list<CCMenuItem*> items);
    static core::Ref<CCMenu> menuWithItems(const std::vector<CCMenuItem*>& items);
    // Not usable: throws "MenuInit" ("Use initWithItems instead").
    bool init() override;
    bool initWithItems(const std::vector<CCMenuItem*>& items);

    // Asserts "Menu only supports MenuItem objects as children".
    using CCNode::addChild;
    CCNode* addChild(CCNode* child, int32_t z, int32_t tag) override;
    // Removing the item under a tracked touch forgets it: the touch goes on
    // with no item under it.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- layouts, centred on the menu's origin, in child order
    // A row, left to right, with 5 points between items.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // A column, top to bottom, with 5 points between items.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    // Rows from the top; each number is how many items that row holds.
    void alignItemsInColumns(const std::vector<uint32_t>& columnsPerRow);
    // Columns from the left; each number is how many items that column holds.
    void alignItemsInRows(const std::vector<uint32_t>& rowsPerColumn);

    // --- touches
    // Registers as a targeted, swallowing delegate at kCCMenuTouchPriority.
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(ui::Touch* touch, ui::Event* event) override;
    void ccTouchMoved(ui::Touch* touch, ui::Event* event) override;
    void ccTouchEnded(ui::Touch* touch, ui::Event* event) override;
    void ccTouchCancelled(ui::Touch* touch, ui::Event* event) override;
    // The first visible, enabled item containing the touch, or null.
    CCMenuItem* itemForTouch(ui::Touch* touch);
    tCCMenuState state() const { return state_; }
    CCMenuItem* selectedItem() const { return selectedItem_; }

    // Back to waiting (unselecting the tracked item), then the layer's exit.
    void onExit() override;

    // --- CCRGBAProtocol: stored and sent to every item that shows something.
    // Black and 0 until set.
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;

    std::string description() const override;

protected:
    CCMenu() = default;

private:
    void resetTouchState();

    tCCMenuState state_ = kCCMenuStateWaiting;
    CCMenuItem* selectedItem_ = nullptr;  // a child
    uint8_t opacity_ = 0;
    ccColor3B color_;
};
