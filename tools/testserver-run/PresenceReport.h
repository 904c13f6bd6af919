#pragma once
// testserver-run's view of the presence face: prints each STOMP frame a
// client sent (the CONNECT's passcode never: only whether the server took
// it), each push and how each session ended, and optionally greets every new
// subscription with a friend coming online and a message from a player.
//
//   presence S1 CONNECT login:3 passcode:(accepted)
//   presence S1 SUBSCRIBE destination:/queue/presence.3.x auto-delete:true exclusive:true
//   presence S1 MESSAGE message-id:S1-1 pushed: Ann is online
//   presence S1 ACK message-id:S1-1
//   presence S1 MESSAGE message-id:S1-2 pushed: a message from Bo
//   presence S1 ended: closed by the peer
//
// Used from testserver-run's main thread only (the face itself is
// thread-safe).
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "tools/testserver/Presence.h"

namespace testserver_run {

class PresenceReport {
public:
    // Pushed to each new subscription: `friendOnline`, the name of a friend
    // coming online, then a post (not of a conversation) by `postAuthor`;
    // each left out when empty.
    PresenceReport(std::string friendOnline, std::string postAuthor)
        : friendOnline_(std::move(friendOnline)), postAuthor_(std::move(postAuthor)) {}

    // Prints what happened since the last call, pushing the greetings due.
    void update(testserver::PresenceFace& presence, std::FILE* out);

private:
    struct Seen {
        size_t frames = 0;
        bool greeted = false;
        bool ended = false;
    };
    void greet(testserver::PresenceFace& presence, const testserver::PresenceSession& session,
               std::FILE* out);

    std::string friendOnline_;
    std::string postAuthor_;
    std::map<int, Seen> seen_;  // connection → what was printed
};

}  // namespace testserver_run
