// The application's small services: which URLs may be opened, the
// network-activity count, remote notifications' one "not available", and
// window changes posted as lifecycle events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/views/Application.h"

using ui::Application;

TEST(UiApplicationServices, OnlyWebURLsAreOpenedAndEachIsRecorded) {
    Application& app = Application::sharedApplication();
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"http://example.com/help", true},
        {"HTTPS://example.com/?q=a&b=c", true},
        {"https://", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http:/example.com", false},
        {"http://example.com/a b", false},       // a blank could split the argument
        {"http://example.com/\n--flag", false},  // so could a line break
        {"-http://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const size_t before = app.openedURLs().size();
        core::LogCapture log{"openURL refused a URL that is not http(s)"};
        EXPECT_EQ(app.openURL(c.url), c.accepted);  // headless: recorded, nothing started
        EXPECT_EQ(app.openedURLs().size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_EQ(app.openedURLs().back(), c.url);
        }
        EXPECT_EQ(log.lines().empty(), c.accepted);
    }
}

// The URL reaches the opener as one argument, characters a shell would act
// on included, and the opener's process is reaped once it ends.
TEST(UiApplicationServices, AnAcceptedUrlStartsTheOpenerWithItAsItsOneArgument) {
    core::testing::TempDir dir;
    const std::string opener = dir.file("opener"), out = dir.file("arguments");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << out << ".partial && mv " << out
                          << ".partial " << out << "\n";
    ::chmod(opener.c_str(), 0755);
    Application& app = Application::sharedApplication();
    app.setURLOpener(opener);
    const std::string url = "https://example.test/a?q=$(touch${IFS}pwned)&b=`id`;c|d";
    EXPECT_TRUE(app.openURL(url));
    app.setURLOpener("");
    std::string text;
    for (int i = 0; i < 20000 && text.empty(); ++i) {  // the opener writes once, at its end
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (text.empty()) ::usleep(1000);
    }
    EXPECT_EQ(text, "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
    // The ended opener does not stay behind as a zombie child: once it has
    // written its file it exits and is reaped, and then no child of this
    // process is left in any state (a check for zombies alone could pass
    // while the opener still runs and become one just after).
    auto childProcesses = [] {
        int children = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const size_t close = line.rfind(')');
            if (close == std::string::npos || close + 4 > line.size()) continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            long parent = 0;
            rest >> state >> parent;
            children += parent == ::getpid();
        }
        return children;
    };
    for (int i = 0; i < 20000 && childProcesses() > 0; ++i) ::usleep(1000);
    EXPECT_EQ(childProcesses(), 0);
}

TEST(UiApplicationServices, TheActivityIndicatorCountsOverlappingRequests) {
    Application& app = Application::sharedApplication();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    app.setNetworkActivityIndicatorVisible(true);
    app.setNetworkActivityIndicatorVisible(true);
    app.setNetworkActivityIndicatorVisible(false);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());  // one request still runs
    app.setNetworkActivityIndicatorVisible(false);
    app.setNetworkActivityIndicatorVisible(false);  // one hide too many is ignored
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    app.setNetworkActivityIndicatorVisible(false);
}

// Each request is refused with its line (a flag of the process would say it
// to the first test only).
TEST(UiApplicationServices, RemoteNotificationsAreRecordedAndEachRequestRefused) {
    Application& app = Application::sharedApplication();
    core::LogCapture log{"ui: remote notifications are not available"};
    app.registerForRemoteNotificationTypes(7);
    app.registerForRemoteNotificationTypes(3);
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 3u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>(2, "ui: remote notifications are not available")));
}

TEST(UiApplicationServices, WindowChangesPostTheLifecycleEvents) {
    struct Case {
        gl::WindowEvent event;
        const char* name;
    };
    const Case cases[] = {
        {gl::WindowEvent::FocusLost, core::kApplicationWillResignActiveNotification},
        {gl::WindowEvent::FocusGained, core::kApplicationDidBecomeActiveNotification},
        {gl::WindowEvent::Minimized, core::kApplicationDidEnterBackgroundNotification},
        {gl::WindowEvent::Restored, core::kApplicationWillEnterForegroundNotification},
    };
    std::vector<std::string> heard;
    core::Ref<core::Object> token = core::NotificationCenter::defaultCenter().addObserverForName(
        "", nullptr, [&](core::Notification* n) { heard.push_back(n->name()); });
    for (const Case& c : cases) {
        heard.clear();
        EXPECT_TRUE(Application::sharedApplication().handleInput(c.event));
        EXPECT_EQ(heard, (std::vector<std::string>{c.name}));
    }
    core::NotificationCenter::defaultCenter().removeObserver(token);
}
