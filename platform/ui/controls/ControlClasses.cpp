// The text and small controls as interface files see them.
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

namespace ui {
namespace {

// Each table pairs the word written in an interface file with the number its setter gets. The
// words are part of the file format, so renaming one breaks files that use it.
const layout::EnumNames kBorderStyles = {{"none", 0}, {"line", 1}, {"bezel", 2}, {"roundedRect", 3}};
// Shared by TextField and TextView, so a change here reaches both classes.
const layout::EnumNames kReturnKeys = {
    {"default", 0}, {"go", 1},   {"google", 2}, {"join", 3}, {"next", 4},           {"route", 5},
    {"search", 6},  {"send", 7}, {"yahoo", 8},  {"done", 9}, {"emergencyCall", 10},
};
const layout::EnumNames kKeyboardTypes = {
    {"default", 0},   {"asciiCapable", 1}, {"numbersAndPunctuation", 2}, {"url", 3},
    {"numberPad", 4}, {"phonePad", 5},     {"namePhonePad", 6},          {"emailAddress", 7},
};
const layout::EnumNames kAutocorrection = {{"default", 0}, {"no", 1}, {"yes", 2}};
const layout::EnumNames kAutocapitalization = {
    {"none", 0}, {"words", 1}, {"sentences", 2}, {"allCharacters", 3}};
// The numbers are not consecutive: bezeled is 7, right after bar at 2. Keep them explicit and
// don't derive them from the position in the list.
const layout::EnumNames kSegmentStyles = {{"plain", 0}, {"bordered", 1}, {"bar", 2}, {"bezeled", 7}};
const layout::EnumNames kIndicatorStyles = {{"whiteLarge", 0}, {"white", 1}, {"gray", 2}};

// The `font` property of a class with setFont(SystemFont*).
template <class T>
void setFont(T& view, const std::string& text, Coder& coder) {
    // The object returned by coder.font lives until the end of this statement, so the pointer from
    // get() is valid throughout the setter call.
    view.setFont(coder.font(coder.node(), text).get());
}

// <segment title="Close"/> or <segment image="x.png" caps="0 0"/>, with
// optional width="60" and enabled="false"; appended in file order.
void decodeSegment(SegmentedControl& control, const LayoutNode& node, Coder& coder) {
    const std::string* title = findAttribute(node, "title");
    const std::string* image = findAttribute(node, "image");
    // The two tests are equal when both attributes are there or both are missing, and either case
    // is an error. The else branch below dereferences image without a test, so it depends on fail
    // not coming back.
    if (bool(title) == bool(image)) coder.fail(node, "a segment needs exactly one of title and image");
    // The count before the insertion is the index of the new last segment. With two segments there
    // already, the new one goes in at 2, and the width and enabled calls below use the same 2.
    const int32_t index = control.numberOfSegments();
    if (title)
        control.insertSegmentWithTitle(*title, index);
    else
        control.insertSegmentWithImage(coder.image(node, *image, findAttribute(node, "caps")).get(), index);
    // Width and enabled are set after the insertion because they address the segment by index.
    // When an attribute is missing, its setter isn't called and the segment keeps what the
    // insertion gave it.
    if (const std::string* width = findAttribute(node, "width"))
        control.setWidth(float(coder.number(node, *width)), index);
    if (const std::string* enabled = findAttribute(node, "enabled")) {
        bool on = true;
        // A word that parseBool doesn't accept is reported with its text, not taken as true or
        // false.
        if (!layout::parseBool(*enabled, on)) coder.fail(node, "bad enabled \"" + *enabled + "\"");
        control.setEnabled(on, index);
    }
}

}  // namespace

// Each add call ties a name used in files to a class, its parent class, a function that makes an
// empty instance, and its properties. A plain property goes straight to a setter, with a table
// where the text is a word for a number; propertyWith takes a function that reads the text itself.
void registerControlClasses(ClassRegistry& r) {
    r.add<TextField, Control>("TextField", [] { return TextField::textFieldWithFrame({}); })
        .property("text", &TextField::setText)
        .property("placeholder", &TextField::setPlaceholder)
        .property("textColor", &TextField::setTextColor)
        .property("secureTextEntry", &TextField::setSecureTextEntry)
        .property("textAlignment", &TextField::setTextAlignment, layout::kTextAlignmentNames)
        .property("borderStyle", &TextField::setBorderStyle, kBorderStyles)
        .property("returnKeyType", &TextField::setReturnKeyType, kReturnKeys)
        .property("keyboardType", &TextField::setKeyboardType, kKeyboardTypes)
        .property("autocorrectionType", &TextField::setAutocorrectionType, kAutocorrection)
        .property("autocapitalizationType", &TextField::setAutocapitalizationType, kAutocapitalization)
        .propertyWith("font", setFont<TextField>);
    // Registered under View, where TextField is under Control. It shares TextField's tables but
    // has no placeholder, borderStyle or keyboardType entry.
    r.add<TextView, View>("TextView", [] { return TextView::textViewWithFrame({}); })
        .property("text", &TextView::setText)
        .property("textColor", &TextView::setTextColor)
        .property("editable", &TextView::setEditable)
        .property("secureTextEntry", &TextView::setSecureTextEntry)
        .property("textAlignment", &TextView::setTextAlignment, layout::kTextAlignmentNames)
        .property("returnKeyType", &TextView::setReturnKeyType, kReturnKeys)
        .property("autocorrectionType", &TextView::setAutocorrectionType, kAutocorrection)
        .property("autocapitalizationType", &TextView::setAutocapitalizationType, kAutocapitalization)
        .propertyWith("font", setFont<TextView>);
    r.add<SearchBar, View>("SearchBar", [] { return SearchBar::searchBarWithFrame({}); })
        .property("text", &SearchBar::setText)
        .property("placeholder", &SearchBar::setPlaceholder)
        .property("showsCancelButton", &SearchBar::setShowsCancelButton)
        .property("tintColor", &SearchBar::setTintColor);
    r.add<Switch, Control>("Switch", [] {
         return Switch::switchWithFrame({});
     }).propertyWith("on", [](Switch& s, const std::string& text, Coder& coder) {
        // The lambda converts the text itself and calls setOn with that single value.
        s.setOn(ClassRegistry::convert<bool>(text, coder));
    });
    // Starts with no items; decodeSegment adds one for each segment element.
    r.add<SegmentedControl, Control>("SegmentedControl",
                                     [] { return SegmentedControl::segmentedControlWithItems({}); })
        .property("selectedSegmentIndex", &SegmentedControl::setSelectedSegmentIndex)
        .property("momentary", &SegmentedControl::setMomentary)
        .property("segmentedControlStyle", &SegmentedControl::setSegmentedControlStyle, kSegmentStyles)
        .property("tintColor", &SegmentedControl::setTintColor)
        .element("segment", decodeSegment);
    // The factory needs a style, so White is the one an indicator has when the file sets none.
    r.add<ActivityIndicator, View>(
         "ActivityIndicator",
         [] { return ActivityIndicator::indicatorWithStyle(ActivityIndicatorStyle::White); })
        .property("style", &ActivityIndicator::setStyle, kIndicatorStyles)
        .property("hidesWhenStopped", &ActivityIndicator::setHidesWhenStopped)
        .propertyWith("animating", [](ActivityIndicator& a, const std::string& text, Coder& coder) {
            // Animation is a pair of calls, not a setter with a bool, so the value picks one. An
            // explicit false calls stopAnimating and isn't just skipped.
            if (ClassRegistry::convert<bool>(text, coder))
                a.startAnimating();
            else
                a.stopAnimating();
        });
}

}  // namespace ui
