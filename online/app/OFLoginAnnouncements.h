#pragma once
// The game's announcements fetched at every login: after each logged-in step
// with a player logged in, the running announcement service downloads the
// announcements since the player's last-seen date, so the fan club's list
// and the unread badges have them before any page asks. Nothing is asked
// with nobody logged in or without the service.
//
// Owned by the running client (OFRunningClient), a session participant from
// start() to stop(). Main thread.
#include <string>

#include "online/client/session/OFSessionParticipant.h"

class OFLoginAnnouncements : public OFSessionParticipant {
public:
    OFLoginAnnouncements();
    ~OFLoginAnnouncements() override;
    OFLoginAnnouncements(const OFLoginAnnouncements&) = delete;
    OFLoginAnnouncements& operator=(const OFLoginAnnouncements&) = delete;

    void loginChecked(const std::string& userId) override;
};
