#pragma once
// The presence connection in the running game: registered as the
// "OFPresenceService" of the client's service registry (the running client
// registers it before the front starts), and as a session participant.
// Each bootstrap answer gives the presence service its queue and whether
// requests are piped over it, and connects it when the answer asks for
// presence ("initialize_presence_service"), else disconnects it; a login
// check with nobody logged in (a logout) and the application going to the
// background disconnect it, coming back connects it again when the last
// answer asked for presence. Shutting the service down disconnects and
// releases it.
//
// It is also the service's front: the local user's id, discovery
// notifications posted as the poller posts them, banners through the
// client's banner presenter (the dashboard's status banners), the page on
// top of the showing dashboard's navigation (the inbox's list, which a pushed
// message reloads, a conversation, another page, or none while the dashboard
// is closed or shows an overlay) and the unread counters of the front object. It installs
// the messaging context's answers (client application id, local user id).
//
// Owned by the running client (OFRunningClient), one while it runs. Main
// thread.
#include "online/client/front/OFClientServices.h"
#include "online/client/session/OFSessionParticipant.h"
#include "online/presence/OFPresenceService.h"

class OFOnlinePresence : public OFServiceLifecycle,
                         public OFSessionParticipant,
                         public presence::OFPresenceFront {
public:
    void initializeService() override;
    void shutdownService() override;
    // The running service (OFClientServices::get); null until the first
    // bootstrap answer.
    OFService* instance() override { return m_service.get(); }

    void bootstrapAnswered(OFBootstrap& bootstrap, OFResource* secondRecord) override;
    void loginChecked(const std::string& userId) override;

    std::optional<std::string> localUserId() override;
    void postResourcesDiscovered(const std::string& name, const OFResourceRecords& records) override;
    void showPresenceBanner(const std::string& text, int category, int type) override;
    // OFNSNotificationFriendPresenceChanged for a user record; anything else
    // is logged and posts nothing.
    void friendPresenceChanged(OFResource& user, bool online) override;
    DashboardTop dashboardTop() override;
    void reloadInbox() override;
    int unreadIMCount() override;
    void setUnreadIMCount(int count) override;
    int unreadPostCount() override;
    void setUnreadPostCount(int count) override;

private:
    bool m_started = false;
    bool m_wanted = false;  // the last answer asked for presence
    core::Ref<presence::OFPresenceService> m_service;
    core::Ref<core::Object> m_backgroundObserver;
    core::Ref<core::Object> m_foregroundObserver;
};
