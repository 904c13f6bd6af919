// The application's lifecycle events: each one is posted on the default
// notification centre under its own name, without a sender.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"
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

}  // namespace
