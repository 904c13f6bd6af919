#pragma once
// The 44-point bar above a navigation stack: it shows the top item's title
// (or title view) in the middle, its left item or a back button titled by
// the item below at the left (titled "Back" instead when the item below's
// title would leave the top item's title no room to show whole, even
// shrunk), and its right item at the right. Style and
// tint colour its background. The views it places are ordinary subviews
// added above whatever is there already, so a caller may put a background
// behind them (insert it and send it to the back) and it stays there.
//
// The back button asks the delegate (weak); without one the bar pops its
// own top item. A NavigationController keeps its bar's items in step with
// its pages and is the bar's delegate.
//
// Ownership: the bar owns its items and the views it made. Main thread.
#include <optional>
#include <vector>

#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class Button;
class Label;
class NavigationBar;

enum class BarStyle : int { Default = 0, Black = 1, BlackTranslucent = 2 };

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual void navigationBarBackButtonTapped(NavigationBar*) {}
};

class NavigationBar : public View {
public:
    static constexpr float kHeight = 44;
    static constexpr float kEdgeMargin = 5;

    static core::Ref<NavigationBar> navigationBarWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    ~NavigationBar() override;

    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle style);
    // Colours the background in place of the style's colour; null: the style's.
    const std::optional<Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> color);

    const std::vector<core::Ref<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<core::Ref<NavigationItem>> items, bool animated);
    void pushNavigationItem(NavigationItem* item, bool animated);
    // The top item taken off, or null when only one (or none) is left.
    core::Ref<NavigationItem> popNavigationItemAnimated(bool animated);
    NavigationItem* topItem() const;
    NavigationItem* backItem() const;

    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }

    // What shows now (null when nothing is in that place).
    Button* backButton() const;
    Label* titleLabel() const { return titleLabel_.get(); }
    View* shownTitleView() const { return shown_.title; }
    View* shownLeftView() const { return shown_.left; }
    View* shownRightView() const { return shown_.right; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void describeForDump(DumpInfo& info) const override;

protected:
    NavigationBar();

private:
    friend class NavigationItem;
    struct Shown {
        View* left = nullptr;
        View* title = nullptr;
        View* right = nullptr;
    };
    void itemChanged(NavigationItem* item);
    void adoptItem(NavigationItem* item);
    void releaseItem(NavigationItem* item);
    void layoutItems();
    // Titles the back button and sizes it to its title.
    void setBackTitle(const std::string& title);
    // Whether the title label's text fits whole (shrunk as it may) between
    // the side views shown (null: none).
    bool titleFitsBeside(const View* left, const View* right) const;
    void applyLooks();
    void backTapped(core::Object* sender);

    std::vector<core::Ref<NavigationItem>> items_;
    core::Ref<Button> backButton_;
    core::Ref<Label> titleLabel_;
    std::vector<core::Ref<View>> placed_;  // the item views this bar added
    Shown shown_;
    WeakDelegate<NavigationBarDelegate> delegate_;
    std::optional<Color> tint_;
    BarStyle style_ = BarStyle::Default;
};

}  // namespace ui
