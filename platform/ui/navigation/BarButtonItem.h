#pragma once
// A button of a navigation bar: a title, an image, a custom view or one of
// the system items (Done, Cancel, Edit, Add, Compose, Refresh, …), in one of
// three styles, with a target and action sent when it is tapped while
// enabled. The bar shows view(): the custom view, else a button the item
// makes once and keeps up to date.
//
// Ownership: the item owns its button and its custom view; the target is
// weak (a gone target is skipped). Main thread.
#include <optional>
#include <string>
#include <variant>

#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

namespace ui {

class Button;
class Coder;
class Image;
class View;

enum class BarButtonSystemItem : int {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
};

enum class BarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };

class BarButtonItem : public core::Object {
public:
    using Action = std::variant<std::monostate, core::CallSelector, core::SenderSelector>;
    static constexpr float kButtonHeight = 30;
    static constexpr float kMinimumWidth = 32;

    static core::Ref<BarButtonItem> itemWithTitle(std::string title, BarButtonItemStyle style,
                                                  core::Object* target, Action action);
    static core::Ref<BarButtonItem> itemWithImage(Image* image, BarButtonItemStyle style,
                                                  core::Object* target, Action action);
    static core::Ref<BarButtonItem> itemWithSystemItem(BarButtonSystemItem item, core::Object* target,
                                                       Action action);
    static core::Ref<BarButtonItem> itemWithCustomView(View* view);
    BarButtonItem();

    // Interface files: "title", "style", "systemItem", "enabled" keys.
    bool initWithCoder(Coder& coder);
    void awakeFromNib() {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    Image* image() const { return image_.get(); }
    void setImage(Image* image);
    View* customView() const { return customView_.get(); }
    void setCustomView(View* view);
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    void setSystemItem(BarButtonSystemItem item);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    core::Object* target() const { return target_.lock().get(); }
    void setTarget(core::Object* target) { target_ = core::Weak<core::Object>(target); }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = action; }

    // The title shown: the title, else the system item's name.
    std::string displayTitle() const;
    // What the bar shows for this item (made on first use).
    View* view();
    // The action sent to the target with this item as sender, when enabled.
    void sendAction();

private:
    void buttonTapped(core::Object* sender);
    void refreshButton();

    std::string title_;
    core::Ref<Image> image_;
    core::Ref<View> customView_;
    core::Ref<Button> button_;
    core::Weak<core::Object> target_;
    Action action_;
    std::optional<BarButtonSystemItem> systemItem_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    int tag_ = 0;
    bool enabled_ = true;
};

}  // namespace ui
