#pragma once
// The one entry point for status banners: plain notices, notices bound to a
// request in flight, unlocked achievements, received challenges and the
// server's own notifications.
//
// Each banner is offered to the game's notification delegate first
// (allowed -> window -> will-show -> view; refused -> disallowed). Banners
// are dropped while the dashboard hub is open and refused while the client
// is disabled. A refused request banner still starts its request. The
// dispatcher keeps no queue: overlapping banners lie on top of each other.
// It keeps one pending default notice, shown (once) after a request
// succeeds unless a server notification took its place.
//
// What it asks of the client goes through its OFNotificationHost, given when
// it is made (without one, the built-in answers: hub closed, enabled,
// position 1, portrait, the key window or else the first, no delegate).
// There is no process-wide dispatcher: the dashboard's installation, which
// the running client owns, has the game's (OFDashboardInstallation::
// notifications(), with the dashboard as host) and hands it to the front's
// presenters; scenes, benchmarks and tests make their own with their host.
//
// Ownership: the dispatcher and every banner it shows share its host, so a
// banner still sliding after its dispatcher has gone asks a live host. The
// host's delegate must outlive the host's answers. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "online/client/front/OFDelegatesContainer.h"
#include "online/client/net/OFNotificationData.h"
#include "platform/core/Ref.h"
#include "platform/ui/views/View.h"

class OAuthAPIRequestLoader;
class OFServerNotification;
class OFReceivedChallengeNotificationData;
class OFUnlockedAchievementNotificationData;

// Status pictures: none (success) and the failure icon.
inline constexpr const char* OFNotificationStatusSuccess = "";
inline constexpr const char* OFNotificationStatusFailure = "ZaruZudivStatusIconNotificationFailure.png";

class OFNotificationHost {
public:
    virtual bool isDashboardHubOpen() = 0;
    virtual bool isDisabled() = 0;
    // The window banners are added to; null: none is shown.
    virtual ui::View* topApplicationWindow() = 0;
    virtual int notificationPosition() = 0;
    virtual int dashboardOrientation() = 0;
    virtual OFNotificationDelegate* notificationDelegate() = 0;

protected:
    ~OFNotificationHost() = default;
};

class OFNotification {
public:
    // Null: the built-in answers (see the header comment).
    explicit OFNotification(std::shared_ptr<OFNotificationHost> host = nullptr);
    OFNotification(const OFNotification&) = delete;
    OFNotification& operator=(const OFNotification&) = delete;

    OFNotificationHost& host() const { return *m_host; }
    // The built-in answers, one stateless host for everyone.
    static std::shared_ptr<OFNotificationHost> builtInHost();

    void setDefaultBackgroundNotice(OFNotificationData* notice, std::string status);
    void clearDefaultNotice();
    OFNotificationData* defaultBackgroundNotice() const { return m_defaultNotice.get(); }
    void showDefaultNotice();

    void showBackgroundNotice(OFNotificationData& data, const std::string& status);
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader, OFNotificationData* notice);
    void showServerNotification(OFServerNotification& notification);
    void showAchievementNotice(OFUnlockedAchievementNotificationData& data);
    void showChallengeNotice(OFReceivedChallengeNotificationData& data);

    bool allowNotice(const OFNotificationData& data);
    void onNotificationWillShow(const OFNotificationData& data);
    void handleDisallowedNotification(const OFNotificationData& data);

private:
    // allowed -> window -> will-show -> `show`; refused -> disallowed.
    template <class Data>
    void offer(Data& data, void (*show)(Data*, ui::View*, std::shared_ptr<OFNotificationHost>));
    std::shared_ptr<OFNotificationHost> m_host;
    core::Ref<OFNotificationData> m_defaultNotice;
    std::string m_defaultStatus;
};
