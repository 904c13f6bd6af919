/*
 * Holds the title and buttons a page gives its navigation bar, and passes each change through
 * changed() to the bar showing the item, if there is one.
 */
#include "platform/ui/navigation/NavigationItem.h"

#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/views/View.h"

namespace ui {

core::Ref<NavigationItem> NavigationItem::itemWithTitle(std::string title) {
    core::Ref<NavigationItem> item(new NavigationItem);
    item->setTitle(std::move(title));
    return item;
}

NavigationItem::NavigationItem() = default;
NavigationItem::~NavigationItem() = default;

bool NavigationItem::initWithCoder(Coder&) {
    return true;  // title and hidesBackButton come as properties
}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(View* view) {
    titleView_ = core::keepAlive(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    left_ = core::keepAlive(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    right_ = core::keepAlive(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem* item) {
    back_ = core::keepAlive(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}

// An empty title counts as missing at both steps: with a back item whose title is empty and an
// item title of "Inbox" the answer is "Inbox", and with both empty it is kDefaultBackTitle.
std::string NavigationItem::backTitle() const {
    if (back_ && !back_->displayTitle().empty()) return back_->displayTitle();
    if (!title_.empty()) return title_;
    return kDefaultBackTitle;
}

// With no bar linked the new value is just stored, for a bar to read later.
void NavigationItem::changed() {
    if (bar_) bar_->itemChanged(this);
}

}  // namespace ui
