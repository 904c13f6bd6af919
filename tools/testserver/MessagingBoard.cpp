// Sections: the seeded board · forums, threads and posts · conversations and subscriptions · chat rooms
#include "tools/testserver/MessagingBoard.h"

#include <algorithm>
#include <ctime>
#include <tuple>

#include "tools/testserver/Model.h"

namespace testserver {

namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// In seconds, the unit of the clock's values, which serverDate turns into a time_t.
constexpr int64_t kSeedHour = 3600, kSeedDay = 24 * kSeedHour;  // seeded posts are dated back in these
// Outside the 1 to 4 that threads and addThread accept, so announcements are neither listed nor
// created there, while posts still opens them by their id.
constexpr int kAnnouncementsTopic = 5;

// A server date ("2026-01-02T03:04:05Z") of model time.
std::string serverDate(int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm tm{};
    // Converts to UTC, as the Z in the format promises, and into a local tm, so that concurrent
    // calls share no buffer. The text takes 20 characters of the 32.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string flag(const std::string& name, bool value) {
    return xmlElement(name, value ? "true" : "false");
}

std::string userXml(const std::string& name, int id, const std::string& userName) {
    return "<" + name + ">" + xmlElement("id", std::to_string(id)) + xmlElement("name", userName) + "</" +
           name + ">";
}

// Wraps the records in the common root element. They must already be escaped XML, since Reply::xml
// throws on anything malformed.
Reply resources(const std::string& records) {
    return Reply::xml(std::string(kXmlHead) + "<resources>" + records + "</resources>");
}

// One page of records with its pagination header.
Reply paged(const std::vector<std::string>& records, int page) {
    const int total = static_cast<int>(records.size());
    // Rounds up, and an empty list still has one page. If kPageSize were 10, 21 records would give
    // (21 + 9) / 10 = 3 pages.
    const int pages = std::max(1, (total + MessagingBoard::kPageSize - 1) / MessagingBoard::kPageSize);
    // A page below 1 is read as the first. One past the end gives no records, but its header still
    // names the page asked for and the true totals.
    page = std::max(page, 1);
    std::string out;
    for (int i = (page - 1) * MessagingBoard::kPageSize;
         i < std::min(total, page * MessagingBoard::kPageSize); ++i)
        out += records[static_cast<size_t>(i)];
    out += "<pagination_header>" + xmlElement("current_page", std::to_string(page)) +
           xmlElement("total_pages", std::to_string(pages)) +
           xmlElement("per_page", std::to_string(MessagingBoard::kPageSize)) +
           xmlElement("total_entries", std::to_string(total)) + "</pagination_header>";
    return resources(out);
}

// Reads a decimal id and answers -1 for null, empty text, a sign or any other non-digit. More than
// nine digits also give -1, which keeps std::stoi within int, so it cannot throw. Callers rely on
// -1 matching no id.
int number(const std::string* text) {
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos) return -1;
    return text->size() > 9 ? -1 : std::stoi(*text);
}

// The 422 answer for a field that is absent, empty or not acceptable, with the same reason in each
// case.
Reply missing(const char* field) {
    return Reply::formErrors({{field, "can't be blank"}});
}

}  // namespace

// --- the seeded board ----------------------------------------------------------------------------

void MessagingBoard::setSeededAuthor(const std::string& name, int userId) {
    // Seeded posts carry user id 0 and only a name. This gives the posts of that name a real id; a
    // post that already has one is skipped, so a second call for the same name does not move them.
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& [id, discussion] : discussions_)
        for (Post& post : discussion.posts)
            if (post.userId == 0 && post.userName == name) post.userId = userId;
}

// Reads the time through clock_ because the parameter has been moved from. Seeded dates are
// counted back from that one moment, so their distances are the same in every run. New ids come
// from nextId_, which has to start above the seeded ones, or addThread would overwrite a seeded
// discussion.
MessagingBoard::MessagingBoard(std::function<int64_t()> clock) : clock_(std::move(clock)) {
    const int64_t now = clock_();
    Discussion welcome;
    welcome.id = 10;
    welcome.topicId = 1;
    welcome.subject = "Welcome";
    welcome.createdAt = now - 14 * kSeedDay;
    // Posts stand in order of id and date, here 14 days ago, five minutes later, and 13 days and 3
    // hours ago. The thread and subscription records take the last element as the newest post, so
    // a seeded post must be added at the end.
    welcome.posts = {
        {1, 0, "Moderator", "Welcome to the Varnotrek forums! Say hello and share your best distance.",
         now - 14 * kSeedDay},
        {2, 0, "Moderator", "Tips and questions go in General, ideas for new roads in Suggestions.",
         now - 14 * kSeedDay + 5 * 60},
        {3, 0, "Moderator", "Keep it friendly, and no spoilers for the secret achievements.",
         now - 13 * kSeedDay - 3 * kSeedHour}};
    discussions_[welcome.id] = welcome;
    Discussion rules;
    rules.id = 20;
    rules.topicId = 1;
    rules.subject = "Rules";
    // The one seeded thread that addPost refuses, which lets the locked answer be exercised.
    rules.locked = true;
    rules.createdAt = now - 30 * kSeedDay;
    rules.posts.push_back({4, 0, "Moderator", "Be kind on the road.", now - 30 * kSeedDay});
    discussions_[rules.id] = rules;
    Discussion coastRoad;  // announcement 11 (the announcements' pseudo topic)
    coastRoad.id = 11;
    coastRoad.topicId = kAnnouncementsTopic;
    coastRoad.subject = "Coast road open";
    coastRoad.createdAt = now - 2 * kSeedDay - 4 * kSeedHour;
    // Posted 52, 45 and 20 hours ago: two days and four hours, two days less three hours, and 20
    // hours.
    coastRoad.posts = {
        {5, 0, "Studio", kCoastRoadText, now - 2 * kSeedDay - 4 * kSeedHour},
        {6, 0, "Marta", "Finally! The cliffs at dusk are something.", now - 2 * kSeedDay + 3 * kSeedHour},
        {7, 0, "Bo", "Watch the hairpin after the lighthouse.", now - 20 * kSeedHour}};
    discussions_[coastRoad.id] = coastRoad;
    // The other announcements, their text the only post (each opens from
    // the announcements' list as 11 does).
    const std::tuple<int, int, const char*, const char*> others[] = {
        {12, 8, "Winter tyres", kWinterTyresText},
        {13, 9, "Night driving", kNightDrivingText},
        {21, 10, "New game coming", kNewGameText}};
    // Thread ids and post ids are looked up separately, so thread 21 can hold post 10 although a
    // thread 10 exists too.
    for (const auto& [id, postId, subject, text] : others) {
        Discussion announcement;
        announcement.id = id;
        announcement.topicId = kAnnouncementsTopic;
        announcement.subject = subject;
        announcement.createdAt = now - 3 * kSeedDay;
        announcement.posts = {{postId, 0, "Studio", text, now - 3 * kSeedDay}};
        discussions_[id] = announcement;
    }
    // The second number is the definition a room belongs to, and the last two are its users and
    // its capacity. Definitions are not rooms to enter, so those are 0 for them.
    definitions_ = {{1, 0, "Lobby", "global_room", 0, 0},
                    {2, 0, "Racers", "application_room", 0, 0},
                    {3, 0, "Studio", "developer_room", 0, 0}};
    // Covers the cases of joinChatRoom: 102 is empty, 101 and 201 have places left, and 301 is
    // full with 20 of 20 and refuses everyone.
    instances_ = {{101, 1, "Lobby 1", "global_room", 3, 50},
                  {102, 1, "Lobby 2", "global_room", 0, 50},
                  {201, 2, "Racers 1", "application_room", 1, 20},
                  {301, 3, "Studio Lounge", "developer_room", 20, 20}};
}

// The caller must hold mutex_, and the pointer is good only while it does. A deleted discussion is
// answered as if it did not exist, so callers need no check of their own. The mutex is not
// recursive, so code holding it must not call a method that locks.
MessagingBoard::Discussion* MessagingBoard::discussionLocked(int id) {
    auto it = discussions_.find(id);
    return it == discussions_.end() || it->second.deleted ? nullptr : &it->second;
}

// Topic 0 marks a private conversation; forum threads and announcements have a topic of 1 or more.
std::string MessagingBoard::postXmlLocked(const Discussion& d, const Post& p) const {
    return "<post>" + xmlElement("id", std::to_string(p.id)) + xmlElement("body", p.body) +
           userXml("user", p.userId, p.userName) + xmlElement("created_at", serverDate(p.postedAt)) +
           xmlElement("discussion_id", std::to_string(d.id)) +
           flag("is_discussion_conversation", d.topicId == 0) + "</post>";
}

// The user named is the author of the newest post, not the one who began the thread, and is left
// out when there are no posts. The subscribed flag depends on userId, so the record is made for
// one reader. Only the seeded thread 10 is sticky.
std::string MessagingBoard::threadXmlLocked(int userId, const Discussion& d) const {
    const Post* last = d.posts.empty() ? nullptr : &d.posts.back();
    return "<discussion>" + xmlElement("id", std::to_string(d.id)) + xmlElement("subject", d.subject) +
           (last ? userXml("user", last->userId, last->userName) : "") +
           xmlElement("updated_at", serverDate(d.updatedAt())) + flag("locked", d.locked) +
           xmlElement("posts_count", std::to_string(d.posts.size())) + flag("sticky", d.id == 10) +
           flag("subscribed", subscribed_.count({userId, d.id}) > 0) + "</discussion>";
}

// Instances also report how full they are; definitions leave the two counts out.
std::string MessagingBoard::roomXml(const char* name, const Room& room, bool instance) {
    std::string out = std::string("<") + name + ">" + xmlElement("id", std::to_string(room.id)) +
                      xmlElement("room_name", room.name) + xmlElement("room_type", room.type);
    if (instance)
        out += xmlElement("num_users_in_room", std::to_string(room.users)) +
               xmlElement("max_num_users_in_room", std::to_string(room.maxUsers));
    return out + "</" + name + ">";
}

// --- forums, threads and posts -------------------------------------------------------------------

Reply MessagingBoard::forums(const std::string& applicationId) {
    if (applicationId.empty()) return Reply::status(404);
    auto topic = [](int id, const std::string& name, const std::string& parent, int threads,
                    const std::string& children) {
        return "<topic>" + xmlElement("id", std::to_string(id)) + xmlElement("name", name) +
               xmlElement("parent_id", parent) + xmlElement("discussions_count", std::to_string(threads)) +
               (children.empty() ? "" : "<children>" + children + "</children>") + "</topic>";
    };
    // The tree is fixed text and touches no shared state, so no lock is taken. Tips lies in
    // General and Deep in Tips, each naming its parent's id. General's 2 stands for the seeded
    // threads 10 and 20, and id 4 must stay equal to GameCatalogue::kSuggestionsTopicId.
    return resources(topic(1, "General", "", 2, topic(2, "Tips", "1", 0, topic(3, "Deep", "2", 0, ""))) +
                     topic(4, "Suggestions", "", 0, "") + "<topic>" + xmlElement("name", "Chat Rooms") +
                     "</topic>");
}

Reply MessagingBoard::threads(int userId, int topicId, int page) {
    std::lock_guard<std::mutex> g(mutex_);
    if (topicId < 1 || topicId > 4) return Reply::status(404);
    std::vector<std::string> records;
    for (const auto& [id, d] : discussions_)
        if (!d.deleted && d.topicId == topicId) records.push_back(threadXmlLocked(userId, d));
    return paged(records, page);
}

// Answers in two shapes: with lastSeenPostId a plain list of newer posts, without it one page with
// a pagination header.
Reply MessagingBoard::posts(int userId, int discussionId, int page, const std::string* lastSeenPostId) {
    std::lock_guard<std::mutex> g(mutex_);
    Discussion* d = discussionLocked(discussionId);
    // Someone outside a conversation gets the same 404 as for an unknown id, so the answer does
    // not reveal that it exists.
    if (!d || (d->topicId == 0 && std::count(d->members.begin(), d->members.end(), userId) == 0))
        return Reply::status(404);
    std::vector<std::string> records;
    if (lastSeenPostId) {  // a poll: every newer post, newest first, in one answer
        // An unreadable id counts as 0, which returns all posts. For announcement 11 with posts 5,
        // 6 and 7, a last seen id of 5 gives 7 and then 6.
        const int lastSeen = std::max(0, number(lastSeenPostId));
        std::string out;
        for (auto p = d->posts.rbegin(); p != d->posts.rend(); ++p)
            if (p->id > lastSeen) out += postXmlLocked(*d, *p);
        return resources(out);
    }
    // The first page of a conversation therefore holds its latest posts, while a forum thread
    // reads from its opening post onwards.
    if (d->topicId == 0)  // a conversation pages from its newest post
        for (auto p = d->posts.rbegin(); p != d->posts.rend(); ++p) records.push_back(postXmlLocked(*d, *p));
    else
        for (const Post& p : d->posts) records.push_back(postXmlLocked(*d, p));
    return paged(records, page);
}

// The author's name is copied into the post, so a later change in the model does not alter it. The
// checks run in order: an unknown thread gives 404, then a locked one and then an empty body give
// 422.
Reply MessagingBoard::addPost(Model& model, int userId, int discussionId, const std::string* body) {
    const std::string name = model.userName(userId).value_or("");
    const int64_t now = clock_();
    std::lock_guard<std::mutex> g(mutex_);
    Discussion* d = discussionLocked(discussionId);
    if (!d) return Reply::status(404);
    if (d->locked) return Reply::formErrors({{"base", "The thread is locked"}});
    if (!body || body->empty()) return missing("body");
    // The id is drawn under the lock, so ids rise along the list. Polling by last seen id and
    // taking the last element as the newest both depend on that.
    d->posts.push_back({++nextId_, userId, name, *body, now});
    return resources(postXmlLocked(*d, d->posts.back()));
}

Reply MessagingBoard::addThread(Model& model, int userId, int topicId, const std::string* subject,
                                const std::string* body) {
    const std::string name = model.userName(userId).value_or("");
    const int64_t now = clock_();
    std::lock_guard<std::mutex> g(mutex_);
    if (topicId < 1 || topicId > 4) return Reply::status(404);
    if (!subject || subject->empty()) return missing("subject");
    if (!body || body->empty()) return missing("body");
    Discussion d;
    // Threads, posts and chat lines draw from the same counter. If nextId_ is 100, the thread
    // becomes 101 and its first post 102.
    d.id = ++nextId_;
    d.topicId = topicId;
    d.subject = *subject;
    d.createdAt = now;
    d.posts.push_back({++nextId_, userId, name, *body, now});
    discussions_[d.id] = d;
    return resources(threadXmlLocked(userId, d));
}

Reply MessagingBoard::subscribe(int userId, int discussionId, const std::string* topicId, bool on) {
    std::lock_guard<std::mutex> g(mutex_);
    Discussion* d = discussionLocked(discussionId);
    if (!d) return Reply::status(404);
    // The topic sent must be the thread's own, so announcement 11 needs "5". A missing or
    // unreadable topic gives -1 and is refused with 422.
    if (number(topicId) != d->topicId) return missing("topic_id");
    // Ending a subscription that does not exist erases nothing and still answers the empty list.
    if (on)
        subscribed_.insert({userId, discussionId});
    else
        subscribed_.erase({userId, discussionId});
    return resources("");
}

// --- conversations and subscriptions -------------------------------------------------------------

Reply MessagingBoard::startConversation(Model& model, int userId, const std::string* otherUserId) {
    const int other = number(otherUserId);
    // The model is asked only for a positive id. An unknown player, and the caller's own id, are
    // refused with 422 before anything is stored.
    const std::optional<std::string> otherName = other > 0 ? model.userName(other) : std::nullopt;
    if (!otherName || other == userId) return missing("other_user_id");
    const std::string name = model.userName(userId).value_or("");
    const int64_t now = clock_();
    std::lock_guard<std::mutex> g(mutex_);
    Discussion d;
    d.id = ++nextId_;
    d.createdAt = now;
    d.subject = name + " and " + *otherName;
    // Exactly two members, the starter first; subscriptions reads both by index. topicId keeps its
    // default here, and the other methods know a conversation by topic 0.
    d.members = {userId, other};
    discussions_[d.id] = d;
    // Only the starter is subscribed by this call. Nothing looks for an earlier conversation of
    // the same pair, so each call begins a new one.
    subscribed_.insert({userId, d.id});
    return resources("<conversation>" + xmlElement("id", std::to_string(d.id)) +
                     xmlElement("subject", d.subject) + xmlElement("updated_at", serverDate(now)) +
                     xmlElement("posts_count", "0") + userXml("user", userId, name) +
                     userXml("other_user", other, *otherName) + "</conversation>");
}

// Works on conversations alone, and only for a member; a forum thread answers 404. The application
// id must be present but is not compared with anything.
Reply MessagingBoard::deleteConversation(int userId, int discussionId, const std::string* applicationId) {
    std::lock_guard<std::mutex> g(mutex_);
    Discussion* d = discussionLocked(discussionId);
    if (!d || d->topicId != 0 || std::count(d->members.begin(), d->members.end(), userId) == 0)
        return Reply::status(404);
    if (!applicationId || applicationId->empty()) return missing("client_application_id");
    // The discussion is marked and not erased, and from then on is gone for both members. The
    // other member's subscription entry may remain, and the listings pass over it.
    d->deleted = true;
    subscribed_.erase({userId, discussionId});
    return resources("");
}

// Calls the model while holding mutex_, so Model::userName must not call back into this board or
// the thread would lock itself out.
Reply MessagingBoard::subscriptions(Model& model, int userId, int page) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> records;
    for (const auto& [user, id] : subscribed_) {
        if (user != userId) continue;
        const Discussion* d = discussionLocked(id);
        if (!d) continue;
        const bool conversation = d->topicId == 0;
        std::string out =
            "<subscription>" + xmlElement("id", "s" + std::to_string(id)) +
            xmlElement("discussion_id", std::to_string(id)) +
            xmlElement("summary", d->posts.empty() ? "" : d->posts.back().body) +
            xmlElement("title", d->subject) + xmlElement("updated_at", serverDate(d->updatedAt())) +
            xmlElement("last_viewed_at", serverDate(d->createdAt)) +
            xmlElement("unread_count", std::to_string(d->posts.size())) + flag("locked", false) +
            xmlElement("topic_id", conversation ? "" : std::to_string(d->topicId)) +
            xmlElement("discussion_type", conversation ? "Conversation" : "Forum");
        if (conversation) {
            // The caller may be either of the two members, so the other one is found by
            // comparison. The name is looked up afresh here and not taken from the subject.
            const int other = d->members[0] == userId ? d->members[1] : d->members[0];
            out += userXml("user", other, model.userName(other).value_or("")) + "<conversation>" +
                   xmlElement("id", std::to_string(id)) + xmlElement("subject", d->subject) +
                   "</conversation>";
        } else {
            out += threadXmlLocked(userId, *d);
        }
        records.push_back(out + "</subscription>");
    }
    return paged(records, page);
}

// --- chat rooms -----------------------------------------------------------------------------------

Reply MessagingBoard::chatRoomDefinitions(const Request& request) {
    // Only the exact value "1" asks for a type; an absent parameter or any other value leaves it
    // out. With none asked for, the answer is an empty list.
    auto wants = [&](const char* name) {
        const std::string* v = request.param(name);
        return v && *v == "1";
    };
    std::lock_guard<std::mutex> g(mutex_);
    std::string out;
    for (const Room& room : definitions_) {
        const bool wanted = (room.type == "global_room" && wants("include_global_rooms")) ||
                            (room.type == "application_room" && wants("include_application_rooms")) ||
                            (room.type == "developer_room" && wants("include_developer_rooms"));
        if (wanted) out += roomXml("chat_room_definition", room, false);
    }
    return resources(out);
}

Reply MessagingBoard::chatRoomInstances(const std::string* definitionId, int page) {
    const int definition = number(definitionId);
    std::lock_guard<std::mutex> g(mutex_);
    // Tells an unknown definition, which is 404, from a known one without instances, which gives
    // an empty page. A missing id reads as -1 and ends in the 404.
    if (std::none_of(definitions_.begin(), definitions_.end(),
                     [&](const Room& r) { return r.id == definition; }))
        return Reply::status(404);
    std::vector<std::string> records;
    for (const Room& room : instances_)
        if (room.definitionId == definition) records.push_back(roomXml("chat_room_instance", room, true));
    return paged(records, page);
}

Reply MessagingBoard::joinChatRoom(int userId, const std::string* instanceId) {
    const int id = number(instanceId);
    std::lock_guard<std::mutex> g(mutex_);
    for (Room& room : instances_) {
        if (room.id != id) continue;
        // The check and the increment share one lock, so two players cannot both take the last
        // place. Racers 1 starts with 1 of 20 and takes 19 more joins before refusing.
        if (room.users >= room.maxUsers) return Reply::status(403, "The room is full");
        ++room.users;
        // One room per player: joining another replaces it, and later messages and polls go to the
        // new one.
        lastRoom_[userId] = id;
        return resources(roomXml("chat_room_instance", room, true));
    }
    return Reply::status(404);
}

// A player who has not joined a room gets an empty list and not a 404.
Reply MessagingBoard::lastChatRoom(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    auto last = lastRoom_.find(userId);
    for (const Room& room : instances_)
        if (last != lastRoom_.end() && room.id == last->second)
            return resources(roomXml("chat_room_instance", room, true));
    return resources("");
}

// The request names no room; the line goes to the one the player joined last, and without one the
// answer is 422. The success answer is empty, and the sender gets the line back through
// chatMessagesSince.
Reply MessagingBoard::postChatMessage(Model& model, int userId, const std::string* message) {
    const std::string name = model.userName(userId).value_or("");
    const int64_t now = clock_();
    std::lock_guard<std::mutex> g(mutex_);
    auto room = lastRoom_.find(userId);
    if (room == lastRoom_.end()) return missing("chat_room");
    if (!message || message->empty()) return missing("message");
    chatLines_.push_back({++nextId_, room->second, userId, name, *message, now});
    return resources("");
}

// Answers bare records without a root element, for the caller to put into its own document, and
// empty text when the player has joined no room. A missing or unreadable id counts as 0 and
// returns the room's whole history, including lines said before the player joined.
std::string MessagingBoard::chatMessagesSince(int userId, const std::string* lastSeenId) {
    const int lastSeen = std::max(0, number(lastSeenId));
    std::lock_guard<std::mutex> g(mutex_);
    auto room = lastRoom_.find(userId);
    if (room == lastRoom_.end()) return "";
    std::string out;  // newest first
    for (auto line = chatLines_.rbegin(); line != chatLines_.rend(); ++line)
        if (line->roomId == room->second && line->id > lastSeen)
            out += "<chat_message>" + xmlElement("id", std::to_string(line->id)) +
                   xmlElement("message", line->message) + userXml("user", line->userId, line->userName) +
                   xmlElement("created_at", serverDate(line->saidAt)) + "</chat_message>";
    return out;
}

// Adds a line for any user and room without checking that either exists, and without the player
// having joined. It draws from the same counter, so the next poll of that room finds it as newer.
void MessagingBoard::sayInRoom(int roomId, int userId, const std::string& userName,
                               const std::string& message) {
    const int64_t now = clock_();
    std::lock_guard<std::mutex> g(mutex_);
    chatLines_.push_back({++nextId_, roomId, userId, userName, message, now});
}

// Oldest first, the reverse of what chatMessagesSince gives.
std::vector<std::string> MessagingBoard::chatLines(int roomId) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> lines;
    for (const ChatLine& line : chatLines_)
        if (line.roomId == roomId) lines.push_back(line.message);
    return lines;
}

bool MessagingBoard::isSubscribed(int userId, int discussionId) {
    std::lock_guard<std::mutex> g(mutex_);
    return subscribed_.count({userId, discussionId}) > 0;
}

// Leaves out deleted discussions, whose subscription entries may still be in the set.
std::vector<std::string> MessagingBoard::subscribedDiscussions(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> ids;
    for (const auto& [user, id] : subscribed_)
        if (user == userId && discussionLocked(id)) ids.push_back(std::to_string(id));
    return ids;
}

// Oldest first; an unknown or deleted discussion gives an empty list, the same as one without
// posts.
std::vector<std::string> MessagingBoard::postBodies(int discussionId) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> bodies;
    if (const Discussion* d = discussionLocked(discussionId))
        for (const Post& p : d->posts) bodies.push_back(p.body);
    return bodies;
}

}  // namespace testserver
