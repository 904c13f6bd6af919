#pragma once
// What a navigation bar shows for one page: a title (or a title view in its
// place), the left and right bar-button items, and how the page above it
// titles its back button. A view controller owns its item
// (ViewController::navigationItem()); the bar it is pushed on is told of
// every change so it shows the new state at its next layout.
//
// Ownership: the item owns its title view and bar-button items; the bar
// link is weak (the bar clears it). Main thread.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/navigation/BarButtonItem.h"

namespace ui {

class Coder;
class NavigationBar;
class View;

class NavigationItem : public core::Object {
public:
    static constexpr const char* kDefaultBackTitle = "Back";

    static core::Ref<NavigationItem> itemWithTitle(std::string title);
    NavigationItem();
    ~NavigationItem() override;

    bool initWithCoder(Coder& coder);
    void awakeFromNib() {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Shown in place of the title when set.
    View* titleView() const { return titleView_.get(); }
    void setTitleView(View* view);
    BarButtonItem* leftBarButtonItem() const { return left_.get(); }
    void setLeftBarButtonItem(BarButtonItem* item);
    BarButtonItem* rightBarButtonItem() const { return right_.get(); }
    void setRightBarButtonItem(BarButtonItem* item);
    // The item the page above this one shows as its back button; null: a
    // button titled backTitle().
    BarButtonItem* backBarButtonItem() const { return back_.get(); }
    void setBackBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // The back button title of the page above: the back item's title, else
    // this item's title, else "Back".
    std::string backTitle() const;

    // The bar showing this item, or null.
    NavigationBar* navigationBar() const { return bar_; }

private:
    friend class NavigationBar;
    void changed();

    std::string title_;
    core::Ref<View> titleView_;
    core::Ref<BarButtonItem> left_, right_, back_;
    NavigationBar* bar_ = nullptr;  // not owned: the bar owns its items and clears this
    bool hidesBackButton_ = false;
};

}  // namespace ui
