#pragma once
// The running client: the one object that starts, wires and stops the online
// client in the game. start() registers the services with the client's
// registry (the service table, the offline store session, which opens the
// store once the front has started, and the presence connection, both members
// of this object), has the game's announcements fetched at every login
// (OFLoginAnnouncements), installs the
// dashboard over the game (its view classes, the banners' host, the badge;
// its state asks this client's announcements for the unread count and clears
// them when it goes offline, and its leaderboard service whether the store
// holds leaderboards for the offline dashboard) and
// registers the page classes for its loader, installs the dashboard's answer
// to the services' screen requests (OFDashboardScreens, through
// OFFrontContext::setScreens), hands the front its seams (the
// dashboard's banner, screens and approval presenters, the token store, the
// end of the social network's session at logout) and
// starts the front (ZaruZudiv::initialize) with the product's credentials and
// display name. stop() undoes it in reverse order: the front shut down (which
// shuts the registry's services down), the screen requests' answer removed,
// the dashboard closed and uninstalled, the registrations removed. The seams
// are members of this object, never process-wide: whoever needs a presenter
// reaches it through the front it was handed to.
//
// The game calls start() at launch and stop() at the end (game/OnlineClient);
// it posts its scores and unlocks to the store's two services (highScores(),
// achievements()).
//
// Ownership: the caller owns the running client; a running client still
// running when it is destroyed (the process's exit) is left as it is, since
// the order of destruction at exit is unknown. One may run at a time: start()
// while a front is already running does nothing but log that it was
// ignored. Main thread.
#include <memory>
#include <string>

#include "platform/core/Value.h"

class OFAchievementService;
class OFDashboardInstallation;
class OFDashboardScreens;
class OFHighScoreService;
class OFLoginAnnouncements;
class OFOfflineStoreSession;
class OFOnlinePresence;
class OFSecretStore;
class ZaruZudivDelegate;
class OFChallengeDelegate;

class OFRunningClient {
public:
    struct Start {
        std::string productKey;
        std::string productSecret;
        std::string displayName;
        // Where the OAuth tokens are kept (null: the platform's secret store).
        std::shared_ptr<OFSecretStore> secretStore;
        // The game's reactions to the session (the data of a score the
        // player downloaded among them); borrowed, alive while running.
        ZaruZudivDelegate* gameDelegate = nullptr;
        // The game's answer to the challenge pages (null: none, and "Start
        // Challenge" only hides its loading screen). Not owned; it outlives
        // the client's run.
        OFChallengeDelegate* challenges = nullptr;
        // The client's settings ("ZaruZudivSettingNotificationPosition" and
        // the rest; empty: the defaults).
        core::Value::Dictionary settings{};
    };

    OFRunningClient();
    ~OFRunningClient();
    OFRunningClient(const OFRunningClient&) = delete;
    OFRunningClient& operator=(const OFRunningClient&) = delete;

    // The product key and secret of the kernel settings ("product-key",
    // "product-secret"): the built-in values, replaced by the environment or
    // the settings file. Never logged.
    static std::string productKeyFromSettings();
    static std::string productSecretFromSettings();

    void start(const Start& start);
    // Nothing when not running.
    void stop();
    bool isRunning() const { return m_running; }

    // Opens the dashboard over the game (OFDashboard::launchDashboard).
    void launchDashboard();
    // True while the client still has something of the player's to finish:
    // a login under way, or scores and unlocks the server has not confirmed
    // while it is reachable (kept pending, false, while offline).
    bool isBusy() const;

    // The open store's services the game posts to; null while no store is
    // open (the posts are then dropped).
    static OFHighScoreService* highScores();
    static OFAchievementService* achievements();

    // The offline store's session while running (null otherwise); its
    // store() is the open store.
    OFOfflineStoreSession* storeSession() const { return m_storeSession.get(); }

    // The presence connection while running (null otherwise).
    OFOnlinePresence* presence() const { return m_presence.get(); }

private:
    bool m_running = false;
    std::unique_ptr<OFOfflineStoreSession> m_storeSession;
    std::unique_ptr<OFOnlinePresence> m_presence;
    std::unique_ptr<OFLoginAnnouncements> m_announcements;
    std::unique_ptr<OFDashboardInstallation> m_dashboard;
    std::unique_ptr<OFDashboardScreens> m_screens;
};
