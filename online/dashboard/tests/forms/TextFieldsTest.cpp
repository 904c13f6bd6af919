// The dashboard's text-entry views: the growing field's height between its
// line bounds, whole-line content heights and fixed insets, the default
// field's delegate made only when needed, its text view (not the field drawn
// under it) taking the keys at a desktop, a second keyboard notice changing
// nothing, the framed text view's picture below it, and the multi-line
// field's background that stays put.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/dashboard/forms/OFTextFields.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace {

class Resizes : public OFMultilineTextFieldDelegate {
public:
    virtual ~Resizes() = default;
    void multilineTextFieldDidResize(OFExpandableSinglelineTextField*) override { ++count; }
    int count = 0;
};

// Held to the log: a line the test did not declare fails it.
using TextFields = core::testing::LogChecked<>;

TEST_F(TextFields, TheExpandableFieldGrowsByLinesWithinItsBounds) {
    auto field = OFExpandableSinglelineTextField::fieldWithFrame(gfx::makeRect(0, 0, 200, 20), 2, 4);
    const float line = field->lineHeight();
    ASSERT_GT(line, 0);
    Resizes resizes;
    field->setMultilineTextFieldDelegate(&resizes);
    field->setText("");
    EXPECT_FLOAT_EQ(field->frame().size.height, 2 * line + 7) << "the least is two lines";
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "word ";
    field->setText(longText);
    EXPECT_FLOAT_EQ(field->frame().size.height, 4 * line + 7) << "growth stops at four lines";
    // Typing replaces a range of the current text.
    field->shouldChangeTextInRange(field->internalTextView(), ui::TextRange{0, longText.size()}, "x");
    EXPECT_FLOAT_EQ(field->frame().size.height, 2 * line + 7);
    field->setShouldModifySize(false);
    field->setText(longText);
    EXPECT_FLOAT_EQ(field->frame().size.height, 2 * line + 7) << "no growth when asked not to";
    EXPECT_EQ(resizes.count, 4) << "every change is reported";

    auto clamped = OFExpandableSinglelineTextField::fieldWithFrame(gfx::makeRect(0, 0, 200, 20), 0, -3);
    EXPECT_EQ(clamped->minLines(), 1);
    EXPECT_EQ(clamped->maxLines(), 1);
}

TEST_F(TextFields, WholeLineContentAndFixedInsets) {
    auto view = OFTextView::textViewWithFrame(gfx::makeRect(0, 0, 100, 100));
    view->setLineHeight(15);
    view->setContentSize(gfx::Size{100, 50});
    EXPECT_EQ(view->contentSize(), (gfx::Size{100, 45}));
    view->setContentInset(ui::EdgeInsets{20, 20, 20, 20});
    EXPECT_EQ(view->contentInset(), (ui::EdgeInsets{3, 0, 3, 0}));

    auto multi = OFMultilineTextField::fieldWithFrame(gfx::makeRect(0, 0, 100, 60));
    multi->setContentInset(ui::EdgeInsets{10, 1, 2, 3});
    EXPECT_EQ(multi->contentInset(), (ui::EdgeInsets{4, 1, 2, 3}));
    ASSERT_NE(multi->backgroundTextField(), nullptr);
    EXPECT_EQ(multi->subviews().front().get(), multi->backgroundTextField());
    multi->ui::ScrollView::setContentSize(gfx::Size{100, 400});
    multi->setContentOffset(gfx::Point{0, 12.6f});
    EXPECT_EQ(multi->backgroundTextField()->frame().origin, (gfx::Point{0, 12}));
}

class OwnDelegate : public core::Object, public ui::TextFieldDelegate {};

TEST_F(TextFields, TheDefaultFieldMakesItsDelegateOnlyWhenAnAttributeTurnsOn) {
    auto field = OFDefaultTextField::fieldWithFrame(gfx::makeRect(0, 0, 100, 30));
    core::Ref<OwnDelegate> own(new OwnDelegate);
    field->setDelegate(own.get());
    field->setCloseKeyboardOnReturn(false);
    field->setManageScrollViewOnFocus(false);
    EXPECT_EQ(field->intermediateDelegate(), nullptr);
    EXPECT_EQ(field->delegate(), static_cast<ui::TextFieldDelegate*>(own.get()));
    field->setCloseKeyboardOnReturn(true);
    ASSERT_NE(field->intermediateDelegate(), nullptr);
    EXPECT_EQ(field->delegate(), static_cast<ui::TextFieldDelegate*>(field->intermediateDelegate()));
    EXPECT_TRUE(field->closeKeyboardOnReturn());
    EXPECT_FALSE(field->manageScrollViewOnFocus());
    auto* first = field->intermediateDelegate();
    field->setManageScrollViewOnFocus(true);
    EXPECT_EQ(field->intermediateDelegate(), first) << "made once";
}

// A form becomes the delegate of its text fields and views that have none;
// one that brings its own keeps it, so the expandable field still grows as
// the user types in a form (the conversation's message bar). The form hears
// the field's text view through the field, and may refuse a change (Return
// sends the conversation's line).
TEST_F(TextFields, AFormLeavesAFieldsOwnDelegateInPlaceAndHearsThroughIt) {
    class Form : public OFFormControllerHelper {
    public:
        bool shouldChangeTextInRange(ui::TextView*, ui::TextRange, const std::string& text) override {
            heard.push_back(text);
            return text != "\n";
        }
        std::vector<std::string> heard;
        void loadView() override {
            core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 480));
            plain = ui::TextField::textFieldWithFrame(gfx::makeRect(10, 10, 300, 30));
            plain->setTag(1);
            root->addSubview(plain.get());
            expandable =
                OFExpandableSinglelineTextField::fieldWithFrame(gfx::makeRect(10, 60, 200, 20), 1, 4);
            expandable->setTag(2);
            expandable->setTextViewDelegate(this);
            root->addSubview(expandable.get());
            setView(root.get());
        }
        core::Ref<ui::TextField> plain;
        core::Ref<OFExpandableSinglelineTextField> expandable;

    protected:
        std::string singularResourceName() override { return "message"; }
        std::string getFormSubmissionUrl() override { return "messages.xml"; }
        void onFormSubmitted() override {}
        void registerActionsNow() override {}
    };
    core::Ref<Form> form(new Form);
    form->view();
    EXPECT_EQ(form->plain->delegate(), static_cast<ui::TextFieldDelegate*>(form.get()));
    ui::TextView* typed = form->expandable->internalTextView();
    ASSERT_NE(typed->textViewDelegate(), nullptr);
    EXPECT_EQ(typed->textViewDelegate(), static_cast<ui::TextViewDelegate*>(form->expandable.get()));
    // Typing three lines' worth grows the field; a refused Return does not.
    const float before = form->expandable->frame().size.height;
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "word ";
    ui::TextViewDelegate* delegate = typed->textViewDelegate();
    EXPECT_FALSE(delegate->shouldChangeTextInRange(typed, ui::TextRange{0, 0}, "\n"));
    EXPECT_FLOAT_EQ(form->expandable->frame().size.height, before);
    EXPECT_TRUE(delegate->shouldChangeTextInRange(typed, ui::TextRange{0, 0}, longText));
    EXPECT_GT(form->expandable->frame().size.height, before);
    EXPECT_EQ(form->heard, (std::vector<std::string>{"\n", longText}));
}

// At a desktop a page with the growing field opens with its text view
// taking the keys, never the rounded field drawn under it, and typing goes
// there: what shows is what is typed into.
TEST_F(TextFields, AtADesktopTheGrowingFieldsTextViewTakesTheKeys) {
    auto window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto page = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 480));
    window->addSubview(page.get());
    auto field = OFExpandableSinglelineTextField::fieldWithFrame(gfx::makeRect(6, 420, 244, 37), 1, 5);
    page->addSubview(field.get());
    ASSERT_FALSE(ui::Keyboard::panelsEnabled());
    ASSERT_TRUE(ui::focusFirstFieldAtADesktop(*page));
    EXPECT_TRUE(field->internalTextView()->isFirstResponder());
    field->resignFirstResponder();
    ui::Application::sharedApplication().handleInput(gl::TextEvent{"hi", 0});
    EXPECT_TRUE(field->internalTextView()->isFirstResponder());
    EXPECT_EQ(field->text(), "hi");
    EXPECT_EQ(field->internalTextField()->text(), "");
    field->resignFirstResponder();
    ui::Application::sharedApplication().setKeyWindow(nullptr);
}

TEST_F(TextFields, TheKeyboardShrinksTheScrollViewOnceAndGivesItBack) {
    auto window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    auto scroll = ui::ScrollView::scrollViewWithFrame(gfx::makeRect(0, 40, 320, 440));
    window->addSubview(scroll.get());
    auto field = OFDefaultTextField::fieldWithFrame(gfx::makeRect(10, 300, 300, 30));
    scroll->addSubview(field.get());
    field->setManageScrollViewOnFocus(true);
    EXPECT_EQ(field->intermediateDelegate()->getScrollView(), scroll.get());
    const core::Value info =
        core::Value::Dictionary{{ui::kKeyboardBoundsUserInfoKey, core::Value::Array{0.0, 0.0, 320.0, 216.0}}};
    auto& center = core::NotificationCenter::defaultCenter();
    center.postNotificationName(ui::kKeyboardDidShowNotification, nullptr, info);
    EXPECT_FLOAT_EQ(scroll->frame().size.height, 480 - 216 - 40);
    scroll->setFrame(gfx::makeRect(0, 40, 320, 100));
    center.postNotificationName(ui::kKeyboardDidShowNotification, nullptr, info);  // already up: nothing
    EXPECT_FLOAT_EQ(scroll->frame().size.height, 100);
    center.postNotificationName(ui::kKeyboardDidHideNotification, nullptr, info);
    EXPECT_FLOAT_EQ(scroll->frame().size.height, 440);
}

TEST_F(TextFields, TheFramedTextViewKeepsItsPictureJustBelow) {
    core::testing::useBuildAssetsAsMainBundle();
    auto parent = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 480));
    auto other = ui::View::viewWithFrame(gfx::makeRect(0, 0, 10, 10));
    parent->addSubview(other.get());
    auto text = OFDefaultTextView::textViewWithFrame(gfx::makeRect(10, 10, 200, 80));
    parent->addSubview(text.get());
    ASSERT_NE(text->backgroundView(), nullptr);
    ASSERT_NE(text->backgroundView()->image(), nullptr);
    EXPECT_TRUE(text->backgroundView()->image()->isStretchable());
    const auto& views = parent->subviews();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].get(), text->backgroundView());
    EXPECT_EQ(views[2].get(), text.get());
    EXPECT_EQ(text->backgroundView()->frame(), text->frame());
    text->setFrame(gfx::makeRect(30, 40, 200, 80));
    EXPECT_EQ(text->backgroundView()->frame(), text->frame()) << "a move, no layout";
    text->removeWithBackground();
    EXPECT_EQ(parent->subviews().size(), 1u);
}

}  // namespace
