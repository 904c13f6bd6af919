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

constexpr const char* kRequestIdHeader = "X-HTTP-REQUEST";
constexpr const char* kStatusHeader = "X-HTTP-STATUS";
constexpr const char* kMessageIdHeader = "message-id";

const std::string* headerOf(const std::map<std::string, std::string>& headers, const char* name) {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
}

// The path of a URL without its query and fragment.
std::string_view pathOf(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

core::Ref<OFPresenceService> OFPresenceService::make(const OFServiceParts& parts,
                                                     OFPresenceFront& presenceFront) {
    core::Ref<OFPresenceService> service(new OFPresenceService);
    service->presenceFront_ = &presenceFront;
    service->init(parts);
    OFHttpPipe::install(service.get());
    return service;
}

OFPresenceService::~OFPresenceService() {
    shutdown();
}

void OFPresenceService::shutdown() {
    disconnect();
    failAllPipedRequests(net::kUrlErrorCancelled, "the presence service shut down");
    if (connectTimer_) connectTimer_->invalidate();
    connectTimer_ = nullptr;
    for (const core::Ref<core::Timer>& t : performs_) t->invalidate();
    performs_.clear();
    if (queueRequest_) queueRequest_->cancel();
    queueRequest_ = nullptr;
    if (OFHttpPipe::installed() == this) OFHttpPipe::install(nullptr);
}

void OFPresenceService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("user", &OFUserRecord::kClass);
    map.addResource("post", &messaging::OFForumPost::kClass);
    map.addResource("presence_queue", &OFPresenceQueue::kClass);
}

void OFPresenceService::connect() {
    httpPipeAvailable_ = false;
    if (active_) return;
    if (!provider() || !provider()->isAuthenticated()) return;
    const int attempt = retriesAttempted_++;
    if (attempt >= kMaxConnectionAttempts) return;
    if (!presenceQueue_) {
        requestNewPresenceQueue();
        return;
    }
    startSession();
}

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
    active_ = true;
    const std::string host =
        OFSettings::Instance() ? OFSettings::Instance()->getSettingOr("presence-host") : "";
    const uint32_t port = port_ ? *port_ : serverPortFromSettings();
    std::string login = presenceFront_->localUserId().value_or("");
    std::string passcode = provider()->getAccessToken().value_or("");
    core::log("Presence: connecting to %s:%u as user %s", host.c_str(), port, login.c_str());
    client_ = OFCRVStompClient::clientWithHost(host, port, std::move(login), std::move(passcode), this, true);
}

void OFPresenceService::disconnect() {
    if (!active_) return;
    core::log("Presence: disconnecting");
    active_ = false;
    httpPipeAvailable_ = false;
    endSession();
}

void OFPresenceService::endSession() {
    if (client_) {
        client_->setDelegate(nullptr);
        client_->disconnect();
        client_ = nullptr;
    }
    failAllPipedRequests(net::kUrlErrorNetworkConnectionLost, "the presence connection ended");
}

void OFPresenceService::requestNewPresenceQueue() {
    queueRequest_ = postAction(
        "presence/queue.xml", nullptr,
        OFDelegate(this, CORE_SELECTOR(OFPresenceService, onPresenceQueueLoaded)),
        OFDelegate(this, CORE_SELECTOR(OFPresenceService, onFailedToLoadPresenceQueue)), 3, nullptr);
}

void OFPresenceService::onPresenceQueueLoaded(core::Object* result, core::Object*) {
    queueRequest_ = nullptr;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(result); series && series->count() == 1) {
        if (auto* queue = dynamic_cast<OFPresenceQueue*>(series->objectAtIndex(0)))
            presenceQueue_ = queue->name();
    }
    connect();
}

void OFPresenceService::onFailedToLoadPresenceQueue(core::Object*, core::Object*) {
    queueRequest_ = nullptr;
    scheduleConnect(kQueueRetryDelay);
}

void OFPresenceService::scheduleConnect(double delay) {
    if (connectTimer_) connectTimer_->invalidate();
    connectTimer_ = core::Timer::scheduledTimer(
        delay,
        [this](core::Timer*) {
            connectTimer_ = nullptr;
            connect();
        },
        false);
}

// Session events come from inside the client's socket call-backs; what
// ends the session runs on a later pass, as the client may not be dropped
// from inside its own call-back.
void OFPresenceService::performLater(void (OFPresenceService::*step)()) {
    performs_.push_back(core::Timer::scheduledTimer(
        0,
        [this, step](core::Timer* self) {
            const auto keep = core::keepAlive(self);
            std::erase_if(performs_, [self](const core::Ref<core::Timer>& p) { return p.get() == self; });
            (this->*step)();
        },
        false));
}

void OFPresenceService::stompClientDidConnect(OFCRVStompClient* client) {
    if (!presenceQueue_ ||
        !client->subscribeToDestination(*presenceQueue_, {{"auto-delete", "true"}, {"exclusive", "true"}}))
        return;
    core::log("Presence: connected; subscribed to %s", presenceQueue_->c_str());
    httpPipeAvailable_ = true;
}

void OFPresenceService::stompClientDidDisconnect(OFCRVStompClient*) {
    httpPipeAvailable_ = false;
    // Requests waiting on the lost session fail now, not after their time-out.
    failAllPipedRequests(net::kUrlErrorNetworkConnectionLost, "the presence connection was lost");
    if (active_) performLater(&OFPresenceService::reconnect);
}

void OFPresenceService::reconnect() {
    if (!active_) return;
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
    const auto self = core::keepAlive(this);
    const auto keepClient = core::keepAlive(client);
    if (const std::string* id = headerOf(headers, kRequestIdHeader))
        completePipedRequest(*id, stompMessageText(body, headers), headers);
    else
        receivePushedRecords(stompMessageText(body, headers));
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

void OFPresenceService::announce(OFResource& record) {
    const std::string notification = record.getResourceDiscoveredNotification();
    if (!notification.empty())
        presenceFront_->postResourcesDiscovered(notification, {core::keepAlive(&record)});
    if (auto* post = dynamic_cast<messaging::OFForumPost*>(&record)) {
        announcePost(*post);
    } else if (record.getResourceName() == std::string_view("user") &&
               core::boolValue(record.fieldText("online").value_or(""))) {
        presenceFront_->showPresenceBanner(record.fieldText("name").value_or("") + " is online",
                                           kPresenceBannerCategory, kOnlineBannerType);
    }
}

void OFPresenceService::announcePost(const messaging::OFForumPost& post) {
    using Top = OFPresenceFront::DashboardTop;
    switch (presenceFront_->dashboardTop()) {
        case Top::Inbox:
            presenceFront_->reloadInbox();
            return;
        case Top::Conversation:
            return;
        case Top::Other:
            // Only a first unread item changes the counters.
            if (post.isDiscussionConversation) {
                if (presenceFront_->unreadIMCount() == 0) presenceFront_->setUnreadIMCount(1);
            } else if (presenceFront_->unreadPostCount() == 0) {
                presenceFront_->setUnreadPostCount(1);
            }
            return;
        case Top::None:
            break;
    }
    const std::string author = post.author ? post.author->fieldText("name").value_or("") : "";
    presenceFront_->showPresenceBanner("New message from " + author, kPresenceBannerCategory,
                                       kMessageBannerType);
}

bool OFPresenceService::isPipeable(const net::UrlRequest& request) {
    if (request.valueForHTTPHeaderField("Content-Type")) return false;
    // Bytes that are not text would be mangled in a frame body.
    if (!OFIsValidUtf8(request.body) || request.body.find('\0') != std::string::npos) return false;
    // A blob download's reply is bytes, which a frame cannot carry intact.
    const std::string_view path = pathOf(request.url);
    return !(path.size() >= 5 && path.substr(path.size() - 5) == ".blob");
}

bool OFPresenceService::pipeRequest(const net::UrlRequest& request, net::UrlConnectionDelegate& delegate,
                                    core::Object& owner) {
    if (!isPipeAvailable() || !client_ || !isPipeable(request)) return false;
    const std::string id = OAuth::newUuid();
    if (!client_->pipeHttpRequest(id, request.method, kPipeContentType,
                                  OAuth::absoluteNormalizedString(request.url), request.body))
        return false;  // refused (logged): the request goes over HTTPS
    PipedRequest& entry = piped_[id];
    entry.delegate = &delegate;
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

void OFPresenceService::cancelPipedRequest(net::UrlConnectionDelegate& delegate) {
    for (auto it = piped_.begin(); it != piped_.end(); ++it) {
        if (it->second.delegate != &delegate) continue;
        it->second.timeout->invalidate();
        piped_.erase(it);
        return;
    }
}

void OFPresenceService::completePipedRequest(const std::string& id, const std::string& text,
                                             const std::map<std::string, std::string>& headers) {
    auto it = piped_.find(id);
    if (it == piped_.end()) {
        core::log("Presence: a reply for an unknown request %s", id.c_str());
        return;
    }
    if (text.size() > it->second.maxBodyBytes) {
        failPipedRequest(id, net::kUrlErrorBodyTooLarge, "the reply is larger than the request accepts");
        return;
    }
    PipedRequest entry = std::move(it->second);
    piped_.erase(it);
    entry.timeout->invalidate();
    net::UrlResponse response;
    const std::string* status = headerOf(headers, kStatusHeader);
    response.statusCode = status ? core::intValue(*status) : 0;
    response.headers.emplace_back("Content-Type", "application/xml; charset=utf-8");
    entry.delegate->connectionDidReceiveResponse(nullptr, response);
    entry.delegate->connectionDidReceiveData(nullptr, text);
    entry.delegate->connectionDidFinishLoading(nullptr);
}

void OFPresenceService::failPipedRequest(const std::string& id, int code, const char* why) {
    auto it = piped_.find(id);
    if (it == piped_.end()) return;
    PipedRequest entry = std::move(it->second);
    piped_.erase(it);
    entry.timeout->invalidate();
    entry.delegate->connectionDidFailWithError(nullptr, core::Error{net::kUrlErrorDomain, code, why});
}

void OFPresenceService::failAllPipedRequests(int code, const char* why) {
    while (!piped_.empty()) failPipedRequest(piped_.begin()->first, code, why);
}

}  // namespace presence
