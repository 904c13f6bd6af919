#pragma once
// The presence connection of the logged-in user: one STOMP session
// (OFCRVStompClient) to "presence-host", its queue subscribed, pushed
// records turned into discovery notifications and banners, and, when the
// server allows it, signed requests carried over the same session
// (OFHttpPipe). docs/presence.md.
//
// Life: connect() starts a session (after asking for a queue name when none
// is known); a session lost while active is retried 15 s later on the run
// loop's clock; an ERROR frame stops presence until the next connect();
// at most 32 connection attempts are made in the service's life.
//
// The pipe: a request without a Content-Type header (GET, PUT, DELETE),
// whose body is UTF-8 text and whose reply is text (not a ".blob" download)
// is sent as SEND to "mcp" and completed from the MESSAGE reply; any other
// request is declined and goes over HTTPS. A piped request that gets no
// reply within 30 s fails with a time-out (net::kUrlErrorTimedOut); when the
// session ends, every piped request still waiting fails at once
// (net::kUrlErrorNetworkConnectionLost); a reply longer than the request's
// maxBodyBytes fails it (net::kUrlErrorBodyTooLarge).
//
// Ownership and threads: main thread only (the session is event-driven on
// the main run loop, so it needs no thread of its own). The service owns
// its STOMP client; it installs itself as the process's OFHttpPipe while it
// lives (shutdown() removes it). The provider and both fronts outlive it.
#include <map>
#include <optional>
#include <string>

#include "online/client/net/OFService.h"
#include "online/kernel/net/OFHttpPipe.h"
#include "online/messaging/ForumRecords.h"
#include "online/presence/OFCRVStompClient.h"
#include "online/presence/OFPresenceFront.h"
#include "platform/core/Timer.h"

namespace presence {

class OFPresenceService : public OFService, public OFCRVStompClientDelegate, public OFHttpPipe {
public:
    static constexpr uint32_t kServerPort = 61613;
    static constexpr int kMaxConnectionAttempts = 32;
    static constexpr double kQueueRetryDelay = 15.0;
    static constexpr double kReconnectDelay = 15.0;
    static constexpr double kPipedRequestTimeout = 30.0;
    static constexpr const char* kPipeDestination = "mcp";
    static constexpr const char* kPipeContentType = "application/x-www-form-urlencoded";

    static constexpr std::string_view kServiceName = "OFPresenceService";

    // Made by its owner (the running client's presence link), which is also
    // its presence front.
    static core::Ref<OFPresenceService> make(const OFServiceParts& parts, OFPresenceFront& presenceFront);
    // Disconnects, fails the piped requests, cancels the timers and
    // uninstalls the pipe. Call before releasing the service.
    void shutdown();

    void connect();
    void disconnect();
    bool isActive() const { return m_active; }

    // Set from the bootstrap reply.
    void setPresenceQueue(std::optional<std::string> queue) { m_presenceQueue = std::move(queue); }
    const std::optional<std::string>& presenceQueue() const { return m_presenceQueue; }
    void setPipeHttpOverPresence(bool pipe) { m_pipeHttpOverPresence = pipe; }
    bool pipeHttpOverPresence() const { return m_pipeHttpOverPresence; }
    // The session has subscribed its queue.
    bool httpPipeAvailable() const { return m_httpPipeAvailable; }
    int retriesAttempted() const { return m_retriesAttempted; }
    // The server's port: the one set here (tests), else the "presence-port"
    // setting (serverPortFromSettings()).
    void setServerPort(uint32_t port) { m_port = port; }
    // The "presence-port" setting; kServerPort when there is none, and when
    // it is not a decimal port from 1 to 65535 (refused with a log line).
    static uint32_t serverPortFromSettings();
    OFCRVStompClient* stompClient() const { return m_client.get(); }
    size_t pendingPipedRequests() const { return m_piped.size(); }

    // OFHttpPipe.
    bool isPipeAvailable() const override {
        return m_active && m_pipeHttpOverPresence && m_httpPipeAvailable;
    }
    bool pipeRequest(const net::UrlRequest& request, net::UrlConnectionDelegate& delegate,
                     core::Object& owner) override;
    void cancelPipedRequest(net::UrlConnectionDelegate& delegate) override;
    // Whether a request may travel over the pipe (see the header comment).
    static bool isPipeable(const net::UrlRequest& request);

protected:
    OFPresenceService() = default;
    ~OFPresenceService() override;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    struct PipedRequest {
        net::UrlConnectionDelegate* delegate = nullptr;
        core::Ref<core::Object> owner;
        core::Ref<core::Timer> timeout;
        size_t maxBodyBytes = 0;  // the request's cap: a longer reply fails it
    };

    // OFCRVStompClientDelegate.
    void stompClientDidConnect(OFCRVStompClient*) override;
    void stompClientDidDisconnect(OFCRVStompClient*) override;
    void stompClientMessageReceived(OFCRVStompClient* client, const std::string& body,
                                    const std::map<std::string, std::string>& headers) override;
    void serverDidSendError(OFCRVStompClient*, const std::string* message,
                            const std::string& detail) override;

    void requestNewPresenceQueue();
    void onPresenceQueueLoaded(core::Object* series, core::Object*);
    void onFailedToLoadPresenceQueue(core::Object*, core::Object*);
    void startSession();
    void endSession();
    void scheduleConnect(double delay);
    void performLater(void (OFPresenceService::*step)());
    void reconnect();
    void receivePushedRecords(const std::string& body);
    void announce(OFResource& record);
    void announcePost(const messaging::OFForumPost& post);
    // `text`: the reply's body (stompMessageText).
    void completePipedRequest(const std::string& id, const std::string& text,
                              const std::map<std::string, std::string>& headers);
    void failPipedRequest(const std::string& id, int code, const char* why);
    void failAllPipedRequests(int code, const char* why);

    OFPresenceFront* m_presenceFront = nullptr;
    core::Ref<OFCRVStompClient> m_client;
    std::optional<std::string> m_presenceQueue;
    bool m_pipeHttpOverPresence = false;
    bool m_httpPipeAvailable = false;
    bool m_active = false;
    int m_retriesAttempted = 0;
    std::optional<uint32_t> m_port;
    core::Ref<core::Timer> m_connectTimer;
    std::vector<core::Ref<core::Timer>> m_performs;
    std::map<std::string, PipedRequest> m_piped;  // request id → its caller
    core::Ref<OFRequestHandle> m_queueRequest;
};

}  // namespace presence
