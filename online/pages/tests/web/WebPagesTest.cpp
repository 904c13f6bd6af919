// The service's HTML pages in the dashboard against the test server's pages
// face: the signed request the server verifies, the links the pages may and
// may not follow (pushes only from the service's own host, the store, the
// affiliate links and off-site pages opened outside and recorded, the
// OAuth-redirect host asked for again signed), the error page, and the
// web-navigation stack (alerts, a page and its bar button from its metas,
// a URL with a quote reaching the bridge as a literal).
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFErrorText.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/pages/testing/PageStage.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFHelpController.h"
#include "online/pages/web/OFWebLinks.h"
#include "online/pages/web/OFWebNavController.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/store/OFOfflineService.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/views/Application.h"
#include "platform/web/WebDocument.h"

namespace {

using testserver::get;

// The leaderboard list's place in the loader until its page lands.

// A request for `url` as a link carries it.
net::UrlRequest linkRequest(std::string url) {
    // Only the address is filled in, so whatever the delegate decides about this request follows
    // from the address and the kind of navigation.
    net::UrlRequest request;
    request.url = std::move(url);
    return request;
}

// A logged request's parameter, absent as nullopt.
std::optional<std::string> paramOf(const testserver::LogEntry& entry, std::string_view name) {
    // Keeps a missing parameter apart from one sent with an empty value, which the placement test
    // needs. The value is copied out, so the result does not point into the log entry.
    const std::string* value = entry.param(name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(WebLinks, OptionsAreDecodedInFullAndAPieceWithoutEqualsHasTheEmptyValue) {
    using Options = OFControllerLoader::Params;
    // The query is split first and decoded afterwards: in "k%3D=v%26w" the encoded signs do not
    // split, and the result is "k=" with "v&w". "%zz" is no valid escape and stays as written, an
    // empty piece between two "&" is dropped, and "+" stays a plus and does not become a space.
    const struct {
        const char* query;
        Options options;
    } cases[] = {
        {"title=Hi%20there&message=x", {{"title", "Hi there"}, {"message", "x"}}},
        {"a&b=1", {{"a", ""}, {"b", "1"}}},
        {"k%3D=v%26w", {{"k=", "v&w"}}},
        {"x=%zz&&y=+", {{"x", "%zz"}, {"y", "+"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(OFWebLinks::optionsFromQuery(c.query), c.options) << c.query;
}

TEST(WebLinks, SchemeCommandsAndPaths) {
    std::optional<OFWebLinks::SchemeCommand> push =
        OFWebLinks::parseSchemeCommand("zaruzudiv:push?Leaderboard");
    ASSERT_TRUE(push);
    EXPECT_EQ(push->word, "push");
    // The parameters are optional: "push?Leaderboard" gives a list of one, while "pop" without a
    // question mark gives none at all, which is not the same as an empty list.
    EXPECT_EQ(push->parameters, std::optional<std::vector<std::string>>({"Leaderboard"}));
    std::optional<OFWebLinks::SchemeCommand> pop = OFWebLinks::parseSchemeCommand("zaruzudiv:pop");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->word, "pop");
    EXPECT_FALSE(pop->parameters);
    EXPECT_FALSE(OFWebLinks::parseSchemeCommand("zaruzudiv:push?a?b")) << "two question marks";
    // In the form with two slashes, "action" takes the place of the host and is not part of the
    // path. The query ends before the "#", so "title=x#y" gives "title=x".
    EXPECT_EQ(OFWebLinks::urlPath("zaruzudiv://action/alert?title=x#y"), "/alert");
    EXPECT_EQ(OFWebLinks::urlQuery("zaruzudiv://action/alert?title=x#y"),
              std::optional<std::string>("title=x"));
    EXPECT_EQ(OFWebLinks::urlPath("zaruzudiv://controller/Leaderboard"), "/Leaderboard");
    // Without a question mark the query is absent, not empty.
    EXPECT_FALSE(OFWebLinks::urlQuery("https://api.zz.test/help.iphone"));
}

// Pages run in a real web view against the test server, so a link can be tried in two ways: tapped
// where the page draws it, through the whole path of touch, web view and delegate, or handed
// straight to the delegate when no page holds it. What came of it is read from the navigation
// stack, the server's log, the alerts and the addresses opened outside.
class WebPages : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        OFSettings* settings = OFSettings::Instance();
        // These settings decide how a link is sorted: by host it is the store, an affiliate or the
        // OAuth redirect. They are set before any page is loaded, so the first link is already
        // judged by them.
        settings->setSetting(OFWebLinks::kStoreHostSetting, "store.zz.test");
        settings->setSetting(OFWebLinks::kAffiliateHostSetting, "affiliate.zz.test");
        settings->setSetting(OFWebLinks::kOAuthRedirectHostSetting, "oauth.zz.test");
        // The list of opened addresses belongs to the shared application and keeps growing from
        // test to test, so its length now marks where this test's own part begins.
        m_openedBefore = ui::Application::sharedApplication().openedURLs().size();
    }
    void TearDown() override {
        // Sheets are held in a static list, not by the fixture. An alert left there would show up
        // among the next test's titles, so they go before the stage is taken down.
        ui::ModalSheet::removeAll();
        PageStage::TearDown();
    }

    // The page Page by its name (OFPages::load), signing with the
    // fixture's provider, shown and loaded.
    template <class Page>
    core::Ref<OFWebViewController> showWebPage(std::string_view name = Page::kName) {
        core::Ref<OFWebViewController> page = OFPages::load<Page>(name);
        if (!page) {
            // Recorded with ADD_FAILURE because this function returns a value; callers get null
            // and stop with their own ASSERT.
            ADD_FAILURE() << name << " is not a web page";
            return nullptr;
        }
        // The provider has to be in place before the page is shown, because showing starts the
        // load and the request is signed at that point.
        page->setProvider(m_provider.get());
        show(page.get());
        EXPECT_TRUE(waitForPage(page->webView()));
        return page;
    }
    static bool waitForPage(web::WebView* web) {
        // Not loading is true before the first load has begun as well, so the document is asked
        // for too.
        return dashboardtesting::DashboardStage::waitUntil(
            [web] { return !web->isLoading() && web->document(); });
    }
    // A tap through the driver on the link to `url` in the page shown.
    void tapLink(web::WebView* web, const std::string& url) {
        const web::WebDocument* page = web->document();
        ASSERT_NE(page, nullptr);
        // Finds the link by probing the laid-out page on a grid, 3 points down and 6 across, and
        // taps the first point whose link is exactly the address. Only the first 480 points of
        // height are searched, so a link further down counts as missing.
        const gfx::Size size = page->contentSize();
        for (float y = 2; y < std::min(size.height, 480.f); y += 3)
            for (float x = 2; x < size.width; x += 6)
                if (page->linkAt({x, y}) == url) {
                    // The hit is in the page's coordinates, while the driver taps in the window's,
                    // so the point is converted through the scroll view that holds the page.
                    stage().driver().tap(web->scrollView()->convertPointToWindow({x, y}));
                    return;
                }
        // A failure here leaves only this helper; the test goes on, and its own next check has to
        // catch the missing effect.
        FAIL() << "no link to " << url << " in\n" << web->dumpPage();
    }
    std::vector<std::string> openedOutside() const {
        // Skips the addresses opened before this test: with 4 noted at set-up and 6 now, the last
        // 2 are returned.
        const std::vector<std::string>& all = ui::Application::sharedApplication().openedURLs();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_openedBefore), all.end()};
    }
    static std::vector<std::string> alertTitles() {
        // Sheets of other kinds are passed over, so a comparison with one title says that there is
        // one alert, not that there is one sheet.
        std::vector<std::string> titles;
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet)) titles.push_back(alert->title());
        return titles;
    }
    std::string url(const std::string& path) { return srv().url("api", path); }

    size_t m_openedBefore = 0;
};

TEST_F(WebPages, HelpIsASignedGetTheServerVerifiesShownUnderItsTitle) {
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    // Asks for the only matching request, so a page that loaded twice would fail here already.
    const testserver::LogEntry request = srv().log().only(get("help.iphone"));
    EXPECT_TRUE(request.oauth.ok) << request.oauth.explain();
    EXPECT_EQ(paramOf(request, "landscape"), std::optional<std::string>("0"));
    EXPECT_EQ(paramOf(request, "orientation"), std::optional<std::string>("Portrait"));
    EXPECT_EQ(help->title(), "Help");
    EXPECT_TRUE(contains(help->webView()->dumpPage(), "| h1 \"Help\"")) << help->webView()->dumpPage();
    EXPECT_FALSE(help->loadingView()->isAnimating());

    // Appearing again asks for nothing more.
    help->viewWillAppear(false);
    // The count has stayed at 1: a page that has loaded keeps its content when it appears again.
    EXPECT_EQ(srv().log().count(get("help.iphone")), 1u);
}

TEST_F(WebPages, ACancelledLoadLeavesThePageAsItIs) {
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    web::WebView* web = help->webView();
    // The whole page as text, taken before the new load, so the later comparison covers everything
    // shown and not just a heading.
    const std::string shown = web->dumpPage();
    // Started and stopped with no wait between, so the new page has no chance to arrive. The
    // cancellation reaches the page as a load error, and it is the one kind that must not bring up
    // the error page.
    web->loadRequest(linkRequest(url("help/faq.iphone")));
    web->stopLoading();  // −999
    ASSERT_TRUE(waitForPage(web));
    EXPECT_EQ(web->dumpPage(), shown);
    EXPECT_FALSE(contains(web->dumpPage(), "Oops!"));
}

TEST_F(WebPages, AServicePagesPushLinkPushesTheRegisteredPageAndOnlyThat) {
    expectLog("no page is registered as \"Nope\"; not pushed");
    // The pushed page lists the leaderboards of the store, as in the game.
    auto store = std::make_unique<OFOfflineService>(
        m_neutralContext, OFOfflineService::Options{(m_folder / "ruzez_offline").string(), "1.0.0", ""});
    store->attach(*m_provider, m_front);
    store->setRegistered(true);
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    // Goes through a real tap, so it also proves that the help page holds this link and that the
    // web view asks its delegate about it. The links further on go straight to the delegate and
    // need not be on the page.
    tapLink(help->webView(), "zaruzudiv:push?Leaderboard");
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return stage().navigation()->viewControllers().size() == 2; }));
    EXPECT_NE(dynamic_cast<OFLeaderboardController*>(stage().navigation()->topViewController()), nullptr);
    stage().navigation()->popViewControllerAnimated(false);

    // Two parameters, an unregistered name: nothing is pushed.
    for (const char* link : {"zaruzudiv:push?Leaderboard&x", "zaruzudiv:push?Nope"}) {
        // False tells the web view not to load the address. A push link with a bad target is still
        // a dashboard link, so it is used up without any effect and not handed on.
        EXPECT_FALSE(help->webViewShouldStartLoad(help->webView(), linkRequest(link),
                                                  web::NavigationType::LinkClicked))
            << link;
        EXPECT_EQ(stage().navigation()->viewControllers().size(), 1u) << link;
    }
    // An unknown word and a specifier with two "?" go to the web view.
    for (const char* link : {"zaruzudiv:fly?away", "zaruzudiv:push?a?b"})
        EXPECT_TRUE(help->webViewShouldStartLoad(help->webView(), linkRequest(link),
                                                 web::NavigationType::LinkClicked))
            << link;
}

TEST_F(WebPages, APushLinkOnAPageFromAnotherHostIsIgnored) {
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    web::WebView* web = help->webView();
    // The same link that works on the help page, so only where the page comes from differs.
    const std::string trap = "<p><a href=\"zaruzudiv:push?Leaderboard\">Leaderboards</a></p>";
    // An off-site page never loads inside: it opens outside.
    web->loadHTMLString(trap, "https://www.example.org/trap.html");
    // Read with no wait: the address is handed outside during the call itself, and the load inside
    // is refused.
    EXPECT_EQ(openedOutside(), std::vector<std::string>{"https://www.example.org/trap.html"});
    EXPECT_TRUE(contains(web->dumpPage(), "| h1 \"Help\"")) << "the help page stays";
    // A page that is not the service's (here one given as text) cannot push.
    web->loadHTMLString(trap, "");
    ASSERT_TRUE(waitForPage(web));
    // Set up just before the tap, so the line it finds comes from this tap and not from the
    // refused load above.
    core::LogCapture log{"off the service's host"};
    tapLink(web, "zaruzudiv:push?Leaderboard");
    EXPECT_EQ(stage().navigation()->viewControllers().size(), 1u);
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return contains(line, "off the service's host");
    }));
}

TEST_F(WebPages, OnlyTheServicesHttpsPagesMayDriveTheDashboard) {
    const std::string secure = url("help.iphone");
    // The replacement below swaps the first five characters, which gives a proper "http" address
    // only if the text starts with "https". The check stops the test if that is no longer so.
    ASSERT_TRUE(secure.starts_with("https://api.zz.test"));
    std::string plain = secure;
    plain.replace(0, 5, "http");
    // Only the first may drive the dashboard. The others each break one condition: the scheme, the
    // scheme again in capitals, the host, and an address that is no web page at all.
    const std::pair<std::string, bool> pages[] = {
        {secure, true},
        {plain, false},  // the service's host in the clear: anyone on the way may write it
        {"HTTP://API.ZZ.TEST/help.iphone", false},
        {"https://store.zz.test/help.iphone", false},
        {"zaruzudiv:push?Leaderboard", false},
    };
    expectLog("test: a zaruzudiv link on a page off the service's host is ignored");
    for (const auto& [page, drives] : pages) {
        // The two functions have to agree on each address; the second also writes a log line for a
        // refusal, beginning with the name it is given, here "test".
        EXPECT_EQ(OFWebLinks::isServiceUrl(page), drives) << page;
        EXPECT_EQ(OFWebLinks::linkMayDriveDashboard(page, "test"), drives) << page;
    }

    // A plain-http page of the service's host is not shown inside: it opens outside.
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    help->webView()->loadHTMLString("<p><a href=\"zaruzudiv:push?Leaderboard\">Leaderboards</a></p>", plain);
    EXPECT_EQ(openedOutside(), std::vector<std::string>{plain});
    EXPECT_TRUE(contains(help->webView()->dumpPage(), "| h1 \"Help\"")) << "the help page stays";
}

TEST_F(WebPages, StoreAffiliateAndOffSiteLinksOpenOutsideAndTheRedirectHostIsAskedSigned) {
    // The expected line is announced before the link is tried, further down, because the log has
    // to know of it by the time it is written.
    expectLog("not opened outside the dashboard (only http and https are): fbauth");
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    web::WebView* web = help->webView();
    for (const char* link : {"https://store.zz.test/apps/1", "https://affiliate.zz.test/click?app=1",
                             "https://www.example.org/forum"}) {
        tapLink(web, link);
    }
    // Compares the whole list, so each link was opened exactly once and in the order of the taps.
    EXPECT_EQ(openedOutside(), (std::vector<std::string>{"https://store.zz.test/apps/1",
                                                         "https://affiliate.zz.test/click?app=1",
                                                         "https://www.example.org/forum"}));
    EXPECT_EQ(srv().log().count(get("help.iphone")), 1u) << "the help page stayed";
    // Refused inside as well as outside: the web view is told not to load it, and the list of
    // opened addresses stays at 3.
    EXPECT_FALSE(
        help->webViewShouldStartLoad(web, linkRequest("fbauth://login"), web::NavigationType::LinkClicked));
    EXPECT_EQ(openedOutside().size(), 3u) << "only http(s) leaves";

    // The link names the redirect host, but what arrives is a request to the service for the same
    // path, help/faq.iphone. The page cancels the link's own load and asks again with a signature,
    // which is why the signature is checked below.
    tapLink(web, "https://oauth.zz.test/help/faq.iphone");
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return srv().log().count(get("help/faq.iphone")) == 1; }));
    ASSERT_TRUE(waitForPage(web));
    EXPECT_TRUE(srv().log().only(get("help/faq.iphone")).oauth.ok);
    EXPECT_TRUE(contains(web->dumpPage(), "Questions and answers")) << web->dumpPage();
}

// A link that leaves the dashboard while no browser can be started: the
// player is told, with the address to open by hand.
TEST_F(WebPages, ALinkNoBrowserCanOpenAlertsItsAddress) {
    expectLog("ui: cannot start /nonexistent/browser-opener");
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    // A program that does not exist makes the launch itself fail, which is the one thing this test
    // needs.
    ui::Application::sharedApplication().setURLOpener("/nonexistent/browser-opener");
    tapLink(help->webView(), "https://store.zz.test/apps/1");
    // Put back before the first check, because a failing ASSERT leaves the test at once and the
    // shared application would keep the broken opener.
    ui::Application::sharedApplication().setURLOpener("");
    ASSERT_EQ(alertTitles(), std::vector<std::string>{OFWebLinks::kCannotOpenTitle});
    const auto* alert = dynamic_cast<ui::AlertView*>(ui::ModalSheet::sheets().back());
    EXPECT_TRUE(contains(alert->message(), "https://store.zz.test/apps/1")) << alert->message();
}

TEST_F(WebPages, AFailedLoadShowsTheErrorPageWithItsTextEscaped) {
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    web::WebView* web = help->webView();
    // The delegate is given a made-up error directly, so the test needs no broken network. The
    // error's code picks the page: no connection gives the offline text, and the others give the
    // page headed "Oops!".
    help->webViewDidFailLoad(
        web, core::Error{net::kUrlErrorDomain, net::kUrlErrorNotConnectedToInternet, "offline"});
    ASSERT_TRUE(waitForPage(web));
    EXPECT_TRUE(contains(web->dumpPage(), "You must be connected to the Internet.")) << web->dumpPage();
    EXPECT_EQ(web->document()->bodyAttribute("bgcolor"), std::optional<std::string>("#000000"));

    // The error's text holds markup and an ampersand. Put into the page unescaped, the tags would
    // vanish from the dump and the word would turn bold; escaped, the same characters come back as
    // they were.
    help->webViewDidFailLoad(
        web, core::Error{net::kUrlErrorDomain, net::kUrlErrorBadURL, "<b>refused</b> & gone"});
    ASSERT_TRUE(waitForPage(web));
    const std::string dump = web->dumpPage();
    EXPECT_TRUE(contains(dump, "Oops! An Error Occurred.")) << dump;
    EXPECT_TRUE(contains(dump, "<b>refused</b> & gone")) << "shown as text, not markup: " << dump;

    // A server that does not answer: in words, the transport's own text in the log.
    expectLog("Request failed: Failed to connect to api.zz.test port 44897");
    // The transport's text names the host and port. The page has to show the wording of
    // OFErrorText instead, and the raw text goes only to the log line expected above.
    const core::Error refused{net::kUrlErrorDomain, net::kUrlErrorCannotConnectToHost,
                              "Failed to connect to api.zz.test port 44897 after 1 ms"};
    help->webViewDidFailLoad(web, refused);
    ASSERT_TRUE(waitForPage(web));
    const std::string unreachable = web->dumpPage();
    // transportFailure gives an optional, and it is read without a check, so this error code has
    // to be one that it has words for.
    EXPECT_TRUE(contains(unreachable, *OFErrorText::transportFailure(refused))) << unreachable;
    EXPECT_FALSE(contains(unreachable, "api.zz.test")) << unreachable;
}

// The error pages' text keeps off the sides of the web view it is shown
// in, however long its lines: no ink in a band along either side.
TEST_F(WebPages, TheErrorPagesTextKeepsOffTheSidesOfItsView) {
    core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
    ASSERT_NE(help, nullptr);
    // Taken from the live web view, so the pages are tested at the width they are really shown in
    // and not at a guessed one.
    const int width = int(help->webView()->bounds().size.width);
    constexpr int kHeight = 480, kBand = 10;
    // The second page carries a long sentence on purpose, as only a text that has to wrap comes
    // near both sides.
    const std::string pages[] = {
        OFWebLinks::offlineErrorPage(),
        OFWebLinks::failureErrorPage("The server answered 500 while the harbour ferry timetable was "
                                     "being fetched for the evening crossing"),
    };
    for (const std::string& html : pages) {
        std::string why;
        auto page = web::WebDocument::parse(html, "about:blank", {}, &why);
        ASSERT_TRUE(page) << why;
        // The layout has to precede the drawing, since it breaks the lines to the width and so
        // decides where the text lands.
        page->layout(width);
        // Four bytes a pixel with alpha last, so a row is width * 4 bytes; the pixel address
        // further down counts on exactly this arrangement.
        auto context = gfx::BitmapContext::create(nullptr, width, kHeight, 8, width * 4, gfx::ColorSpace::RGB,
                                                  gfx::AlphaInfo::PremultipliedLast);
        page->draw(*context, gfx::Rect{{0, 0}, {float(width), float(kHeight)}});
        int inkAtSides = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < width; ++x) {
                // Skips the middle and looks only at the two bands. In a view 320 wide these are
                // columns 0 to 9 and 310 to 319.
                if (x >= kBand && x < width - kBand) continue;
                const uint8_t* pixel = context->data() + y * width * 4 + x * 4;
                // The pages are light text on a dark ground, so a pixel counts as ink when its
                // brightest colour is above 64. Fainter traces, such as the soft edge of a letter,
                // are let through.
                if (std::max({pixel[0], pixel[1], pixel[2]}) > 64) ++inkAtSides;
            }
        EXPECT_EQ(inkAtSides, 0) << html;
    }
}

// A page the server answers with an error status shows the web page's own
// error screen with the status, never the server's error text.
TEST_F(WebPages, APageTheServerAnswersWithAnErrorShowsTheErrorScreenWithTheStatus) {
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        // Limited to one answer, so each pass uses up its own status and leaves nothing for the
        // next.
        srv().on(get("help.iphone")).times(1).reply(testserver::Reply::status(status));
        core::Ref<OFWebViewController> help = showWebPage<OFHelpController>();
        ASSERT_NE(help, nullptr);
        // The error screen is itself loaded into the web view, after the failed request, so the
        // page is waited for once more before it is read.
        ASSERT_TRUE(waitForPage(help->webView()));
        const std::string dump = help->webView()->dumpPage();
        EXPECT_TRUE(contains(dump, "Oops! An Error Occurred.")) << dump;
        EXPECT_TRUE(contains(dump, "The server answered " + std::to_string(status))) << dump;
        EXPECT_FALSE(help->loadingView()->isAnimating());
    }
}

TEST_F(WebPages, AGamesDescriptionSendsItsPlacementOnlyWhenItHasOne) {
    srv().putPage("client_applications/7/application_descriptions.iphone", "<h1>Harbour Hop</h1>");
    // One pass without a placement and one with it. The first expects the parameter to be missing
    // altogether, not sent empty.
    for (const std::optional<std::string>& placement :
         {std::optional<std::string>(), std::optional<std::string>("dedicatedClient")}) {
        core::Ref<OFApplicationDescriptionController> page =
            OFApplicationDescriptionController::applicationDescriptionForId("7", placement);
        ASSERT_NE(page, nullptr);
        page->setProvider(m_provider.get());
        show(page.get());
        ASSERT_TRUE(waitForPage(page->webView()));
        EXPECT_EQ(page->title(), "Info");
        // Both passes ask for the same address, so the log holds two entries by the second one;
        // the last is the request of this pass.
        const testserver::LogEntry request =
            srv().log().all(get("client_applications/7/application_descriptions.iphone")).back();
        EXPECT_TRUE(request.oauth.ok);
        EXPECT_EQ(paramOf(request, "app_banner_placement"), placement);
    }
}

// A game's id (from a page's purchase link, too) goes into the signed path
// as one escaped segment: it cannot ask for another resource.
TEST_F(WebPages, AGamesDescriptionPutsItsIdIntoThePathAsOneEscapedSegment) {
    struct Case {
        const char* id;
        const char* action;
    };
    // Slashes, "?" and "=" are escaped, so "2?x=1" becomes "2%3Fx%3D1" and starts no query. Dots
    // are left alone inside a longer id, but an id that is just ".." has them escaped too, because
    // as a segment of its own it would mean the parent path.
    const Case cases[] = {
        {"7", "client_applications/7/application_descriptions.iphone"},
        {"../../users/9", "client_applications/..%2F..%2Fusers%2F9/application_descriptions.iphone"},
        {"..", "client_applications/%2E%2E/application_descriptions.iphone"},
        {"2?x=1", "client_applications/2%3Fx%3D1/application_descriptions.iphone"},
    };
    for (const Case& c : cases) {
        core::Ref<OFApplicationDescriptionController> page =
            OFApplicationDescriptionController::applicationDescriptionForId(c.id, std::nullopt);
        ASSERT_NE(page, nullptr);
        // The path can be read from the page without showing it, so no request is sent here.
        EXPECT_EQ(page->getAction(), c.action) << c.id;
    }
}

TEST_F(WebPages, FeaturedGamesAlwaysSendTheRunningGamesId) {
    // The id is set before the page is loaded, because the request takes it from there, and
    // removed right after, before any check could end the test early and leave it set.
    ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, "1");
    core::Ref<OFWebViewController> featured = showWebPage<OFFeaturedGamesController>();
    ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::nullopt);
    ASSERT_NE(featured, nullptr);
    EXPECT_EQ(featured->title(), "Featured Games");
    const testserver::LogEntry request = srv().log().only(get("featured_apps_by_dev.iphone"));
    EXPECT_TRUE(request.oauth.ok);
    EXPECT_EQ(paramOf(request, "client_application_id"), std::optional<std::string>("1"));
    // Makes sure that the page carries the purchase link, so a failing tap below points to the
    // link's handling and not to the page's content.
    EXPECT_TRUE(contains(featured->webView()->dumpPage(), "zaruzudiv:ipurchase?2"))
        << featured->webView()->dumpPage();

    // A game's purchase link pushes its description with the purchase placement
    // (the stage runs no client for it to sign with: it shows the offline page).
    expectLog("no client or no server to ask for client_applications/2/application_descriptions.iphone");
    tapLink(featured->webView(), "zaruzudiv:ipurchase?2");
    // Read right after the tap with no wait, as the push happens while the link is being judged.
    ASSERT_EQ(stage().navigation()->viewControllers().size(), 2u);
    auto* description =
        dynamic_cast<OFApplicationDescriptionController*>(stage().navigation()->topViewController());
    ASSERT_NE(description, nullptr);
    // "ipurchase?2" hands its parameter on as the page's resource id, so the description belongs
    // to the game in the link and not to the running one.
    EXPECT_EQ(description->resourceId(), "2");
    EXPECT_EQ(description->appBannerPlacement(), std::optional<std::string>("dedicatedClient"));
}

// --- the web-navigation stack -----------------------------------------------------------------

class WebNavigation : public WebPages {
protected:
    // The stack's view is put straight into the stage's window and not shown as a page, so nobody
    // else tells it that it appears; the two appearance calls are made by hand, after the provider
    // is set. Each test takes the view out again itself.
    core::Ref<OFWebNavController> showSite() {
        core::Ref<OFWebNavController> nav =
            OFWebNavController::controllerWithTitle("", url("webnav/index.html"), false);
        nav->setProvider(m_provider.get());
        nav->view()->setFrame(stage().window()->bounds());
        stage().window()->addSubview(nav->view());
        nav->viewWillAppear(false);
        nav->viewDidAppear(false);
        // Waits for three things, because the document can be there while the stack is still busy
        // with its title and bar and keeps its indicator up.
        EXPECT_TRUE(dashboardtesting::DashboardStage::waitUntil([&] {
            return !nav->webView()->isLoading() && nav->webView()->document() &&
                   !nav->isShowingLoadingIndicator();
        }));
        return nav;
    }
    // A dashboard link is used up by the stack whether or not it leads anywhere, so the delegate's
    // answer is false even for an unknown action or page.
    static void tapLinkThroughDelegate(OFWebNavController& nav, const std::string& link) {
        EXPECT_FALSE(
            nav.webViewShouldStartLoad(nav.webView(), linkRequest(link), web::NavigationType::LinkClicked));
    }
};

TEST_F(WebNavigation, TheFirstPageIsSignedAndTitledFromItsMetasWithACloseButton) {
    core::Ref<OFWebNavController> nav = showSite();
    const testserver::LogEntry first = srv().log().only(get("webnav/index.html"));
    EXPECT_TRUE(first.oauth.ok);
    // The stack sends its orientation as a number, whereas the help page sends the word
    // "Portrait".
    EXPECT_EQ(paramOf(first, "orientation"), std::optional<std::string>("1"));
    ui::ViewController* top = nav->topViewController();
    EXPECT_EQ(top->title(), "Ruzez News");
    ASSERT_NE(top->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(top->navigationItem()->rightBarButtonItem()->title(), "Close");
    // The web view is faded while a page changes, so full alpha is the sign that the first page is
    // really in view.
    EXPECT_EQ(nav->webView()->alpha(), 1.f);
    // The window belongs to the stage and outlives the stack of this test, so the view is taken
    // out before the stack goes.
    nav->view()->removeFromSuperview();
}

// The Close button ends a stack that any controller presented as its modal,
// not only the dashboard's root.
TEST_F(WebNavigation, CloseEndsTheStackWhoeverPresentedIt) {
    core::Ref<OFWebNavController> nav = showSite();
    // showSite put the view into the window directly; it has to leave there before a presenter
    // takes it as a modal.
    nav->view()->removeFromSuperview();
    const core::Ref<ui::ViewController> presenter = ui::ViewController::viewController();
    show(presenter.get());
    presenter->presentModalViewController(nav.get(), false);
    ASSERT_EQ(presenter->modalViewController(), nav.get());
    ui::BarButtonItem* close = nav->topViewController()->navigationItem()->rightBarButtonItem();
    ASSERT_NE(close, nullptr);
    // Fires the button's own action, so the test covers what the button is wired to and not just
    // the method behind it.
    close->sendAction();
    stage().driver().advance(1);  // the dismissal's slide ends
    EXPECT_EQ(presenter->modalViewController(), nullptr);
}

TEST_F(WebNavigation, AnAlertLinkShowsItsDecodedTitle) {
    core::Ref<OFWebNavController> nav = showSite();
    tapLinkThroughDelegate(*nav, "zaruzudiv://action/alert?title=Hi%20there&message=x");
    // The title arrives decoded, "Hi%20there" as "Hi there", which shows that the link's options
    // go through the decoding tested above.
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Hi there"});

    core::LogCapture log{"Unhandled action!"};
    // "fly" is no known action, so the link is logged and dropped, with no alert and no page
    // pushed.
    tapLinkThroughDelegate(*nav, "zaruzudiv://action/fly?title=x");
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return contains(line, "Unhandled action!"); }));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    nav->view()->removeFromSuperview();
}

TEST_F(WebNavigation, ALinkedPageIsPushedWithItsTitleAndBarButtonAndAPopGoesBack) {
    core::Ref<OFWebNavController> nav = showSite();
    tapLink(nav->webView(), url("webnav/scores.html"));
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil([&] {
        // The page count alone would be reached as soon as the push starts; the load and the fade
        // have to end too before the title is read.
        return nav->viewControllers().size() == 2 && !nav->webView()->isLoading() &&
               nav->webView()->alpha() == 1.f;
    })) << nav->viewControllers().size()
        << " pages";
    // Twice the delay, so the button's timer has certainly run out on the stepped clock.
    stage().driver().advance(2 * OFWebNavController::kBarButtonDelay);  // the button comes 0.1 s later
    ui::ViewController* top = nav->topViewController();
    ASSERT_NE(top->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(top->title(), "Top Drivers");
    // Kept over the tap: the same button object has to turn from "Edit" into "Done", not be
    // replaced by another.
    ui::BarButtonItem* edit = top->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(edit->title(), "Edit");
    EXPECT_EQ(nav->webView()->alpha(), 1.f);

    // The button tells the page (its of:bar-button-href) and becomes "Done".
    nav->didTapBarButton();
    EXPECT_EQ(edit->title(), "Done");
    EXPECT_EQ(edit->style(), ui::BarButtonItemStyle::Done);
    // The alert comes from the page itself, so it proves that the tap went through the web view
    // and back.
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Editing"});

    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return !nav->webView()->isLoading() && nav->webView()->alpha() == 1.f; }));
    EXPECT_EQ(nav->webView()->document()->title(), "Ruzez News");
    // Still one request for the first page, so going back did not ask the server again.
    EXPECT_EQ(srv().log().count(get("webnav/index.html")), 1u) << "back through the history";
    nav->view()->removeFromSuperview();
}

// A linked page the server fails: the alert says the screen could not be
// shown, the loading indicator goes, and the stack is not ended, even one
// that ends when popped to its root (the failed page was pushed over it).
TEST_F(WebNavigation, ALinkedPageThatFailsToLoadAlertsAndStopsLoading) {
    core::Ref<OFWebNavController> nav = showSite();
    nav->view()->removeFromSuperview();
    // With this set, a failure that popped the stack to its root would also close it. That makes
    // any unwanted pop visible in the checks below.
    nav->setDismissOnPopToRoot(true);
    const core::Ref<ui::ViewController> content = ui::ViewController::viewController();
    OFDashboard::presentRootControllerWithModal(content.get());
    // Lets the dashboard's own transition end before the stack is presented over it.
    stage().driver().advance(1);
    OFRootController* root = OFDashboard::getRootController();
    ASSERT_NE(root, nullptr);
    root->presentModalViewController(nav.get(), false);
    ASSERT_EQ(root->modalViewController(), nav.get());
    srv().on(get("webnav/scores.html")).times(1).reply(testserver::Reply::status(500));
    expectLog("OFWebNavController load error:");
    tapLink(nav->webView(), url("webnav/scores.html"));
    // Waits for the alert and not for the page, since the page never arrives.
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil([&] { return !alertTitles().empty(); }));
    auto* alert = dynamic_cast<ui::AlertView*>(ui::ModalSheet::sheets().back());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), OFWebNavController::kFailedTitle);
    EXPECT_EQ(alert->message(), OFWebNavController::kFailedMessage);
    // One request means that the failed page was not tried a second time.
    EXPECT_EQ(srv().log().count(get("webnav/scores.html")), 1u);
    EXPECT_FALSE(nav->isShowingLoadingIndicator());
    // A dismissal that had begun would still show the modal until its slide is over. Without this
    // step the next check would pass too early.
    stage().driver().advance(1);  // a dismissal's slide ends
    EXPECT_EQ(root->modalViewController(), nav.get()) << "the stack stays";
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the failed page over the site's";
    EXPECT_EQ(nav->viewControllers().front()->title(), "Ruzez News");
    alert->dismissWithClickedButtonIndex(0, false);
    // The dashboard was opened by the test and not by the fixture, so it is taken down here, once
    // the alert over it is closed.
    OFDashboard::destroyDashboard();
}

TEST_F(WebNavigation, AUrlHoldingAQuoteReachesTheBridgeAsALiteral) {
    core::Ref<OFWebNavController> nav = showSite();
    // The text holds what would end a quoted string in a script and start a call of its own: a
    // quote, a bracket and a semicolon.
    nav->pushURLString("scores.html?who=O'Brien');alert('x");
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return srv().log().count(get("webnav/scores.html")) == 1 && !nav->webView()->isLoading(); }));
    // The whole text comes back as the value of "who". Had the quote ended the string on the way
    // through the bridge, the value would have stopped at "O".
    EXPECT_EQ(paramOf(srv().log().only(get("webnav/scores.html")), "who"),
              std::optional<std::string>("O'Brien');alert('x"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    nav->view()->removeFromSuperview();
}

TEST_F(WebNavigation, AControllerLinkSetsOnlyRegisteredProperties) {
    core::Ref<OFWebNavController> nav = showSite();
    // Listens for the word, because the unknown property has to be reported by name and not
    // dropped silently.
    core::LogCapture log{"secret"};
    core::testing::expectLog(
        "no client or no server to ask for client_applications/7/application_descriptions.iphone");
    core::testing::expectLog("no page is registered as \"NoSuchPage\"; not pushed");
    // Of the two options, resourceId is a registered property and is set to "7"; secret is not, so
    // it is logged and the page opens without it.
    tapLinkThroughDelegate(*nav, "zaruzudiv://controller/ApplicationDescription?resourceId=7&secret=1");
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto* page = dynamic_cast<OFApplicationDescriptionController*>(nav->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->resourceId(), "7");
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return contains(line, "secret"); }));
    tapLinkThroughDelegate(*nav, "zaruzudiv://controller/NoSuchPage?message=x");
    // An unregistered name leaves the stack at 2, the site's page and the description.
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "only page classes registered by name";
    nav->view()->removeFromSuperview();
}

// Every page of the stack keeps the bar (its Close and Back are the way
// out), even after a page asked the stack to hide it.
TEST_F(WebNavigation, EveryPageKeepsTheBarWhateverItAsks) {
    core::Ref<OFWebNavController> nav = showSite();
    core::testing::expectLog(
        "no client or no server to ask for client_applications/7/application_descriptions.iphone");
    // Asked before the new page is pushed, so the push is what has to bring the bar back.
    nav->setNavigationBarHidden(true, false);
    tapLinkThroughDelegate(*nav, "zaruzudiv://controller/ApplicationDescription?resourceId=7");
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    stage().driver().advance(1);
    // Both the wish and the result are checked: what the stack holds as its visibility, and the
    // bar's state after the transition.
    EXPECT_TRUE(nav->visibility().showNavBar);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->view()->removeFromSuperview();
}

TEST_F(WebNavigation, TheTabbedDashboardsOpeningPageShowsHalfASecondAfterTheDashboardOnce) {
    registerRunning(OFClientApplicationService::make(parts()));  // the game tab's root asks it
    // Set before the dashboard is presented, because the dashboard makes its opening page while it
    // is being built.
    ZaruZudiv::setUserText(ZaruZudivKeys::kInitialDashboardModalContentURL, "webnav/index.html");
    OFDashboard::presentRootControllerWithTabbedDashboard({});
    OFRootController* root = OFDashboard::getRootController();
    ASSERT_NE(root, nullptr);
    auto* dashboard = dynamic_cast<OFTabbedDashboardController*>(root->contentController());
    ASSERT_NE(dashboard, nullptr);
    // Holds the page from here on, since the dashboard may let go of it once it has closed, while
    // the test still uses it.
    core::Ref<OFWebNavController> opening =
        core::keepAlive(dynamic_cast<OFWebNavController*>(dashboard->modalDashboardContentController()));
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->url(), "webnav/index.html");
    EXPECT_TRUE(opening->dismissOnPopToRoot());
    // The page loads when it appears, half a second later, so the provider has to be given in the
    // meantime.
    opening->setProvider(m_provider.get());

    stage().driver().advance(OFRootController::kTransitionSeconds + 0.05);  // the dashboard has appeared
    EXPECT_EQ(root->modalViewController(), nullptr);
    // Counted from the dashboard's appearance, the clock stands at 0.05 + 0.5 - 0.1 = 0.45 s, just
    // short of the delay. The next step of 0.2 brings it to 0.65 s, just past it.
    stage().driver().advance(OFTabbedDashboardController::kModalContentDelay - 0.1);
    EXPECT_EQ(root->modalViewController(), nullptr) << "not before half a second";
    stage().driver().advance(0.2);
    EXPECT_EQ(root->modalViewController(), opening.get());
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return !opening->webView()->isLoading() && opening->webView()->document(); }));
    EXPECT_TRUE(srv().log().only(get("webnav/index.html")).oauth.ok);

    // Once in place (its slide ends on the stepped clock), popped to its
    // root, it closes itself.
    stage().driver().advance(1);
    // The stack is at its root already, yet the call still closes it, because it is set to end
    // when popped to the root.
    opening->popToRootViewControllerAnimated(true);
    stage().driver().advance(1);
    EXPECT_EQ(root->modalViewController(), nullptr);
    OFDashboard::destroyDashboard();

    // The next opening in the same run shows the dashboard alone.
    const size_t loads = srv().log().count(get("webnav/index.html"));
    // The address is still set at this point, so the missing page below comes from the rule of
    // once in a run and not from a missing setting.
    OFDashboard::presentRootControllerWithTabbedDashboard({});
    root = OFDashboard::getRootController();
    ASSERT_NE(root, nullptr);
    dashboard = dynamic_cast<OFTabbedDashboardController*>(root->contentController());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->modalDashboardContentController(), nullptr);
    // Long enough for the transition and the delay with a second to spare, so a late opening page
    // would have appeared by now.
    stage().driver().advance(OFRootController::kTransitionSeconds +
                             OFTabbedDashboardController::kModalContentDelay + 1);
    EXPECT_EQ(root->modalViewController(), nullptr);
    EXPECT_EQ(srv().log().count(get("webnav/index.html")), loads);

    // The setting is not part of the fixture and would outlive the test, so it is removed here by
    // hand.
    ZaruZudiv::setUserText(ZaruZudivKeys::kInitialDashboardModalContentURL, std::nullopt);
    OFDashboard::destroyDashboard();
    OFDashboard::reset();
}

}  // namespace
