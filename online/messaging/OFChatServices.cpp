/*
 * Sends the chat room requests and keeps, in OFChatRoomInstanceService, a short-lived memory of
 * the last room. A join stores the pending room and the rejoin flag before its request goes out;
 * onJoined then makes that room the last one and stamps the time. loadLastRoomJoined answers from
 * this memory while the stamp is fresh and otherwise asks the server, whose reply onLoadedLastRoom
 * stores. Both handlers end by passing their result to the caller's own success delegate.
 */
#include "online/messaging/OFChatServices.h"

#include "online/client/net/OFNotificationData.h"
#include "platform/core/Clock.h"

namespace messaging {

namespace {

// The chat calls are made from dashboard pages: foreground notices.
core::Ref<OFNotificationData> notice(const char* text) {
    return OFNotificationData::foreGroundDataWithText(text);
}

// Passes a handler's result on to the caller's delegate, which arrives as a plain Object. The cast
// gives null for a null next or another kind of object, and then nothing is called.
void invokeChained(core::Object* next, core::Object* result) {
    if (auto* chained = dynamic_cast<OFDelegateChained*>(next)) chained->invokeWith(result);
}

}  // namespace

core::Ref<OFChatRoomDefinitionService> OFChatRoomDefinitionService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFChatRoomDefinitionService>(new OFChatRoomDefinitionService), parts);
}

void OFChatRoomDefinitionService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("chat_room_definition", &OFChatRoomDefinition::kClass);
    map.addResource("chat_room_instance", &OFChatRoomInstance::kClass);
}

core::Ref<OFRequestHandle> OFChatRoomDefinitionService::getPage(
    int, bool includeGlobalRooms, bool includeDeveloperRooms, bool includeApplicationRooms,
    bool includeLastVisitedRoom, const OFDelegate& success, const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.io("include_global_rooms", includeGlobalRooms);
    params.io("include_application_rooms", includeApplicationRooms);
    params.io("include_developer_rooms", includeDeveloperRooms);
    params.io("include_last_visited_room", includeLastVisitedRoom);
    // The notice is a temporary Ref that lives until the full statement ends, so its raw pointer
    // stays valid throughout the getAction call.
    return getAction("chat_room_definitions.xml", &params, success, failure, 2,
                     notice("Downloaded Chat Rooms").get());
}

core::Ref<OFRequestHandle> OFChatRoomDefinitionService::getIndex(const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    // The leading 1 has no effect, since getPage leaves its page parameter unnamed and unused.
    return getPage(1, true, true, true, true, success, failure);
}

core::Ref<OFChatRoomInstanceService> OFChatRoomInstanceService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFChatRoomInstanceService>(new OFChatRoomInstanceService), parts);
}

void OFChatRoomInstanceService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("chat_room_instance", &OFChatRoomInstance::kClass);
}

core::Ref<OFRequestHandle> OFChatRoomInstanceService::getPage(int page, const std::string& definitionId,
                                                              const OFDelegate& success,
                                                              const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("chat_room_definition_id", definitionId);
    params.io("page", page);
    return getAction("chat_room_instances.xml", &params, success, failure, 2,
                     notice("Downloaded Room Instances").get());
}

core::Ref<OFRequestHandle> OFChatRoomInstanceService::attemptToJoinRoom(OFChatRoomInstance& room,
                                                                        bool rejoining,
                                                                        const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    // Set before sending, because onJoined receives only the reply and the chained delegate and
    // takes the room and the flag from these members. The Ref keeps the room alive while the
    // request is under way.
    m_roomJoining = core::keepAlive(&room);
    m_rejoiningRoom = rejoining;
    OFHttpNestedQueryStringWriter params;
    // A room without an id is sent as an empty string.
    params.ioConstText("chat_room_instance_id", room.resourceId().value_or(""));
    return getAction("chat_room_instances/join", &params,
                     OFDelegate(this, CORE_SELECTOR(OFChatRoomInstanceService, onJoined), success), failure,
                     2, notice("Joined Chat Room").get());
}

void OFChatRoomInstanceService::onJoined(core::Object* series, core::Object* next) {
    // Holds the service through the call-backs below, which might drop the last other reference to
    // it.
    const auto self = core::keepAlive(this);
    // The flag is read before it is reset below. The hook may be unset, and it runs while
    // m_lastRoom is still the previous room.
    if (!m_rejoiningRoom && m_clearCacheAndPollNow) m_clearCacheAndPollNow();
    m_lastRoom = std::move(m_roomJoining);
    m_rejoiningRoom = false;
    m_lastUpdateOfLastRoom = core::Clock::current().wallTime();
    // Called last, so the caller's delegate already finds the new room in lastRoom().
    invokeChained(next, series);
}

core::Ref<OFRequestHandle> OFChatRoomInstanceService::loadLastRoomJoined(const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    // A stamp of 0 means nothing was stored yet, so the server is asked. With a stamp of 100, a
    // call at 109 is answered from memory and one at 110 sends a request. The remembered room may
    // be null, and success then gets null.
    if (m_lastUpdateOfLastRoom != 0 &&
        core::Clock::current().wallTime() - m_lastUpdateOfLastRoom < kLastRoomFreshSeconds) {
        success.invoke(m_lastRoom.get());
        return nullptr;
    }
    return getAction("chat_room_instances/show", nullptr,
                     OFDelegate(this, CORE_SELECTOR(OFChatRoomInstanceService, onLoadedLastRoom), success),
                     failure, 0, nullptr);
}

void OFChatRoomInstanceService::onLoadedLastRoom(core::Object* result, core::Object* next) {
    const auto self = core::keepAlive(this);
    // Stamped whatever the reply holds, so an answer without a room is remembered for
    // kLastRoomFreshSeconds too.
    m_lastUpdateOfLastRoom = core::Clock::current().wallTime();
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    // The cast gives null when the result is not a series, and the count is tested before the
    // element is fetched, so an empty series is not indexed.
    m_lastRoom = series && series->count() == 1
                     ? core::keepAlive(dynamic_cast<OFChatRoomInstance*>(series->objectAtIndex(0)))
                     : nullptr;
    invokeChained(next, m_lastRoom.get());
}

core::Ref<OFChatMessageService> OFChatMessageService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFChatMessageService>(new OFChatMessageService), parts);
}

void OFChatMessageService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("chat_message", &OFChatMessage::kClass);
}

void OFChatMessageService::getIndex(const OFDelegate& success, const OFDelegate&) {
    success.invoke(nullptr);
}

}  // namespace messaging
