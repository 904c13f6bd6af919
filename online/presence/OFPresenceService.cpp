/*
 * Keeps the presence session alive and uses it both for pushed records and as a pipe for HTTP
 * requests. connect() first fetches a queue name, then starts a STOMP client, which subscribes to
 * that queue once connected; a lost session is torn down on a later pass and retried after a
 * delay. A MESSAGE with a request id answers an entry of m_piped, and one without it is decoded
 * and announced through the front. m_active says that a session is wanted, while
 * m_httpPipeAvailable says that it is subscribed. Each piped request leaves m_piped before its
 * delegate hears of the result.
 */
#include "online/presence/OFPresenceService.h"

#include <charconv>

#include "online/client/resource/OFUserRecord.h"
#include "online/kernel/oauth/OAuthURLRequest.h"
#include "online/kernel/serializer/OFUtf8.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/messaging/ForumRecords.h"
#include "online/presence/OFPresenceQueue.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/Log.h"

namespace presence {

namespace {

// This header alone decides how a MESSAGE is handled: present, it is the reply to a piped request;
// absent, it is a push.
constexpr const char* kRequestIdHeader = "X-HTTP-REQUEST";
constexpr const char* kStatusHeader = "X-HTTP-STATUS";
constexpr const char* kMessageIdHeader = "message-id";

// The match is case-sensitive, and the pointer is valid only as long as the map is.
const std::string* headerOf(const std::map<std::string, std::string>& headers, const char* name) {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
}

// The path of a URL without its query and fragment.
std::string_view pathOf(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

// The service is installed as the HTTP pipe last, when its front and parts are in place. The front
// is kept as a plain pointer and must outlive the service.
core::Ref<OFPresenceService> OFPresenceService::make(const OFServiceParts& parts,
                                                     OFPresenceFront& presenceFront) {
    core::Ref<OFPresenceService> service(new OFPresenceService);
    service->m_presenceFront = &presenceFront;
    service->init(parts);
    OFHttpPipe::install(service.get());
    return service;
}

OFPresenceService::~OFPresenceService() {
    shutdown();
}

// Can be called more than once, and the destructor calls it again. With an active session,
// disconnect() has already failed the waiting requests as a lost connection, so the cancelled code
// reaches only those still in the map. The timers must be invalidated because their closures hold
// a plain pointer to this service.
void OFPresenceService::shutdown() {
    disconnect();
    failAllPipedRequests(net::kUrlErrorCancelled, "the presence service shut down");
    if (m_connectTimer) m_connectTimer->invalidate();
    m_connectTimer = nullptr;
    for (const core::Ref<core::Timer>& t : m_performs) t->invalidate();
    m_performs.clear();
    if (m_queueRequest) m_queueRequest->cancel();
    m_queueRequest = nullptr;
    // Another service may have been installed since, and it must stay in place.
    if (OFHttpPipe::installed() == this) OFHttpPipe::install(nullptr);
}

// "user" and "post" are the records announced when pushed; "presence_queue" is the answer to
// requestNewPresenceQueue.
void OFPresenceService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("user", &OFUserRecord::kClass);
    map.addResource("post", &messaging::OFForumPost::kClass);
    map.addResource("presence_queue", &OFPresenceQueue::kClass);
}

void OFPresenceService::connect() {
    m_httpPipeAvailable = false;
    if (m_active) return;
    if (!provider() || !provider()->isAuthenticated()) return;
    // Asking for the queue counts as an attempt, and so does the connect() that follows its
    // answer. An answer without a usable queue leads back here, so this limit also ends that loop.
    const int attempt = m_retriesAttempted++;
    if (attempt >= kMaxConnectionAttempts) return;
    if (!m_presenceQueue) {
        requestNewPresenceQueue();
        return;
    }
    startSession();
}

// The whole text must be a number in range. "61613" is taken, while an empty text, "61613x" and
// "70000" are logged and give kServerPort.
uint32_t OFPresenceService::serverPortFromSettings() {
    const std::string* text =
        OFSettings::Instance() ? OFSettings::Instance()->getSetting(OFSettings::kPresencePort) : nullptr;
    if (!text) return kServerPort;
    uint32_t port = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, port);
    if (error == std::errc() && stop == end && port >= 1 && port <= 65535) return port;
    core::log("Presence: the setting %s \"%s\" is not a port from 1 to 65535; using %u",
              OFSettings::kPresencePort, text->c_str(), kServerPort);
    return kServerPort;
}

void OFPresenceService::startSession() {
    // Set before the client exists, because clientWithHost starts connecting at once and the
    // call-backs test this flag.
    m_active = true;
    const std::string host =
        OFSettings::Instance() ? OFSettings::Instance()->getSettingOr("presence-host") : "";
    // A port set in m_port takes precedence over the setting.
    const uint32_t port = m_port ? *m_port : serverPortFromSettings();
    // Without a user id the client sends CONNECT with no headers, so the access token is left out
    // as well.
    std::optional<std::string> login = m_presenceFront->localUserId();
    std::optional<std::string> passcode = provider()->getAccessToken();
    core::log("Presence: connecting to %s:%u as user %s", host.c_str(), port, login.value_or("").c_str());
    m_client =
        OFCRVStompClient::clientWithHost(host, port, std::move(login), std::move(passcode), this, true);
}

void OFPresenceService::disconnect() {
    if (!m_active) return;
    core::log("Presence: disconnecting");
    // Both flags fall before the requests are failed, so code run by their delegates already sees
    // the session as ended.
    m_active = false;
    m_httpPipeAvailable = false;
    endSession();
}

void OFPresenceService::endSession() {
    if (m_client) {
        // With the delegate cleared, closing the socket does not come back as
        // stompClientDidDisconnect, which is why the waiting requests are failed here directly.
        m_client->setDelegate(nullptr);
        m_client->disconnect();
        m_client = nullptr;
    }
    failAllPipedRequests(net::kUrlErrorNetworkConnectionLost, "the presence connection ended");
}

void OFPresenceService::requestNewPresenceQueue() {
    // The request is held so that shutdown() can cancel it; both call-backs clear it.
    m_queueRequest = postAction(
        "presence/queue.xml", nullptr,
        OFDelegate(this, CORE_SELECTOR(OFPresenceService, onPresenceQueueLoaded)),
        OFDelegate(this, CORE_SELECTOR(OFPresenceService, onFailedToLoadPresenceQueue)), 3, nullptr);
}

void OFPresenceService::onPresenceQueueLoaded(core::Object* result, core::Object*) {
    m_queueRequest = nullptr;
    // Only a series of exactly one record is accepted. Otherwise m_presenceQueue stays unset and
    // connect() asks again.
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(result); series && series->count() == 1) {
        if (auto* queue = dynamic_cast<OFPresenceQueue*>(series->objectAtIndex(0)))
            m_presenceQueue = queue->name();
    }
    connect();
}

void OFPresenceService::onFailedToLoadPresenceQueue(core::Object*, core::Object*) {
    m_queueRequest = nullptr;
    scheduleConnect(kQueueRetryDelay);
}

// At most one connect is pending: a new call replaces the earlier timer and its delay.
void OFPresenceService::scheduleConnect(double delay) {
    if (m_connectTimer) m_connectTimer->invalidate();
    m_connectTimer = core::Timer::scheduledTimer(
        delay,
        [this](core::Timer*) {
            m_connectTimer = nullptr;
            connect();
        },
        false);
}

// Session events come from inside the client's socket call-backs; what
// ends the session runs on a later pass, as the client may not be dropped
// from inside its own call-back.
void OFPresenceService::performLater(void (OFPresenceService::*step)()) {
    // The timers are kept in m_performs so that shutdown() can stop steps that have not run yet.
    m_performs.push_back(core::Timer::scheduledTimer(
        0,
        [this, step](core::Timer* self) {
            // The closure belongs to the timer, and erasing the last reference to it would destroy
            // the captured step before it is called.
            const auto keep = core::keepAlive(self);
            std::erase_if(m_performs, [self](const core::Ref<core::Timer>& p) { return p.get() == self; });
            (this->*step)();
        },
        false));
}

void OFPresenceService::stompClientDidConnect(OFCRVStompClient* client) {
    if (!m_presenceQueue ||
        !client->subscribeToDestination(*m_presenceQueue, {{"auto-delete", "true"}, {"exclusive", "true"}}))
        return;
    core::log("Presence: connected; subscribed to %s", m_presenceQueue->c_str());
    // Piping opens only once the SUBSCRIBE frame has been accepted for writing, since replies come
    // back as MESSAGE frames. If it is refused, the session stays up without a pipe.
    m_httpPipeAvailable = true;
}

void OFPresenceService::stompClientDidDisconnect(OFCRVStompClient*) {
    m_httpPipeAvailable = false;
    // Requests waiting on the lost session fail now, not after their time-out.
    failAllPipedRequests(net::kUrlErrorNetworkConnectionLost, "the presence connection was lost");
    if (m_active) performLater(&OFPresenceService::reconnect);
}

void OFPresenceService::reconnect() {
    // The session may have been stopped between the call-back and this pass, for instance by the
    // step that serverDidSendError queued.
    if (!m_active) return;
    // This also clears m_active; without that the delayed connect() would return at once.
    disconnect();
    scheduleConnect(kReconnectDelay);
}

void OFPresenceService::serverDidSendError(OFCRVStompClient*, const std::string* message,
                                           const std::string&) {
    core::log("Presence stopped by the server: %s", message ? message->c_str() : "(no message)");
    // Stopping clears the active flag before the socket closes: no reconnect.
    performLater(&OFPresenceService::disconnect);
}

void OFPresenceService::stompClientMessageReceived(OFCRVStompClient* client, const std::string& body,
                                                   const std::map<std::string, std::string>& headers) {
    // Handling the message runs delegate and front code that may release the service or end the
    // session, and the acknowledgement still needs the client.
    const auto self = core::keepAlive(this);
    const auto keepClient = core::keepAlive(client);
    if (const std::string* id = headerOf(headers, kRequestIdHeader))
        completePipedRequest(*id, stompMessageText(body, headers), headers);
    else
        receivePushedRecords(stompMessageText(body, headers));
    // The acknowledgement follows whatever became of the message, so refused records and replies
    // to unknown requests are acknowledged too.
    if (const std::string* messageId = headerOf(headers, kMessageIdHeader))
        client->ack(*messageId);
    else
        core::log("Presence: a MESSAGE without message-id cannot be acknowledged");
}

void OFPresenceService::receivePushedRecords(const std::string& body) {
    OFDecodedResponse reply = decodeResponse(body, getKnownResources(), front());
    if (!reply.series) {
        core::log("Presence: a pushed message was refused: %s", reply.error.c_str());
        return;
    }
    for (const core::Ref<core::Object>& object : reply.series->objects())
        if (auto* record = dynamic_cast<OFResource*>(object.get())) announce(*record);
}

// The general discovery notification goes out first, then what is special to posts or users.
// Records of other kinds get only the notification.
void OFPresenceService::announce(OFResource& record) {
    const std::string notification = record.getResourceDiscoveredNotification();
    if (!notification.empty())
        m_presenceFront->postResourcesDiscovered(notification, {core::keepAlive(&record)});
    if (auto* post = dynamic_cast<messaging::OFForumPost*>(&record)) {
        // Users are matched by resource name and not by class, as the user class can be replaced
        // by an installed one.
        announcePost(*post);
    } else if (record.getResourceName() == std::string_view("user")) {
        // A missing "online" field is read as empty text. Going offline is reported to the front
        // but shows no banner.
        const bool online = core::boolValue(record.fieldText("online").value_or(""));
        m_presenceFront->friendPresenceChanged(record, online);
        if (online)
            m_presenceFront->showPresenceBanner(record.fieldText("name").value_or("") + " is online",
                                                kPresenceBannerCategory, kOnlineBannerType);
    }
}

void OFPresenceService::announcePost(const messaging::OFForumPost& post) {
    using Top = OFPresenceFront::DashboardTop;
    // The screen on top decides how a new post is shown: the inbox reloads, a conversation needs
    // nothing from here, other screens get a counter, and a closed dashboard gets a banner.
    switch (m_presenceFront->dashboardTop()) {
        case Top::Inbox:
            m_presenceFront->reloadInbox();
            return;
        case Top::Conversation:
            return;
        case Top::Other:
            // Only a first unread item changes the counters.
            if (post.isDiscussionConversation) {
                // A counter goes from 0 to 1 and no further here: a second push finds 1 and leaves
                // it, and a count of 4 stays 4.
                if (m_presenceFront->unreadIMCount() == 0) m_presenceFront->setUnreadIMCount(1);
            } else if (m_presenceFront->unreadPostCount() == 0) {
                m_presenceFront->setUnreadPostCount(1);
            }
            return;
        case Top::None:
            break;
    }
    const std::string author = post.author ? post.author->fieldText("name").value_or("") : "";
    m_presenceFront->showPresenceBanner("New message from " + author, kPresenceBannerCategory,
                                        kMessageBannerType);
}

bool OFPresenceService::isPipeable(const net::UrlRequest& request) {
    // pipeRequest sends kPipeContentType for every request, so a request with a content type of
    // its own would lose it.
    if (request.valueForHTTPHeaderField("Content-Type")) return false;
    // Bytes that are not text would be mangled in a frame body.
    if (!OFIsValidUtf8(request.body) || request.body.find('\0') != std::string::npos) return false;
    // A blob download's reply is bytes, which a frame cannot carry intact.
    const std::string_view path = pathOf(request.url);
    // The query is cut off first, so "/a/x.blob?v=1" is refused while "/a/x.xml?f=y.blob" may be
    // piped.
    return !(path.size() >= 5 && path.substr(path.size() - 5) == ".blob");
}

// False means that nothing was sent and the caller must use another way. After true the request
// ends in a reply, a failure or a cancel.
bool OFPresenceService::pipeRequest(const net::UrlRequest& request, net::UrlConnectionDelegate& delegate,
                                    core::Object& owner) {
    if (!isPipeAvailable() || !m_client || !isPipeable(request)) return false;
    const std::string id = OAuth::newUuid();
    if (!m_client->pipeHttpRequest(id, request.method, kPipeContentType,
                                   OAuth::absoluteNormalizedString(request.url), request.body))
        return false;  // refused (logged): the request goes over HTTPS
    // The entry is made only after the frame was accepted, so a refusal leaves nothing to undo.
    PipedRequest& entry = m_piped[id];
    entry.delegate = &delegate;
    // The delegate is a plain pointer, so owner must be the object that keeps it alive until the
    // entry is gone.
    entry.owner = core::keepAlive(&owner);
    entry.maxBodyBytes = request.maxBodyBytes;
    entry.timeout = core::Timer::scheduledTimer(
        kPipedRequestTimeout,
        [this, id](core::Timer*) {
            failPipedRequest(id, net::kUrlErrorTimedOut, "no reply over the presence connection");
        },
        false);
    return true;
}

// Callers do not know the request id, so the entry is found by its delegate. The delegate is not
// called, and a reply that arrives later is logged as unknown.
void OFPresenceService::cancelPipedRequest(net::UrlConnectionDelegate& delegate) {
    for (auto it = m_piped.begin(); it != m_piped.end(); ++it) {
        if (it->second.delegate != &delegate) continue;
        it->second.timeout->invalidate();
        m_piped.erase(it);
        return;
    }
}

void OFPresenceService::completePipedRequest(const std::string& id, const std::string& text,
                                             const std::map<std::string, std::string>& headers) {
    auto it = m_piped.find(id);
    if (it == m_piped.end()) {
        core::log("Presence: a reply for an unknown request %s", id.c_str());
        return;
    }
    // Tested while the entry is still in the map, because failPipedRequest looks it up itself. A
    // reply of exactly maxBodyBytes is accepted.
    if (text.size() > it->second.maxBodyBytes) {
        failPipedRequest(id, net::kUrlErrorBodyTooLarge, "the reply is larger than the request accepts");
        return;
    }
    // Taken out before the delegate is called, since the delegate may start or cancel piped
    // requests and so change the map. The local entry keeps the owner alive through the three
    // calls.
    PipedRequest entry = std::move(it->second);
    m_piped.erase(it);
    entry.timeout->invalidate();
    net::UrlResponse response;
    const std::string* status = headerOf(headers, kStatusHeader);
    // A reply without a status header is passed on with status 0.
    response.statusCode = status ? core::intValue(*status) : 0;
    response.headers.emplace_back("Content-Type", "application/xml; charset=utf-8");
    // No URL connection stands behind a piped request, so delegates must accept a null one.
    entry.delegate->connectionDidReceiveResponse(nullptr, response);
    entry.delegate->connectionDidReceiveData(nullptr, text);
    entry.delegate->connectionDidFinishLoading(nullptr);
}

// An unknown id is ignored. The id may refer to the map's own key, as in failAllPipedRequests, so
// it must not be read after the erase.
void OFPresenceService::failPipedRequest(const std::string& id, int code, const char* why) {
    auto it = m_piped.find(id);
    if (it == m_piped.end()) return;
    PipedRequest entry = std::move(it->second);
    m_piped.erase(it);
    entry.timeout->invalidate();
    entry.delegate->connectionDidFailWithError(nullptr, core::Error{net::kUrlErrorDomain, code, why});
}

// The loop takes the first entry afresh each time, because a failing delegate may change the map
// and spoil an iterator. A request added meanwhile would be failed too; disconnect() and
// stompClientDidDisconnect clear m_httpPipeAvailable before they call this.
void OFPresenceService::failAllPipedRequests(int code, const char* why) {
    while (!m_piped.empty()) failPipedRequest(m_piped.begin()->first, code, why);
}

}  // namespace presence
