// The application's lifecycle events: each one is posted on the default
// notification centre under its own name, without a sender; the desktop's
// low-memory warning and the end of a sleep (on a private system bus) post
// the memory warning and the significant time change.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/desktop/testing/EventsStandIn.h"
#include "platform/ui/views/Application.h"

using ui::Application;
using ui::LifecycleEvent;

namespace {

TEST(UiLifecycle, PostsEachEventUnderItsName) {
    struct Case {
        LifecycleEvent event;
        const char* name;
    } cases[] = {
        {LifecycleEvent::WillResignActive, core::kApplicationWillResignActiveNotification},
        {LifecycleEvent::DidBecomeActive, core::kApplicationDidBecomeActiveNotification},
        {LifecycleEvent::WillTerminate, core::kApplicationWillTerminateNotification},
        {LifecycleEvent::DidEnterBackground, core::kApplicationDidEnterBackgroundNotification},
        {LifecycleEvent::WillEnterForeground, core::kApplicationWillEnterForegroundNotification},
        {LifecycleEvent::DidReceiveMemoryWarning, core::kApplicationDidReceiveMemoryWarningNotification},
        {LifecycleEvent::SignificantTimeChange, core::kApplicationSignificantTimeChangeNotification},
    };
    std::vector<std::string> heard;
    core::Ref<core::Object> all =
        core::NotificationCenter::defaultCenter().addObserverForName("", nullptr, [&](core::Notification* n) {
            EXPECT_EQ(n->object(), nullptr);
            EXPECT_TRUE(n->userInfo().isNull());
            heard.push_back(n->name());
        });
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(Application::notificationName(c.event)), c.name);
        heard.clear();
        Application::sharedApplication().post(c.event);
        EXPECT_EQ(heard, std::vector<std::string>{c.name});
        names.insert(c.name);
    }
    EXPECT_EQ(names.size(), std::size(cases)) << "every event has a name of its own";
}

// Alone in its process: the application keeps its watch for good, and GIO
// its memory monitor.
TEST(UiLifecycle, TheDesktopsLowMemoryAndResumingFromSleepArePostedOnTheMainLoop) {
    VT_RUN_ALONE();
    core::RunLoop::initMain();
    desktop::testing::EventsStandIn services;
    std::vector<std::string> heard;
    auto& center = core::NotificationCenter::defaultCenter();
    core::Ref<core::Object> memory =
        center.addObserverForName(core::kApplicationDidReceiveMemoryWarningNotification, nullptr,
                                  [&](core::Notification* n) { heard.push_back(n->name()); });
    core::Ref<core::Object> clock =
        center.addObserverForName(core::kApplicationSignificantTimeChangeNotification, nullptr,
                                  [&](core::Notification* n) { heard.push_back(n->name()); });
    Application& application = Application::sharedApplication();
    application.watchDesktopEvents();
    application.watchDesktopEvents();  // once for good
    ASSERT_TRUE(application.isWatchingDesktopEvents());
    // A signal sent before the watch has found the service is lost: sent
    // again every 50 ms until heard (10 s at most).
    const auto sendUntilHeard = [&](const std::function<void()>& send) {
        heard.clear();
        for (int i = 0; i < 200 && heard.empty(); ++i) {
            send();
            core::RunLoop::main()->runUntil([&] { return !heard.empty(); }, 0.05);
        }
        return heard.empty() ? std::string() : heard.front();
    };
    EXPECT_EQ(sendUntilHeard([&] { services.warnLowMemory(255); }),
              core::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(sendUntilHeard([&] { services.prepareForSleep(false); }),
              core::kApplicationSignificantTimeChangeNotification);
}

}  // namespace
