// The login, permission and feed dialogs in a window on the headless
// driver, against the fake social network: the default login path and its
// token exchange, cancel (by the page and by the close button), a decoy
// "xauth_token" before the real one, a failed exchange, a page that fails to
// load, the permission granted, "offline_access" logging in again, and the
// feed's multipart POST.
#include <gtest/gtest.h>

#include "online/fanbase/FBLoginDialog.h"
#include "online/fanbase/tests/network/FanbaseNet.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace fanbasetest {
namespace {

using testserver::FanbaseState;

class DialogOutcome final : public FBDialogDelegate {
public:
    void dialogDidSucceed(FBDialog*) override { tell("success"); }
    void dialogDidCancel(FBDialog*) override { tell("cancel"); }
    void dialogDidFailWithError(FBDialog*, const core::Error& e) override {
        tell("error");
        error = e;
    }
    std::string outcome;  // the last
    int told = 0;
    core::Error error;

private:
    void tell(const char* what) {
        outcome = what;
        ++told;
    }
};

class FanbaseDialogs : public FanbaseWindow {
protected:
    // Shows the dialog and waits for its outcome.
    std::string run(FBDialog& dialog, DialogOutcome& outcome) {
        dialog.setDelegate(&outcome);
        dialog.show(m_window.get());
        EXPECT_TRUE(dialog.isShown() || !outcome.outcome.empty());
        stepUntil([&] { return !outcome.outcome.empty(); });
        EXPECT_FALSE(outcome.outcome.empty()) << "the dialog never closed";
        return outcome.outcome;
    }
};

TEST_F(FanbaseDialogs, LoginByTheDefaultPathBeginsTheSessionAndTellsItsDelegates) {
    SessionEvents events;
    auto session = proxySession(&events);
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "success");
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(session->uid(), FanbaseState::kUid);
    EXPECT_EQ(events.events, std::vector<std::string>{"login " + std::to_string(FanbaseState::kUid)});
    EXPECT_FALSE(dialog->isShown());
    // It fades out, then leaves its host.
    EXPECT_TRUE(stepUntil([&] { return dialog->superview() == nullptr; }));
    // The login page was asked for with the standard parameters and the test cookie.
    const auto page = srv().log().only(testserver::get("login.php"));
    EXPECT_EQ(page.paramValue("connect_display"), "touch");
    EXPECT_EQ(page.paramValue("next"), "fbauth://success");
    const auto loads = srv().model().fanbase().pageLoads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].testCookie);
}

TEST_F(FanbaseDialogs, LoginByTypingIntoTheNetworksFormAndSubmitting) {
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Form);
    SessionEvents events;
    auto session = proxySession(&events);
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    dialog->setDelegate(&outcome);
    dialog->show(m_window.get());
    web::WebView* page = dialog->webView();
    ASSERT_TRUE(waitUntil([&] { return page->formControlNamed("email") != nullptr && !page->isLoading(); }));
    ui::View* email = page->formControlNamed("email");
    ui::View* password = page->formControlNamed("pass");
    ui::View* submit = page->formControlNamed("login");
    ASSERT_TRUE(password && submit);
    // The fields sit inside the dialog's page, one above the other.
    EXPECT_LT(email->convertRectToView(email->bounds(), m_window.get()).origin.y,
              password->convertRectToView(password->bounds(), m_window.get()).origin.y);

    // A wrong password shows the form again with its message.
    m_ui.tap(email);
    m_ui.type(FanbaseState::kEmail);
    m_ui.tap(password);
    m_ui.type("wrong");
    m_ui.tap(submit);
    ASSERT_TRUE(waitUntil(
        [&] { return srv().log().count(testserver::post("login.php")) == 1 && !page->isLoading(); }));
    EXPECT_NE(page->dumpPage().find("Incorrect e-mail or password."), std::string::npos) << page->dumpPage();
    EXPECT_TRUE(outcome.outcome.empty());

    email = page->formControlNamed("email");
    password = page->formControlNamed("pass");
    m_ui.tap(email);
    m_ui.type(FanbaseState::kEmail);
    m_ui.tap(password);
    m_ui.type(FanbaseState::kPassword);
    m_ui.tap(page->formControlNamed("login"));
    stepUntil([&] { return !outcome.outcome.empty(); });
    EXPECT_EQ(outcome.outcome, "success");
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(events.events, std::vector<std::string>{"login " + std::to_string(FanbaseState::kUid)});
    const auto posts = srv().log().all(testserver::post("login.php"));
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].paramValue("email"), FanbaseState::kEmail);
    EXPECT_EQ(posts[1].paramValue("next"), "fbauth://success");  // the hidden field went along
    // The pressed submit control, its blank sent as '+' as forms send it.
    EXPECT_EQ(posts[1].paramValue("login"), "Log in");
}

TEST_F(FanbaseDialogs, TheRealTokenIsTakenByNameAfterADecoy) {
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Decoy);
    auto session = appSession();
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "success");
    EXPECT_TRUE(session->isConnected());
}

TEST_F(FanbaseDialogs, CancelByThePageOrTheCloseButtonTellsTheSessionNoLoginHappened) {
    SessionEvents events;
    auto session = appSession(&events);
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Cancel);
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "cancel");
    EXPECT_EQ(events.events, std::vector<std::string>{"not"});

    // The form stays up until the close button is tapped.
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Form);
    events.events.clear();
    auto second = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome closed;
    second->setDelegate(&closed);
    second->show(m_window.get());
    ASSERT_TRUE(waitUntil([&] { return !second->webView()->isLoading() && second->webView()->document(); }));
    EXPECT_EQ(second->title(), "Log in to Fanbase");
    EXPECT_TRUE(closed.outcome.empty());
    second->cancel();
    EXPECT_EQ(closed.outcome, "cancel");
    EXPECT_EQ(events.events, std::vector<std::string>{"not"});
    EXPECT_FALSE(session->isConnected());
}

TEST_F(FanbaseDialogs, ARedirectOffTheNetworksHttpsHostsIsNotFollowed) {
    core::testing::expectLog("a dialog does not follow a load off the network's https hosts: store.zz.test");
    // The login page turns into an open redirect; the page it leads to
    // answers with a login of its own choosing.
    const std::string token = srv().model().fanbase().tokenForDefaultMember();
    srv()
        .on(testserver::get("steal").host("store"))
        .reply(testserver::Reply::redirect(302, "fbauth://success?auth_token=" + token));
    srv()
        .on(testserver::get("login.php").host("sn-www"))
        .reply(testserver::Reply::redirect(302, srv().url("store", "steal")));
    SessionEvents events;
    auto session = appSession(&events);
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    dialog->setDelegate(&outcome);
    dialog->show(m_window.get());
    ASSERT_TRUE(stepUntil([&] { return !dialog->webView()->isLoading(); }));
    ASSERT_TRUE(laterCallAnswered(session.get()));  // after a wrong answer's exchange
    EXPECT_EQ(srv().log().count(testserver::get("steal")), 0u);
    EXPECT_TRUE(restCalls("fanbase.auth.getSession").empty()) << "no token was exchanged";
    EXPECT_TRUE(outcome.outcome.empty()) << outcome.outcome;
    EXPECT_FALSE(session->isConnected());
}

TEST_F(FanbaseDialogs, OnlyTheNetworksPagesMayPostFormsOrAnswerTheLogin) {
    core::testing::expectLog("a dialog does not follow a load off the network's https hosts");
    core::testing::expectLog("a login answer from a page off the network's https hosts is ignored");
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Form);
    auto session = appSession();
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    dialog->setDelegate(&outcome);
    dialog->show(m_window.get());
    web::WebView* page = dialog->webView();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->document(); }));

    auto requestTo = [](std::string url) {
        net::UrlRequest request;
        request.url = std::move(url);
        return request;
    };
    std::string plainLogin = m_hosts.webPage("login.php");
    plainLogin.replace(0, 5, "http");
    const std::pair<std::string, bool> posts[] = {
        {m_hosts.webPage("login.php"), true},
        {plainLogin, false},
        {srv().url("store", "collect"), false},
        {"https://sn-www.zz.test.evil.test/login.php", false},
    };
    for (const auto& [url, followed] : posts)
        EXPECT_EQ(dialog->webViewShouldStartLoad(page, requestTo(url), web::NavigationType::FormSubmitted),
                  followed)
            << url;

    // A page off the network's hosts shown in the dialog cannot finish the login.
    page->setDelegate(nullptr);
    page->loadHTMLString("<p>Welcome back</p>", srv().url("store", "welcome"));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    page->setDelegate(dialog.get());
    const std::string answer =
        "fbauth://success?auth_token=" + srv().model().fanbase().tokenForDefaultMember();
    EXPECT_FALSE(dialog->webViewShouldStartLoad(page, requestTo(answer), web::NavigationType::LinkClicked));
    EXPECT_FALSE(
        dialog->webViewShouldStartLoad(page, requestTo("fbauth:cancel"), web::NavigationType::FormSubmitted));
    ASSERT_TRUE(laterCallAnswered(session.get()));  // after a wrong answer's exchange
    EXPECT_TRUE(restCalls("fanbase.auth.getSession").empty()) << "no token was exchanged";
    EXPECT_TRUE(outcome.outcome.empty()) << outcome.outcome;
    EXPECT_FALSE(session->isConnected());
    dialog->cancel();
}

TEST_F(FanbaseDialogs, AFailedExchangeClosesTheDialogWithTheError) {
    srv().model().fanbase().scriptError("fanbase.auth.getSession", 102,
                                        "Session key invalid or no longer valid");
    SessionEvents events;
    auto session = appSession(&events);
    auto dialog = FBLoginDialog::loginDialogWithSession(session.get());
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "error");
    EXPECT_EQ(outcome.error.code, 102);
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(events.events, std::vector<std::string>{"not"});
}

// A dialog whose page does not load (the server's error status, or the
// connection cut before an answer) tells its delegate once, with an error the
// caller can show the player, and goes: it fades out of its host, its page
// stops, no token is exchanged and nothing is asked again. A login that
// failed so is no login (the session hears of it); a permission page that
// failed leaves the session it was asked for as it was.
TEST_F(FanbaseDialogs, APageThatFailsToLoadClosesTheDialogWithItsErrorAndLeavesNothingOpen) {
    struct Case {
        const char* name;
        const char* page;
        bool loggedInFirst;  // the permission dialog's session
        std::optional<testserver::Reply> reply;
        std::optional<testserver::Delivery> fault;
        const char* domain;
        int code;
        const char* message;  // empty: any, as long as there is one
    };
    // The cut is made twice: a request cut on a kept-alive connection is
    // sent once more on a new one, as any client does.
    const Case cases[] = {
        {"the login page answers 500", "login.php", false, testserver::Reply::status(500), std::nullopt,
         web::kWebErrorDomain, web::kWebErrorHttpStatus, "The server answered 500 (Internal Server Error)."},
        {"the permission page answers 404", "connect/prompt_permission.php", true,
         testserver::Reply::status(404), std::nullopt, web::kWebErrorDomain, web::kWebErrorHttpStatus,
         "The server answered 404 (Not Found)."},
        {"the login page's connection is cut", "login.php", false, std::nullopt,
         testserver::Fault::resetBeforeStatus(), net::kUrlErrorDomain, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionEvents events;
        auto session = appSession(&events);
        if (c.loggedInFirst) {
            ASSERT_TRUE(login(session.get()));
        }
        const std::optional<std::string> keyBefore = session->sessionKey();
        events.events.clear();
        const size_t pageLoadsBefore = srv().log().count(testserver::get(c.page));
        const size_t exchangesBefore = restCalls("fanbase.auth.getSession").size();
        auto& rule = srv().on(testserver::get(c.page)).times(c.fault ? 2 : 1);
        if (c.reply) rule.reply(*c.reply);
        if (c.fault) rule.fault(*c.fault);

        core::Ref<FBDialog> dialog;
        if (c.loggedInFirst)
            dialog = FBPermissionDialog::permissionDialogWithSession(session.get(), "publish_stream");
        else
            dialog = FBLoginDialog::loginDialogWithSession(session.get());
        DialogOutcome outcome;
        dialog->setDelegate(&outcome);
        dialog->show(m_window.get());
        ASSERT_TRUE(stepUntil([&] { return outcome.told > 0; })) << "the dialog never told its delegate";
        EXPECT_EQ(outcome.outcome, "error");
        EXPECT_EQ(outcome.error.domain, c.domain);
        if (c.code) {
            EXPECT_EQ(outcome.error.code, c.code);
        }
        if (*c.message) {
            EXPECT_EQ(outcome.error.message, c.message);
        } else {
            EXPECT_FALSE(outcome.error.message.empty()) << "the caller has a reason to show";
        }
        EXPECT_FALSE(dialog->isShown());
        const size_t pageLoads = srv().log().count(testserver::get(c.page));
        EXPECT_GT(pageLoads, pageLoadsBefore);

        // It fades out and leaves the window; the page is not loading.
        EXPECT_TRUE(stepUntil([&] { return dialog->superview() == nullptr; })) << "still on screen";
        EXPECT_TRUE(m_window->subviews().empty());
        EXPECT_FALSE(dialog->webView()->isLoading());
        ASSERT_TRUE(laterCallAnswered(session.get()));  // after a second try
        EXPECT_EQ(outcome.told, 1) << "told once";
        EXPECT_EQ(srv().log().count(testserver::get(c.page)), pageLoads) << "not asked again";
        EXPECT_EQ(session->sessionKey(), keyBefore);
        if (c.loggedInFirst) {
            EXPECT_TRUE(session->isConnected()) << "the session the permission was asked for stays";
            EXPECT_EQ(events.events, std::vector<std::string>{});
            EXPECT_EQ(srv().model().fanbase().granted(FanbaseState::kUid), std::set<std::string>{});
        } else {
            EXPECT_FALSE(session->isConnected());
            EXPECT_EQ(events.events, std::vector<std::string>{"not"});
            EXPECT_EQ(restCalls("fanbase.auth.getSession").size(), exchangesBefore)
                << "no token was exchanged";
        }
        session->logout();
    }
}

TEST_F(FanbaseDialogs, ThePermissionIsGranted) {
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    auto dialog = FBPermissionDialog::permissionDialogWithSession(session.get(), "publish_stream");
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "success");
    EXPECT_EQ(srv().model().fanbase().granted(FanbaseState::kUid), std::set<std::string>{"publish_stream"});
    const auto page = srv().log().only(testserver::get("connect/prompt_permission.php"));
    EXPECT_EQ(page.paramValue("session_key"), *session->sessionKey());
    EXPECT_EQ(page.paramValue("next"), "fbauth:success");
}

TEST_F(FanbaseDialogs, OfflineAccessLogsInAgainForARenewedSession) {
    SessionEvents events;
    auto session = appSession(&events);
    ASSERT_TRUE(login(session.get()));
    const std::string firstKey = *session->sessionKey();
    auto dialog = FBPermissionDialog::permissionDialogWithSession(session.get(), "offline_access");
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "success");
    EXPECT_NE(*session->sessionKey(), firstKey);
    EXPECT_EQ(events.events.size(), 2u);  // the first login and the renewed one
    EXPECT_EQ(srv().log().count(testserver::get("login.php")), 2u);
}

TEST_F(FanbaseDialogs, TheFeedDialogPostsItsAttachmentAsMultipart) {
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    auto dialog = FBStreamDialog::streamDialogWithSession(session.get());
    dialog->attachment = R"({"name":"Road Works","caption":"I drove 42 Kms"})";
    dialog->actionLinks = R"([{"text":"Play","href":"https://store.zz.test/road"}])";
    dialog->userMessagePrompt = "Tell your friends";
    DialogOutcome outcome;
    EXPECT_EQ(run(*dialog, outcome), "success");
    const auto posts = srv().model().fanbase().feedPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].query, "display=touch");
    EXPECT_EQ(posts[0].fields.at("attachment"), dialog->attachment);
    EXPECT_EQ(posts[0].fields.at("action_links"), dialog->actionLinks);
    EXPECT_EQ(posts[0].fields.at("user_message_prompt"), "Tell your friends");
    EXPECT_EQ(posts[0].fields.at("preview"), "1");
    EXPECT_EQ(posts[0].fields.at("session_key"), *session->sessionKey());
    const auto post = srv().log().only(testserver::post("connect/prompt_feed.php"));
    EXPECT_TRUE(post.request.body.ends_with(std::string("--") + FBRequest::kBoundary + "--\r\n"));
}

}  // namespace
}  // namespace fanbasetest
