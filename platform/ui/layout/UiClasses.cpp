// The toolkit's classes as interface files see them.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/views/View.h"

namespace ui {
namespace {

// Each name stands for a part that may flex, not one that is pinned: "left" sets the flexible left
// margin, and "width height" read by parseFlags() combines both size flags.
const layout::EnumNames kAutoresizing = {
    {"left", Autoresizing::FlexibleLeftMargin},   {"width", Autoresizing::FlexibleWidth},
    {"right", Autoresizing::FlexibleRightMargin}, {"top", Autoresizing::FlexibleTopMargin},
    {"height", Autoresizing::FlexibleHeight},     {"bottom", Autoresizing::FlexibleBottomMargin},
};

// The values are bare numbers rather than enumerators, so nothing here ties them to the content
// modes by name. Keep each name with its number when editing; the order of entries does not matter
// to a lookup.
const layout::EnumNames kContentModes = {
    {"scaleToFill", 0},  {"scaleAspectFit", 1}, {"scaleAspectFill", 2},
    {"redraw", 3},       {"center", 4},         {"top", 5},
    {"bottom", 6},       {"left", 7},           {"right", 8},
    {"topLeft", 9},      {"topRight", 10},      {"bottomLeft", 11},
    {"bottomRight", 12},
};

// Used through parseFlags(), so several states can be joined: "highlighted selected" becomes one
// value with both flags or-ed together.
const layout::EnumNames kControlStates = {
    {"normal", ControlStateBit::Normal},
    {"highlighted", ControlStateBit::Highlighted},
    {"disabled", ControlStateBit::Disabled},
    {"selected", ControlStateBit::Selected},
};

// <state for="normal" title="…" background="x.png" caps="12 0" titleColor="#…"/>
void decodeButtonState(Button& button, const LayoutNode& node, Coder& coder) {
    // Answers null for an absent attribute, which lets the code below tell "not given" from "given
    // but empty" and leave the button's setting alone in the first case.
    auto get = [&](const char* key) -> const std::string* {
        auto it = node.attributes.find(key);
        return it == node.attributes.end() ? nullptr : &it->second;
    };
    const std::string* forState = get("for");
    auto state = layout::parseFlags(forState ? *forState : "normal", kControlStates);
    // `forState` cannot be null here: a missing attribute is read as "normal", which the table
    // contains, so only text from the file can fail to parse. The lines below dereference `state`
    // and rely on fail() not returning.
    if (!state) coder.fail(node, "unknown control state \"" + *forState + "\"");
    // The state is handed over as a single combined value; a title for "highlighted selected" is
    // not set separately for each of the two.
    if (const auto* title = get("title")) button.setTitle(*title, ControlState(*state));
    if (const auto* color = get("titleColor"))
        button.setTitleColor(coder.color(node, *color).rgba(), ControlState(*state));
    // Caps are passed along with the background and may be null. On a state element without a
    // background they have no effect.
    if (const auto* background = get("background"))
        button.setBackgroundImage(coder.image(node, *background, get("caps")).get(), ControlState(*state));
}

const layout::EnumNames kBarStyles = {{"default", 0}, {"black", 1}, {"blackTranslucent", 2}};
// "done" is style 2 here but system item 0 in the next table, so the two tables cannot stand in
// for each other.
const layout::EnumNames kBarButtonStyles = {{"plain", 0}, {"bordered", 1}, {"done", 2}};
// The numbering has gaps: 5, 6, 10 and 11 have no entry. parseEnum() accepts only listed values,
// so it refuses those even when written as numbers.
const layout::EnumNames kBarButtonSystemItems = {
    {"done", 0},    {"cancel", 1},  {"edit", 2},   {"save", 3},    {"add", 4},
    {"compose", 7}, {"reply", 8},   {"action", 9}, {"search", 12}, {"refresh", 13},
    {"stop", 14},   {"camera", 15}, {"trash", 16},
};

// The navigation stack, its bar and items, and the table page.
void registerNavigationClasses(ClassRegistry& r) {
    // The factory passes no root controller, and no outlet for one is registered here.
    r.add<NavigationController, ViewController>("NavigationController", [] {
        return NavigationController::navigationControllerWithRootViewController(nullptr);
    });
    // The style is fixed to Plain by the factory; no property registered here selects another.
    r.add<TableViewController, ViewController>("TableViewController", [] {
        return TableViewController::tableViewControllerWithStyle(TableViewStyle::Plain);
    });
    r.add<NavigationBar, View>(
         "NavigationBar", [] { return NavigationBar::navigationBarWithFrame(gfx::makeRect(0, 0, 320, 44)); })
        .property("barStyle", &NavigationBar::setBarStyle, kBarStyles)
        .property("tintColor", &NavigationBar::setTintColor);
    // Text values are registered as properties, while the title view and bar buttons are outlets
    // because their values are other objects.
    r.add<NavigationItem>("NavigationItem")
        .property("title", &NavigationItem::setTitle)
        .property("hidesBackButton", &NavigationItem::setHidesBackButton)
        .outlet("titleView", &NavigationItem::setTitleView)
        .outlet("leftBarButtonItem", &NavigationItem::setLeftBarButtonItem)
        .outlet("rightBarButtonItem", &NavigationItem::setRightBarButtonItem)
        .outlet("backBarButtonItem", &NavigationItem::setBackBarButtonItem);
    // `style` and `systemItem` are separate properties with their own tables, and `customView` is
    // an outlet since it refers to a view object.
    r.add<BarButtonItem>("BarButtonItem")
        .property("title", &BarButtonItem::setTitle)
        .property("style", &BarButtonItem::setStyle, kBarButtonStyles)
        .property("systemItem", &BarButtonItem::setSystemItem, kBarButtonSystemItems)
        .property("enabled", &BarButtonItem::setEnabled)
        .property("tag", &BarButtonItem::setTag)
        .outlet("customView", &BarButtonItem::setCustomView);
}

}  // namespace

// Bases are registered ahead of the classes that name them: View before Control, Label and
// ImageView, Control before Button, and ViewController before the navigation classes. Keep that
// order when adding a class.
void registerUiClasses(ClassRegistry& r) {
    // The view is created with an empty frame. "frame" is missing from the properties because
    // View::initWithCoder() takes it from the coder itself.
    r.add<View>("View", [] { return View::viewWithFrame({}); })
        .property("tag", &View::setTag)
        .property("alpha", &View::setAlpha)
        .property("hidden", &View::setHidden)
        .property("opaque", &View::setOpaque)
        .property("clipsToBounds", &View::setClipsToBounds)
        .property("userInteractionEnabled", &View::setUserInteractionEnabled)
        .property("backgroundColor", &View::setBackgroundColor)
        .property("autoresizing", &View::setAutoresizingMask, kAutoresizing, true)
        .property("contentMode", &View::setContentMode, kContentModes);
    r.add<Control, View>("Control").property("enabled", &Control::setEnabled);
    // A button's look per state comes from its "state" child elements through decodeButtonState();
    // the font is not per state and goes to the title label.
    r.add<Button, Control>("Button", [] { return Button::buttonWithType(ButtonType::Custom); })
        .element("state", decodeButtonState)
        .propertyWith("font", [](Button& b, const std::string& text, Coder& coder) {
            b.titleLabel()->setFont(coder.font(coder.node(), text).get());
        });
    r.add<Label, View>("Label", [] { return Label::labelWithFrame({}); })
        .property("text", &Label::setText)
        .property("textColor", &Label::setTextColor)
        .property("numberOfLines", &Label::setNumberOfLines)
        .property("adjustsFontSizeToFitWidth", &Label::setAdjustsFontSizeToFitWidth)
        .property("minimumFontSize", &Label::setMinimumFontSize)
        .property("textAlignment", &Label::setTextAlignment, layout::kTextAlignmentNames)
        .propertyWith("font", [](Label& l, const std::string& text, Coder& coder) {
            l.setFont(coder.font(coder.node(), text).get());
        });
    // <object class="ImageView" image="x.png" caps="11 22"/>: a bundle picture,
    // stretchable when caps are given.
    r.add<ImageView, View>("ImageView", [] { return ImageView::imageViewWithImage(nullptr); })
        .propertyWith("image",
                      [](ImageView& v, const std::string& name, Coder& coder) {
                          // Caps are read here, together with the image name, so the result does
                          // not depend on which of the two attributes is handled first.
                          const std::string* caps = findAttribute(coder.node(), "caps");
                          v.setImage(coder.image(coder.node(), name, caps).get());
                      })
        .propertyWith("caps", [](ImageView&, const std::string&, Coder&) {});
    r.add<ViewController>("ViewController")
        .outlet("view", &ViewController::setView)
        .property("title", &ViewController::setTitle);
    // Comes last because these classes build on View and ViewController, registered above.
    registerNavigationClasses(r);
}

}  // namespace ui
