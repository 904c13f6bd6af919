#pragma once
// The social and account services against the local test server: the
// client signed in as the seeded user 1 ("Tester") with a recording front
// object (LoggedInClient), a recording client context, and the helpers that
// check one request's method, path and parameters in the server's log.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/client/front/OFClientServices.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/net/OFProvider.h"
#include "online/client/net/OFService.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFUser.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/client/testing/TestContext.h"
#include "online/services/social/OFGameProfileRecords.h"

namespace socialtesting {

// Answers from its fields and records the screens, banners and bootstrap
// hooks the services ask for (its own OFClientScreens).
class RecordingContext : public clienttesting::TestContext, public OFClientScreens {
public:
    RecordingContext() {
        appId = "1";
        userId = "1";
        online = true;
    }
    OFClientScreens* screens() override { return this; }
    bool isLargeScreen() override { return largeScreen; }
    bool isInLandscapeMode() override { return landscape; }
    void addBootstrapDelegates(std::function<void(std::function<void()>)> succeeded,
                               std::function<void()> failed) override {
        bootstrapSucceeded.push_back(std::move(succeeded));
        bootstrapFailed.push_back(std::move(failed));
    }
    std::string deviceIdentifier() override { return "device-1"; }
    double lastAnnouncementDate() override { return lastAnnouncement; }
    void setLastAnnouncementDate(double seconds) override {
        calls.push_back("last-seen:" + std::to_string(static_cast<long long>(seconds)));
        lastAnnouncement = seconds;
    }
    unsigned unviewedChallengesCount() override { return unviewed; }
    unsigned pendingFriendsCount() override { return pendingFriends; }
    unsigned unreadInboxTotal() override { return unreadInbox; }
    bool lastLoggedInUserHadFriendsOnBootup() override { return hadFriends; }
    bool userAllowsNotifications() override { return allowsNotifications; }
    void launchDashboard(const std::string& tab, const std::vector<OFScreenRequest>& screens) override {
        std::string line = "dashboard:" + tab;
        for (const auto& s : screens) line += " " + describe(s);
        calls.push_back(line);
    }
    void presentModal(const OFScreenRequest& screen) override {
        calls.push_back("modal:" + describe(screen));
        lastModal = screen;
    }
    void showBackgroundNotice(const OFNotificationData& notice, int type, bool success) override {
        calls.push_back("notice:" + notice.notificationText() + " " +
                        std::to_string(notice.notificationCategory()) + "/" + std::to_string(type) +
                        (success ? " success" : " failure"));
    }
    void showAchievementNotice(OFResource* achievement, const std::string& title, double percent) override {
        calls.push_back("achievement:" + (achievement ? achievement->resourceId().value_or("") : "none") +
                        ":" + title + ":" + std::to_string(static_cast<int>(percent)));
    }
    void showChallengeNotice(core::Object& challengeToUser) override {
        calls.push_back("challenge-banner");
        noticed = core::keepAlive(&challengeToUser);
    }

    void openInviteTypeModal(const std::string& identifier) override {
        calls.push_back("invite-type-modal:" + identifier);
    }
    void launchSocialNotification(const std::string& text, const std::string& original,
                                  const std::string& image, const std::string& url) override {
        calls.push_back("social-page:" + text + "|" + original + "|" + image + "|" + url);
    }
    void socialNotificationSent(bool succeeded) override {
        calls.push_back(succeeded ? "social-sent" : "social-failed");
    }
    void showActionSheet(const std::string& title, const std::string& cancelTitle,
                         const std::string& destructiveTitle, std::function<void(int)> chosen) override {
        calls.push_back("sheet:" + title + " [" + destructiveTitle + "] [" + cancelTitle + "]");
        sheet = std::move(chosen);
    }

    // "Name{key=value,…}" with the values in key order, then the records
    // as "key=#id".
    static std::string describe(const OFScreenRequest& s) {
        std::string out = s.controllerName + "{";
        bool first = true;
        const auto add = [&](const std::string& key, const std::string& value) {
            out += (first ? "" : ",") + key + "=" + value;
            first = false;
        };
        for (const auto& [k, v] : s.values) add(k, v);
        for (const auto& [k, record] : s.records) {
            const auto* resource = dynamic_cast<const OFResource*>(record.get());
            add(k, "#" + (resource ? resource->resourceId().value_or("") : std::string()));
        }
        return out + "}";
    }

    OFScreenRequest lastModal;  // the last presentModal's request
    bool largeScreen = false, landscape = false;
    unsigned unviewed = 0, pendingFriends = 0, unreadInbox = 0;
    bool hadFriends = false, allowsNotifications = true;
    std::vector<std::string> calls;
    std::vector<std::function<void(std::function<void()>)>> bootstrapSucceeded;
    std::vector<std::function<void()>> bootstrapFailed;
    core::Ref<core::Object> noticed;
    double lastAnnouncement = -62135596800.0;  // the distant past
    std::function<void(int)> sheet;            // the action sheet shown last
};

using Params = std::vector<std::pair<std::string, std::string>>;

// Signed in as the seeded user 1 ("Tester").
class SocialNet : public clienttesting::LoggedInClient {
protected:
    int signedInUser() override { return 1; }

    // This fixture's provider and front with its recording context.
    OFServiceParts parts() { return {*m_provider, m_front, context}; }
    // A service of type S made on this fixture's parts.
    template <class S>
    core::Ref<S> start() {
        return S::make(parts());
    }
    // As start(), and the running S for the records' class operations
    // (OFClientServices::get) until the test ends.
    template <class S>
    core::Ref<S> startRegistered() {
        return registerRunning(start<S>());
    }

    // The operation's own parameters in arrival order: without the OAuth
    // ones, the client facts and session id every signed request carries,
    // the method emulation and the file parts' signatures.
    static Params plainParams(const testserver::LogEntry& e) {
        auto own = [](const std::string& name) {
            return name.rfind("oauth_", 0) != 0 && name.rfind("info_client_", 0) != 0 &&
                   name != "session_id" && name != "_method" && !name.ends_with("_signature");
        };
        Params out;
        for (const auto& [name, value] : e.request.params)
            if (own(name)) out.emplace_back(name, value);
        for (const auto& part : e.request.parts)
            if (!part.filename && own(part.name)) out.emplace_back(part.name, part.bytes);
        return out;
    }
    // The one request the server logged since `from` (its index).
    testserver::LogEntry lastRequest(size_t from) {
        auto entries = srv().log().entries();
        EXPECT_EQ(entries.size(), from + 1) << srv().log().transcript();
        return entries.empty() ? testserver::LogEntry{} : entries.back();
    }
    static OFPaginatedSeries* series(const kernelnet::Recorder& r) {
        return dynamic_cast<OFPaginatedSeries*>(r.last.get());
    }

    RecordingContext context;
};

}  // namespace socialtesting
