// The web view on the headless driver against a local HTTP server: the
// delegate's questions and their order, a tapped link (type 0), redirects
// (an fbauth:// redirect refused ends the load with 102), the error page
// template's pixels with escaped text, the script bridge, web-navigation
// pages emitting their action links, history without the network, cookies,
// stopping and replacing loads, limits over the network, -1009 without a
// route, images (a GIF too) and style sheets, pages and style sheets in their own
// charset, pages scaled or cut, the pass measuring pictures waiting while
// their files come, and pictures decoded off the main thread at
// the size drawn within the page's budget.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TextEscapes.h"
#include "platform/core/Thread.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gfx/testing/HostileImages.h"
#include "platform/net/CookieStore.h"
#include "platform/net/testing/LocalHttpServer.h"
#include "platform/net/testing/NoRoute.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"
#include "platform/web/PageView.h"
#include "platform/web/ScriptBridge.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebView.h"
#include "platform/web/testing/SamplePages.h"

namespace {

using core::Ref;
using web::NavigationType;
using web::WebView;

// Every delegate call, as text; `allow` decides the questions.
class NavigationLog : public core::Object, public web::WebViewDelegate {
public:
    static Ref<NavigationLog> make() { return Ref<NavigationLog>(new NavigationLog); }
    bool webViewShouldStartLoad(WebView*, const net::UrlRequest& request, NavigationType type) override {
        calls.push_back(core::format("should %d %s", int(type), request.url.c_str()));
        return allow ? allow(request.url, type) : true;
    }
    void webViewDidStartLoad(WebView*) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView*) override { calls.push_back("finish"); }
    void webViewDidFailLoad(WebView*, const core::Error& error) override {
        calls.push_back(core::format("fail %s %d", error.domain.c_str(), error.code));
        lastError = error;
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    core::Error lastError;
    std::function<bool(const std::string& url, NavigationType type)> allow;
};

net::UrlRequest requestTo(std::string url) {
    net::UrlRequest request;
    request.url = std::move(url);
    return request;
}

// Refuses the dashboard's own links, as the pages' delegates do.
bool refusesOwnScheme(const std::string& url, NavigationType) {
    return url.rfind("zaruzudiv:", 0) != 0;
}

// Requests served, by path: counted on the server's threads, read on the test's.
class HitCounts {
public:
    void add(const std::string& path) {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_counts[path];
    }
    int operator[](const std::string& path) const {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_counts.find(path);
        return it == m_counts.end() ? 0 : it->second;
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, int> m_counts;
};

struct WebScreen {
    WebScreen() {
        net::CookieStore::shared().removeAll();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        web = WebView::webViewWithFrame(window->bounds());
        window->addSubview(web.get());
        web->setDelegate(log.get());
    }
    ~WebScreen() { server.stop(); }

    void serve(const std::string& path, std::string html) {
        server->Get(path,
                    [html = std::move(html), path, this](const httplib::Request&, httplib::Response& res) {
                        hits.add(path);
                        res.set_content(html, "text/html; charset=utf-8");
                    });
    }
    std::string url(const std::string& path) { return server.url(path); }
    // Runs the loop until the view has nothing left to load.
    bool settle() {
        return core::RunLoop::current()->runUntil([&] { return !web->isLoading(); }, 20);
    }
    void load(const std::string& path) {
        web->loadRequest(requestTo(url(path)));
        ASSERT_TRUE(settle());
    }

    ui::testing::Driver ui;
    LocalHttpServer server;
    HitCounts hits;
    Ref<ui::Window> window;
    Ref<WebView> web;
    Ref<NavigationLog> log = NavigationLog::make();
};

constexpr const char* kLinkPage = R"(<html><head><title>One</title></head><body style="margin:0">
<a href="/two" style="display:block;height:40px">Second page</a><p>first</p></body></html>)";
constexpr const char* kSecondPage =
    R"(<html><head><title>Two</title></head><body><p>second</p></body></html>)";

TEST(WebView, LoadsAPageAndAsksBeforeEveryNavigation) {
    WebScreen s;
    s.serve("/one", kLinkPage);
    s.serve("/two", kSecondPage);
    s.server.start();
    s.load("/one");
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 5 " + s.url("/one"), "start", "finish"}));
    EXPECT_EQ(s.web->dumpPage(), "| a href=\"/two\" \"Second page\"\n| p \"first\"\n");
    EXPECT_EQ(s.web->url(), s.url("/one"));
    EXPECT_EQ(s.web->evaluateScript("document.title"), "One");

    // A tapped link asks with type 0; refused, nothing happens.
    s.log->allow = [](const std::string&, NavigationType) { return false; };
    s.ui.tap({100, 20});
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 0 " + s.url("/two")}));
    EXPECT_FALSE(s.web->isLoading());
    EXPECT_EQ(s.web->url(), s.url("/one"));

    // Allowed, it loads; a tap below the link follows nothing.
    s.log->allow = nullptr;
    s.ui.tap({100, 60});
    EXPECT_TRUE(s.log->take().empty());
    s.ui.tap({100, 20});
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 0 " + s.url("/two"), "start", "finish"}));
    EXPECT_EQ(s.web->dumpPage(), "| p \"second\"\n");

    // Back: asked with type 2, shown from the history without the network.
    ASSERT_TRUE(s.web->canGoBack());
    s.web->goBack();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 2 " + s.url("/one"), "start", "finish"}));
    EXPECT_EQ(s.web->evaluateScript("document.title"), "One");
    EXPECT_FALSE(s.web->canGoBack());
    EXPECT_EQ(s.hits["/one"], 1);

    // Reload: type 3, from the network.
    s.web->reload();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 3 " + s.url("/one"), "start", "finish"}));
    EXPECT_EQ(s.hits["/one"], 2);
}

TEST(WebView, RedirectsAreAskedAndARefusedOneEndsWith102) {
    WebScreen s;
    s.serve("/one", kLinkPage);
    s.serve("/new", kSecondPage);
    s.server->Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    s.server->Get("/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("fbauth://success?auth_token=T");
    });
    s.server.start();
    s.load("/old");
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 5 " + s.url("/old"), "start",
                                                       "should 5 " + s.url("/new"), "finish"}));
    EXPECT_EQ(s.web->url(), s.url("/new")) << "the page's address is where it came from";

    s.load("/one");
    s.log->take();
    s.log->allow = [](const std::string& url, NavigationType) { return url.rfind("fbauth:", 0) != 0; };
    s.load("/login");
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 5 " + s.url("/login"), "start",
                                                       "should 5 fbauth://success?auth_token=T",
                                                       "fail WebErrorDomain 102"}));
    EXPECT_EQ(s.web->url(), s.url("/one")) << "the page shown stays";
    EXPECT_EQ(s.web->dumpPage(), "| a href=\"/two\" \"Second page\"\n| p \"first\"\n");

    // Let through, another scheme still cannot be shown.
    s.log->allow = nullptr;
    s.load("/login");
    EXPECT_EQ(s.log->take().back(), "fail WebErrorDomain 101");
    s.web->loadRequest(requestTo("zaruzudiv:push?Leaderboard"));
    EXPECT_EQ(s.log->take(),
              (std::vector<std::string>{"should 5 zaruzudiv:push?Leaderboard", "fail WebErrorDomain 101"}));
}

// The error page's template with a body, as the dashboard's pages fill it.
std::string errorPage(const std::string& body) {
    return "<html>\t<head>\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=iso-8859-1\">\t\t"
           "<meta name=\"viewport\" content=\"width=device-width, user-scalable=no\" />\t</head>\t"
           "<body bgcolor=\"#000000\" style=\"width:320px;height:480px;margin:0px;padding:0px; color: white; "
           "font-family: Helvetica\">\t\t<table width=\"320\" height=\"480\">\t\t\t<tr "
           "valign=\"middle\">\t\t\t\t"
           "<td align=\"center\">" +
           body + "</td>\t\t\t</tr>\t\t</table>\t</body></html>";
}

TEST(WebView, DrawsTheErrorTemplateBlackWithCentredWhiteEscapedText) {
    WebScreen s;
    s.web->setScalesPageToFit(true);
    const std::string message = "Oops! <b>not bold</b> & \"quoted\"";
    s.web->loadHTMLString(errorPage("You must be connected.<br /><br /><i style=\"color: gray\">" +
                                    core::markupEscaped(message) + "</i>"),
                          "");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 5 about:blank", "start", "finish"}));
    EXPECT_EQ(s.web->dumpPage(),
              "| table\n|   td \"You must be connected. Oops! <b>not bold</b> & \\\"quoted\\\"\"\n")
        << "the escaped text shows as written; the breaks are blanks";
    s.ui.frame();
    for (auto [x, y] : {std::pair{2, 2}, {317, 2}, {2, 477}, {317, 477}, {160, 60}, {160, 420}})
        EXPECT_EQ(s.ui.pixel(float(x), float(y)), 0x000000FFu) << x << "," << y;
    // White text in the middle rows, centred: as far from the left as from the right.
    int top = 480, bottom = 0, left = 320, right = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t p = s.ui.pixel(float(x), float(y));
            if (ui::testing::channel(p, 0) > 200 && ui::testing::channel(p, 1) > 200) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    ASSERT_LT(top, bottom) << "white text in the middle";
    EXPECT_NEAR((top + bottom) / 2.0, 240, 30);
    EXPECT_NEAR(left, 319 - right, 4) << left << " .. " << right;
}

TEST(WebView, TheBridgeAnswersItsTableAndNothingElse) {
    core::testing::expectLog("not a script the page bridge answers: document.cookie");
    core::testing::expectLog("without the of:webnav meta is ignored");
    WebScreen s;
    s.serve("/page", R"(<html><head><title>Bridge</title>
        <meta name="of:global-bar-button" content="yes"><meta name="of:bar-button-href" content="/edit">
        <style>body.landscape .portrait-only { display: none } body[orientation="90"] .upright { display: none }</style>
        </head><body class="portrait"><p class="portrait-only">tall</p><p class="upright">upright</p></body></html>)");
    s.server.start();
    s.load("/page");
    s.log->take();
    EXPECT_EQ(s.web->evaluateScript("document.title"), "Bridge");
    EXPECT_EQ(s.web->evaluateScript("document.body.className"), "portrait");
    EXPECT_EQ(s.web->evaluateScript("OF.flags.globalBarButton"), "yes");

    EXPECT_EQ(s.web->evaluateScript("setOrientation('landscape')"), "");
    EXPECT_EQ(s.web->evaluateScript("document.body.className"), "landscape");
    EXPECT_EQ(s.web->dumpPage(), "| p \"upright\"\n") << "laid out again with the new class";
    s.web->evaluateScript("document.body.setAttribute('orientation', 90);");
    EXPECT_EQ(s.web->dumpPage(), "");
    s.web->evaluateScript("document.body.removeAttribute('orientation');");
    s.web->evaluateScript("setOrientation('portrait')");
    EXPECT_EQ(s.web->dumpPage(), "| p \"tall\"\n| p \"upright\"\n");

    Ref<ui::TextField> email = ui::TextField::textFieldWithFrame(gfx::makeRect(10, 10, 200, 30));
    email->setDebugName("email");
    s.web->addSubview(email.get());
    ASSERT_TRUE(email->becomeFirstResponder());
    EXPECT_EQ(s.web->evaluateScript("email.blur();"), "");
    EXPECT_FALSE(email->isFirstResponder());

    EXPECT_EQ(s.web->evaluateScript("document.cookie"), "");
    EXPECT_EQ(s.web->evaluateScript("document.title; alert(1)"), "");
    EXPECT_EQ(s.web->evaluateScript("OF.navigateToUrl('/elsewhere', {})"), "");
    EXPECT_TRUE(s.log->take().empty()) << "not a web-navigation page: nothing loads";

    s.log->allow = [](const std::string&, NavigationType) { return false; };
    s.web->evaluateScript("OF.tappedBarButton()");
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 0 " + s.url("/edit")}));
}

TEST(WebView, WebNavigationPagesEmitTheirActionLinks) {
    WebScreen s;
    s.serve("/webnav/a.html", R"(<html><head><title>A</title><meta name="of:webnav" content="1">
        </head><body><p>first</p></body></html>)");
    s.serve("/webnav/it's.html", R"(<html><head><meta name="of:webnav" content="1">
        <meta name="of:title" content="Second Page"><meta name="of:bar-button" content="Edit">
        <meta name="of:title-image" content="/t.png"></head><body><p>second</p></body></html>)");
    s.server.start();
    s.load("/webnav/a.html");
    s.log->take();
    s.log->allow = refusesOwnScheme;
    // The URL holds a quote: it reaches the view as a literal, never as script.
    const std::string target = s.url("/webnav/it's.html");
    s.web->evaluateScript("OF.navigateToUrl(" + core::quotedLiteral(target, '\'') + ", {})");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(),
              (std::vector<std::string>{
                  "should 5 " + target, "should 0 zaruzudiv://action/startLoading?title=", "start", "finish",
                  "should 0 zaruzudiv://action/domLoaded?title=Second%20Page&barButton=Edit&"
                  "titleImage=%2Ft.png"}));
    EXPECT_EQ(s.web->dumpPage(), "| p \"second\"\n");

    s.web->evaluateScript("OF.goBack()");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(),
              (std::vector<std::string>{"should 2 " + s.url("/webnav/a.html"), "start", "finish",
                                        "should 0 zaruzudiv://action/domLoaded?title=A"}));
    EXPECT_EQ(s.hits["/webnav/a.html"], 1) << "back from the history";
}

TEST(WebView, SharesTheCookieStore) {
    std::string cookieSeen;  // before the server, whose handler writes it
    std::mutex mutex;
    WebScreen s;
    s.server->Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "sid=abc123; Path=/");
        res.set_content("<p>set</p>", "text/html");
    });
    s.server->Get("/check", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(mutex);
        cookieSeen = req.get_header_value("Cookie");
        res.set_content("<p>checked</p>", "text/html");
    });
    s.server.start();
    s.load("/set");
    ASSERT_FALSE(net::CookieStore::shared().cookiesForUrl(s.url("/")).empty());
    s.load("/check");
    std::lock_guard<std::mutex> g(mutex);
    EXPECT_NE(cookieSeen.find("sid=abc123"), std::string::npos) << cookieSeen;
}

TEST(WebView, StoppedOrReplacedLoadsFailAsCancelled) {
    // Declared before the server, whose handler threads may still wake from
    // the wait below until the server stops.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> held{0};
    core::RunLoop* loop = core::RunLoop::current();
    WebScreen s;
    s.serve("/one", kLinkPage);
    s.serve("/two", kSecondPage);
    s.server->Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++held;
        loop->wake();  // the loop waits in runUntil below and sees the count only when woken
        std::unique_lock<std::mutex> g(mutex);
        released.wait_for(g, std::chrono::seconds(10), [&] { return release; });
        res.set_content("<p>slow</p>", "text/html");
    });
    s.server.start();
    s.load("/one");
    s.log->take();
    s.web->loadRequest(requestTo(s.url("/slow")));
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return held.load() == 1; }, 10));
    s.web->stopLoading();
    EXPECT_EQ(s.log->take(),
              (std::vector<std::string>{"should 5 " + s.url("/slow"), "start", "fail UrlErrorDomain -999"}));
    EXPECT_FALSE(s.web->isLoading());

    s.web->loadRequest(requestTo(s.url("/slow")));
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return held.load() == 2; }, 10));
    s.web->loadRequest(requestTo(s.url("/two")));
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take(),
              (std::vector<std::string>{"should 5 " + s.url("/slow"), "start", "should 5 " + s.url("/two"),
                                        "fail UrlErrorDomain -999", "start", "finish"}));
    EXPECT_EQ(s.web->dumpPage(), "| p \"second\"\n");
    {
        std::lock_guard<std::mutex> g(mutex);
        release = true;
    }
    released.notify_all();
}

TEST(WebView, PagesOverALimitFailAndLeaveThePageShown) {
    WebScreen s;
    s.serve("/one", kLinkPage);
    s.serve("/huge", "<p>" + std::string(size_t(2) << 20, 'x') + "</p>");
    std::string nested;
    for (int i = 0; i < 9; ++i) nested += "<table><tr><td>";
    s.serve("/nested", nested + "deep");
    s.server.start();
    s.load("/one");
    for (const char* path : {"/huge", "/nested"}) {
        SCOPED_TRACE(path);
        s.log->take();
        s.load(path);
        EXPECT_EQ(s.log->take().back(), "fail WebErrorDomain 110");
        EXPECT_FALSE(s.log->lastError.message.empty());
        EXPECT_EQ(s.web->url(), s.url("/one"));
        EXPECT_EQ(s.web->dumpPage(), "| a href=\"/two\" \"Second page\"\n| p \"first\"\n");
    }
    EXPECT_NE(s.log->lastError.message.find("nested"), std::string::npos) << s.log->lastError.message;
}

// A page that trickles in, a byte at a time, each restarting the idle
// time-out, still fails once the request's total time has passed since it
// started (the default total of a request that sets none, on the driver's
// clock), and the page shown before stays.
TEST(WebView, APageThatKeepsTricklingFailsAtTheTotalTime) {
    // Declared before the server, which its handler thread may still use
    // until the server stops.
    std::atomic<size_t> written{0};
    core::RunLoop* loop = core::RunLoop::current();
    WebScreen s;
    s.serve("/one", kLinkPage);
    s.server->Get("/drip", [&](const httplib::Request&, httplib::Response& res) {
        // Not a text type: the server would compress it, holding bytes back.
        res.set_chunked_content_provider("application/octet-stream",
                                         [&](size_t offset, httplib::DataSink& sink) {
                                             if (offset >= 20000) {  // 100 s of bytes: past any wait below
                                                 sink.done();
                                                 return true;
                                             }
                                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                             ++written;
                                             loop->wake();
                                             return sink.write("x", 1);
                                         });
    });
    s.server.start();
    s.load("/one");
    s.log->take();
    s.web->loadRequest(requestTo(s.url("/drip")));
    auto moreBytes = [&] {
        const size_t before = written.load();
        return core::RunLoop::current()->runUntil([&] { return written.load() >= before + 2; }, 10);
    };
    const double total = net::kUrlDefaultTotalTimeout;
    const double step = total / 3;  // well under the idle time-out since the last byte
    for (double elapsed = 0; elapsed + step < total; elapsed += step) {
        ASSERT_TRUE(moreBytes());
        s.ui.clock().advance(step);
    }
    ASSERT_TRUE(moreBytes());
    s.ui.clock().advance(step - 0.5);
    core::testing::runWhatIsDue();
    EXPECT_TRUE(s.web->isLoading()) << "half a second before the total time";
    s.ui.clock().advance(0.5);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take().back(), "fail UrlErrorDomain " + std::to_string(net::kUrlErrorTimedOut));
    EXPECT_EQ(s.web->url(), s.url("/one"));
}

// A page the server answers with an error status fails with the status
// (for the delegate's error screen, as a page that cannot be reached does);
// the server's own error text never becomes the page.
TEST(WebView, APageAnsweredWithAnErrorStatusFailsWithTheStatus) {
    WebScreen s;
    s.serve("/one", kLinkPage);
    for (const int status : {404, 500, 418}) {
        s.server->Get(
            "/status" + std::to_string(status), [status](const httplib::Request&, httplib::Response& res) {
                res.status = status;
                res.set_content("<html><body><p>raw server error text</p></body></html>", "text/html");
            });
    }
    s.server.start();
    s.load("/one");
    const struct {
        int status;
        const char* message;
    } cases[] = {{404, "The server answered 404 (Not Found)."},
                 {500, "The server answered 500 (Internal Server Error)."},
                 {418, "The server answered 418."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        s.log->take();
        s.load("/status" + std::to_string(c.status));
        EXPECT_EQ(s.log->take().back(), core::format("fail WebErrorDomain %d", web::kWebErrorHttpStatus));
        EXPECT_EQ(s.log->lastError.message, c.message);
        EXPECT_EQ(s.web->dumpPage().find("raw server error text"), std::string::npos) << s.web->dumpPage();
    }
}

// A port nothing listens on.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    return ntohs(a.sin_port);
}

TEST(WebView, AFailedConnectionWithoutARouteIsNotConnected) {
    WebScreen s;
    const std::string address = core::format("http://127.0.0.1:%d/help", closedPort());
    s.web->loadRequest(requestTo(address));
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take().back(), core::format("fail UrlErrorDomain %d", net::kUrlErrorCannotConnectToHost))
        << "a route leads there: the server is down";

    {
        net::testing::NoNetwork gone;
        s.web->loadRequest(requestTo(address));
        ASSERT_TRUE(s.settle());
    }
    EXPECT_EQ(s.log->take().back(), "fail UrlErrorDomain -1009");
}

std::string redSquarePng() {
    std::vector<uint8_t> rgba(20 * 20 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255, rgba[i + 3] = 255;
    std::vector<uint8_t> png;
    gfx::encodePng(rgba.data(), 20, 20, 4, 20 * 4, &png);
    return std::string(png.begin(), png.end());
}

TEST(WebView, ImagesAndStyleSheetsArriveBeforeTheLoadFinishes) {
    WebScreen s;
    s.serve("/page", R"(<html><head><link rel="stylesheet" href="/style.css"></head>
        <body style="margin:0"><h2>hidden by the sheet</h2><img src="/red.png" width="40" height="40"></body></html>)");
    s.server->Get("/style.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("h2 { display: none }", "text/css");
    });
    const std::string png = redSquarePng();
    s.server->Get("/red.png", [&png](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
    s.server.start();
    s.load("/page");
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 5 " + s.url("/page"), "start", "finish"}));
    EXPECT_EQ(s.web->dumpPage(), "| img src=\"/red.png\"\n");
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(20, 20), 0xFF0000FFu) << "the image drawn where the page put it";
}

TEST(WebView, AGifPictureIsDrawnWhereThePagePutsIt) {
    WebScreen s;
    s.serve("/page", R"(<body style="margin:0"><div style="padding:30px 0 0 40px">
        <img src="/green.gif" width="40" height="40" style="display:block"></div></body>)");
    assets::GifFrame frame;
    frame.width = frame.height = 8;
    frame.indices.assign(64, 1);
    const assets::Bytes gif = assets::encodeGif(8, 8, {{0, 0, 0, 255}, {0, 200, 0, 255}}, {frame});
    s.server->Get("/green.gif", [&gif](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(gif.begin(), gif.end()), "image/gif");
    });
    s.server.start();
    s.load("/page");
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(45, 35), 0x00C800FFu) << "the picture's corner";
    EXPECT_EQ(s.ui.pixel(75, 65), 0x00C800FFu) << "scaled to 40 x 40";
    EXPECT_EQ(s.ui.pixel(35, 35), 0xFFFFFFFFu);
    EXPECT_EQ(s.ui.pixel(85, 35), 0xFFFFFFFFu);
}

TEST(WebView, PagesAndStyleSheetsAreReadInTheirCharset) {
    WebScreen s;
    auto serveAs = [&](const std::string& path, std::string body, std::string type) {
        s.server->Get(path,
                      [body = std::move(body), type = std::move(type)](
                          const httplib::Request&, httplib::Response& res) { res.set_content(body, type); });
    };
    // Latin-1 by the header; Latin-1 by its meta, with a sheet that declares
    // nothing (read as the page) hiding the paragraph titled "é"; UTF-8 with a
    // sheet declaring Latin-1 doing the same.
    serveAs("/by-header", "<p>Caf\xE9 cr\xE8me</p>", "text/html; charset=ISO-8859-1");
    serveAs("/by-meta",
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
            "<link rel=\"stylesheet\" href=\"/plain.css\"></head><p title=\"\xE9\">hidden</p><p>Caf\xE9 "
            "cr\xE8me</p>",
            "text/html");
    serveAs("/utf8",
            "<head><link rel=\"stylesheet\" href=\"/declared.css\"></head><p title=\"\xC3\xA9\">hidden</p>",
            "text/html; charset=utf-8");
    serveAs("/plain.css", "p[title=\"\xE9\"] { display: none }", "text/css");
    serveAs("/declared.css", "@charset \"iso-8859-1\"; p[title=\"\xE9\"] { display: none }", "text/css");
    s.server.start();
    const std::string cafe = "| p \"Caf\xC3\xA9 cr\xC3\xA8me\"\n";
    s.load("/by-header");
    EXPECT_EQ(s.web->dumpPage(), cafe);
    s.load("/by-meta");
    EXPECT_EQ(s.web->dumpPage(), cafe) << "the sheet read as the page matches the title";
    s.load("/utf8");
    EXPECT_EQ(s.web->dumpPage(), "") << "the sheet read by its @charset matches the title";
    s.web->goBack();
    ASSERT_TRUE(s.settle());
    s.web->goBack();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.web->url(), s.url("/by-header"));
    EXPECT_EQ(s.web->dumpPage(), cafe) << "the history keeps the page as it was read";
}

// The byte limit counts a page's bytes as they arrived, in their charset: a
// Japanese page of 1.4 MB in Shift_JIS, whose UTF-8 is over the 2 MiB, is
// shown, and shown again from the history; one over 2 MiB as received is
// refused with a message that says so.
TEST(WebView, APageIsHeldToTheLimitInTheBytesItArrivedIn) {
    WebScreen s;
    core::testing::expectLog("it is shown cut to");  // a page of thousands of paragraphs
    auto japanese = [](size_t paragraphs) {
        std::string row = "<p>";
        for (int word = 0; word < 9; ++word) {
            for (int i = 0; i < 11; ++i) row += "\x82\xA0";  // あ
            row += ' ';
        }
        row += "</p>\n";
        std::string page;
        for (size_t i = 0; i < paragraphs; ++i) page += row;
        return page;
    };
    const std::string within = japanese(6800), over = japanese(10000);
    ASSERT_LT(within.size(), size_t(1500000));
    ASSERT_GT(web::decodePage(within, "shift_jis").text.size(), size_t(2) << 20);
    ASSERT_GT(over.size(), size_t(2) << 20);
    for (const auto& [path, body] : {std::pair{"/within", within}, std::pair{"/over", over}})
        s.server->Get(path, [body = body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/html; charset=Shift_JIS");
        });
    s.serve("/one", kLinkPage);
    s.server.start();
    s.load("/within");
    EXPECT_EQ(s.log->take().back(), "finish");
    EXPECT_EQ(s.web->url(), s.url("/within"));
    s.load("/one");
    s.web->goBack();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take().back(), "finish") << s.log->lastError.message;
    EXPECT_EQ(s.web->url(), s.url("/within")) << "the history counts the bytes it arrived in, not its UTF-8";
    s.load("/over");
    EXPECT_EQ(s.log->take().back(), "fail WebErrorDomain 110");
    EXPECT_EQ(s.log->lastError.message, "The page is larger than 2097152 bytes as received.");
}

// The table of the option list open in the popover's (key) window.
ui::TableView* openOptionList() {
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    std::vector<ui::View*> views{window};
    while (!views.empty()) {
        ui::View* v = views.back();
        views.pop_back();
        if (auto* table = dynamic_cast<ui::TableView*>(v)) return table;
        for (const auto& child : v->subviews()) views.push_back(child.get());
    }
    return nullptr;
}

TEST(WebView, ASelectIsChosenFromItsListAndSent) {
    WebScreen s;
    s.serve("/form", R"(<body style="margin:0"><form action="/sent">
        <select name="fruit" style="display:block; width:200px; height:30px"><option value="a">Apple</option>
        <optgroup label="More"><option selected>Banana</option><option value="c">Cherry</option></optgroup></select>
        <input type="submit" name="go" value="Go" style="display:block"></form></body>)");
    s.serve("/sent", "<p>thanks</p>");
    s.server.start();
    s.load("/form");
    auto* select = dynamic_cast<ui::Button*>(s.web->formControlNamed("fruit"));
    ASSERT_TRUE(select);
    EXPECT_EQ(select->currentTitle(), "Banana  \xE2\x96\xBE");
    s.ui.frame();
    EXPECT_NE(s.ui.pixel(20, 30), 0xFFFFFFFFu)
        << "the control's face is drawn over its box (below the form's margin)";

    // A tap opens the list, the chosen option ticked; a tap on a row chooses it.
    s.ui.tap(select);
    ui::TableView* list = openOptionList();
    ASSERT_TRUE(list);
    s.ui.frame();
    EXPECT_FALSE(ui::Keyboard::shared().isUp()) << "keys move the list; the on-screen keyboard stays down";
    EXPECT_EQ(list->numberOfRowsInSection(0), 3);
    ui::TableViewCell* cherry = list->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cherry);
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 1})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);
    s.ui.tap(cherry);
    EXPECT_FALSE(openOptionList()) << "the list closes once a row is chosen";
    EXPECT_EQ(select->currentTitle(), "Cherry  \xE2\x96\xBE");

    // From the keyboard: Up twice to the first row, Return.
    s.ui.tap(select);
    ASSERT_TRUE(openOptionList());
    s.ui.key(gl::Key::Up);
    s.ui.key(gl::Key::Up);
    s.ui.key(gl::Key::Up);
    s.ui.key(gl::Key::Return);
    EXPECT_FALSE(openOptionList());
    EXPECT_EQ(select->currentTitle(), "Apple  \xE2\x96\xBE");
    // Escape closes without a choice.
    s.ui.tap(select);
    ASSERT_TRUE(openOptionList());
    s.ui.key(gl::Key::Down);
    s.ui.key(gl::Key::Escape);
    EXPECT_FALSE(openOptionList());
    EXPECT_EQ(select->currentTitle(), "Apple  \xE2\x96\xBE");

    s.log->take();
    s.ui.tap(s.web->formControlNamed("go"));
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.log->take().front(), "should 1 " + s.url("/sent?fruit=a&go=Go"))
        << "the choice is what is sent";
}

// `count` img tags for /<prefix>0.png, /<prefix>1.png, …, each with `attributes`.
std::string pictureTags(const std::string& prefix, int count, const std::string& attributes) {
    std::string tags;
    for (int i = 0; i < count; ++i)
        tags += "<img src=\"/" + prefix + std::to_string(i) + ".png\" " + attributes + ">";
    return tags;
}

TEST(WebView, ArrivalsAreGatheredAndImportsParsedOnceWithinTheirDepth) {
    core::testing::expectLog("style sheets imported deeper than");
    WebScreen s;
    std::string page = R"(<html><head><link rel="stylesheet" href="/s1.css"></head><body style="margin:0">
        <h2>hidden by the deepest sheet fetched</h2><p class="deep">shown</p>)";
    page += pictureTags("red", 12, "width=20 height=20");
    s.serve("/page", page + "</body></html>");
    // s1 imports s2 … s12 imports nothing; s8, the deepest level fetched,
    // hides h2; s9 would hide .deep.
    for (int level = 1; level <= 12; ++level) {
        std::string sheet = level < 12 ? "@import url(\"s" + std::to_string(level + 1) + ".css\");\n" : "";
        if (level == web::WebResources::kMaxImportDepth) sheet += "h2 { display: none }";
        if (level == web::WebResources::kMaxImportDepth + 1) sheet += ".deep { display: none }";
        const std::string path = "/s" + std::to_string(level) + ".css";
        s.server->Get(path, [&s, path, sheet](const httplib::Request&, httplib::Response& res) {
            s.hits.add(path);
            res.set_content(sheet, "text/css");
        });
    }
    const std::string png = redSquarePng();
    s.server->Get(R"(/red\d+\.png)", [&png](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
    s.server.start();
    s.load("/page");
    EXPECT_EQ(s.log->take(), (std::vector<std::string>{"should 5 " + s.url("/page"), "start", "finish"}));
    const std::string dump = s.web->dumpPage();
    EXPECT_EQ(dump.find("h2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("shown"), std::string::npos) << dump;
    EXPECT_EQ(s.hits["/s8.css"], 1);
    EXPECT_EQ(s.hits["/s9.css"], 0) << "imports deeper than the cap are never asked for";
    // The page built once, with all its sheets (fetched before it is
    // built), and laid out once: its pictures' sizes are given.
    EXPECT_EQ(s.web->pageWork().parses, 1u);
    EXPECT_EQ(s.web->pageWork().layouts, 1u);
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(10, 60), 0xFF0000FFu) << "the pictures drawn";
}

// The sheets a page names (linked, imported by its style elements, against
// its base) are fetched before it is built, so it is built once with them;
// a sheet whose media does not hold is never fetched. A sheet slower than
// the wait leaves the page shown without it (the page before stays until
// then) and parses it again when it comes.
TEST(WebView, StyleSheetsAreFetchedBeforeThePageIsBuilt) {
    std::atomic<bool> asked{false}, release{false};  // before the server, which its handler uses
    core::RunLoop* loop = core::RunLoop::current();
    WebScreen s;
    s.serve("/styled", R"(<html><head><base href="/css/"><link rel="stylesheet" href="a.css">
        <link rel="stylesheet" media="print" href="print.css"><style>@import "b.css";</style></head>
        <body><p class="a">a</p><p class="b">b</p><p>shown</p></body></html>)");
    s.serve("/slow", R"(<link rel="stylesheet" href="/css/slow.css"><p class="slow">late</p>)");
    auto sheet = [&s](const std::string& path, std::string css) {
        s.server->Get(path, [&s, path, css](const httplib::Request&, httplib::Response& res) {
            s.hits.add(path);
            res.set_content(css, "text/css");
        });
    };
    sheet("/css/a.css", ".a { display: none }");
    sheet("/css/b.css", ".b { display: none }");
    sheet("/css/print.css", "p { display: none }");
    s.server->Get("/css/slow.css", [&](const httplib::Request&, httplib::Response& res) {
        asked = true;
        loop->wake();
        for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content(".slow { display: none }", "text/css");
    });
    s.server.start();
    s.load("/styled");
    EXPECT_EQ(s.web->dumpPage(), "| p \"shown\"\n");
    EXPECT_EQ(s.web->pageWork().parses, 1u);
    EXPECT_EQ(s.web->pageWork().layouts, 1u);
    EXPECT_EQ(s.hits["/css/print.css"], 0);

    s.web->loadRequest(requestTo(s.url("/slow")));
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return asked.load(); }, 10));
    s.ui.clock().advance(WebView::kStyleSheetWait - 0.5);
    core::testing::runWhatIsDue();
    EXPECT_EQ(s.web->url(), s.url("/styled")) << "the page before stays while the sheet comes";
    s.ui.clock().advance(0.5);
    core::testing::runWhatIsDue();
    EXPECT_EQ(s.web->url(), s.url("/slow"));
    EXPECT_EQ(s.web->dumpPage(), "| p \"late\"\n") << "shown without the late sheet";
    EXPECT_TRUE(s.web->isLoading());
    release = true;
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.web->dumpPage(), "") << "parsed again with it";
    EXPECT_EQ(s.web->pageWork().parses, 3u);
}

// A flat square PNG of `side` pixels in `colour` (RGBA).
std::string squarePng(int side, assets::Rgba colour) {
    const assets::Bytes png =
        assets::encodePng(assets::pattern(side, side, [&](int, int) { return colour; }), side, side);
    return std::string(png.begin(), png.end());
}

// Serves `png` at every path matching `pattern` (from the server's threads,
// several at once: nothing shared is written).
void servePictures(WebScreen& s, const std::string& pattern, const std::string& png) {
    s.server->Get(pattern, [&png](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
}

// A page's pictures are decoded at the size the page draws them, and only
// those its store shows: 64 pictures of 512² drawn 40 × 40 take 64 × 1,600
// decoded pixels, not 64 × 512².
TEST(WebView, PicturesAreDecodedAtTheSizeThePageDrawsThem) {
    WebScreen s;
    std::string page = R"(<body style="margin:0"><div style="width:320px;line-height:0">)";
    page += pictureTags("p", 64, "width=40 height=40");
    s.serve("/page", page + "</div></body>");
    const std::string png = squarePng(512, {255, 0, 0, 255});
    servePictures(s, R"(/p\d+\.png)", png);
    s.server.start();
    s.load("/page");
    const WebView::PageWork work = s.web->pageWork();
    EXPECT_EQ(work.pictureDecodes, 64u);
    EXPECT_EQ(work.picturePixels, 64u * 40 * 40);
    EXPECT_EQ(work.peakPicturePixels, 64u * 40 * 40);
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(20, 20), 0xFF0000FFu) << "the first picture";
    EXPECT_EQ(s.ui.pixel(300, 300), 0xFF0000FFu) << "the last picture (8 a row, 8 rows)";
}

// The pass that measures the page's pictures waits while their files still
// come: none before a file is in, the first kPictureMeasureInterval after
// the page is shown, then at most once an interval, and at once after the
// last file (on the driver's clock).
TEST(WebView, ThePassMeasuringPicturesWaitsWhileFilesStillCome) {
    // The gates hold the files back on the server's threads; declared before
    // the server, which may still use them until it stops.
    std::mutex lock;
    std::condition_variable opened;
    int open = 1;  // files /g0.png … below this index are served
    auto openUpTo = [&](int files) {
        std::lock_guard<std::mutex> hold(lock);
        open = files;
        opened.notify_all();
    };
    WebScreen s;
    struct OpenAllAtTheEnd {
        std::function<void()> run;
        ~OpenAllAtTheEnd() { run(); }
    } atTheEnd{[&] { openUpTo(3); }};
    s.serve("/gated", R"(<body style="margin:0">)" + pictureTags("g", 3, "width=20 height=20") + "</body>");
    const std::string png = squarePng(20, {255, 0, 0, 255});
    s.server->Get(R"(/g(\d)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
        const int index = std::stoi(req.matches[1]);
        std::unique_lock<std::mutex> hold(lock);
        opened.wait(hold, [&] { return index < open; });
        res.set_content(png, "image/png");
    });
    s.server.start();
    auto measures = [&] { return s.web->pageWork().pictureMeasures; };
    auto filesIn = [&](size_t files) {
        const bool in =
            core::RunLoop::current()->runUntil([&] { return s.web->pageWork().pictureFiles >= files; }, 20);
        s.ui.clock().advance(WebView::kArrivalInterval);  // the arrivals of a frame are gathered
        core::testing::runWhatIsDue();
        return in;
    };
    s.web->loadRequest(requestTo(s.url("/gated")));
    ASSERT_TRUE(filesIn(1));
    EXPECT_EQ(measures(), 0u) << "the first file waits";
    s.ui.clock().advance(WebView::kPictureMeasureInterval - WebView::kArrivalInterval - 0.01);
    core::testing::runWhatIsDue();
    EXPECT_EQ(measures(), 0u) << "just before the interval after the page was shown";
    s.ui.clock().advance(0.01);
    core::testing::runWhatIsDue();
    EXPECT_EQ(measures(), 1u);
    openUpTo(2);
    ASSERT_TRUE(filesIn(2));
    EXPECT_EQ(measures(), 1u) << "the second file waits for the interval since the pass";
    s.ui.clock().advance(WebView::kPictureMeasureInterval);
    core::testing::runWhatIsDue();
    EXPECT_EQ(measures(), 2u);
    openUpTo(3);
    ASSERT_TRUE(filesIn(3));
    EXPECT_EQ(measures(), 3u) << "the last file at once";
    ASSERT_TRUE(core::RunLoop::current()->runUntil([&] { return !s.web->isLoading(); }, 20));
    EXPECT_EQ(measures(), 3u);
    EXPECT_EQ(s.web->pageWork().pictureDecodes, 3u);
}

// A picture's file lays the page out again only when the layout reads its
// size (an image given no width or height); one the page sizes is only
// decoded and drawn.
TEST(WebView, OnlyPicturesTheLayoutSizesByLayThePageOutAgain) {
    WebScreen s;
    std::string sized = R"(<body style="margin:0;line-height:0">)";
    for (int i = 0; i < 12; ++i) sized += "<img src=\"/s" + std::to_string(i) + ".png\" width=20 height=20>";
    s.serve("/sized", sized + "</body>");
    s.serve("/open", R"(<body style="margin:0"><img src="/s0.png" style="display:block">
        <div style="height:10px;background:#00f"></div></body>)");
    const std::string png = squarePng(20, {255, 0, 0, 255});
    servePictures(s, R"(/s\d+\.png)", png);
    s.server.start();
    s.load("/sized");
    EXPECT_EQ(s.web->pageWork().layouts, 1u);
    EXPECT_EQ(s.web->pageWork().pictureDecodes, 12u);
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(230, 10), 0xFF0000FFu) << "the twelfth picture";
    s.load("/open");
    EXPECT_EQ(s.web->pageWork().layouts, 3u) << "laid out when the page came and for its picture";
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(s.ui.pixel(10, 25), 0x0000FFFFu) << "the block below the picture's own height";
}

// A page of many large pictures at their own size: its decoded pictures
// stay within the budget; each picture past it stays missing and is logged
// once, however often the page is laid out again; the pictures the store
// never shows are never decoded.
TEST(WebView, PicturesPastThePagesBudgetStayMissingAndAreLoggedOnce) {
    WebScreen s;
    std::string page = R"(<body style="margin:0">)";
    page += pictureTags("p", 64, R"(style="display:block")");
    s.serve("/page", page + "</body>");
    const std::string png = squarePng(1024, {0, 0, 255, 255});
    servePictures(s, R"(/p\d+\.png)", png);
    s.server.start();
    const size_t budget = 3 * 1024 * 1024;
    s.web->setPictureBudget(budget);
    core::LogCapture log{"budget", "it is shown cut to 1024 x 8192"};
    s.load("/page");
    s.web->setFrame(gfx::makeRect(0, 0, 300, 480));  // laid out again
    s.web->layoutSubviews();
    ASSERT_TRUE(s.settle());
    const WebView::PageWork work = s.web->pageWork();
    EXPECT_EQ(work.pictureDecodes, 3u);
    EXPECT_LE(work.peakPicturePixels, budget);
    // The store (1,024 wide, 8 Mi pixels) shows pictures 0 to 7: 3 are
    // decoded, 5 are past the budget, each logged once; the other 56 are
    // never decoded nor logged.
    size_t drawn = 0;
    for (int i = 0; i < 64; ++i) {
        const std::string name = "/p" + std::to_string(i) + ".png ";
        size_t lines = 0;
        for (const std::string& line : log.lines())
            if (line.find(name) != std::string::npos && line.find("budget") != std::string::npos) ++lines;
        if (i >= 8) {
            EXPECT_EQ(lines, 0u) << name;
            continue;
        }
        s.web->scrollView()->setContentOffset({0, float(i * 1024 + 100)});
        s.ui.frame();
        const bool shown = s.ui.pixel(100, 100) == 0x0000FFFFu;
        drawn += shown;
        EXPECT_EQ(lines, shown ? 0u : 1u) << name;
        if (!shown) {
            EXPECT_EQ(s.ui.pixel(100, 100), 0xFFFFFFFFu) << name << " is missing";
        }
    }
    EXPECT_EQ(drawn, 3u);
}

// GIFs whose first frame outgrows their 1 × 1 screen (4096² frames of some
// 12 KB each) are refused from their frame descriptors as their files
// arrive: none is decoded, each is logged once, and the budget, charged by
// the header, is never passed by what a decode makes.
TEST(WebView, GifsWhoseFrameOutgrowsTheirScreenAreRefusedBeforeAnyDecode) {
    WebScreen s;
    s.serve("/page", R"(<body style="margin:0">)" + pictureTags("h", 4, R"(width=40 height=40)") + "</body>");
    const std::string gif = gfx::testing::gifWithFrame(1, 1, 0, 0, 4096, 4096);
    servePictures(s, R"(/h\d\.png)", gif);
    s.server.start();
    core::LogCapture log{"reaches past its screen of 1 x 1 pixels; it is left out"};
    s.load("/page");
    const WebView::PageWork work = s.web->pageWork();
    EXPECT_EQ(work.pictureDecodes, 0u);
    EXPECT_EQ(work.peakPicturePixels, 0u);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "/h" + std::to_string(i) + ".png: ";
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [&](const std::string& line) {
                                    return line.find(name) != std::string::npos &&
                                           line.find(
                                               "reaches past its screen of 1 x 1 pixels; it is left "
                                               "out") != std::string::npos;
                                }),
                  1)
            << name;
    }
}

// A GIF cut short in its frame's data shows the rows that arrived, the rest
// of its box the page's own background, as browsers show it.
TEST(WebView, AGifCutShortShowsTheRowsThatArrived) {
    WebScreen s;
    s.serve("/page", R"(<body style="margin:0"><img src="/cut.gif" width=64 height=64 style="display:block">
        </body>)");
    assets::GifFrame frame;
    frame.width = 64, frame.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) frame.indices.push_back(assets::noiseIndex(x, y, 2));
    const assets::Bytes whole = assets::encodeGif(64, 64, {{255, 0, 0, 255}, {0, 0, 255, 255}}, {frame});
    const std::string cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    servePictures(s, "/cut.gif", cut);
    s.server.start();
    core::LogCapture log{"Image: GIF: the file is cut short after"};
    s.load("/page");
    s.ui.frame();
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.ui.pixel(float(x) + 0.5f, 2.5f), assets::noiseIndex(x, 2, 2) ? 0x0000FFFFu : 0xFF0000FFu)
            << x << ": the first rows arrived";
    EXPECT_EQ(s.ui.pixel(2, 62), 0xFFFFFFFFu) << "the last rows did not";
    EXPECT_TRUE(log.contains("Image: GIF: the file is cut short after"));
    EXPECT_EQ(s.web->pageWork().peakPicturePixels, 64u * 64u) << "charged like a whole picture";
}

// Decoding runs on worker threads: the decoder's own complaint about a
// broken file is made off the main thread, and the pixels of the good
// picture reach the page through the main loop.
TEST(WebView, PicturesAreDecodedOffTheMainThread) {
    WebScreen s;
    s.serve("/page", R"(<body style="margin:0"><img src="/good.png" width=40 height=40 style="display:block">
        <img src="/broken.png" width=40 height=40></body>)");
    const std::string good = squarePng(64, {0, 200, 0, 255});
    std::string broken = good;
    broken.replace(broken.size() / 2, 16,
                   std::string(16, 'x'));  // the compressed pixels spoilt, the header whole
    servePictures(s, "/good.png", good);
    servePictures(s, "/broken.png", broken);
    s.server.start();
    core::LogCapture log{"Image: cannot decode"};
    s.load("/page");
    bool decoderComplained = false;
    for (size_t i = 0; i < log.lines().size(); ++i)
        if (log.lines()[i].find("Image: cannot decode") != std::string::npos) {
            decoderComplained = true;
            EXPECT_FALSE(log.loggedOnTheMainThread(i)) << log.lines()[i];
        }
    EXPECT_TRUE(decoderComplained);
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(20, 20), 0x00C800FFu) << "the good picture arrived through the loop";
}

// A page left, or a view closed, while its pictures decode: the late
// results are dropped, never delivered to what is gone or to the next page,
// and the decodes under way do not keep the view alive.
TEST(WebView, APageLeftOrClosedWhilePicturesDecodeIsSafe) {
    WebScreen s;
    std::string page = R"(<body style="margin:0">)";
    page += pictureTags("q", 8, R"(style="display:block")");
    s.serve("/pictures", page + "</body>");
    s.serve("/plain", "<p>plain</p>");
    const std::string png = squarePng(600, {0, 0, 0, 255});
    servePictures(s, R"(/q\d+\.png)", png);
    s.server.start();
    // The decodes of the page shown, once they are under way.
    auto decoding = [&]() -> core::Ref<core::OperationQueue> {
        if (!core::RunLoop::current()->runUntil([&] { return s.web->pageWork().pictureDecodes > 0; }, 20))
            return nullptr;
        core::Ref<core::OperationQueue> decoder = s.web->pictureDecoder();
        EXPECT_TRUE(decoder && decoder->operationCount() > 0) << "the decodes ended before the page went";
        return decoder;
    };
    // Every decode returned, and the completions they posted have run.
    auto ended = [](core::OperationQueue& decoder) {
        decoder.waitUntilAllOperationsAreFinished();
        core::testing::runWhatIsDue();
    };
    s.web->loadRequest(requestTo(s.url("/pictures")));
    core::Ref<core::OperationQueue> old = decoding();
    ASSERT_TRUE(old);
    s.load("/plain");
    ended(*old);
    EXPECT_EQ(s.web->pageWork().pictureDecodes, 0u);
    EXPECT_EQ(s.web->pageWork().picturePixels, 0u);
    EXPECT_EQ(s.web->dumpPage(), "| p \"plain\"\n");

    s.web->loadRequest(requestTo(s.url("/pictures")));
    core::Ref<core::OperationQueue> closing = decoding();
    ASSERT_TRUE(closing);
    const core::Weak<WebView> view(s.web.get());
    s.web->removeFromSuperview();
    s.web = nullptr;  // the view goes with its decodes under way
    EXPECT_FALSE(view.lock()) << "the decodes under way keep the view alive";
    ended(*closing);  // their completions find it gone
}

TEST(WebView, WidePagesScaleToFitAndTallOnesAreCut) {
    core::testing::expectLog("it is shown cut to");
    WebScreen s;
    s.serve("/wide", R"(<body style="margin:0"><div style="width:640px;height:100px">wide</div></body>)");
    s.serve("/tall", R"(<body style="margin:0"><div style="height:10000px">tall</div></body>)");
    s.serve("/vast",
            R"(<body style="margin:0"><div style="width:16000px;height:9000px;background:#0a0">vast</div>
        <p>after</p></body>)");
    s.server.start();
    s.load("/wide");
    auto* page = dynamic_cast<web::PageView*>(s.web->scrollView()->subviews().front().get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame().size.width, 640);
    s.web->setScalesPageToFit(true);
    EXPECT_EQ(page->frame().size.width, 320);
    EXPECT_FLOAT_EQ(page->zoom(), 0.5f);
    s.load("/tall");
    EXPECT_EQ(page->frame().size.height, WebView::kMaxPageHeight);
    EXPECT_EQ(s.web->scrollView()->contentSize().height, WebView::kMaxPageHeight);

    // A long page laid out 640 wide and shown at half its size is built in
    // part, down to twice the cut in its own pixels: its store is as tall
    // as the whole page's, with text at its foot.
    std::string paragraphs;
    for (const web::testing::SampleBlock& block : web::testing::longPageBlocks(400))
        paragraphs += "<p>" + block.text + "</p>\n";
    s.serve("/long", R"(<html><head><meta name="viewport" content="width=640"></head><body>)" + paragraphs +
                         "</body></html>");
    s.load("/long");
    ASSERT_TRUE(s.web->document());
    EXPECT_FALSE(s.web->document()->isWhole());
    EXPECT_FLOAT_EQ(page->zoom(), 0.5f);
    EXPECT_EQ(page->frame().size.height, WebView::kMaxPageHeight);
    EXPECT_EQ(s.web->scrollView()->contentSize().height, WebView::kMaxPageHeight);
    s.web->scrollView()->setContentOffset({0, WebView::kMaxPageHeight - 480});
    s.ui.frame();
    int ink = 0;
    for (float y = 380; y < 480; ++y)
        for (float x = 0; x < 320; ++x) ink += s.ui.pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(ink, 200) << "text at the foot of the store";

    // A page as wide as it likes is cut by side and by area, never stored whole.
    s.web->setScalesPageToFit(false);
    s.load("/vast");
    const gfx::Size stored = page->frame().size;
    EXPECT_EQ(stored.width, WebView::kMaxPageWidth);
    EXPECT_LE(stored.width * stored.height, WebView::kMaxPagePixels);
    EXPECT_GT(stored.height, 480);
    EXPECT_EQ(s.web->scrollView()->contentSize(), stored);
}

// Media queries follow the view: every change of its width, height or
// orientation decides them again. A page whose lists decide otherwise is
// built again for the new size; one whose lists decide alike is only laid
// out again. A viewport meta's width, scaled to fit, is what they see.
TEST(WebView, MediaQueriesFollowTheViewsSize) {
    WebScreen s;
    const std::string head = R"(<style>
        @media (max-width: 599px) { .wide { display: none } }
        @media (min-width: 600px) { .narrow { display: none } }
        @media (orientation: landscape) { .upright { display: none } }
        @media (max-height: 399px) { .roomy { display: none } }
        </style>)";
    const std::string body = R"(<body><p class="narrow">narrow</p><p class="wide">wide</p>
        <p class="upright">upright</p><p class="roomy">roomy</p></body>)";
    auto shown = [&] {
        std::string words;
        for (const char* word : {"narrow", "wide", "upright", "roomy"})
            if (s.web->dumpPage().find(std::string("\"") + word + "\"") != std::string::npos)
                words += std::string(words.empty() ? "" : " ") + word;
        return words;
    };
    s.web->loadHTMLString("<html><head>" + head + "</head>" + body + "</html>", "https://api.zz.test/m.html");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(shown(), "narrow upright roomy");
    const struct {
        const char* what;
        gfx::Size size;
        const char* shown;
        bool builtAgain;
    } steps[] = {
        {"a bar shown", {320, 380}, "narrow upright", true},
        {"turned", {480, 320}, "narrow", true},
        {"wide", {800, 600}, "wide roomy", true},
        {"wider, deciding alike", {820, 600}, "wide roomy", false},
        {"back", {320, 480}, "narrow upright roomy", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const WebView::PageWork before = s.web->pageWork();
        s.web->setFrame(gfx::Rect{{0, 0}, step.size});
        s.web->layoutSubviews();
        ASSERT_TRUE(s.settle());
        EXPECT_EQ(shown(), step.shown);
        EXPECT_EQ(s.web->document()->viewport(), step.size);
        EXPECT_EQ(s.web->pageWork().parses, before.parses + (step.builtAgain ? 1 : 0));
        EXPECT_GT(s.web->pageWork().layouts, before.layouts);
    }

    // 980 wide, scaled to fit a 320 x 480 view: 980 x 1,470 page pixels.
    s.web->setScalesPageToFit(true);
    s.web->loadHTMLString(
        R"(<html><head><meta name="viewport" content="width=980">)" + head + "</head>" + body + "</html>",
        "https://api.zz.test/v.html");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(shown(), "wide upright roomy");
    EXPECT_EQ(s.web->document()->viewport(), (gfx::Size{980, 1470}));
    EXPECT_EQ(s.web->document()->contentSize().width, 980);
    s.web->setScalesPageToFit(false);
    EXPECT_EQ(shown(), "narrow upright roomy");
}

}  // namespace

// Page after page in one view draws over one store and one texture: they
// are made for the tallest page and grow only for a taller one; a shorter
// page clears the part it draws over once and is sent there, and nothing of
// the taller page shows below it. A compositor made anew (its GL context
// gone with the old one) makes the store again in its own context.
TEST(WebView, PageAfterPageDrawsOverOneStoreAndTexture) {
    core::testing::expectLog("it is shown cut to");
    WebScreen s;
    s.serve("/tall",
            R"(<body style="margin:0;background:#000"><div style="height:10000px">tall</div></body>)");
    s.serve("/short",
            R"(<body style="margin:0"><div style="height:300px;background:#00c800">short</div></body>)");
    s.serve("/middle",
            R"(<body style="margin:0"><div style="height:2000px;background:#00c800">mid</div></body>)");
    s.server.start();
    auto* page = dynamic_cast<web::PageView*>(s.web->scrollView()->subviews().front().get());
    ASSERT_TRUE(page);
    s.ui.frame();
    const uint32_t underNoPage = s.ui.pixel(10, 400);

    using Work = ui::Compositor::StoreWork;
    auto drawn = [&](const std::string& path) {
        const Work before = s.ui.compositor().storeWork();
        s.load(path);
        s.ui.frame();
        const Work after = s.ui.compositor().storeWork();
        return Work{after.bitmapBytesMade - before.bitmapBytesMade,
                    after.textureBytesMade - before.textureBytesMade,
                    after.bytesCleared - before.bytesCleared, after.bytesUploaded - before.bytesUploaded};
    };
    // The bytes of the page's store at the frame's scale.
    auto storeBytes = [&] {
        const float scale = s.ui.compositor().letterboxScale();
        return uint64_t(std::ceil(page->frame().size.width * scale - 0.001f)) *
               uint64_t(std::ceil(page->frame().size.height * scale - 0.001f)) * 4;
    };

    const Work tall = drawn("/tall");
    ASSERT_EQ(page->frame().size.height, WebView::kMaxPageHeight);
    const uint64_t tallBytes = storeBytes();
    EXPECT_EQ(tall.bitmapBytesMade, tallBytes);
    EXPECT_EQ(tall.textureBytesMade, tallBytes);
    EXPECT_EQ(tall.bytesCleared, tallBytes) << "once";
    EXPECT_EQ(s.ui.pixel(10, 400), 0x000000FFu);

    for (const char* shorter : {"/short", "/middle", "/short"}) {
        SCOPED_TRACE(shorter);
        const Work work = drawn(shorter);
        const uint64_t bytes = storeBytes();
        ASSERT_LT(bytes, tallBytes);
        EXPECT_EQ(work.bitmapBytesMade, 0u) << "the tall page's memory drawn over";
        EXPECT_EQ(work.textureBytesMade, 0u) << "the tall page's texture updated";
        EXPECT_EQ(work.bytesCleared, bytes) << "once, where the page draws";
        EXPECT_GE(work.bytesUploaded, bytes);
        EXPECT_LE(work.bytesUploaded, bytes + bytes / 100) << "the page and its repeated edge";
        EXPECT_EQ(s.ui.pixel(10, 100), 0x00C800FFu);
    }
    EXPECT_EQ(s.ui.pixel(10, 400), underNoPage) << "nothing of the tall page below the short one";

    ui::Compositor::reset();
    const Work remade = drawn("/middle");
    EXPECT_EQ(remade.bitmapBytesMade, storeBytes());
    EXPECT_EQ(remade.textureBytesMade, storeBytes());
    EXPECT_EQ(s.ui.pixel(10, 400), 0x00C800FFu);
}
