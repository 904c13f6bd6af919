/*
 * Makes the records of one conversation and of an inbox without a server. A post's author, text
 * and time are all worked out from its id, so the same id gives the same content on each call.
 * posts() lays such posts out newest first, and subscriptions() lists the conversation they belong
 * to beside another conversation and two forum threads. A record that can't be made comes back
 * null and is left out of its page.
 */
#include "online/pages/samples/OFMessagingSamples.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "online/messaging/MessagingRecords.h"
#include "online/pages/samples/OFDashboardSamples.h"

namespace OFMessagingSamples {

namespace {

// Null when the class creates something other than a Record, so callers test the result before
// filling it.
template <class Record>
core::Ref<Record> makeRecord() {
    core::Ref<core::Object> object = Record::kClass.create();
    return core::keepAlive(dynamic_cast<Record*>(object.get()));
}

// Chosen by id modulo 5, so post 5 has the first line again.
constexpr const char* kLines[] = {
    "Race you to the lighthouse?",
    "Only if the bridge is open this time",
    "It is. I took the coast road this morning and it was clear all the way to the harbour",
    "Ha, last time you blamed the bridge for a whole lap. Start in five?",
    "Five it is. Loser buys the tea at the harbour cafe, and no power-ups before the second bend, agreed?",
};

// `locked` matters only for a forum thread; a conversation ignores it.
core::Ref<OFResource> subscription(const char* id, bool conversation, const char* title, const char* summary,
                                   int unread, core::Ref<OFResource> other, bool locked) {
    core::Ref<messaging::OFSubscription> s = makeRecord<messaging::OFSubscription>();
    if (!s) return nullptr;
    // The prefix keeps the subscription's own id apart from that of its discussion: "s88" is the
    // subscription to discussion "88".
    s->setResourceId(std::string("s") + id);
    s->type = conversation ? messaging::OFSubscription::kConversation : messaging::OFSubscription::kForum;
    s->discussionId = id;
    s->title = title;
    s->summary = summary;
    s->unreadCount = unread;
    s->otherUser = std::move(other);
    // Only a forum subscription carries a thread object, which shares the discussion's id and
    // title and holds the lock. A conversation is described by otherUser instead.
    if (!conversation) {
        core::Ref<messaging::OFForumThread> thread = makeRecord<messaging::OFForumThread>();
        if (!thread) return s;
        thread->setResourceId(std::string(id));
        thread->title = title;
        thread->isLocked = locked;
        s->discussion = thread;
        s->topicId = "1";
    }
    return s;
}

}  // namespace

core::Ref<OFUser> localPlayer() {
    return OFDashboardSamples::bannerPlayer(1001, "Ann", 2310, "Varnotrek", true);
}

core::Ref<OFUser> otherPlayer() {
    return OFDashboardSamples::bannerPlayer(1002, "Bo Lindqvist", 1840, "Varnotrek", false);
}

core::Ref<messaging::OFForumPost> post(size_t id) {
    core::Ref<messaging::OFForumPost> p = makeRecord<messaging::OFForumPost>();
    if (!p) return nullptr;
    p->setResourceId(std::to_string(id));
    p->author = id % 2 ? otherPlayer() : localPlayer();
    p->body = kLines[id % std::size(kLines)];
    char date[32];
    // The id counts minutes from 09:00, so later ids have later times: 7 gives 09:07 and 125 gives
    // 11:05. The hour wraps after twelve, so id 720 is at 09:00 again and the order by time holds
    // only within 720 posts.
    std::snprintf(date, sizeof date, "2026-12-01T%02zu:%02zu:00Z", 9 + (id / 60) % 12, id % 60);
    p->date = date;
    p->discussionId = kConversationId;
    p->isDiscussionConversation = true;
    return p;
}

core::Ref<OFPaginatedSeries> posts(size_t count, size_t firstId) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    // Counts down to put the highest id first: count 3 from id 1 adds posts 3, 2, 1. Testing i > 0
    // and using i - 1 keeps the unsigned index from wrapping, and a count of 0 gives an empty
    // page.
    for (size_t i = count; i > 0; --i)
        if (core::Ref<messaging::OFForumPost> p = post(firstId + i - 1)) page->addObject(p.get());
    return page;
}

core::Ref<OFPaginatedSeries> subscriptions() {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    // The first row uses the id that post() puts on its posts, so opening it matches them. The
    // forum rows have no other user.
    const core::Ref<OFResource> records[] = {
        subscription(kConversationId, true, "Ann and Bo Lindqvist", "Five it is. Loser buys the tea", 2,
                     otherPlayer(), false),
        subscription("31", false, "Coast road at dusk", "The light on the last bend is something else", 3,
                     nullptr, false),
        subscription("90", true, "Ann and Marta", "See you on the grid", 0,
                     OFDashboardSamples::bannerPlayer(1003, "Marta", 990, "Varnotrek", false), false),
        subscription("20", false, "Rules", "Be kind on the track and in the forums", 0, nullptr, true),
    };
    for (const auto& record : records)
        if (record) page->addObject(record.get());
    return page;
}

}  // namespace OFMessagingSamples
