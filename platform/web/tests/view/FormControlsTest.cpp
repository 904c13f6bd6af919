// A page's form controls in the web view on the headless driver, from
// pages given as text: what a select shows of a huge option, and controls
// and options a page disables (neither editable nor chosen nor sent).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Find.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"
#include "platform/web/FormControls.h"
#include "platform/web/WebView.h"

namespace {

// Keeps the requests the page's navigations ask for, and refuses them (a
// form's submission stays a question).
class SubmittedRequests : public core::Object, public web::WebViewDelegate {
public:
    bool webViewShouldStartLoad(web::WebView*, const net::UrlRequest& request,
                                web::NavigationType type) override {
        if (type == web::NavigationType::FormSubmitted) urls.push_back(request.url);
        return type != web::NavigationType::FormSubmitted;
    }
    std::vector<std::string> urls;
};

struct FormScreen {
    explicit FormScreen(const std::string& html) {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        web = web::WebView::webViewWithFrame(window->bounds());
        window->addSubview(web.get());
        web->setDelegate(requests.get());
        web->loadHTMLString(html, "https://api.zz.test/form");
        EXPECT_TRUE(core::RunLoop::current()->runUntil([&] { return !web->isLoading(); }, 120));
    }
    ui::Button* button(const std::string& name) const {
        return dynamic_cast<ui::Button*>(web->formControlNamed(name));
    }

    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
    core::Ref<web::WebView> web;
    core::Ref<SubmittedRequests> requests{new SubmittedRequests};
};

// The table of the option list open in the popover's (key) window.
ui::TableView* openOptionTable() {
    return dynamic_cast<ui::TableView*>(ui::testing::find(ui::Application::sharedApplication().keyWindow(),
                                                          ui::testing::By::cls("OptionTable")));
}

constexpr const char* kArrow = "  \xE2\x96\xBE";
constexpr const char* kEllipsis = "\xE2\x80\xA6";

TEST(FormControls, AHugeOptionIsShownCutShortAndSentWhole) {
    // One word of 1.5 MB (é: two bytes a character), and a short option.
    const std::string huge = std::string(100, 'a') + [] {
        std::string e;
        for (int i = 0; i < 750'000; ++i) e += "\xC3\xA9";
        return e;
    }();
    FormScreen s(
        "<body style='margin:0'><form action='/sent'><select name=s style='display:block'>"
        "<option value=short>Short</option><option selected>" +
        huge + "</option></select><input type=submit name=go value=Go style='display:block'></form></body>");
    ui::Button* select = s.button("s");
    ASSERT_TRUE(select);
    const std::string shown = std::string(100, 'a') + [] {
        std::string e;
        for (int i = 0; i < 200; ++i) e += "\xC3\xA9";
        return e;
    }() + kEllipsis;
    EXPECT_EQ(select->currentTitle(), shown + kArrow) << "300 characters and an ellipsis, cut on a character";
    s.ui.frame();

    s.ui.tap(select);
    ui::TableView* list = openOptionTable();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Short");
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 1})->textLabel()->text(), shown);
    s.ui.key(gl::Key::Escape);

    s.ui.tap(s.web->formControlNamed("go"));
    ASSERT_EQ(s.requests->urls.size(), 1u);
    const std::string& sent = s.requests->urls[0];
    EXPECT_EQ(sent.substr(0, sent.find('?')), "https://api.zz.test/sent");
    EXPECT_EQ(sent.size(), sent.find('?') + std::string("?s=").size() + 100 + 750'000 * 6 + 6)
        << "the whole text, percent-encoded, then &go=Go";
}

TEST(FormControls, DisabledControlsTakeNoInputAndAreNotSent) {
    FormScreen s(R"(<body style='margin:0'><form action='/sent'>
        <input name=on value=1 style='display:block'>
        <input name=off value=2 disabled style='display:block'>
        <textarea name=note disabled style='display:block'>fixed</textarea>
        <input type=checkbox name=tick id=tick disabled style='display:block'>
        <label for=tick style='display:block; height:20px'>Tick</label>
        <select name=pick style='display:block' disabled><option>A</option></select>
        <fieldset disabled><input type=submit name=blocked value=No style='display:block'></fieldset>
        <select name=size style='display:block'><option disabled value=''>Choose…</option><option value=s>Small</option>
        <option value=l>Large</option><option disabled>Gone</option></select>
        <input type=submit name=go value=Go style='display:block'></form></body>)");
    s.ui.frame();
    auto* off = dynamic_cast<ui::TextField*>(s.web->formControlNamed("off"));
    ASSERT_TRUE(off);
    s.ui.tap(off);
    EXPECT_FALSE(off->isFirstResponder()) << "a disabled field takes no typing";
    auto* on = dynamic_cast<ui::TextField*>(s.web->formControlNamed("on"));
    s.ui.advance(1);  // not a double press with the tap before
    s.ui.tap(on);
    EXPECT_TRUE(on->isFirstResponder());
    s.ui.type("5");
    s.ui.tap(s.web->formControlNamed("note"));
    EXPECT_FALSE(s.web->formControlNamed("note")->isFirstResponder());
    ui::Button* tick = s.button("tick");
    s.ui.tap(tick);
    EXPECT_FALSE(tick->currentTitle()) << "a disabled check box is not ticked by a tap";
    s.ui.tap(gfx::Point{20, tick->frame().origin.y + tick->frame().size.height + 10});  // its label
    EXPECT_FALSE(tick->currentTitle()) << "nor by its label";
    s.ui.tap(s.button("pick"));
    EXPECT_FALSE(openOptionTable()) << "a disabled select opens no list";
    s.ui.tap(s.button("blocked"));
    EXPECT_TRUE(s.requests->urls.empty()) << "a disabled submit control sends nothing";

    // The placeholder is not chosen; in the list the disabled rows are passed by.
    ui::Button* size = s.button("size");
    EXPECT_EQ(size->currentTitle(), std::string("Small") + kArrow);
    s.ui.tap(size);
    ui::TableView* list = openOptionTable();
    ASSERT_TRUE(list);
    s.ui.tap(list->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(openOptionTable()) << "a tap on a disabled row chooses nothing";
    s.ui.key(gl::Key::Down);
    s.ui.key(gl::Key::Down);
    s.ui.key(gl::Key::Return);
    EXPECT_FALSE(openOptionTable());
    EXPECT_EQ(size->currentTitle(), std::string("Large") + kArrow)
        << "Down stops at the last that can be chosen";
    s.ui.tap(size);
    ASSERT_TRUE(openOptionTable());
    s.ui.key(gl::Key::Home);
    s.ui.key(gl::Key::Return);
    EXPECT_EQ(size->currentTitle(), std::string("Small") + kArrow)
        << "Home goes to the first that can be chosen";

    s.ui.tap(s.web->formControlNamed("go"));
    ASSERT_EQ(s.requests->urls.size(), 1u);
    EXPECT_EQ(s.requests->urls[0], "https://api.zz.test/sent?on=15&size=s&go=Go");
}

// Return in a one-line field submits its form as a browser does: as its
// first submit control pressed; without one, only when the field is the
// form's only one-line field; never through a disabled first submit control.
TEST(FormControls, ReturnInAFieldSubmitsItsFormAsBrowsersDo) {
    struct Case {
        const char* what;
        const char* form;  // inside <form action='/sent'>, the field "q" first
        const char* sent;  // null: nothing sent
    };
    const Case cases[] = {
        {"the first submit control is pressed",
         "<input type=submit name=go value=Go><input type=submit name=other value=No>",
         "https://api.zz.test/sent?q=road&go=Go"},
        {"a lone field without a submit control", "", "https://api.zz.test/sent?q=road"},
        {"two fields without a submit control", "<input name=r value=x>", nullptr},
        {"a disabled first submit control",
         "<input type=submit name=go value=Go disabled>"
         "<input type=submit name=other value=No>",
         nullptr},
        {"a password beside it and a button",
         "<input type=password name=p value=pw><button name=b value=1>Log in</button>",
         "https://api.zz.test/sent?q=road&p=pw&b=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormScreen s(std::string("<body style='margin:0'><form action='/sent'><input name=q>") + c.form +
                     "</form></body>");
        s.ui.frame();
        auto* q = dynamic_cast<ui::TextField*>(s.web->formControlNamed("q"));
        ASSERT_TRUE(q);
        s.ui.tap(q);
        ASSERT_TRUE(q->isFirstResponder());
        s.ui.type("road");
        s.ui.key(gl::Key::Return);
        if (c.sent) {
            ASSERT_EQ(s.requests->urls.size(), 1u);
            EXPECT_EQ(s.requests->urls[0], c.sent);
        } else {
            EXPECT_TRUE(s.requests->urls.empty());
        }
    }
}

// At a desktop a page with a form opens ready for typing: its first field
// shown takes the keyboard, so what is typed first is not lost; with a
// keyboard on the screen (a touch device) nothing is focused, as the panel
// would cover the page.
TEST(FormControls, APageWithAFormOpensWithItsFirstFieldFocusedAtADesktop) {
    const std::string page =
        "<body style='margin:0'><p>Log in</p><form action='/sent'><input type=checkbox name=keep "
        "style='display:block'><input name=user style='display:block'><input type=password name=pass "
        "style='display:block'><input type=submit name=go value=Go></form></body>";
    for (const char* mode : {static_cast<const char*>(nullptr), "screen"}) {
        SCOPED_TRACE(mode ? mode : "desktop");
        ui::testing::KeyboardMode keyboard(mode);
        FormScreen s(page);
        s.ui.frame();
        auto* user = dynamic_cast<ui::TextField*>(s.web->formControlNamed("user"));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->isFirstResponder(), mode == nullptr);
        if (mode) continue;
        s.ui.type("ann");
        s.ui.key(gl::Key::Tab);
        s.ui.type("pw");
        s.ui.key(gl::Key::Return);
        ASSERT_EQ(s.requests->urls.size(), 1u);
        EXPECT_EQ(s.requests->urls[0], "https://api.zz.test/sent?user=ann&pass=pw&go=Go");
    }
}

}  // namespace

namespace {

// A page of 300 fields 24 points tall, one under another, and a submit
// button: ui controls are made only for those in or near the part shown,
// each a view the compositor rasters (a page of 9,900 took its first frame
// 9 to 19 s and 520 MB); the rest keep their values as the page scrolls.
TEST(FormControls, OnlyControlsNearThePartShownAreMadeAndTheRestKeepTheirValues) {
    constexpr int kFields = 300;
    std::string html = "<body style='margin:0'><form action='/sent'>";
    for (int i = 0; i < kFields; ++i)
        html += "<input name=i" + std::to_string(i) + " style='display:block;height:24px;margin:0'>";
    FormScreen s(html + "<input type=submit name=go value=Go style='display:block'></form></body>");
    s.ui.frame();
    const auto made = [&] {
        std::vector<int> out;
        for (int i = 0; i < kFields; ++i)
            if (s.web->formControlNamed("i" + std::to_string(i))) out.push_back(i);
        return out;
    };
    // The screen's 480 points and the margin below it: 40 fields.
    const int near = int((480 + web::FormControls::kShownMargin) / 24);
    std::vector<int> shown = made();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), near - 1) << shown.size() << " of " << kFields << " made";
    EXPECT_FALSE(s.web->formControlNamed("go")) << "far below";

    auto* first = dynamic_cast<ui::TextField*>(s.web->formControlNamed("i0"));
    ASSERT_TRUE(first);
    s.ui.tap(first);
    s.ui.type("5");
    first->resignFirstResponder();  // a field with the keyboard stays while it has it

    ui::ScrollView* scroll = s.web->scrollView();
    scroll->setContentOffset({0, scroll->contentSize().height - 480});
    s.ui.frame();
    shown = made();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), kFields - 1);
    EXPECT_GE(shown.front(), kFields - 2 * near) << "only those near the foot";
    EXPECT_FALSE(s.web->formControlNamed("i0"));
    s.ui.tap(s.web->formControlNamed("go"));
    ASSERT_EQ(s.requests->urls.size(), 1u);
    EXPECT_NE(s.requests->urls[0].find("?i0=5&i1=&"), std::string::npos) << "a value typed into a field gone";

    scroll->setContentOffset({0, 0});
    s.ui.frame();
    first = dynamic_cast<ui::TextField*>(s.web->formControlNamed("i0"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "5") << "made again with what was typed";
}

// Controls placed absolutely over the part shown: their number, not only
// where they are, bounds the ui controls made; one past the cap is made when
// its box is tapped, and what is typed into it is sent.
TEST(FormControls, AtMostTheCapOfControlsLiveAndOnePastItIsMadeWhenTapped) {
    constexpr size_t kStacked = web::FormControls::kMaxLiveControls + 100;
    std::string html = "<body style='margin:0'><form action='/sent'>";
    for (size_t i = 0; i < kStacked; ++i)
        html += "<input name=i" + std::to_string(i) + " style='position:absolute;left:0;top:0'>";
    html += "<input name=last style='position:absolute;left:0;top:200px;width:200px;height:30px'>";
    FormScreen s(html +
                 "<input type=submit name=go value=Go style='position:absolute;top:300px'></form></body>");
    s.ui.frame();
    EXPECT_TRUE(s.web->formControlNamed("i0"));
    EXPECT_FALSE(s.web->formControlNamed("i" + std::to_string(kStacked - 1)));
    EXPECT_FALSE(s.web->formControlNamed("last")) << "past the cap";
    EXPECT_FALSE(s.web->formControlNamed("go"));

    s.ui.tap(gfx::Point{100, 215});
    auto* last = dynamic_cast<ui::TextField*>(s.web->formControlNamed("last"));
    ASSERT_TRUE(last) << "made by a tap on its box";
    EXPECT_TRUE(last->isFirstResponder());
    s.ui.type("7");
    last->resignFirstResponder();
    s.ui.tap(gfx::Point{40, 312});
    ASSERT_EQ(s.requests->urls.size(), 1u) << "the submit button made and pressed by its tap";
    EXPECT_NE(s.requests->urls[0].find("&last=7"), std::string::npos) << s.requests->urls[0];
}

}  // namespace

namespace {

// The channels of two pixels (0xRRGGBBAA) apart by more than `tolerance`.
bool unlike(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 8; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return true;
    return false;
}

// A pixel darker than the faces and borders the controls draw: a
// letter's, a bullet's or a tick's ink.
bool isInk(uint32_t p) {
    return int(p >> 24) + int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) < 3 * 110;
}

// Past the cap the controls near are drawn from their values, each with the
// look of its live control: a page of 400 controls whose first 200 live,
// with a twin of each kind live on the left and past the cap on the right,
// compared pixel by pixel; a tap on a stand-in makes it live with its value.
TEST(FormControls, ControlsPastTheCapAreDrawnAsTheirLiveControlsLook) {
    ui::testing::KeyboardMode keyboard("screen");  // no field focused: a caret would differ
    struct Kind {
        const char* name;
        const char* control;  // "%s" for its name and position
        float width, height;
        bool edge;  // a border or face at its left edge
        bool ink;   // its value, tick or title drawn dark
    };
    const Kind kinds[] = {
        {"text", "<input name=%s value='Road 7' style='%s'>", 140, 26, true, true},
        {"password", "<input type=password name=%s value=secret style='%s'>", 140, 26, true, true},
        {"ticked", "<input type=checkbox name=%s checked style='%s'>", 26, 26, true, true},
        {"unticked", "<input type=checkbox name=%s style='%s'>", 26, 26, true, false},
        {"submit", "<input type=submit name=%s value=Send style='%s'>", 90, 28, true, true},
        {"select", "<select name=%s style='%s'><option>Small<option selected>Large</select>", 120, 28, true,
         true},
        {"textarea", "<textarea name=%s style='%s'>First line\nSecond line</textarea>", 140, 50, true, true},
        {"radio-checked", "<input type=radio name=%s checked style='%s'>", 26, 26, true, true},
        {"radio-unchecked", "<input type=radio name=%s style='%s'>", 26, 26, true, false},
    };
    const auto control = [&](const Kind& k, const std::string& name, float left, float top) {
        const std::string style = "position:absolute;margin:0;left:" + std::to_string(int(left)) +
                                  "px;top:" + std::to_string(int(top)) +
                                  "px;width:" + std::to_string(int(k.width)) +
                                  "px;height:" + std::to_string(int(k.height)) + "px";
        std::string html = k.control;
        html.replace(html.find("%s"), 2, name);
        html.replace(html.find("%s"), 2, style);
        return html;
    };
    const auto rowTop = [](size_t row) { return 10.0f + 52 * float(row); };
    constexpr size_t kControls = 400, kKinds = std::size(kinds);
    std::string html = "<body style='margin:0'><form action='/sent'>";
    for (size_t i = 0; i < kKinds; ++i)
        html += control(kinds[i], std::string("live-") + kinds[i].name, 10, rowTop(i));
    // Near the part shown but below it: the rest of the 200 that live.
    for (size_t i = kKinds; i < web::FormControls::kMaxLiveControls; ++i)
        html += "<input name=f" + std::to_string(i) + " style='position:absolute;left:0;top:700px'>";
    for (size_t i = 0; i < kKinds; ++i)
        html += control(kinds[i], std::string("past-") + kinds[i].name, 170, rowTop(i));
    for (size_t i = web::FormControls::kMaxLiveControls + kKinds; i < kControls; ++i)
        html += "<input name=f" + std::to_string(i) + " value=" + std::to_string(i) +
                " style='position:absolute;left:0;top:800px'>";
    FormScreen s(html + "</form></body>");
    s.ui.frame();
    EXPECT_EQ(s.web->pageWork().liveControls, web::FormControls::kMaxLiveControls);
    EXPECT_EQ(s.web->pageWork().standInsGiven, kControls - web::FormControls::kMaxLiveControls);

    for (size_t i = 0; i < kKinds; ++i) {
        const Kind& k = kinds[i];
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(s.web->formControlNamed(std::string("live-") + k.name));
        ASSERT_FALSE(s.web->formControlNamed(std::string("past-") + k.name)) << "past the cap";
        size_t unlikeItsTwin = 0, ink = 0, drawn = 0;
        for (float y = 0; y < k.height; ++y)
            for (float x = 0; x < k.width; ++x) {
                const uint32_t past = s.ui.pixel(170 + x, rowTop(i) + y);
                unlikeItsTwin += unlike(past, s.ui.pixel(10 + x, rowTop(i) + y), 40);
                ink += isInk(past);
                drawn += unlike(past, 0xFFFFFFFFu, 8);
            }
        const size_t area = size_t(k.width * k.height);
        EXPECT_LE(unlikeItsTwin, area / 50) << "of " << area << " pixels unlike the live control's";
        EXPECT_GT(drawn, area / 20) << "its border or face drawn over the white page";
        const bool edge = unlike(s.ui.pixel(170, rowTop(i) + k.height / 2), 0xFFFFFFFFu, 8) ||
                          unlike(s.ui.pixel(171, rowTop(i) + k.height / 2), 0xFFFFFFFFu, 8);
        EXPECT_EQ(edge, k.edge) << "its left edge";
        if (k.ink) {
            EXPECT_GT(ink, 6u) << "its value's ink";
        } else {
            EXPECT_EQ(ink, 0u);
        }
    }

    // A tap on a stand-in makes its control, with its value, and gives it the tap.
    s.ui.tap(gfx::Point{200, rowTop(0) + 13});
    auto* field = dynamic_cast<ui::TextField*>(s.web->formControlNamed("past-text"));
    ASSERT_TRUE(field) << "made by a tap on its stand-in";
    EXPECT_EQ(field->text(), "Road 7");
    EXPECT_TRUE(field->isFirstResponder());
    s.ui.tap(gfx::Point{180, rowTop(3) + 13});
    ui::Button* unticked = s.button("past-unticked");
    ASSERT_TRUE(unticked);
    EXPECT_TRUE(unticked->currentTitle()) << "ticked by the tap that made it";
    EXPECT_EQ(s.web->pageWork().standInsGiven, kControls - web::FormControls::kMaxLiveControls - 2)
        << "a control made is no longer drawn as a stand-in";
}

// The stand-ins' drawing is bounded by the part shown, not by the page: of
// 19,990 inputs, only those past the cap within the part shown and its
// margin are given to the one view that draws them, and of those, ones
// wholly under later ones are not drawn.
TEST(FormControls, OnlyTheStandInsNearThePartShownAreDrawn) {
    constexpr int kInputs = 19990;
    struct Case {
        const char* what;
        std::string (*input)(int i);
        bool overlapping;
    };
    const Case cases[] = {
        {"in rows down a long page",
         [](int i) {
             return "<input name=i" + std::to_string(i) +
                    " style='display:inline-block;width:28px;height:14px;margin:0 2px 2px 0;padding:0'>";
         },
         false},
        {"placed absolutely over the part shown",
         [](int i) {
             return "<input name=i" + std::to_string(i) +
                    " style='position:absolute;left:" + std::to_string(i % 100) +
                    "px;top:" + std::to_string(i % 400) + "px'>";
         },
         true},
    };
    ui::testing::KeyboardMode keyboard("screen");  // no field focused, kept live far away
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.overlapping) core::testing::expectLog("it is shown cut to");  // built in part
        std::string html = "<body style='margin:0'><form action='/sent'>";
        for (int i = 0; i < kInputs; ++i) html += c.input(i);
        FormScreen s(html + "</form></body>");
        s.ui.frame();
        ui::ScrollView* scroll = s.web->scrollView();
        for (float offset : {0.0f, 3000.0f}) {
            if (offset > 0 && offset > scroll->contentSize().height - 480) continue;
            SCOPED_TRACE(offset);
            scroll->setContentOffset({0, offset});
            s.ui.frame();
            // The part shown and the margin around it, within the page.
            const gfx::Rect near = gfx::makeRect(
                -web::FormControls::kShownMargin, offset - web::FormControls::kShownMargin,
                320 + 2 * web::FormControls::kShownMargin, 480 + 2 * web::FormControls::kShownMargin);
            size_t nearControls = 0;
            for (const web::FormControl& control : s.web->document()->formControls())
                nearControls += control.frame && control.frame->intersects(near);
            const web::WebView::PageWork work = s.web->pageWork();
            ASSERT_GT(nearControls, web::FormControls::kMaxLiveControls);
            if (!c.overlapping) {
                EXPECT_LT(nearControls, size_t(kInputs)) << "the page holds more than are near";
            }
            EXPECT_EQ(work.liveControls, web::FormControls::kMaxLiveControls);
            EXPECT_EQ(work.standInsGiven, nearControls - web::FormControls::kMaxLiveControls);
            EXPECT_GT(work.standInsDrawn, 0u);
            if (c.overlapping) {
                EXPECT_LE(work.standInsDrawn, 400u) << "of " << work.standInsGiven << ": 400 places";
            } else {
                EXPECT_EQ(work.standInsDrawn, work.standInsGiven) << "none under another";
            }
        }
    }
}

// Radio buttons: one of a group (the same form and name) checked, the
// last one the page marks; a tap, or a tap on its label, checks one and
// unchecks the rest of its group, and a second tap leaves it checked; a
// disabled one takes no tap; a nameless one is a group of its own; the
// form sends the checked one's value.
TEST(FormControls, RadioButtonsCheckOneOfTheirGroup) {
    FormScreen s(R"(<body style='margin:0'><form action='/sent'>
        <input type=radio name=colour value=red id=red style='display:block'>
        <input type=radio name=colour value=green id=green checked style='display:block'>
        <input type=radio name=colour value=blue id=blue checked style='display:block'>
        <label for=red style='display:block;height:20px'>Red</label>
        <input type=radio name=size value=s id=small checked disabled style='display:block'>
        <input type=radio name=size value=l id=large style='display:block'>
        <input type=radio value=x id=loose checked style='display:block'>
        <input type=radio value=y id=other checked style='display:block'>
        <input type=submit name=go value=Go style='display:block'></form></body>)");
    s.ui.frame();
    const auto centre = [&](const char* id) {
        ui::View* radio = s.web->formControlNamed(id);
        EXPECT_TRUE(radio) << id;
        const gfx::Rect box = radio ? radio->convertRectToView(radio->bounds(), nullptr) : gfx::Rect{};
        return gfx::Point{box.midX(), box.midY()};
    };
    // A dot darker than the face, at half strength on a disabled one.
    const auto hasDot = [](uint32_t p) {
        return int(p >> 24) + int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) < 600;
    };
    const auto shown = [&] {
        s.ui.frame();
        std::string out;
        for (const char* id : {"red", "green", "blue", "small", "large", "loose", "other"})
            out += hasDot(s.ui.pixel(centre(id).x, centre(id).y)) ? "*" : "-";
        return out;
    };
    const auto sent = [&] {
        s.ui.tap(s.button("go"));
        s.ui.advance(1);
        return s.requests->urls.empty() ? std::string() : s.requests->urls.back();
    };
    EXPECT_EQ(shown(), "--**-**") << "the last marked of a group; nameless ones each their own";
    EXPECT_EQ(sent(), "https://api.zz.test/sent?colour=blue&go=Go") << "a disabled one is not sent";

    s.ui.tap(centre("green"));
    s.ui.advance(1);
    s.ui.tap(centre("green"));  // checked already: stays so
    s.ui.advance(1);
    EXPECT_EQ(shown(), "-*-*-**");
    s.ui.tap(gfx::Point{20, centre("blue").y + 9 + 10});  // its label, under the three
    s.ui.advance(1);
    s.ui.tap(centre("small"));  // disabled
    s.ui.advance(1);
    EXPECT_EQ(shown(), "*--*-**");
    s.ui.tap(centre("large"));
    s.ui.advance(1);
    EXPECT_EQ(shown(), "*---***") << "checking one unchecks a disabled one of its group";
    EXPECT_EQ(sent(), "https://api.zz.test/sent?colour=red&size=l&go=Go");
}

// A tap on a label is a tap on its control: a label naming it with `for`
// in a line of text (an inline label, as a radio button's beside it), or
// one wrapping it without an id; a radio button checked, a check box
// ticked, a field and a text area focused. A label naming no control, or
// an element that is none, does nothing.
TEST(FormControls, ALabelTakesTheTapForItsControl) {
    FormScreen s(R"(<body style='margin:0;font-size:16px'><form action='/sent'>
        <p><input type=radio id=manual name=gearbox value=manual><label for=manual style='margin:0 18px 0 6px'>Manual</label>
        <input type=radio id=automatic name=gearbox value=automatic checked><label for=automatic>Automatic</label></p>
        <p><label>Keep it <input type=checkbox name=keep></label></p>
        <p><label>Notes <textarea name=notes style='height:40px'>a</textarea></label></p>
        <p><label for=name>Name</label> <input name=name id=name> <label for=nowhere>Nothing</label></p>
        <p id=plain><label for=plain>Not a control</label></p>
        <input type=submit name=go value=Go></form></body>)");
    s.ui.frame();
    const auto box = [&](const char* name) {
        ui::View* control = s.web->formControlNamed(name);
        EXPECT_TRUE(control) << name;
        return control ? control->convertRectToView(control->bounds(), nullptr) : gfx::Rect{};
    };
    const auto sent = [&] {
        s.ui.tap(s.button("go"));
        s.ui.advance(1);
        return s.requests->urls.empty() ? std::string() : s.requests->urls.back();
    };
    const auto tapAt = [&](float x, float y) {
        s.ui.tap(gfx::Point{x, y});
        s.ui.advance(1);
    };
    EXPECT_EQ(sent(), "https://api.zz.test/sent?gearbox=automatic&notes=a&name=&go=Go");

    tapAt(box("manual").maxX() + 6 + 20, box("manual").midY());  // "Manual", past its margin
    tapAt(box("keep").minX() - 12, box("keep").midY());          // "Keep it"
    EXPECT_EQ(sent(), "https://api.zz.test/sent?gearbox=manual&keep=on&notes=a&name=&go=Go");

    ui::View* notes = s.web->formControlNamed("notes");
    ui::View* name = s.web->formControlNamed("name");
    ASSERT_TRUE(notes && name);
    tapAt(box("notes").minX() - 12, box("notes").midY());  // "Notes"
    EXPECT_TRUE(notes->isFirstResponder());
    tapAt(box("name").minX() - 16, box("name").midY());  // "Name"
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_FALSE(notes->isFirstResponder());

    tapAt(box("name").maxX() + 20, box("name").midY());  // "Nothing"
    tapAt(20, box("name").maxY() + 20);                  // "Not a control"
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_EQ(sent(), "https://api.zz.test/sent?gearbox=manual&keep=on&notes=a&name=&go=Go");
}

// A text area shows its text as the page has it, in lines (a blank line,
// leading blanks; the line feed after the start tag dropped), sends it
// with each line break as CR LF (whole, when it is longer than the text view
// holds), what was typed too, and is framed by a grey line, also once its
// text has scrolled.
TEST(FormControls, ATextAreaKeepsItsLinesAndIsFramed) {
    std::string lines;
    for (int i = 1; i <= 20; ++i) lines += "\nline " + std::to_string(i);
    std::string big;  // more than a text view holds (ui::TextView::kMaxBytes)
    for (int i = 0; i < 14'000; ++i) big += "line\n";
    FormScreen s(
        "<body style='margin:0'><form action='/sent'>"
        "<textarea name=notes style='display:block;margin:10px;width:200px;height:80px'>\n  one\n\n  two"
        "</textarea><textarea name=long style='display:block;margin:10px;width:200px;height:80px'>" +
        lines + "</textarea><textarea name=big>" + big +
        "</textarea><input type=submit name=go value=Go></form></body>");
    s.ui.frame();
    auto* notes = dynamic_cast<ui::TextView*>(s.web->formControlNamed("notes"));
    auto* longOne = dynamic_cast<ui::TextView*>(s.web->formControlNamed("long"));
    ASSERT_TRUE(notes && longOne);
    EXPECT_EQ(notes->text(), "  one\n\n  two");
    const auto sent = [&] {
        s.ui.tap(s.button("go"));
        s.ui.advance(1);
        const std::string url = s.requests->urls.empty() ? std::string() : s.requests->urls.back();
        return url.substr(0, url.find("&long="));
    };
    EXPECT_EQ(sent(), "https://api.zz.test/sent?notes=++one%0D%0A%0D%0A++two");
    std::string bigSent;
    for (int i = 0; i < 14'000; ++i) bigSent += "line%0D%0A";
    const std::string& url = s.requests->urls.back();
    EXPECT_EQ(url.substr(url.find("&big=")), "&big=" + bigSent + "&go=Go")
        << "sent whole, though the view holds less";
    s.ui.tap(notes);
    s.ui.key(gl::Key::End, gl::KeyMod::Ctrl);
    s.ui.key(gl::Key::Return);
    s.ui.type("three");
    EXPECT_EQ(sent(), "https://api.zz.test/sent?notes=++one%0D%0A%0D%0A++two%0D%0Athree");

    // The frame: grey at the edges, white inside, on a white page.
    const auto grey = [](uint32_t p) {
        const int r = int(p >> 24), g = int((p >> 16) & 0xFF), b = int((p >> 8) & 0xFF);
        return r > 100 && r < 200 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
    };
    const auto framed = [&](ui::View* area) {
        s.ui.frame();
        const gfx::Rect box = area->convertRectToView(area->bounds(), nullptr);
        std::string out;
        for (const gfx::Point p :
             {gfx::Point{box.minX() + 0.5f, box.midY()}, gfx::Point{box.maxX() - 0.5f, box.midY()},
              gfx::Point{box.midX() + 40, box.minY() + 0.5f}, gfx::Point{box.midX() + 40, box.maxY() - 0.5f},
              gfx::Point{box.midX() + 40, box.midY()}})
            out += grey(s.ui.pixel(p.x, p.y)) ? "#" : ".";
        return out;
    };
    EXPECT_EQ(framed(notes), "####.");
    longOne->setContentOffset(gfx::Point{0, longOne->contentSize().height - longOne->bounds().height()});
    ASSERT_GT(longOne->contentOffset().y, 0);
    EXPECT_EQ(framed(longOne), "####.") << "where the text has scrolled to";
}

// A page's form sends in its page's encoding also once the page is read
// again from its text, back in the history.
TEST(FormControls, AFormSendsInItsPagesEncodingWhenThePageIsReadAgain) {
    FormScreen s(
        "<meta charset=shift_jis><form action='/sent'><input name=q value='&#12354;'>"
        "<input type=hidden name=_charset_><input type=submit name=go value=Go></form>");
    s.ui.frame();
    const auto sent = [&] {
        s.ui.tap(s.button("go"));
        s.ui.advance(1);
        return s.requests->urls.empty() ? std::string() : s.requests->urls.back();
    };
    const std::string inShiftJis = "https://api.zz.test/sent?q=%82%A0&_charset_=Shift_JIS&go=Go";
    EXPECT_EQ(sent(), inShiftJis);
    s.web->loadHTMLString("<p>Elsewhere</p>", "https://api.zz.test/elsewhere");
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return !s.web->isLoading(); }, 20));
    ASSERT_TRUE(s.web->canGoBack());
    s.web->goBack();
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return !s.web->isLoading(); }, 20));
    s.ui.frame();
    EXPECT_EQ(sent(), inShiftJis) << "back in the history";
}

}  // namespace
