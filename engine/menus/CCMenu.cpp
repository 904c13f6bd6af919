/*
 * Holds a set of menu items, lays them out in lines or grids around the menu's origin, and turns a
 * touch into selecting and activating one of them. A touch is accepted only while the menu is
 * waiting and an enabled, visible item lies under it; moving shifts the selection, lifting
 * activates it, and cancelling or leaving the stage drops it. The state and the selected item
 * carry this from call to call, so the removal methods clear the selection too. The layouts only
 * set positions, from the items present at the time of the call, and must be called again after
 * items change.
 */
#include "engine/menus/CCMenu.h"

#include <algorithm>

#include "engine/director/DirectorInterface.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/ui/views/Application.h"

namespace {

constexpr float kDefaultPadding = 5;

gfx::Size windowSize() {
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    return director ? director->winSize() : gfx::kSizeZero;
}

// The status bar's extent across the top of the screen: its frame's height in
// portrait, its width in landscape (0 when hidden: an empty frame).
float statusBarHeight() {
    const ui::Application& app = ui::Application::sharedApplication();
    gfx::Rect frame = app.statusBarFrame();
    ui::Orientation orientation = app.statusBarOrientation();
    bool landscape =
        orientation == ui::Orientation::LandscapeLeft || orientation == ui::Orientation::LandscapeRight;
    return landscape ? frame.size.width : frame.size.height;
}

// The menu's children, which are all menu items (addChild asserts it).
std::vector<CCMenuItem*> itemsOf(const CCNode* menu) {
    std::vector<CCMenuItem*> items;
    if (CCArray* children = menu->children()) {
        items.reserve(children->count());
        for (CCNode* child : children->objectsAs<CCNode>()) items.push_back(static_cast<CCMenuItem*>(child));
    }
    return items;
}

// The larger of `current` and a content extent, truncated to an unsigned integer.
uint32_t maxTruncated(uint32_t current, float extent) {
    // The clamp to zero comes before the cast because converting a negative float to an unsigned
    // integer is undefined. An extent of 31.9 counts as 31.
    return std::max(current, static_cast<uint32_t>(std::max(extent, 0.0f)));
}

// Walks the items in groups (rows or columns) of the sizes given, asserting
// that the numbers fit the items: visit(item, group, startsGroup, endsGroup).
template <class Visit>
void walkGroups(const std::vector<CCMenuItem*>& items, const std::vector<uint32_t>& sizes,
                const char* zeroMessage, Visit visit) {
    // For sizes {2, 1} and items a, b, c the visits are a (group 0, starts), b (group 0, ends) and
    // c (group 1, starts and ends).
    size_t group = 0;
    uint32_t inGroup = 0;
    for (CCMenuItem* item : items) {
        CORE_ASSERT(group < sizes.size(), "Too many menu items for the amount of rows/columns.");
        // A size of zero would otherwise still take one item, since the count is raised before it
        // is compared.
        CORE_ASSERT(sizes[group] != 0, zeroMessage);
        const bool starts = inGroup == 0;
        const bool ends = ++inGroup >= sizes[group];
        visit(item, group, starts, ends);
        if (ends) {
            inGroup = 0;
            ++group;
        }
    }
    // Fails when the last group begun is not full: 5 items in sizes {2, 4} leave 3 in the second
    // group.
    CORE_ASSERT(inGroup == 0, "Too many rows/columns for available menu items.");
}

}  // namespace

core::Ref<CCMenu> CCMenu::menuWithItems(std::initializer_list<CCMenuItem*> items) {
    return menuWithItems(std::vector<CCMenuItem*>(items));
}

core::Ref<CCMenu> CCMenu::menuWithItems(const std::vector<CCMenuItem*>& items) {
    return core::makeInitialised(new CCMenu, [&](CCMenu& menu) { return menu.initWithItems(items); });
}

bool CCMenu::init() {
    throw core::Exception("MenuInit", "Use initWithItems instead");
}

bool CCMenu::initWithItems(const std::vector<CCMenuItem*>& items) {
    if (!CCLayer::init()) return false;
    setIsTouchEnabled(true);

    gfx::Size size = windowSize();
    setIsRelativeAnchorPoint(false);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    // The layouts place items around (0, 0), so this point becomes their centre. A 320 by 480
    // window with a 20 point bar gives (160, 230), the middle of the area below the bar.
    setPosition({size.width / 2, (size.height - statusBarHeight()) / 2});

    int32_t z = 0;
    for (CCMenuItem* item : items) addChild(item, z++);

    selectedItem_ = nullptr;
    state_ = kCCMenuStateWaiting;
    return true;
}

CCNode* CCMenu::addChild(CCNode* child, int32_t z, int32_t tag) {
    // itemsOf relies on this check for its static_cast. A null child passes here and goes on to
    // CCLayer::addChild.
    CORE_ASSERT(child == nullptr || dynamic_cast<CCMenuItem*>(child) != nullptr,
                "Menu only supports MenuItem objects as children");
    return CCLayer::addChild(child, z, tag);
}

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    // A touch in progress stays tracked without a selection: a later move can pick another item,
    // and lifting the finger activates nothing.
    if (child && child == selectedItem_) selectedItem_ = nullptr;
    CCLayer::removeChild(child, cleanup);
}

void CCMenu::removeAllChildrenWithCleanup(bool cleanup) {
    selectedItem_ = nullptr;
    CCLayer::removeAllChildrenWithCleanup(cleanup);
}

// --- layouts

void CCMenu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    std::vector<CCMenuItem*> items = itemsOf(this);
    // Starting at minus one padding cancels the extra one the loop adds. Widths 40 and 60 with
    // padding 5 make 105, so x starts at -52.5 and the items are placed at -32.5 and 22.5.
    float width = -padding;
    for (CCMenuItem* item : items) width += item->contentSize().width * item->scaleX() + padding;
    float x = -width / 2.0f;
    for (CCMenuItem* item : items) {
        float itemWidth = item->contentSize().width * item->scaleX();
        item->setPosition({x + itemWidth / 2.0f, 0});
        x += itemWidth + padding;
    }
}

void CCMenu::alignItemsVertically() {
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    std::vector<CCMenuItem*> items = itemsOf(this);
    // Heights 30 and 50 with padding 5 make 85, so the first item is placed at 27.5 and the second
    // below it at -17.5.
    float height = -padding;
    for (CCMenuItem* item : items) height += item->contentSize().height * item->scaleY() + padding;
    float y = height / 2.0f;
    for (CCMenuItem* item : items) {
        float itemHeight = item->contentSize().height * item->scaleY();
        item->setPosition({0, y - itemHeight / 2.0f});
        y -= itemHeight + padding;
    }
}

void CCMenu::alignItemsInColumns(const std::vector<uint32_t>& columnsPerRow) {
    std::vector<CCMenuItem*> items = itemsOf(this);

    // Measure: the rows' heights (unscaled, whole points), 5 apart.
    int32_t height = -5;
    uint32_t rowHeight = 0;
    // Each row counts with its tallest item: heights 30 and 40 in one row and 20 in the next make
    // -5 + 45 + 25 = 65. The reset at a row's end also leaves rowHeight at zero for the placing
    // pass, which uses it again.
    walkGroups(items, columnsPerRow, "Can't have zero columns on a row",
               [&](CCMenuItem* item, size_t, bool, bool endsRow) {
                   rowHeight = maxTruncated(rowHeight, item->contentSize().height);
                   if (!endsRow) return;
                   height += static_cast<int32_t>(rowHeight) + 5;
                   rowHeight = 0;
               });

    // Place: each row spread over the window's width in steps of W / (n + 1) + 10.
    const float winWidth = windowSize().width;
    float w = 0, x = 0;
    // The division is between integers, so a height of 65 starts the first row at 32.
    float y = static_cast<float>(height / 2);
    walkGroups(items, columnsPerRow, "Can't have zero columns on a row",
               [&](CCMenuItem* item, size_t row, bool startsRow, bool endsRow) {
                   if (startsRow) {
                       // A window 320 wide with three columns gives w = 80 and x = 80, 170, 260,
                       // which become -80, 10 and 100 once half the window is taken off.
                       w = winWidth / static_cast<float>(1 + columnsPerRow[row]);
                       x = w;
                   }
                   gfx::Size size = item->contentSize();
                   rowHeight = maxTruncated(rowHeight, size.height);
                   // Here y is the top edge of the row, so items of different heights line up at
                   // their tops.
                   item->setPosition({x - winWidth / 2, y - size.height / 2});
                   x += w + 10;
                   if (!endsRow) return;
                   y -= static_cast<float>(rowHeight + 5);
                   rowHeight = 0;
               });
}

void CCMenu::alignItemsInRows(const std::vector<uint32_t>& rowsPerColumn) {
    std::vector<CCMenuItem*> items = itemsOf(this);

    // Measure: the columns' widths and heights (unscaled, whole points); the
    // columns measured 10 apart, the items 5 apart.
    std::vector<uint32_t> columnWidths;
    std::vector<int32_t> columnHeights;
    int32_t width = -10;
    int32_t columnHeight = -5;
    uint32_t columnWidth = 0;
    walkGroups(items, rowsPerColumn, "Can't have zero rows on a column",
               [&](CCMenuItem* item, size_t, bool, bool endsColumn) {
                   gfx::Size size = item->contentSize();
                   columnWidth = maxTruncated(columnWidth, size.width);
                   // The sum is truncated after each item, not once at the end: two items 20.6
                   // high give 20, then 45.
                   columnHeight = static_cast<int32_t>(static_cast<float>(columnHeight) + size.height + 5);
                   if (!endsColumn) return;
                   // Kept per column because the placing pass needs a column's full width and
                   // height at its first item.
                   columnWidths.push_back(columnWidth);
                   columnHeights.push_back(columnHeight);
                   width += static_cast<int32_t>(columnWidth) + 10;
                   columnWidth = 0;
                   columnHeight = -5;
               });

    // Place: the columns placed 5 apart, the items 10 apart.
    const float winHeight = windowSize().height;
    // Column widths 50 and 70 measure 130, so x starts at -65; the columns are then placed at -40
    // and 25.
    float x = static_cast<float>(-(width / 2));
    float y = 0;
    walkGroups(items, rowsPerColumn, "Can't have zero rows on a column",
               [&](CCMenuItem* item, size_t column, bool startsColumn, bool endsColumn) {
                   // The window height cancels out when the position is set: a column 45 high in a
                   // window of 480 starts at 262.5, and less 240 that is 22.5, half the column's
                   // height.
                   if (startsColumn) y = (static_cast<float>(columnHeights[column]) + winHeight) / 2;
                   gfx::Size size = item->contentSize();
                   columnWidth = maxTruncated(columnWidth, size.width);
                   item->setPosition({x + static_cast<float>(columnWidths[column] / 2), y - winHeight / 2});
                   y -= size.height + 10;
                   if (!endsColumn) return;
                   x += static_cast<float>(columnWidth + 5);
                   columnWidth = 0;
               });
}

// --- touches

void CCMenu::registerWithTouchDispatcher() {
    // The last argument makes the dispatcher swallow touches: one that ccTouchBegan accepts is not
    // passed on to later delegates.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kCCMenuTouchPriority, true);
}

CCMenuItem* CCMenu::itemForTouch(ui::Touch* touch) {
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    gfx::Point location = touch->locationInView(touch->view());
    location = director ? director->convertToGL(location) : gfx::kPointZero;
    // Where items overlap, the first match in child order gets the touch.
    for (CCMenuItem* item : itemsOf(this)) {
        if (!item->visible() || !item->isEnabled()) continue;
        gfx::Point local = item->convertToNodeSpace(location);
        gfx::Rect r = item->rect();
        // The converted point is measured from the item's own corner, while rect() is placed in
        // the menu, so its origin is dropped and only the size is compared.
        r.origin = gfx::kPointZero;
        if (r.containsPoint(local)) return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(ui::Touch* touch, ui::Event*) {
    // Refuses a second finger while one is being tracked.
    if (state_ != kCCMenuStateWaiting || !visible_) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    // Keeps the item alive through selected(), even if that call removes it from the menu.
    core::Ref<CCMenuItem> item(selectedItem_);
    state_ = kCCMenuStateTrackingTouch;
    item->selected();
    return true;
}

void CCMenu::ccTouchMoved(ui::Touch* touch, ui::Event*) {
    CORE_ASSERT(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchMoved] -- invalid state");
    CCMenuItem* current = itemForTouch(touch);
    // Also true when both are null, so sliding within one item or over empty space sends no calls.
    if (current == selectedItem_) return;
    // Both items are held before either is called, since unselected() could release one of them.
    // The old item is unselected first, so the two are not shown selected together.
    core::Ref<CCMenuItem> previous(selectedItem_);
    core::Ref<CCMenuItem> next(current);
    if (previous) previous->unselected();
    selectedItem_ = current;
    if (next) next->selected();
}

void CCMenu::ccTouchEnded(ui::Touch*, ui::Event*) {
    CORE_ASSERT(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchEnded] -- invalid state");
    // Kept alive across its call-back, which may take the menu down.
    core::Ref<CCMenuItem> item(selectedItem_);
    selectedItem_ = nullptr;
    state_ = kCCMenuStateWaiting;
    // Null when the finger was lifted off every item or the selected one was removed meanwhile.
    if (item) {
        item->unselected();
        item->activate();
    }
}

void CCMenu::ccTouchCancelled(ui::Touch*, ui::Event*) {
    CORE_ASSERT(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchCancelled] -- invalid state");
    resetTouchState();
}

// Ends tracking without activating. The fields are cleared before the call, so unselected() finds
// the menu already waiting.
void CCMenu::resetTouchState() {
    core::Ref<CCMenuItem> item(selectedItem_);
    selectedItem_ = nullptr;
    state_ = kCCMenuStateWaiting;
    if (item) item->unselected();
}

void CCMenu::onExit() {
    // The touch being tracked will not reach this menu again (it is about to
    // be unregistered): forget it, or the menu would refuse every later touch.
    if (state_ == kCCMenuStateTrackingTouch) resetTouchState();
    CCLayer::onExit();
}

// --- colour

void CCMenu::setColor(ccColor3B color) {
    color_ = color;
    // Items that do not implement CCRGBAProtocol are passed over.
    for (CCMenuItem* item : itemsOf(this))
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(item)) rgba->setColor(color);
}

void CCMenu::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    for (CCMenuItem* item : itemsOf(this))
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(item)) rgba->setOpacity(opacity);
}

std::string CCMenu::description() const {
    return core::describe(this, "Tag = %i | Items = %u | State = %i", tag(),
                          children() ? children()->count() : 0, state_);
}
