#pragma once
// Chat rooms: the room definitions (global, the game's, its developer's),
// the open instances of a definition, joining one and remembering the room
// joined last; chat messages themselves arrive through the poller only.
// Success call-backs receive the reply's OFPaginatedSeries, except
// loadLastRoomJoined (the room, or null).
//
// Main thread (OFService). The message-polling hook, when set, must outlive
// the service.
#include <functional>
#include <string>

#include "online/client/net/OFService.h"
#include "online/messaging/MessagingRecords.h"

class OFPoller;

namespace messaging {

class OFChatRoomDefinitionService : public OFService {
public:
    static constexpr std::string_view kServiceName = "OFChatRoomDefinitionService";
    static core::Ref<OFChatRoomDefinitionService> make(const OFServiceParts& parts);

    // The page is not sent (the server answers every definition at once).
    core::Ref<OFRequestHandle> getPage(int page, bool includeGlobalRooms, bool includeDeveloperRooms,
                                       bool includeApplicationRooms, bool includeLastVisitedRoom,
                                       const OFDelegate& success, const OFDelegate& failure);
    // Every kind of room and the last one visited.
    core::Ref<OFRequestHandle> getIndex(const OFDelegate& success, const OFDelegate& failure);

protected:
    OFChatRoomDefinitionService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

class OFChatRoomInstanceService : public OFService {
public:
    // How long the last room is trusted without asking the server again.
    static constexpr double kLastRoomFreshSeconds = 10.0;

    static constexpr std::string_view kServiceName = "OFChatRoomInstanceService";
    static core::Ref<OFChatRoomInstanceService> make(const OFServiceParts& parts);

    core::Ref<OFRequestHandle> getPage(int page, const std::string& definitionId, const OFDelegate& success,
                                       const OFDelegate& failure);
    // On success (unless rejoining) the message cache is cleared and polled
    // at once, and the room becomes the last room.
    core::Ref<OFRequestHandle> attemptToJoinRoom(OFChatRoomInstance& room, bool rejoining,
                                                 const OFDelegate& success, const OFDelegate& failure);
    // Answers from memory within kLastRoomFreshSeconds of the last update
    // (no request: success at once); else asks the server, whose reply sets
    // the last room when it holds exactly one room and clears it otherwise.
    core::Ref<OFRequestHandle> loadLastRoomJoined(const OFDelegate& success, const OFDelegate& failure);

    OFChatRoomInstance* lastRoom() const { return m_lastRoom.get(); }
    OFChatRoomInstance* roomJoining() const { return m_roomJoining.get(); }
    bool rejoiningRoom() const { return m_rejoiningRoom; }
    // Clears the poller's chat-message cache and polls now (the poller's owner sets it).
    void setMessagePolling(std::function<void()> clearCacheAndPollNow) {
        m_clearCacheAndPollNow = std::move(clearCacheAndPollNow);
    }
    // The main poller the chat pages speed up while a room shows (its owner
    // sets where it is found; null without one).
    void setPoller(std::function<OFPoller*()> poller) { m_poller = std::move(poller); }
    OFPoller* poller() const { return m_poller ? m_poller() : nullptr; }

protected:
    OFChatRoomInstanceService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    void onJoined(core::Object* series, core::Object* next);
    void onLoadedLastRoom(core::Object* series, core::Object* next);

    core::Ref<OFChatRoomInstance> m_lastRoom;
    core::Ref<OFChatRoomInstance> m_roomJoining;
    bool m_rejoiningRoom = false;
    double m_lastUpdateOfLastRoom = 0;  // wall-clock seconds; 0: never
    std::function<void()> m_clearCacheAndPollNow;
    std::function<OFPoller*()> m_poller;
};

class OFChatMessageService : public OFService {
public:
    static constexpr std::string_view kServiceName = "OFChatMessageService";
    static core::Ref<OFChatMessageService> make(const OFServiceParts& parts);
    // No request: success is invoked at once with nothing.
    void getIndex(const OFDelegate& success, const OFDelegate& failure);

protected:
    OFChatMessageService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

}  // namespace messaging
