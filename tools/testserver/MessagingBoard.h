#pragma once
// The messaging area's state: a forum tree of one game (topics 1 "General"
// > 2 "Tips" > 3 "Deep", 4 "Suggestions"), discussion threads with their
// posts, one-to-one conversations, the threads each user subscribed to, and
// chat room definitions and instances with the room each user joined last.
// Seeded: thread 10 "Welcome" in topic 1 with three posts by user 0
// ("Moderator"); chat definitions 1 global, 2 application, 3 developer;
// instances 101 and 102 of definition 1, 201 of definition 2.
//
// Replies are the documented XML records; lists page by kPageSize with a
// pagination_header. An unknown id answers 404; a missing required field 422
// with form errors.
//
// Threads: any; one mutex, never held across I/O.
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
    static constexpr int kPageSize = 2;

    MessagingBoard();

    Reply forums(const std::string& applicationId);
    Reply threads(int topicId, int page);
    Reply posts(int userId, int discussionId, int page);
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

    // For tests: whether the user is subscribed to a thread, and a post's body.
    bool isSubscribed(int userId, int discussionId);
    std::vector<std::string> postBodies(int discussionId);

private:
    struct Post {
        int id = 0;
        int userId = 0;
        std::string userName;
        std::string body;
    };
    struct Discussion {
        int id = 0;
        int topicId = 0;  // 0 for a conversation
        std::string subject;
        std::vector<int> members;  // a conversation's two users
        std::vector<Post> posts;
        bool deleted = false;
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

    std::mutex mutex_;
    std::map<int, Discussion> discussions_;
    std::set<std::pair<int, int>> subscribed_;  // (user, discussion)
    std::vector<Room> definitions_, instances_;
    std::map<int, int> lastRoom_;  // user → instance
    int nextId_ = 1000;
};

}  // namespace testserver
