/*
 * Turns the presence face's sessions into log lines, picking up at each call where the last one
 * stopped. For each session it prints the new frames first, then pushes the greetings once a
 * subscription exists, then prints how the session ended. What was already reported is remembered
 * by connection, so update can be polled as often as the caller likes.
 */
#include "tools/testserver-run/PresenceReport.h"

namespace testserver_run {

namespace {

// Pushed to a subscriber: the friend that comes online and the post (no
// real user or post).
constexpr int kGreetingFriendId = 1000000;
constexpr int kGreetingPostId = 1000000;

// One received frame as a line's text (after "presence S<n> ").
std::string describeFrame(const testserver::StompFrameIn& frame, bool accepted) {
    // `accepted` only affects the passcode of a CONNECT; other headers are printed as received,
    // and a body only by its size.
    std::string line = frame.command;
    for (const auto& [name, value] : frame.headers) {
        line += " " + name + ":";
        // The access token is a credential: the log says only what became of it.
        line += frame.command == "CONNECT" && name == "passcode" ? (accepted ? "(accepted)" : "(refused)")
                                                                 : value;
    }
    if (!frame.body.empty()) line += " (" + std::to_string(frame.body.size()) + " bytes of body)";
    return line;
}

}  // namespace

void PresenceReport::greet(testserver::PresenceFace& presence, const testserver::PresenceSession& session,
                           std::FILE* out) {
    auto report = [&](const std::string& id, const std::string& what) {
        // An empty id from a push means there was no subscription to deliver it to.
        if (id.empty())
            std::fprintf(out, "presence %s push lost: no subscription\n", session.sessionId.c_str());
        else
            std::fprintf(out, "presence %s MESSAGE message-id:%s pushed: %s\n", session.sessionId.c_str(),
                         id.c_str(), what.c_str());
    };
    if (!friendOnline_.empty())
        report(presence.pushUserOnline(session.userId, kGreetingFriendId, friendOnline_, true),
               friendOnline_ + " is online");
    if (!postAuthor_.empty())
        report(presence.pushPost(session.userId, kGreetingPostId, postAuthor_, "Hello from " + postAuthor_),
               "a message from " + postAuthor_);
}

void PresenceReport::update(testserver::PresenceFace& presence, std::FILE* out) {
    for (const testserver::PresenceSession& session : presence.sessions()) {
        // A connection met for the first time gets a fresh entry: no frames printed, not greeted,
        // not ended.
        Seen& seen = seen_[session.connection];
        // seen.frames is the index of the next frame to print: with 3 printed and 5 received,
        // frames 3 and 4 follow. A user id other than 0 counts as an accepted login.
        for (; seen.frames < session.frames.size(); ++seen.frames)
            std::fprintf(out, "presence %s %s\n", session.sessionId.c_str(),
                         describeFrame(session.frames[seen.frames], session.userId != 0).c_str());
        // Comes after the frames, so the SUBSCRIBE is logged before the messages it leads to. A
        // session that has already ended is not greeted.
        if (!seen.greeted && !session.subscription.empty() && session.ended.empty()) {
            seen.greeted = true;
            greet(presence, session, out);
        }
        if (!seen.ended && !session.ended.empty()) {
            seen.ended = true;
            std::fprintf(out, "presence %s ended: %s\n", session.sessionId.c_str(), session.ended.c_str());
        }
    }
}

}  // namespace testserver_run
