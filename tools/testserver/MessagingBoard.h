#pragma once
// The messaging area's state: a forum tree of one game (topics 1 "General"
// > 2 "Tips" > 3 "Deep", 4 "Suggestions"), discussion threads with their
// posts, one-to-one conversations, the threads each user subscribed to, and
// chat room definitions and instances with the room each user joined last.
// Seeded: thread 10 "Welcome" (sticky) in topic 1 with three posts by user
// 0 ("Moderator") and thread 20 "Rules" (locked) there with one; the
// forum list ends with the chat entry (a topic without an id, "Chat
// Rooms"); announcement 11's discussion (its text and two replies); chat
// definitions 1 global, 2 application, 3 developer; instances 101 and 102
// of definition 1, 201 of definition 2, 301 of definition 3 (full: 20/20,
// a join is refused with 403).
//
// Chat lines: a POST of chat_messages.xml (chat_message[message]) goes to
// the room the caller joined last (422 without one); the poll
// (users/@me/activities.xml) answers the lines of the caller's room newer
// than last_seen_chat_message_id as chat_message records, newest first.
//
// Dates: a post, a chat line and a new conversation carry the model's time
// when they were made (the clock the board is given); the seeded posts are
// dated back from the moment the board was made (the Welcome thread a
// fortnight, the Rules a month, the announcement's replies a day or two),
// so a player reads them as days old. A thread's and a conversation's
// "updated_at" is its last post's.
//
// Replies are the documented XML records; lists page by kPageSize with a
// pagination_header: the service's page of 25, the one the client's forum,
// inbox and chat-room lists are made for (they name no page size, and their
// load-more row reads "Load 25 More"), so a thread a player starts shows on
// the first page of its topic. An unknown id answers 404; a missing required field 422
// with form errors.
//
// Threads: any; one mutex, never held across I/O.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/testserver/Message.h"

namespace testserver {

class Model;

class MessagingBoard {
public:
    static constexpr int kPageSize = 25;
    // The announcements' texts: each announcement's discussion's first post,
    // and its body in the announcements' list (endpoints/Social.cpp), by id.
    static constexpr const char* kCoastRoadText =  // 11
        "The coast road is open again after the storm repairs: new tarmac from the harbour to the "
        "lighthouse.";
    static constexpr const char* kWinterTyresText =  // 12
        "Snow on the mountain pass until March: winter tyres grip better above 1,000 m.";
    static constexpr const char* kNightDrivingText =  // 13
        "Headlights now light the road ahead after sunset, and the traffic drives with theirs on.";
    static constexpr const char* kNewGameText =  // 21, the developer's
        "Our next game takes the road to the desert. Watch this space for the first pictures.";

    // `clock`: the model's time, seconds since 1970 (called outside the
    // board's lock).
    explicit MessagingBoard(std::function<int64_t()> clock);
    // The seeded posts signed `name` by user 0 become user `userId`'s (a
    // player the model knows, so the client shows another player's profile
    // for them, not its own).
    void setSeededAuthor(const std::string& name, int userId);

    Reply forums(const std::string& applicationId);
    Reply threads(int userId, int topicId, int page);
    // A thread's posts oldest first, a conversation's newest first, a page
    // at a time; with `lastSeenPostId` (a poll) every post after it, newest
    // first, unpaged.
    Reply posts(int userId, int discussionId, int page, const std::string* lastSeenPostId = nullptr);
    Reply addPost(Model& model, int userId, int discussionId, const std::string* body);
    Reply addThread(Model& model, int userId, int topicId, const std::string* subject,
                    const std::string* body);
    Reply subscribe(int userId, int discussionId, const std::string* topicId, bool on);
    Reply startConversation(Model& model, int userId, const std::string* otherUserId);
    Reply deleteConversation(int userId, int discussionId, const std::string* applicationId);
    Reply subscriptions(Model& model, int userId, int page);
    Reply chatRoomDefinitions(const Request& request);
    Reply chatRoomInstances(const std::string* definitionId, int page);
    Reply joinChatRoom(int userId, const std::string* instanceId);
    Reply lastChatRoom(int userId);
    Reply postChatMessage(Model& model, int userId, const std::string* message);
    // The caller's room's chat lines after `lastSeenId`, as records (no envelope).
    std::string chatMessagesSince(int userId, const std::string* lastSeenId);
    // For tests: a line said in a room by another player.
    void sayInRoom(int roomId, int userId, const std::string& userName, const std::string& message);
    std::vector<std::string> chatLines(int roomId);

    // For tests: whether the user is subscribed to a thread, and a post's body.
    bool isSubscribed(int userId, int discussionId);
    std::vector<std::string> postBodies(int discussionId);
    // For tests: the ids of the threads and conversations the user follows, in id order.
    std::vector<std::string> subscribedDiscussions(int userId);

private:
    struct Post {
        int id = 0;
        int userId = 0;
        std::string userName;
        std::string body;
        int64_t postedAt = 0;  // model time
    };
    struct Discussion {
        int id = 0;
        int topicId = 0;  // 0 for a conversation
        std::string subject;
        std::vector<int> members;  // a conversation's two users
        std::vector<Post> posts;
        bool deleted = false;
        bool locked = false;
        int64_t createdAt = 0;  // model time
        // The last post's time, else when it was made.
        int64_t updatedAt() const { return posts.empty() ? createdAt : posts.back().postedAt; }
    };
    struct Room {
        int id = 0;
        int definitionId = 0;
        std::string name, type;
        int users = 0, maxUsers = 0;
    };

    Discussion* discussionLocked(int id);
    std::string postXmlLocked(const Discussion& d, const Post& p) const;
    std::string threadXmlLocked(int userId, const Discussion& d) const;
    static std::string roomXml(const char* element, const Room& room, bool instance);

    std::function<int64_t()> clock_;
    std::mutex mutex_;
    std::map<int, Discussion> discussions_;
    std::set<std::pair<int, int>> subscribed_;  // (user, discussion)
    std::vector<Room> definitions_, instances_;
    struct ChatLine {
        int id = 0;
        int roomId = 0;
        int userId = 0;
        std::string userName;
        std::string message;
        int64_t saidAt = 0;  // model time
    };
    std::map<int, int> lastRoom_;  // user → instance
    std::vector<ChatLine> chatLines_;
    int nextId_ = 1000;
};

}  // namespace testserver
