// Text views and search bars on the headless driver: multi-line editing
// with the field's delegate shape (Return asked like any change, and
// taken by a delegate that wants it), the content growing with the lines,
// secure text kept out of dumps, and the search bar's Search return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::TextView;

struct TextViewScreen {
    // The tests type on the panel as well as on the physical keyboard.
    TextViewScreen() : keyboardMode("screen") {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
    }
    ui::testing::KeyboardMode keyboardMode;
    ui::testing::Driver ui;
    Ref<ui::Window> window;
};

// Records every call; Return sends the text instead of breaking the line
// when `sendOnReturn` is set (a chat's input).
class ViewLog : public core::Object, public ui::TextViewDelegate {
public:
    static Ref<ViewLog> make() { return Ref<ViewLog>(new ViewLog); }
    bool textViewShouldBeginEditing(TextView*) override { return add("shouldBegin"), true; }
    void textViewDidBeginEditing(TextView*) override { add("didBegin"); }
    void textViewDidEndEditing(TextView*) override { add("didEnd"); }
    bool shouldChangeTextInRange(TextView* view, ui::TextRange range, const std::string& text) override {
        add(core::format("change %zu+%zu \"%s\"", range.location, range.length, text.c_str()));
        if (sendOnReturn && text == "\n") {
            sent.push_back(view->text());
            view->setText("");
            return false;
        }
        return true;
    }
    void textViewDidChange(TextView* view) override { add("didChange " + view->text()); }
    std::vector<std::string> calls, sent;
    bool sendOnReturn = false;

private:
    void add(std::string call) { calls.push_back(std::move(call)); }
};

TEST(TextViews, EditLinesWithTheFieldsDelegateShape) {
    TextViewScreen s;
    Ref<TextView> view = TextView::textViewWithFrame(makeRect(20, 20, 280, 100));
    s.window->addSubview(view.get());
    Ref<ViewLog> log = ViewLog::make();
    view->setDelegate(log.get());

    s.ui.tap(view.get());
    ASSERT_TRUE(view->isEditing());
    s.ui.type("hé");
    s.ui.key(gl::Key::Return);
    s.ui.type("x\r\ny");
    s.ui.key(gl::Key::Backspace);
    EXPECT_EQ(view->text(), "hé\nx\n");
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"shouldBegin", "didBegin", "change 0+0 \"hé\"", "didChange hé",
                                        "change 2+0 \"\n\"", "didChange hé\n", "change 3+0 \"x\ny\"",
                                        "didChange hé\nx\ny", "change 5+1 \"\"", "didChange hé\nx\n"}))
        << "UTF-16 ranges; \\r\\n arrives as one break";

    // The caret keys move by code point (Ctrl+Home to the text's start);
    // typing goes in at the caret.
    s.ui.key(gl::Key::Home, gl::KeyMod::Ctrl);
    s.ui.key(gl::Key::Right);
    s.ui.type("!");
    EXPECT_EQ(view->text(), "h!é\nx\n");

    view->resignFirstResponder();
    EXPECT_EQ(log->calls.back(), "didEnd");
    EXPECT_FALSE(view->isEditing());
}

TEST(TextViews, ADelegateMayTakeReturnForItself) {
    TextViewScreen s;
    Ref<TextView> view = TextView::textViewWithFrame(makeRect(0, 400, 320, 40));
    s.window->addSubview(view.get());
    Ref<ViewLog> log = ViewLog::make();
    log->sendOnReturn = true;
    view->setDelegate(log.get());
    view->becomeFirstResponder();
    s.ui.type("hello");
    s.ui.key(gl::Key::Return);
    EXPECT_EQ(log->sent, std::vector<std::string>{"hello"});
    EXPECT_EQ(view->text(), "");
}

TEST(TextViews, ContentGrowsWithTheLinesAndFollowsTheCaret) {
    TextViewScreen s;
    Ref<TextView> view = TextView::textViewWithFrame(makeRect(0, 0, 200, 60));
    s.window->addSubview(view.get());
    view->becomeFirstResponder();
    const float oneLine = view->contentSize().height;
    s.ui.type("a");
    for (int i = 0; i < 9; ++i) {
        s.ui.key(gl::Key::Return);
        s.ui.type("a");
    }
    EXPECT_EQ(std::count(view->text().begin(), view->text().end(), '\n'), 9);
    EXPECT_GT(view->contentSize().height, oneLine * 5);
    // The caret (last line) is in view: the content scrolled.
    const gfx::Rect caret = view->caretRect();
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_LE(caret.maxY(), view->contentOffset().y + view->bounds().height() + 0.5f);

    // Text set in code is capped like typed text, on a code point.
    view->setText(std::string(TextView::kMaxBytes - 1, 'a') + "é");
    EXPECT_EQ(view->text().size(), TextView::kMaxBytes - 1);
}

// The caret after text set in code stands at the end of its last drawn
// line, however the words wrapped before it: a word moved whole to the next
// line leaves the caret after that word, not where the text would end on
// one endless line. A word wider than half the line fills a line alone.
TEST(TextViews, TheCaretEndsTheLastWrappedLine) {
    TextViewScreen s;
    Ref<TextView> view = TextView::textViewWithFrame(makeRect(0, 0, 200, 120));
    s.window->addSubview(view.get());
    view->becomeFirstResponder();
    const gfx::SystemFont* font = view->font();
    const float line = gfx::sizeWithFont("Ag", font).height;
    const float textWidth = 200 - 2 * TextView::kMargin;
    std::string wide = "m";
    while (gfx::sizeWithFont(wide, font).width <= textWidth / 2 + 4) wide += "m";
    const std::string wideSpaced = wide + " ";
    const struct {
        std::string text;
        std::string lastLine;  // as drawn
        int lineIndex;
    } cases[] = {
        {"short", "short", 0},
        {wideSpaced + wide, wide, 1},
        {wideSpaced + wideSpaced + wide, wide, 2},
        {"two lines\nof text", "of text", 1},
        {"a break at the end\n", "", 1},
        {"سارة حداد", "سارة حداد", 0},  // right to left: the caret after the line's width
        {"שרה\nسارة", "سارة", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        view->setText(c.text);
        s.ui.frame();
        const gfx::Rect caret = view->caretRect();
        const float lastWidth = c.lastLine.empty() ? 0 : gfx::sizeWithFont(c.lastLine, font).width;
        EXPECT_NEAR(caret.origin.x, TextView::kMargin + lastWidth, 1.5f);
        EXPECT_NEAR(caret.origin.y, TextView::kMargin + float(c.lineIndex) * line, 1.5f);
    }
}

TEST(TextViews, SecureTextOfFieldsAndViewsNeverReachesADump) {
    TextViewScreen s;
    Ref<TextView> view = TextView::textViewWithFrame(makeRect(0, 0, 200, 60));
    view->setSecureTextEntry(true);
    s.window->addSubview(view.get());
    view->becomeFirstResponder();
    s.ui.advance(0.5);  // the keyboard is up
    for (const char* key : {"p", "w"}) {
        s.ui.tap(ui::Keyboard::shared().keyTitled(key));
        s.ui.advance(0.05);
    }
    s.ui.type("d");
    s.ui.frame();
    ASSERT_EQ(view->text(), "pwd");
    for (ui::Window* w : ui::Application::sharedApplication().windows()) {
        const std::string dump = ui::testing::dump(w);
        EXPECT_EQ(dump.find("pwd"), std::string::npos) << dump;
    }
    EXPECT_NE(ui::testing::dump(view.get()).find("secure len=3"), std::string::npos);
    EXPECT_EQ(view->description().find("pwd"), std::string::npos);
}

class SearchLog : public core::Object, public ui::SearchBarDelegate {
public:
    static Ref<SearchLog> make() { return Ref<SearchLog>(new SearchLog); }
    void searchBarTextDidChange(ui::SearchBar*, const std::string& text) override {
        calls.push_back("change " + text);
    }
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override {
        calls.push_back("search " + bar->text());
        bar->resignFirstResponder();
    }
    void searchBarCancelButtonClicked(ui::SearchBar*) override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
};

TEST(SearchBars, SearchReturnAndCancelReachTheDelegate) {
    TextViewScreen s;
    Ref<ui::SearchBar> bar = ui::SearchBar::searchBarWithFrame(makeRect(0, 0, 320, 10));
    EXPECT_EQ(bar->frame().size.height, ui::SearchBar::kHeight);
    s.window->addSubview(bar.get());
    Ref<SearchLog> log = SearchLog::make();
    bar->setDelegate(log.get());
    s.ui.frame();  // lays the field out

    s.ui.tap(bar.get());
    s.ui.advance(0.5);
    EXPECT_TRUE(bar->isFirstResponder());
    ui::Button* search = ui::Keyboard::shared().keyTitled("Search");
    ASSERT_NE(search, nullptr) << "the keyboard's return key reads Search";
    s.ui.type("ann");
    s.ui.tap(search);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"change ann", "search ann"}));
    EXPECT_FALSE(bar->isFirstResponder());

    // An empty search is still a search.
    bar->setText("");
    bar->becomeFirstResponder();
    s.ui.key(gl::Key::Return);
    EXPECT_EQ(log->calls.back(), "search ");

    bar->setShowsCancelButton(true);
    s.ui.frame();
    EXPECT_LT(bar->textField()->frame().maxX(), bar->cancelButton()->frame().minX());
    s.ui.tap(bar->cancelButton());
    EXPECT_EQ(log->calls.back(), "cancel");
}

}  // namespace
