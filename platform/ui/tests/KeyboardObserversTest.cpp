// The keyboard's show/hide pair held for one owner: members with and without
// the user info, replacing and stopping, and an owner gone before the
// announcement.
#include "platform/ui/text/KeyboardObservers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/views/Notifications.h"

namespace {

class KeyboardWatcher : public core::Object {
public:
    void willShow(const core::Value& userInfo) { calls.push_back("show " + userInfo.asString().str()); }
    void willHide() { calls.push_back("hide"); }

    ui::KeyboardObservers keyboard;
    std::vector<std::string> calls;
};

void announce(const char* name, const std::string& from) {
    core::NotificationCenter::defaultCenter().postNotificationName(name, nullptr, core::Value(from));
}

TEST(KeyboardObservers, DeliverToTheOwnersMembersUntilStopped) {
    core::Ref<KeyboardWatcher> watcher(new KeyboardWatcher);
    EXPECT_FALSE(watcher->keyboard.isObserving());
    watcher->keyboard.start(watcher.get(), &KeyboardWatcher::willShow, &KeyboardWatcher::willHide);
    EXPECT_TRUE(watcher->keyboard.isObserving());
    announce(ui::kKeyboardWillShowNotification, "up");
    announce(ui::kKeyboardWillHideNotification, "down");
    // Starting again replaces the pair: one call per announcement, not two.
    watcher->keyboard.start(watcher.get(), &KeyboardWatcher::willShow, &KeyboardWatcher::willHide);
    announce(ui::kKeyboardWillShowNotification, "again");
    watcher->keyboard.stop();
    EXPECT_FALSE(watcher->keyboard.isObserving());
    announce(ui::kKeyboardWillShowNotification, "stopped");
    EXPECT_EQ(watcher->calls, (std::vector<std::string>{"show up", "hide", "show again"}));
}

TEST(KeyboardObservers, AnOwnerGoneIsNotCalledAndLambdasWork) {
    ui::KeyboardObservers outlived;
    int calls = 0;
    {
        core::Ref<KeyboardWatcher> watcher(new KeyboardWatcher);
        outlived.start(
            watcher.get(), [&calls](KeyboardWatcher&) { ++calls; }, [&calls](KeyboardWatcher&) { ++calls; });
        announce(ui::kKeyboardWillShowNotification, "");
        EXPECT_EQ(calls, 1);
    }
    // The holder outlived its owner: the announcement finds no one to call.
    announce(ui::kKeyboardWillHideNotification, "");
    EXPECT_EQ(calls, 1);
}

}  // namespace
