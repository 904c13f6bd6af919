// The on-screen keyboard on the headless driver: one will/did pair per real
// transition (none from field to field), the frames it reports in each
// orientation, the zero-height mode, its keys typing into the first
// responder, a form's Return chain, secure text kept out of dumps, and an
// alert lifted above it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::Keyboard;
using ui::TextField;

// Records the keyboard's notifications as "will-show" etc. with their user info.
class KeyboardLog : public core::Object {
public:
    static Ref<KeyboardLog> make() {
        Ref<KeyboardLog> log(new KeyboardLog);
        const std::pair<const char*, const char*> names[] = {
            {ui::kKeyboardWillShowNotification, "will-show"},
            {ui::kKeyboardDidShowNotification, "did-show"},
            {ui::kKeyboardWillHideNotification, "will-hide"},
            {ui::kKeyboardDidHideNotification, "did-hide"},
        };
        for (const auto& [name, label] : names) {
            core::NotificationCenter::defaultCenter().addObserver(
                log.get(), name, nullptr, [l = log.get(), label = std::string(label)](core::Notification* n) {
                    l->names.push_back(label);
                    l->infos.push_back(n->userInfo());
                });
        }
        return log;
    }
    ~KeyboardLog() override { core::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string> names;
    std::vector<core::Value> infos;
};

struct KeyboardScreen {
    // `mode`: the keyboard's switch (KeyboardMode.h); the panel by default.
    explicit KeyboardScreen(const char* mode = "screen") : keyboardMode(mode) {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        for (int i = 0; i < 3; ++i) {
            fields.push_back(TextField::textFieldWithFrame(makeRect(20, 20 + 40 * float(i), 280, 30)));
            fields.back()->setTag(i + 1);
            window->addSubview(fields.back().get());
        }
    }
    ~KeyboardScreen() {
        ui::Application::sharedApplication().setStatusBarOrientation(ui::Orientation::Portrait);
    }
    void tapKey(const std::string& title) {
        ui::Button* key = Keyboard::shared().keyTitled(title);
        ASSERT_NE(key, nullptr) << title;
        ui.tap(key);
        ui.advance(0.05);
    }
    ui::testing::KeyboardMode keyboardMode;
    ui::testing::Driver ui;
    Ref<ui::Window> window;
    std::vector<Ref<TextField>> fields;
};

using Names = std::vector<std::string>;

TEST(Keyboard, OneWillDidPairPerTransitionAndNoneFromFieldToField) {
    KeyboardScreen s;
    Ref<KeyboardLog> log = KeyboardLog::make();

    s.fields[0]->becomeFirstResponder();
    EXPECT_EQ(log->names, Names{}) << "decided at the end of the turn";
    s.ui.advance(0.1);
    EXPECT_EQ(log->names, Names{"will-show"});
    EXPECT_TRUE(Keyboard::shared().isSliding());
    s.ui.advance(0.2);
    EXPECT_EQ(log->names, (Names{"will-show", "did-show"}));

    // Field to field, and a resign followed by a new first responder in one turn.
    s.fields[1]->becomeFirstResponder();
    s.ui.advance(0.5);
    s.fields[1]->resignFirstResponder();
    s.fields[2]->becomeFirstResponder();
    s.ui.advance(0.5);
    EXPECT_EQ(log->names, (Names{"will-show", "did-show"}));

    s.fields[2]->resignFirstResponder();
    s.ui.advance(0.5);
    EXPECT_EQ(log->names, (Names{"will-show", "did-show", "will-hide", "did-hide"}));

    // Up and down again within one turn: no transition at all.
    s.fields[0]->becomeFirstResponder();
    s.fields[0]->resignFirstResponder();
    s.ui.advance(0.5);
    EXPECT_EQ(log->names.size(), 4u);

    // A hide that starts mid-slide ends the show first: the pairs stay in order.
    s.fields[0]->becomeFirstResponder();
    s.ui.advance(0.1);
    s.fields[0]->resignFirstResponder();
    s.ui.advance(0.5);
    EXPECT_EQ(log->names, (Names{"will-show", "did-show", "will-hide", "did-hide", "will-show", "did-show",
                                 "will-hide", "did-hide"}));
}

TEST(Keyboard, UserInfoFramesSlideAndPanelPlacement) {
    KeyboardScreen s;
    Ref<KeyboardLog> log = KeyboardLog::make();
    s.fields[0]->becomeFirstResponder();
    s.ui.advance(0.02);
    ASSERT_EQ(log->names, Names{"will-show"});
    const core::Value& info = log->infos[0];
    EXPECT_EQ(ui::keyboardRectFromUserInfo(info, ui::kKeyboardFrameBeginUserInfoKey),
              makeRect(0, 480, 320, 216));
    EXPECT_EQ(ui::keyboardRectFromUserInfo(info, ui::kKeyboardFrameEndUserInfoKey),
              makeRect(0, 264, 320, 216));
    EXPECT_EQ(ui::keyboardSizeFromUserInfo(info), (gfx::Size{320, 216}));
    EXPECT_EQ(ui::keyboardRectFromUserInfo(info, ui::kKeyboardCenterBeginUserInfoKey).origin,
              (gfx::Point{160, 588}));
    EXPECT_EQ(ui::keyboardRectFromUserInfo(info, ui::kKeyboardCenterEndUserInfoKey).origin,
              (gfx::Point{160, 372}));
    EXPECT_DOUBLE_EQ(info.find(ui::kKeyboardAnimationDurationUserInfoKey)->asReal(), 0.25);
    EXPECT_EQ(info.find(ui::kKeyboardAnimationCurveUserInfoKey)->asInteger(), 0);

    // Mid-slide the panel shows between its ends; afterwards at the end frame,
    // above every other window.
    s.ui.advance(0.1);
    const float midY = Keyboard::shared().presentation().center.y;
    EXPECT_GT(midY, 372.0f);
    EXPECT_LT(midY, 588.0f);
    s.ui.advance(0.3);
    EXPECT_EQ(Keyboard::shared().frame(), makeRect(0, 264, 320, 216));
    EXPECT_EQ(ui::Application::sharedApplication().windows().back(), Keyboard::shared().window());
    // A touch on the panel's key lands on the key; one above it on the field.
    EXPECT_EQ(ui::Application::sharedApplication().hitTest({16, 290}), Keyboard::shared().keyTitled("q"));
    EXPECT_EQ(ui::Application::sharedApplication().hitTest({100, 100}), s.fields[2].get());
}

TEST(Keyboard, FramesFollowTheStatusBarOrientation) {
    struct Case {
        ui::Orientation orientation;
        gfx::Rect begin, end;
        gfx::Size bounds;
    };
    const Case cases[] = {
        {ui::Orientation::Portrait, makeRect(0, 480, 320, 216), makeRect(0, 264, 320, 216), {320, 216}},
        {ui::Orientation::PortraitUpsideDown,
         makeRect(0, -216, 320, 216),
         makeRect(0, 0, 320, 216),
         {320, 216}},
        {ui::Orientation::LandscapeLeft, makeRect(-162, 0, 162, 480), makeRect(0, 0, 162, 480), {480, 162}},
        {ui::Orientation::LandscapeRight, makeRect(320, 0, 162, 480), makeRect(158, 0, 162, 480), {480, 162}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        KeyboardScreen s;
        ui::Application::sharedApplication().setStatusBarOrientation(c.orientation);
        Ref<KeyboardLog> log = KeyboardLog::make();
        s.fields[0]->becomeFirstResponder();
        s.ui.advance(0.5);
        ASSERT_EQ(log->names, (Names{"will-show", "did-show"}));
        EXPECT_EQ(ui::keyboardRectFromUserInfo(log->infos[0], ui::kKeyboardFrameBeginUserInfoKey), c.begin);
        EXPECT_EQ(ui::keyboardRectFromUserInfo(log->infos[0], ui::kKeyboardFrameEndUserInfoKey), c.end);
        EXPECT_EQ(ui::keyboardSizeFromUserInfo(log->infos[1]), c.bounds);
        // The turned panel covers exactly the reported frame.
        const gfx::Rect frame = Keyboard::shared().frame();
        EXPECT_NEAR(frame.origin.x, c.end.origin.x, 0.01);
        EXPECT_NEAR(frame.origin.y, c.end.origin.y, 0.01);
        EXPECT_NEAR(frame.size.width, c.end.size.width, 0.01);
        EXPECT_NEAR(frame.size.height, c.end.size.height, 0.01);
    }
}

// Without a panel (a desktop's physical keyboard, where the display needs
// no screen keyboard, or the switch set to "none") the pages still get
// their notifications, with the keyboard's real height of zero, and the
// field takes the keys directly.
TEST(Keyboard, WithoutAPanelTheNotificationsComeWithZeroHeight) {
    for (const char* mode : {static_cast<const char*>(nullptr), "none"}) {
        SCOPED_TRACE(mode ? mode : "the display decides");
        KeyboardScreen s(mode);
        Ref<KeyboardLog> log = KeyboardLog::make();
        s.fields[0]->becomeFirstResponder();
        s.ui.advance(0.5);
        s.ui.type("typed");
        EXPECT_EQ(s.fields[0]->text(), "typed");
        s.fields[0]->resignFirstResponder();
        s.ui.advance(0.5);
        EXPECT_EQ(log->names, (Names{"will-show", "did-show", "will-hide", "did-hide"}));
        for (const core::Value& info : log->infos) {
            EXPECT_EQ(ui::keyboardSizeFromUserInfo(info).height, 0.0f);
            EXPECT_EQ(ui::keyboardRectFromUserInfo(info, ui::kKeyboardFrameEndUserInfoKey),
                      makeRect(0, 480, 320, 0));
        }
        EXPECT_EQ(Keyboard::shared().window(), nullptr) << "no panel is shown";
        EXPECT_EQ(Keyboard::coveredFrame(), gfx::kRectZero);
    }
}

// A form's Return chain: each field's return moves the focus to the next
// tag; the last one submits and resigns.
class ReturnChain : public core::Object, public ui::TextFieldDelegate {
public:
    static Ref<ReturnChain> make() { return Ref<ReturnChain>(new ReturnChain); }
    bool textFieldShouldReturn(TextField* field) override {
        auto* next = dynamic_cast<TextField*>(field->superview()->viewWithTag(field->tag() + 1));
        if (next)
            next->becomeFirstResponder();
        else {
            submitted.push_back(field->text());
            field->resignFirstResponder();
        }
        return true;
    }
    std::vector<std::string> submitted;
};

TEST(Keyboard, PanelKeysTypeAndReturnWalksTheForm) {
    KeyboardScreen s;
    Ref<KeyboardLog> log = KeyboardLog::make();
    Ref<ReturnChain> chain = ReturnChain::make();
    for (size_t i = 0; i < s.fields.size(); ++i) {
        s.fields[i]->setDelegate(chain.get());
        s.fields[i]->setReturnKeyType(i + 1 < s.fields.size() ? ui::ReturnKeyType::Next
                                                              : ui::ReturnKeyType::Send);
    }
    s.ui.tap(s.fields[0].get());
    s.ui.advance(0.5);
    ASSERT_TRUE(s.fields[0]->isEditing());

    // Shift is for one letter; "123" switches to digits and back; Backspace
    // takes one code point; the physical keyboard still types.
    for (const char* key : {"shift", "H", "i", "123", "2", "ABC", "x", "delete", "space"}) s.tapKey(key);
    s.ui.type("ok");
    EXPECT_EQ(s.fields[0]->text(), "Hi2 ok");

    s.tapKey("Next");
    EXPECT_TRUE(s.fields[1]->isEditing());
    s.tapKey("Next");
    EXPECT_TRUE(s.fields[2]->isEditing());
    EXPECT_NE(Keyboard::shared().keyTitled("Send"), nullptr) << "the last field's return key";
    s.tapKey("z");
    s.tapKey("Send");
    s.ui.advance(0.5);
    EXPECT_EQ(chain->submitted, std::vector<std::string>{"z"});
    EXPECT_EQ(log->names, (Names{"will-show", "did-show", "will-hide", "did-hide"}));

    // The hide key resigns.
    s.ui.tap(s.fields[1].get());
    s.ui.advance(0.5);
    s.tapKey("hide");
    s.ui.advance(0.5);
    EXPECT_FALSE(s.fields[1]->isEditing());
    EXPECT_EQ(log->names.back(), "did-hide");
}

// On a desktop (no panel): Tab and Shift-Tab walk the form's fields in
// reading order (from no field, entering at either end), wrapping at the
// ends and passing by a field a click does not reach (hidden, disabled,
// taking no interaction as a text view's drawn frame does, under another
// view); Return does what the form's return key does, the last field's
// submits; nothing is covered.
TEST(Keyboard, WithAPhysicalKeyboardTabWalksTheFormAndReturnSubmits) {
    KeyboardScreen s(nullptr);
    Ref<ReturnChain> chain = ReturnChain::make();
    for (const Ref<TextField>& field : s.fields) field->setDelegate(chain.get());
    // A field beside the first (reading order: the row, then left to right),
    // and fields a click does not reach, which Tab never lands on.
    Ref<TextField> beside = TextField::textFieldWithFrame(makeRect(200, 20, 100, 30));
    s.fields[0]->setFrame(makeRect(20, 20, 170, 30));
    Ref<TextField> hidden = TextField::textFieldWithFrame(makeRect(20, 200, 280, 30));
    hidden->setHidden(true);
    Ref<TextField> disabled = TextField::textFieldWithFrame(makeRect(20, 240, 280, 30));
    disabled->setEnabled(false);
    Ref<TextField> decoration = TextField::textFieldWithFrame(makeRect(20, 280, 280, 30));
    decoration->setUserInteractionEnabled(false);
    Ref<TextField> covered = TextField::textFieldWithFrame(makeRect(20, 320, 280, 30));
    for (TextField* f : {beside.get(), hidden.get(), disabled.get(), decoration.get(), covered.get()})
        s.window->addSubview(f);
    s.window->addSubview(ui::View::viewWithFrame(makeRect(0, 310, 320, 60)).get());

    // With no field focused, Tab enters the form at its first field, Shift-Tab at its last.
    ASSERT_FALSE(s.window->firstResponder());
    s.ui.key(gl::Key::Tab, gl::KeyMod::Shift);
    EXPECT_TRUE(s.fields[2]->isEditing()) << "Shift-Tab from nothing: the last field";
    s.fields[2]->resignFirstResponder();
    s.ui.key(gl::Key::Tab);
    EXPECT_TRUE(s.fields[0]->isEditing()) << "Tab from nothing: the first field";
    struct Step {
        uint16_t mods;
        TextField* focused;
    };
    const Step steps[] = {
        {gl::KeyMod::None, beside.get()},       {gl::KeyMod::None, s.fields[1].get()},
        {gl::KeyMod::None, s.fields[2].get()},  {gl::KeyMod::None, s.fields[0].get()},  // wraps
        {gl::KeyMod::Shift, s.fields[2].get()},                                         // and back
        {gl::KeyMod::Shift, s.fields[1].get()},
    };
    for (const Step& step : steps) {
        s.ui.key(gl::Key::Tab, step.mods);
        EXPECT_TRUE(step.focused->isEditing()) << "focused: " << s.window->firstResponder()->className();
    }
    s.ui.type("b");
    s.ui.key(gl::Key::Return);
    EXPECT_TRUE(s.fields[2]->isEditing()) << "Return goes on as the form's return key does";
    s.ui.type("c");
    s.ui.key(gl::Key::Return);
    EXPECT_EQ(chain->submitted, std::vector<std::string>{"c"});
    EXPECT_EQ(s.fields[1]->text(), "b");
    s.ui.advance(0.5);
    EXPECT_EQ(Keyboard::shared().window(), nullptr) << "no panel at any point";
}

// At a desktop a page opens with its first field focused: a field a list
// holds (a search bar over a list's rows) is one, though the list takes the
// touches on it for itself; the rounded field a text view is drawn over is
// not, the text view is.
TEST(Keyboard, AtADesktopAPageOpensWithTheFirstFieldAClickReaches) {
    KeyboardScreen s(nullptr);
    for (const Ref<TextField>& field : s.fields) field->removeFromSuperview();
    Ref<ui::View> page = ui::View::viewWithFrame(makeRect(0, 0, 320, 480));
    s.window->addSubview(page);
    Ref<ui::TextField> frame = TextField::textFieldWithFrame(makeRect(10, 400, 300, 40));
    frame->setUserInteractionEnabled(false);
    page->addSubview(frame);
    Ref<ui::TextView> box = ui::TextView::textViewWithFrame(makeRect(10, 400, 300, 40));
    page->addSubview(box);
    ASSERT_TRUE(ui::focusFirstFieldAtADesktop(*page));
    EXPECT_TRUE(box->isFirstResponder()) << "the text view, not the field drawn under it";
    box->resignFirstResponder();

    Ref<ui::ScrollView> list = ui::ScrollView::scrollViewWithFrame(makeRect(0, 0, 320, 300));
    list->setContentSize({320, 900});
    page->addSubview(list);
    Ref<TextField> search = TextField::textFieldWithFrame(makeRect(10, 8, 300, 30));
    list->addSubview(search);
    ASSERT_EQ(s.window->hitTest({160, 20}, nullptr), list.get()) << "the list takes the touch itself";
    ASSERT_TRUE(ui::focusFirstFieldAtADesktop(*page));
    EXPECT_TRUE(search->isFirstResponder()) << "the field the list holds";
    search->resignFirstResponder();
}

TEST(Keyboard, SecureTextTypedOnThePanelNeverReachesADump) {
    KeyboardScreen s;
    s.fields[0]->setSecureTextEntry(true);
    s.fields[0]->becomeFirstResponder();
    s.ui.advance(0.5);
    for (const char* key : {"s", "e", "c", "r", "e", "t"}) s.tapKey(key);
    s.ui.frame();
    ASSERT_EQ(s.fields[0]->text(), "secret");
    for (ui::Window* w : ui::Application::sharedApplication().windows()) {
        const std::string dump = ui::testing::dump(w);
        EXPECT_EQ(dump.find("secret"), std::string::npos) << dump;
    }
    EXPECT_NE(ui::testing::dump(s.window.get()).find("secure len=6"), std::string::npos);
}

TEST(Keyboard, AnAlertWithAFieldLiftsAboveIt) {
    KeyboardScreen s;
    Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle("Name", "Please Enter Your Name\n\n", nullptr, "OK", {});
    Ref<TextField> field = TextField::textFieldWithFrame(makeRect(40, 70, 200, 20));
    alert->addSubview(field.get());
    alert->show();
    s.ui.frame();
    const gfx::Rect centred = alert->frame();
    field->becomeFirstResponder();
    s.ui.advance(0.5);
    EXPECT_LE(alert->frame().maxY(), 264.0f);
    EXPECT_EQ(alert->frame().origin.y, std::floor((264.0f - centred.size.height) / 2));
    // The keyboard is above the alert's window and its keys reach the field.
    s.tapKey("o");
    s.tapKey("k");
    EXPECT_EQ(field->text(), "ok");
    field->resignFirstResponder();
    s.ui.advance(0.5);
    EXPECT_EQ(alert->frame(), centred);
}

}  // namespace
