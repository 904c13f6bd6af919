// A form screen against the local test server: tagged views go out as
// `<resource>[<field>]` parameters by their exact class; the return key
// walks the tags and the last one submits; a second submission while one is
// in flight is ignored; a 422 reply with <errors> shows the client core's
// retry message, then the form's exact alert text; the reply parsing rules
// (base lines, entity order, no errors) on their own; actions by tag; the
// loading screen while a submission is in flight, in a dashboard stack and
// outside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "online/client/net/OFActionRequest.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "platform/core/Log.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using testserver::post;
using testserver::Reply;

class ProfileForm : public OFFormControllerHelper {
public:
    static core::Ref<ProfileForm> make() { return core::Ref<ProfileForm>(new ProfileForm); }

    void loadView() override {
        auto root = ui::View::viewWithFrame(gfx::Rect{{0, 0}, {320, 480}});
        auto scroll = ui::ScrollView::scrollViewWithFrame(gfx::Rect{{0, 0}, {320, 480}});
        root->addSubview(scroll.get());
        const char* texts[] = {"Ann", "ann@example.test", "Rally driver"};
        for (int tag = 1; tag <= 3; ++tag) {
            auto field =
                ui::TextField::textFieldWithFrame(gfx::Rect{{10, 40.f * static_cast<float>(tag)}, {300, 30}});
            field->setText(texts[tag - 1]);
            field->setTag(tag);
            scroll->addSubview(field.get());
            fields.push_back(field);
        }
        auto news = ui::Switch::switchWithFrame(gfx::Rect{{10, 200}, {80, 30}});
        news->setTag(10);
        scroll->addSubview(news.get());
        auto caption = ui::Label::labelWithFrame(gfx::Rect{{10, 240}, {300, 20}});
        caption->setText("From the form");
        caption->setTag(11);
        scroll->addSubview(caption.get());
        setView(root.get());
    }

    std::vector<core::Ref<ui::TextField>> fields;
    std::vector<std::string> events;
    struct Alert {
        std::string title, message, button;
    };
    std::vector<Alert> alerts;

protected:
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return "forms/profile.xml"; }
    void onFormSubmitted() override { events.push_back("submitted"); }
    void registerActionsNow() override {
        registerActionForTag(20, [this] { events.push_back("first"); });
        registerActionForTag(20, [this] { events.push_back("second"); });
    }
    void populateViewDataMap(OFViewDataMap* map) override {
        map->addFieldReference("name", 1);
        map->addFieldReference("email", 2);
        map->addFieldReference("about", 3);
        map->addFieldReference("newsletter", 10);
        map->addFieldReference("caption", 11);
    }
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override {
        parameters->addAsciiParameter("source", std::string("dashboard"));
    }
    void onPresentingErrorDialog() override { events.push_back("error dialog"); }
    void presentErrorAlert(const std::string& title, const std::string& message,
                           const std::string& button) override {
        alerts.push_back({title, message, button});
    }
};

class Forms : public clienttesting::LoggedInClient {
protected:
    void SetUp() override {
        LoggedInClient::SetUp();
        window = ui::Window::windowWithFrame(gfx::Rect{{0, 0}, {320, 480}});
        form = ProfileForm::make();
        form->setProvider(m_provider.get());
        window->addSubview(form->view());
        form->viewDidAppear(false);
    }
    void TearDown() override {
        form->viewWillDisappear(false);
        form->viewDidDisappear(false);
        form = nullptr;
        window = nullptr;
        LoggedInClient::TearDown();
    }
    core::Ref<ui::Window> window;
    core::Ref<ProfileForm> form;
};

// At a desktop a form opens ready for typing at its first field (what is
// typed first is not lost); with the keyboard on the screen it waits for a
// tap, as the panel would cover the page.
TEST_F(Forms, AtADesktopAFormOpensWithItsFirstFieldFocused) {
    for (const char* mode : {static_cast<const char*>(nullptr), "screen"}) {
        SCOPED_TRACE(mode ? mode : "desktop");
        ui::testing::KeyboardMode keyboard(mode);
        core::Ref<ui::Window> shown = ui::Window::windowWithFrame(gfx::Rect{{0, 0}, {320, 480}});
        shown->makeKeyAndVisible();
        core::Ref<ProfileForm> opened = ProfileForm::make();
        shown->addSubview(opened->view());
        opened->viewDidAppear(false);
        EXPECT_EQ(opened->fields[0]->isFirstResponder(), mode == nullptr);
        EXPECT_FALSE(opened->fields[1]->isFirstResponder());
        opened->viewWillDisappear(false);
        opened->viewDidDisappear(false);
        ui::Application::sharedApplication().setKeyWindow(nullptr);
    }
}

TEST_F(Forms, TheReturnKeyWalksTheTagsThenSubmitsTaggedViewsAsResourceParameters) {
    srv().on(post("forms/profile.xml")).reply(Reply::xml("<user><id>1</id></user>"));
    EXPECT_EQ(form->fields[0]->returnKeyType(), ui::ReturnKeyType::Next);
    EXPECT_EQ(form->fields[2]->returnKeyType(), ui::ReturnKeyType::Send);
    EXPECT_EQ(form->scrollContainer()->contentSize(), (gfx::Size{310, 260}));

    form->fields[0]->becomeFirstResponder();
    form->textFieldShouldReturn(form->fields[0].get());
    EXPECT_TRUE(form->fields[1]->isFirstResponder());
    form->textFieldShouldReturn(form->fields[1].get());
    EXPECT_TRUE(form->fields[2]->isFirstResponder());
    EXPECT_TRUE(srv().log().entries().empty());
    form->textFieldShouldReturn(form->fields[2].get());  // the last tag submits
    EXPECT_TRUE(form->isSubmitting());
    form->onSubmitForm(nullptr);  // ignored while in flight
    ASSERT_TRUE(until([&] { return !form->isSubmitting(); }));
    EXPECT_EQ(form->events, std::vector<std::string>{"submitted"});
    EXPECT_FALSE(form->fields[2]->isFirstResponder()) << "the keyboard goes when submitting";

    const auto entry = srv().log().only(post("forms/profile.xml"));
    testserver::Params sent;
    for (const auto& [name, value] : entry.request.params)
        if (name.rfind("user", 0) == 0 || name == "source") sent.emplace_back(name, value);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (testserver::Params{{"source", "dashboard"},
                                        {"user[about]", "Rally driver"},
                                        {"user[caption]", "From the form"},
                                        {"user[email]", "ann@example.test"},
                                        {"user[name]", "Ann"},
                                        {"user[newsletter]", "0"}}));
    EXPECT_EQ(m_front.calls, std::vector<std::string>{"banner:Submitting"});
    // A form is sent from a dashboard page: a foreground notice (category 1).
    EXPECT_EQ(m_front.notices, std::vector<std::string>{"Submitting 1.0"});
}

// Field errors (422) are the form's to list: no retry screen tells the
// player to send the same again. Any other refusal shows the retry screen
// as well; either way the alert lists the reply's errors exactly, and the
// form stays filled in and goes again.
TEST_F(Forms, AnErrorReplyShowsTheFormsExactAlertAndTheRetryMessageUnlessItListsFieldErrors) {
    const Reply fieldErrors =
        Reply::formErrors({{"base", "Your profile could not be saved."}, {"email", "is already taken"}});
    Reply refused = fieldErrors;
    refused.statusCode = 400;
    const struct {
        const Reply* reply;
        std::vector<std::string> calls;
    } cases[] = {
        {&fieldErrors, {"banner:Submitting"}},
        {&refused, {"banner:Submitting", "error:Please try your request again in a few moments."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply->statusCode);
        m_front.calls.clear();
        form->alerts.clear();
        form->events.clear();
        srv().on(post("forms/profile.xml")).times(1).reply(*c.reply);
        form->onSubmitForm(nullptr);
        ASSERT_TRUE(until([&] { return !form->isSubmitting(); }));
        EXPECT_EQ(m_front.calls, c.calls);
        ASSERT_EQ(form->alerts.size(), 1u);
        EXPECT_EQ(form->alerts[0].title, "Oops! There was a problem:");
        EXPECT_EQ(form->alerts[0].message, "Your profile could not be saved.\n- email: is already taken\n");
        EXPECT_EQ(form->alerts[0].button, "Ok");
        EXPECT_EQ(form->events, std::vector<std::string>{"error dialog"});
        EXPECT_EQ(form->fields[0]->text(), "Ann");
    }
    srv().on(post("forms/profile.xml")).reply(Reply::xml("<user><id>1</id></user>"));
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(until([&] { return !form->isSubmitting(); }));
    EXPECT_EQ(srv().log().count(post("forms/profile.xml")), 3u);
}

// A form sent where the server has nothing (a removed record, a feature
// this server does not offer) is not a passing fault: the error screen says
// so rather than asking to try again.
TEST_F(Forms, ANotFoundReplySaysTheThingIsNotThereRatherThanTryAgain) {
    srv().on(post("forms/profile.xml")).reply(Reply::status(404));
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(until([&] { return !form->isSubmitting(); }));
    EXPECT_EQ(m_front.calls,
              (std::vector<std::string>{"banner:Submitting",
                                        std::string("error:") + OFActionRequest::kNotThereMessage}));
    ASSERT_EQ(form->alerts.size(), 1u);
    EXPECT_EQ(form->alerts[0].message, "The server answered with status 404 (HTTP[404])");
}

// A refusal for missing extended credentials hands the request to the
// credential screens and shows no alert (the reply's <errors> name
// credentials, not fields); sent again by them, its answer ends the form's
// submission as usual.
TEST_F(Forms, AnExtendedCredentialRefusalShowsNoAlertAndTheResentRequestCompletes) {
    srv().on(post("forms/profile.xml")).reply(Reply::xml("<user><id>1</id></user>"));
    srv().on(post("forms/profile.xml")).times(1).reply(Reply::extendedCredentials({"TwitterCredential"}));
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(until([&] { return !form->isSubmitting(); }));
    ASSERT_EQ(m_front.calls.size(), 2u);
    EXPECT_EQ(m_front.calls[1].rfind("extended:", 0), 0u) << m_front.calls[1];
    EXPECT_TRUE(form->alerts.empty()) << form->alerts[0].message;
    EXPECT_TRUE(form->events.empty());
    EXPECT_FALSE(form->isShowingLoadingScreen());
    ASSERT_NE(m_front.kept, nullptr);
    m_front.kept->dispatch();
    ASSERT_TRUE(until([&] { return form->events == std::vector<std::string>{"submitted"}; }));
    EXPECT_EQ(srv().log().count(post("forms/profile.xml")), 2u);
}

TEST_F(Forms, TheLoadingScreenShowsOnlyWhileTheSubmissionIsInFlight) {
    srv().on(post("forms/profile.xml")).reply(Reply::xml("<user><id>1</id></user>"));
    // Outside a dashboard stack the page's own loading screen covers the form.
    const size_t bare = form->view()->subviews().size();
    form->onSubmitForm(nullptr);
    EXPECT_TRUE(form->isShowingLoadingScreen());
    EXPECT_EQ(form->view()->subviews().size(), bare + 1);
    ASSERT_NE(form->loadingScreen(), nullptr);
    ASSERT_TRUE(until([&] { return !form->isSubmitting(); }));
    EXPECT_FALSE(form->isShowingLoadingScreen());
    EXPECT_TRUE(until([&] { return form->view()->subviews().size() == bare; })) << "faded out, then gone";

    // In a dashboard stack the stack's indicator shows, and no overlay of the page's own.
    auto stacked = ProfileForm::make();
    stacked->setProvider(m_provider.get());
    auto nav = OFNavigationController::controllerWithRootViewController(stacked.get());
    window->addSubview(nav->view());
    stacked->onSubmitForm(nullptr);
    EXPECT_TRUE(nav->isShowingLoadingIndicator());
    EXPECT_TRUE(stacked->isShowingLoadingScreen());
    EXPECT_EQ(stacked->view()->subviews().size(), bare);
    ASSERT_TRUE(until([&] { return !stacked->isSubmitting(); }));
    EXPECT_FALSE(nav->isShowingLoadingIndicator());
    EXPECT_EQ(stacked->events, std::vector<std::string>{"submitted"});

    // A failure takes it down too.
    srv().on(post("forms/profile.xml")).reply(Reply::formErrors({{"base", "No."}}));
    stacked->onSubmitForm(nullptr);
    EXPECT_TRUE(nav->isShowingLoadingIndicator());
    ASSERT_TRUE(until([&] { return !stacked->isSubmitting(); }));
    EXPECT_FALSE(nav->isShowingLoadingIndicator());
    EXPECT_EQ(stacked->alerts.size(), 1u);
    stacked->viewWillDisappear(false);
    stacked->viewDidDisappear(false);
}

TEST(FormReplies, ErrorTextRules) {
    struct Probe : OFFormControllerHelper {
        using OFFormControllerHelper::errorTextForReply;
    };
    const struct {
        const char* body;
        std::string message;
        std::string button;
    } cases[] = {
        {R"(<errors><error field="base" reason="Saved later"/><error field="name" reason="is short"/></errors>)",
         "Saved later\n- name: is short\n", "Ok"},
        // The parser turns "&amp;amp;lt;" into "&amp;lt;"; the replacements then
        // run once each, less-than first, so the text "&lt;" is what remains.
        {R"(<errors><error field="base" reason="&amp;amp;lt;"/></errors>)", "&lt;\n", "Ok"},
        {R"(<errors><error field="base" reason="a &amp;lt;b&amp;gt; c"/></errors>)", "a <b> c\n", "Ok"},
        {"<errors></errors>", "fallback", "Ok."},
        {"not xml at all", "fallback", "Ok."},
        {"", "fallback", "Ok."},
    };
    for (const auto& c : cases) {
        const auto text = Probe::errorTextForReply(c.body, "fallback");
        EXPECT_EQ(text.message, c.message) << c.body;
        EXPECT_EQ(text.button, c.button) << c.body;
    }
}

TEST_F(Forms, ActionsByTagKeepTheFirstAndAFormWithoutActionsCannotBeMade) {
    auto button = ui::View::viewWithFrame(gfx::Rect{});
    button->setTag(20);
    form->onTriggerAction(button.get());
    button->setTag(21);
    form->onTriggerAction(button.get());  // no action: nothing
    EXPECT_EQ(form->events, std::vector<std::string>{"first"});

    // A form without its actions cannot be made.
    struct Actionless : OFFormControllerHelper {};
    static_assert(std::is_abstract_v<Actionless>);
}

}  // namespace
