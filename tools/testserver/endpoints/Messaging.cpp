// Forums, conversations, subscriptions and chat rooms (MessagingBoard).
#include "tools/testserver/Endpoints.h"

namespace testserver {

namespace {

// The numeric path segment at `index` ("topics/12/discussions.xml", 1 → 12); -1 when not a number.
int segment(const Request& r, size_t index) {
    std::string_view path = r.path;
    // The leading slash is dropped so that "/topics/12/x" and "topics/12/x" count their segments
    // alike.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    for (size_t i = 0; i < index; ++i) {
        // Each pass drops one segment with its slash; a path with too few segments ends here with
        // -1.
        const size_t slash = path.find('/');
        if (slash == std::string_view::npos) return -1;
        path.remove_prefix(slash + 1);
    }
    // For the last segment find returns npos, and substr then keeps the whole remainder.
    path = path.substr(0, path.find('/'));
    // The digit check rejects signs and suffixes ("12.xml" gives -1), and nine digits reach at
    // most 999999999, which fits a 32-bit int. Together they keep std::stoi from throwing.
    if (path.empty() || path.size() > 9 || path.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::stoi(std::string(path));
}

// The requested page, or 1 when the parameter is missing, empty, not all digits or longer than
// five digits. "0" passes the check and is returned as 0, so results run from 0 to 99999.
int page(const Request& r) {
    const std::string* p = r.param("page");
    return p && !p->empty() && p->size() < 6 && p->find_first_not_of("0123456789") == std::string::npos
               ? std::stoi(*p)
               : 1;
}

// The user id behind the request's access token, or 0 when the model knows no user for it; the
// handlers pass that 0 on unchanged.
int caller(Model& m, const oauth::Verdict& v) {
    return m.userForAccessToken(v.token).value_or(0);
}

// The second path segment kept as text, so unlike segment() it accepts ids that are not numbers.
std::string applicationOf(const Request& r) {
    std::string_view path = r.path;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Without a slash, find returns npos and adding 1 wraps to 0: nothing is removed, and the only
    // segment is returned.
    path.remove_prefix(path.find('/') + 1);
    return std::string(path.substr(0, path.find('/')));
}

// The index given to segment() must match the place of ":id" in the pattern, counted from 0: in
// "topics/:id/discussions.xml" it is 1.
const Endpoint kMessaging[] = {
    {"api", "GET", "client_applications/:id/forums.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict&) {
         return m.messaging().forums(applicationOf(r));
     }},
    {"api", "GET", "topics/:id/discussions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().threads(caller(m, v), segment(r, 1), page(r));
     }},
    {"api", "POST", "topics/:id/discussions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         // Form fields travel as pointers that are null when absent, which keeps a missing field
         // distinct from an empty one.
         return m.messaging().addThread(m, caller(m, v), segment(r, 1), r.param("discussion[subject]"),
                                        r.param("discussion[body]"));
     }},
    {"api", "GET", "discussions/:id/posts.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().posts(caller(m, v), segment(r, 1), page(r), r.param("last_seen_post_id"));
     }},
    {"api", "POST", "discussions/:id/posts.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().addPost(m, caller(m, v), segment(r, 1), r.param("post[body]"));
     }},
    {"api", "POST", "discussions/:id/subscribe.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         // Subscribing and unsubscribing share one board method; the last argument tells them
         // apart.
         return m.messaging().subscribe(caller(m, v), segment(r, 1), r.param("topic_id"), true);
     }},
    {"api", "POST", "discussions/:id/unsubscribe.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().subscribe(caller(m, v), segment(r, 1), r.param("topic_id"), false);
     }},
    {"api", "POST", "discussions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         // This path has no id segment, so the other player comes from the form.
         return m.messaging().startConversation(m, caller(m, v), r.param("discussion[other_user_id]"));
     }},
    {"api", "POST", "discussions/:id/delete.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().deleteConversation(caller(m, v), segment(r, 1),
                                                 r.param("client_application_id"));
     }},
    {"api", "GET", "subscriptions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().subscriptions(m, caller(m, v), page(r));
     }},
    {"api", "GET", "chat_room_definitions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict&) { return m.messaging().chatRoomDefinitions(r); }},
    {"api", "GET", "chat_room_instances.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict&) {
         return m.messaging().chatRoomInstances(r.param("chat_room_definition_id"), page(r));
     }},
    {"api", "GET", "chat_room_instances/join", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.messaging().joinChatRoom(caller(m, v), r.param("chat_room_instance_id"));
     }},
    {"api", "GET", "chat_room_instances/show", AuthClass::Token,
     [](Model& m, const Request&, const oauth::Verdict& v) {
         // The request names no room, so the board has only the caller to find it by.
         return m.messaging().lastChatRoom(caller(m, v));
     }},
    {"api", "POST", "chat_messages.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         // As with show, no room id is passed along, only the caller and the text.
         return m.messaging().postChatMessage(m, caller(m, v), r.param("chat_message[message]"));
     }},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run, and its length follows the
// table when entries are added.
std::span<const Endpoint> messagingEndpoints() {
    return kMessaging;
}

}  // namespace testserver
