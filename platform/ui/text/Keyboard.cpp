// Sections: helpers · the notifications' user info · the shared keyboard · keys and layout · presses ·
//     sliding the panel

#include "platform/ui/text/Keyboard.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gl/Display.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace ui {

// --- helpers -------------------------------------------------------------------------------------

namespace {

// What a key does.
enum class KeyRole { Character, Shift, Mode, Space, Backspace, Hide, Return };

// One key: its role, and its frame on a 320 × 216 panel (scaled to the real one).
struct KeySpec {
    KeyRole role;
    // For Character keys this picks the string in kLetterRows or kNumberRows; the other roles'
    // titles do not depend on it.
    int row;
    int index;  // within the row's characters (Character keys)
    float x, y, w, h;
};

constexpr float kUnitWidth = 320;
constexpr float kUnitHeight = 216;
constexpr float kRowPitch = 54;
constexpr float kKeyTop = 6;
constexpr float kKeyHeight = 42;

// Both tables need 10, 9 and 7 characters in their rows, because relabel() indexes them with the
// same specs without a length check.
constexpr std::array<const char*, 3> kLetterRows = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr std::array<const char*, 3> kNumberRows = {"1234567890", "-/:;()$&@", ".,?!'\"#"};

// The order of this list is a contract: buildKeys() adds one button per entry in the same order,
// so an entry's position is also the button's tag and its index in subviews().
const std::vector<KeySpec>& keySpecs() {
    static const std::vector<KeySpec> specs = [] {
        std::vector<KeySpec> s;
        auto row = [](int r) { return kRowPitch * float(r) + kKeyTop; };
        // Ten 26-wide keys at a pitch of 32 run from 3 to 9 * 32 + 3 + 26 = 317, leaving 3 units
        // free at either edge of the 320.
        for (int i = 0; i < 10; ++i)
            s.push_back({KeyRole::Character, 0, i, 32.0f * float(i) + 3, row(0), 26, kKeyHeight});
        // Nine keys start 16 units further in, half a pitch, and end at 8 * 32 + 19 + 26 = 301, so
        // the row is centred with 19 free on both sides.
        for (int i = 0; i < 9; ++i)
            s.push_back({KeyRole::Character, 1, i, 32.0f * float(i) + 19, row(1), 26, kKeyHeight});
        s.push_back({KeyRole::Shift, 2, 0, 3, row(2), 42, kKeyHeight});
        // The letters fill 51 to 269, between shift, which ends at 45, and delete, which starts at
        // 275: a gap of 6 on both sides.
        for (int i = 0; i < 7; ++i)
            s.push_back({KeyRole::Character, 2, i, 32.0f * float(i) + 51, row(2), 26, kKeyHeight});
        s.push_back({KeyRole::Backspace, 2, 0, 275, row(2), 42, kKeyHeight});
        s.push_back({KeyRole::Mode, 3, 0, 3, row(3), 42, kKeyHeight});
        s.push_back({KeyRole::Hide, 3, 0, 48, row(3), 42, kKeyHeight});
        s.push_back({KeyRole::Space, 3, 0, 93, row(3), 134, kKeyHeight});
        s.push_back({KeyRole::Return, 3, 0, 230, row(3), 87, kKeyHeight});
        return s;
    }();
    return specs;
}

// The keyboard window: at the keyboard level, over the whole screen, but a
// touch that hits no key or panel goes on to the windows below.
class KeyboardWindow : public Window {
public:
    static core::Ref<KeyboardWindow> make(const gfx::Rect& frame) {
        return core::makeInitialised(new KeyboardWindow, [&](KeyboardWindow& w) {
            if (!w.initWithFrame(frame)) return false;
            w.setWindowLevel(kWindowLevelKeyboard);
            return true;
        });
    }
    View* hitTest(gfx::Point point, Event* event) override {
        View* hit = Window::hitTest(point, event);
        // A hit on the window itself means no key or panel was there. Without this, the
        // full-screen window would swallow touches meant for the interface under it.
        return hit == this ? nullptr : hit;
    }
};

bool isLandscape(Orientation o) {
    return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight;
}

core::Value rectValue(const gfx::Rect& r) {
    return core::Value::Array{r.origin.x, r.origin.y, r.size.width, r.size.height};
}

core::Value pointValue(gfx::Point p) {
    return core::Value::Array{p.x, p.y};
}

// Accepts both number kinds, since a rect's values may be stored as either; anything else counts
// as 0 rather than failing.
float number(const core::Value& v) {
    if (v.isReal()) return float(v.asReal());
    if (v.isInteger()) return float(v.asInteger());
    return 0;
}

gfx::Point centreOf(const gfx::Rect& r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

// The first responder of the key window when it takes text typed on the
// panel, held.
core::Ref<Responder> activeTextResponder() {
    Window* key = Application::sharedApplication().keyWindow();
    core::Ref<Responder> first = key ? key->firstResponder() : nullptr;
    // The cast yields null for a null responder and for one that is no TextInput, so both fall
    // into the null result. Callers may therefore cast a non-null result back to TextInput without
    // a further check.
    auto* input = dynamic_cast<TextInput*>(first.get());
    return input && input->takesTypedText() ? first : nullptr;
}

// Kept for the process (never destroyed): windows that go at exit still
// resign their first responders, which asks the keyboard for a check.
core::Ref<Keyboard>& sharedKeyboardSlot() {
    static auto* keyboard = new core::Ref<Keyboard>;
    return *keyboard;
}

}  // namespace

// --- the notifications' user info ----------------------------------------------------------------

gfx::Rect keyboardRectFromUserInfo(const core::Value& userInfo, const char* key) {
    const core::Value* v = userInfo.isDictionary() ? userInfo.find(key) : nullptr;
    if (!v || !v->isArray()) return gfx::kRectZero;
    const auto& a = v->asArray();
    // The array length tells the kinds apart: four numbers are a rect, two are a centre point
    // returned as an origin with zero size. A missing key or another shape gives the zero rect.
    if (a.size() == 4) return gfx::makeRect(number(a[0]), number(a[1]), number(a[2]), number(a[3]));
    if (a.size() == 2) return gfx::makeRect(number(a[0]), number(a[1]), 0, 0);
    return gfx::kRectZero;
}

gfx::Size keyboardSizeFromUserInfo(const core::Value& userInfo) {
    return keyboardRectFromUserInfo(userInfo, kKeyboardBoundsUserInfoKey).size;
}

const char* returnKeyTitle(ReturnKeyType type) {
    switch (type) {
        case ReturnKeyType::Go:
            return "Go";
        case ReturnKeyType::Google:
        case ReturnKeyType::Search:
        case ReturnKeyType::Yahoo:
            return "Search";
        case ReturnKeyType::Join:
            return "Join";
        case ReturnKeyType::Next:
            return "Next";
        case ReturnKeyType::Route:
            return "Route";
        case ReturnKeyType::Send:
            return "Send";
        case ReturnKeyType::Done:
            return "Done";
        case ReturnKeyType::EmergencyCall:
            return "Emergency Call";
        case ReturnKeyType::Default:
            break;
    }
    return "return";
}

// --- the shared keyboard -------------------------------------------------------------------------

Keyboard& Keyboard::shared() {
    core::Ref<Keyboard>& slot = sharedKeyboardSlot();
    // Also makes a fresh keyboard after reset() has emptied the slot.
    if (!slot) {
        slot =
            core::makeInitialised(new Keyboard, [](Keyboard& k) { return k.initWithFrame(gfx::kRectZero); });
    }
    return *slot;
}

void Keyboard::setNeedsUpdate() {
    core::RunLoop* loop = core::RunLoop::mainOrNull();
    if (!loop || !core::RunLoop::isMainThread()) return;  // no turns to end: no keyboard
    // Made only once something takes text: programs that never edit text
    // never build one.
    if (!sharedKeyboardSlot() && !activeTextResponder()) return;
    Keyboard& keyboard = shared();
    // Several requests in one turn share one check. A field resigning and another taking over in
    // the same turn are thus seen by check() as one end state, and the panel does not go down and
    // up between them.
    if (keyboard.checkPosted_) return;
    keyboard.checkPosted_ = true;
    // The weak reference matters because reset() may drop the keyboard before the posted block
    // runs; the block then does nothing.
    loop->post([weak = core::Weak<Keyboard>(&keyboard)] {
        if (core::Ref<Keyboard> k = weak.lock()) k->check();
    });
}

void Keyboard::reset() {
    // The slot is emptied before the teardown, so code that runs during it finds no shared
    // keyboard, while this local reference keeps the object alive to the end. A slide in progress
    // is cut short and its did-show or did-hide notification is not sent.
    core::Ref<Keyboard> keyboard = std::move(sharedKeyboardSlot());
    if (!keyboard) return;
    if (keyboard->slideTimer_) keyboard->slideTimer_->invalidate();
    keyboard->slideTimer_ = nullptr;
    keyboard->removeFromSuperview();
    if (keyboard->window_) keyboard->window_->setHidden(true);
    keyboard->window_ = nullptr;
}

gfx::Rect Keyboard::coveredFrame() {
    // Reads the slot directly instead of calling shared(), so that asking does not build a
    // keyboard. As up_ changes when a slide starts, this is the frame the panel is heading for,
    // even while it is still moving. With panels off its thickness is zero.
    const core::Ref<Keyboard>& keyboard = sharedKeyboardSlot();
    return keyboard && keyboard->up_ ? keyboard->screenFrame(true) : gfx::kRectZero;
}

bool Keyboard::panelsEnabled() {
    // The environment is read on each call, so a change takes effect at the next question. Values
    // other than "none" and "screen" leave the decision to the display.
    const char* mode = std::getenv("VARNOTREK_KEYBOARD");
    if (mode && std::strcmp(mode, "none") == 0) return false;
    if (mode && std::strcmp(mode, "screen") == 0) return true;
    return gl::Display::needsScreenKeyboard();
}

bool Keyboard::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setBackgroundColor(Color::colorWithRed(0.56f, 0.59f, 0.65f, 1));
    buildKeys();
    return true;
}

gfx::Size Keyboard::panelSize() const {
    const gfx::Rect screen = Screen::mainScreen().bounds();
    // The screen's bounds do not turn with the interface, so in landscape the panel's length is
    // the screen's height: on a 320 × 480 screen the panel is 480 long. The size is in the panel's
    // own axes, before placePanel() rotates it.
    const bool landscape = isLandscape(Application::sharedApplication().statusBarOrientation());
    const float thickness = panelsEnabled() ? (landscape ? kLandscapeHeight : kPortraitHeight) : 0;
    return {landscape ? screen.height() : screen.width(), thickness};
}

gfx::Rect Keyboard::screenFrame(bool up) const {
    const gfx::Rect screen = Screen::mainScreen().bounds();
    const float w = screen.width(), h = screen.height();
    // Frames are in screen coordinates, and a panel that is down lies just outside the edge it
    // comes from. With a 320 × 480 screen and t = 200, Portrait gives y = 280 up and 480 down, and
    // LandscapeRight gives x = 120 up and 320 down.
    const float t = panelSize().height;
    switch (Application::sharedApplication().statusBarOrientation()) {
        case Orientation::PortraitUpsideDown:
            return gfx::makeRect(0, up ? 0 : -t, w, t);
        case Orientation::LandscapeLeft:  // the interface's bottom is the screen's left edge
            return gfx::makeRect(up ? 0 : -t, 0, t, h);
        case Orientation::LandscapeRight:
            return gfx::makeRect(up ? w - t : w, 0, t, h);
        case Orientation::Portrait:
            break;
    }
    return gfx::makeRect(0, up ? h - t : h, w, t);
}

// --- keys and layout -----------------------------------------------------------------------------

void Keyboard::buildKeys() {
    const auto& specs = keySpecs();
    for (size_t i = 0; i < specs.size(); ++i) {
        core::Ref<Button> key = Button::buttonWithType(ButtonType::Custom);
        // The tag is the index into keySpecs() through which keyPressed() finds the key's role.
        key->setTag(int32_t(i));
        const bool plain = specs[i].role == KeyRole::Character || specs[i].role == KeyRole::Space;
        key->setBackgroundColor(plain ? Color::whiteColor() : Color::colorWithRed(0.72f, 0.75f, 0.8f, 1));
        key->setTitleColor(gfx::Color{0.1f, 0.1f, 0.12f, 1}, ControlStateBit::Normal);
        key->titleLabel()->setFont(
            (plain ? gfx::SystemFont::systemFontOfSize(18) : gfx::SystemFont::boldSystemFontOfSize(13))
                .get());
        key->titleLabel()->setAdjustsFontSizeToFitWidth(true);  // "delete", "Emergency Call"
        key->titleLabel()->setMinimumFontSize(8);
        key->addTarget(this, CORE_SELECTOR(Keyboard, keyPressed), ControlEvent::TouchUpInside);
        addSubview(key.get());
    }
    // Titles are set here for the first time; until then the buttons have none for keyTitled() to
    // match.
    relabel();
}

void Keyboard::relabel() {
    const auto& rows = numbers_ ? kNumberRows : kLetterRows;
    core::Ref<Responder> active = activeTextResponder();
    const ReturnKeyType returnType =
        active ? dynamic_cast<TextInput*>(active.get())->returnKeyType() : ReturnKeyType::Default;
    const auto& specs = keySpecs();
    // Buttons and specs are paired by position, so a subview inserted ahead of the keys would
    // shift every title and frame by one.
    for (size_t i = 0; i < specs.size() && i < subviews().size(); ++i) {
        auto* key = dynamic_cast<Button*>(subviews()[i].get());
        if (!key) continue;
        std::string title;
        switch (specs[i].role) {
            case KeyRole::Character: {
                char c = rows[size_t(specs[i].row)][specs[i].index];
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values other than EOF. On the number page shift changes no character.
                if (shifted_ && !numbers_) c = char(std::toupper(static_cast<unsigned char>(c)));
                title = std::string(1, c);
                break;
            }
            case KeyRole::Shift:
                title = "shift";
                key->setSelected(shifted_);
                break;
            case KeyRole::Mode:
                title = numbers_ ? "ABC" : "123";
                break;
            case KeyRole::Space:
                title = "space";
                break;
            case KeyRole::Backspace:
                title = "delete";
                break;
            case KeyRole::Hide:
                title = "hide";
                break;
            case KeyRole::Return:
                title = returnKeyTitle(returnType);
                break;
        }
        // relabel() runs on checks while the panel is up and after shift or mode presses, when
        // many titles stay the same; those buttons are left untouched.
        if (key->titleForState(ControlStateBit::Normal) != title)
            key->setTitle(title, ControlStateBit::Normal);
    }
}

Button* Keyboard::keyTitled(const std::string& title) const {
    // Matches what the keys read at this moment: "a" is not found while shift is on, when that key
    // reads "A", nor on the number page. The return key is found under the active field's title,
    // such as "Search".
    for (const auto& view : subviews()) {
        auto* key = dynamic_cast<Button*>(view.get());
        if (key && key->titleForState(ControlStateBit::Normal) == title) return key;
    }
    return nullptr;
}

void Keyboard::layoutSubviews() {
    // Both axes scale separately from the 320 × 216 plan. At a width of 480, sx is 1.5, so the
    // first letter key goes from x = 3, width 26 to x = 5 (4.5 rounded) and width 39. Rounding
    // keeps the key edges on whole points.
    const float sx = bounds().width() / kUnitWidth;
    const float sy = bounds().height() / kUnitHeight;
    const auto& specs = keySpecs();
    for (size_t i = 0; i < specs.size() && i < subviews().size(); ++i) {
        const KeySpec& k = specs[i];
        subviews()[i]->setFrame(gfx::makeRect(std::round(k.x * sx), std::round(k.y * sy),
                                              std::round(k.w * sx), std::round(k.h * sy)));
    }
}

// --- presses -------------------------------------------------------------------------------------

void Keyboard::keyPressed(core::Object* sender) {
    auto* key = dynamic_cast<Button*>(sender);
    if (!key || key->tag() < 0 || size_t(key->tag()) >= keySpecs().size()) return;
    // Held for the whole press, since inserting text or resigning can run delegate code that lets
    // go of the field. With no text responder the press is dropped, even for shift and mode.
    const core::Ref<Responder> responder = activeTextResponder();
    auto* input = dynamic_cast<TextInput*>(responder.get());
    if (!input) return;
    switch (keySpecs()[size_t(key->tag())].role) {
        case KeyRole::Character:
            // The title is the text that is typed, so it has to be read before relabel() changes
            // its case.
            input->insertText(*key->titleForState(ControlStateBit::Normal));
            // Shift lasts for one character: after it the keys return to lower case.
            if (shifted_) {
                shifted_ = false;
                relabel();
            }
            break;
        case KeyRole::Shift:
            shifted_ = !shifted_;
            relabel();
            break;
        case KeyRole::Mode:
            numbers_ = !numbers_;
            shifted_ = false;
            relabel();
            break;
        case KeyRole::Space:
            input->insertText(" ");
            break;
        case KeyRole::Backspace:
            input->deleteBackward();
            break;
        case KeyRole::Hide:
            // The panel is not moved here. Resigning leads to a check, which finds no text
            // responder and starts the slide down.
            responder->resignFirstResponder();
            break;
        case KeyRole::Return:
            input->insertReturn();
            break;
    }
}

void Keyboard::check() {
    // Cleared first, so that a request made while this check runs posts a new one instead of being
    // lost.
    checkPosted_ = false;
    const bool want = activeTextResponder() != nullptr;
    // Moving from one field to another leaves want and up_ both true, so the panel stays put and
    // just takes on the new field's return title.
    if (want != up_)
        transition(want);
    else if (up_)
        relabel();
}

// --- sliding the panel ---------------------------------------------------------------------------

core::Value Keyboard::userInfo(const gfx::Rect& begin, const gfx::Rect& end) const {
    // The bounds entry uses the panel's own axes while the frames are in screen coordinates. In
    // landscape the two therefore have width and height swapped.
    const gfx::Size size = panelSize();
    return core::Value::Dictionary{
        {kKeyboardFrameBeginUserInfoKey, rectValue(begin)},
        {kKeyboardFrameEndUserInfoKey, rectValue(end)},
        {kKeyboardBoundsUserInfoKey, rectValue(gfx::makeRect(0, 0, size.width, size.height))},
        {kKeyboardCenterBeginUserInfoKey, pointValue(centreOf(begin))},
        {kKeyboardCenterEndUserInfoKey, pointValue(centreOf(end))},
        {kKeyboardAnimationDurationUserInfoKey, kSlideDuration},
        {kKeyboardAnimationCurveUserInfoKey, int(AnimationCurve::EaseInOut)},
    };
}

void Keyboard::placePanel(const gfx::Rect& frame) {
    const gfx::Size size = panelSize();
    // The rotation turns the panel's bottom towards the edge it slides from: the screen's left
    // edge in LandscapeLeft, a quarter turn clockwise, and its right edge in LandscapeRight.
    float angle = 0;
    switch (Application::sharedApplication().statusBarOrientation()) {
        case Orientation::PortraitUpsideDown:
            angle = std::numbers::pi_v<float>;
            break;
        case Orientation::LandscapeLeft:
            angle = std::numbers::pi_v<float> / 2;
            break;
        case Orientation::LandscapeRight:
            angle = -std::numbers::pi_v<float> / 2;
            break;
        case Orientation::Portrait:
            break;
    }
    setTransform(gfx::AffineTransform::makeRotation(angle));
    // Size and place go in through bounds and centre because the view is rotated. In landscape,
    // bounds of 480 × 200 turned by 90° about the centre cover the wanted 200 × 480 frame.
    setBounds(gfx::makeRect(0, 0, size.width, size.height));
    setCenter(centreOf(frame));
    layoutIfNeeded();
}

void Keyboard::transition(bool up) {
    // Notifications are posted from here, and an observer may call reset(), which drops the shared
    // reference.
    const auto keep = core::keepAlive(this);
    // An unfinished slide is closed before up_ changes. Its late did-notification then goes out
    // ahead of the new will-notification, and finishSlide() still sees the old direction: with the
    // new one, turning a show into a hide would hide the window at once, with no slide.
    if (pendingDid_) finishSlide();
    up_ = up;
    if (up) {
        // Each showing starts on the lower-case letters, whatever page was left open last time.
        shifted_ = false;
        numbers_ = false;
        relabel();
    }
    const gfx::Rect begin = screenFrame(!up);
    const gfx::Rect end = screenFrame(up);
    core::Value info = userInfo(begin, end);
    // With panels off nothing is drawn, yet the timer and notifications below still run, with
    // frames of zero thickness, so observers hear the same sequence.
    if (panelsEnabled()) {
        if (!window_) window_ = KeyboardWindow::make(Screen::mainScreen().bounds());
        if (superview() != window_.get()) window_->addSubview(this);
        if (window_->isHidden()) placePanel(begin);  // a hidden window changes without animating
        window_->setHidden(false);
        ViewAnimation::beginAnimations(up ? "KeyboardShow" : "KeyboardHide", nullptr);
        ViewAnimation::setAnimationDuration(kSlideDuration);
        ViewAnimation::setAnimationCurve(AnimationCurve::EaseInOut);
        // If a slide is interrupted, the new one starts from where the panel is drawn at that
        // moment and does not jump to its end first.
        ViewAnimation::setAnimationBeginsFromCurrentState(true);
        setCenter(centreOf(end));
        ViewAnimation::commitAnimations();
    }
    // A non-null pendingDid_ also marks a slide as running, which is what the test at the top of
    // transition() relies on.
    pendingDid_ = up ? kKeyboardDidShowNotification : kKeyboardDidHideNotification;
    pendingInfo_ = info;
    slideTimer_ =
        core::Timer::scheduledTimer(kSlideDuration, this, CORE_SELECTOR(Keyboard, slideDidEnd), false);
    // Posted last, when up_, the timer and the pending values are all in place, because observers
    // may call back into the keyboard. pendingInfo_ has its own copy by now, so info can be moved.
    core::NotificationCenter::defaultCenter().postNotificationName(
        up ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, std::move(info));
}

void Keyboard::slideDidEnd(core::Object*) {
    finishSlide();
}

void Keyboard::finishSlide() {
    // Reached from the timer at the slide's end, or early from transition(); invalidating the
    // timer keeps the early case from finishing twice.
    const auto keep = core::keepAlive(this);
    if (slideTimer_) slideTimer_->invalidate();
    slideTimer_ = nullptr;
    // The pending values move to locals and are cleared before the post. An observer that starts
    // another transition then finds no slide pending, and what it stores is not wiped afterwards.
    const char* name = pendingDid_;
    core::Value info = std::move(pendingInfo_);
    pendingDid_ = nullptr;
    pendingInfo_ = core::Value();
    // After a hide the window goes too, so the next show finds it hidden and places the panel
    // afresh for the orientation of that moment.
    if (!up_ && window_) window_->setHidden(true);
    if (name) core::NotificationCenter::defaultCenter().postNotificationName(name, nullptr, std::move(info));
}

}  // namespace ui
