/*
 * Runs one STOMP session over a socket and hands the parsed frames to a delegate. The socket
 * call-backs drive it in order: TCP up starts TLS, TLS up sends CONNECT when autoconnect is on,
 * and an accepted CONNECT starts the first read. Each finished read is added to m_pendingFrame;
 * once the frame is whole it goes through handleBlock, and then the next read is asked for. The
 * public senders end in the three-argument sendFrame, where a frame is written or refused.
 */
#include "online/presence/OFCRVStompClient.h"

#include "platform/core/Log.h"

namespace presence {

namespace {

// Header lists built from key/value pairs end at the first absent value.
StompHeaderList headersUntilAbsent(std::initializer_list<std::pair<const char*, const std::string*>> pairs) {
    // The first null value ends the list, and pairs after it are dropped even when they have
    // values. Order therefore matters: with login null and passcode set, the result is empty.
    StompHeaderList headers;
    for (const auto& [key, value] : pairs) {
        if (!value) break;
        headers.emplace_back(key, *value);
    }
    return headers;
}

}  // namespace

// The fields are filled before startConnection, which reads m_host and m_port at once, while the
// call-backs later read m_autoconnect and m_delegate.
core::Ref<OFCRVStompClient> OFCRVStompClient::clientWithHost(const std::string& host, uint32_t port,
                                                             std::optional<std::string> login,
                                                             std::optional<std::string> passcode,
                                                             OFCRVStompClientDelegate* delegate,
                                                             bool autoconnect) {
    core::Ref<OFCRVStompClient> c(new OFCRVStompClient);
    c->m_autoconnect = autoconnect;
    c->m_socket = OFAsyncSocket::socketWithDelegate(c.get());
    c->m_delegate = delegate;
    c->m_host = host;
    c->m_port = port;
    c->m_login = std::move(login);
    c->m_passcode = std::move(passcode);
    c->startConnection("StompService error");
    return c;
}

// The socket may outlive this object while it finishes its reads and writes, so its delegate is
// cleared first; otherwise a late call-back would reach a destroyed client.
OFCRVStompClient::~OFCRVStompClient() {
    m_delegate = nullptr;
    if (m_socket) {
        m_socket->setDelegate(nullptr);
        m_socket->disconnectAfterReadingAndWriting();
    }
}

void OFCRVStompClient::startConnection(const char* logPrefix) {
    // Bytes left from an earlier connection would otherwise be joined to the first frame of the
    // new one.
    m_pendingFrame.clear();
    core::Error error;
    // The cast keeps only the low 16 bits, so m_port must not exceed 65535: 65616 would become 80.
    if (!m_socket->connectToHost(m_host, static_cast<uint16_t>(m_port), -1, &error))
        core::log("%s: %s (%s %d)", logPrefix, error.message.c_str(), error.domain.c_str(), error.code);
}

void OFCRVStompClient::retrySocket() {
    startConnection("StompService retry error");
}

void OFCRVStompClient::disconnect() {
    m_socket->disconnect();
}

// A true answer means only that the frame was well formed and handed to the socket, not that the
// server got it. A null body means the frame has none.
bool OFCRVStompClient::sendFrame(const std::string& command, const StompHeaderList& headers,
                                 const std::string* body) {
    std::string why;
    std::optional<std::string> bytes = writeStompFrame(command, headers, body, &why);
    if (!bytes) {
        core::log("StompService refused a %s frame: %s", command.c_str(), why.c_str());
        return false;
    }
    m_socket->writeData(std::move(*bytes), kWriteTimeout, kWriteTag);
    return true;
}

bool OFCRVStompClient::sendFrame(const std::string& command) {
    return sendFrame(command, {}, nullptr);
}

bool OFCRVStompClient::connect() {
    const bool sent = sendFrame("CONNECT",
                                headersUntilAbsent({{"login", m_login ? &*m_login : nullptr},
                                                    {"passcode", m_passcode ? &*m_passcode : nullptr}}),
                                nullptr);
    // This starts the read chain, and onSocketDidReadData keeps it going. A second connect() on
    // the same connection would leave two reads outstanding, so with autoconnect on callers must
    // not call it themselves.
    if (sent) readNextFrame();
    return sent;
}

// The destination argument wins over one in the headers, so the frame carries exactly one:
// {destination: a, x: 1} with "q" becomes x: 1, destination: q.
bool OFCRVStompClient::subscribeToDestination(const std::string& destination,
                                              const StompHeaderList& headers) {
    StompHeaderList all;
    for (const auto& h : headers)
        if (h.first != "destination") all.push_back(h);
    all.emplace_back("destination", destination);
    return sendFrame("SUBSCRIBE", all, nullptr);
}

bool OFCRVStompClient::subscribeToDestination(const std::string& destination, int ackMode) {
    return sendFrame("SUBSCRIBE", {{"destination", destination}, {"ack", ackMode == 1 ? "client" : "auto"}},
                     nullptr);
}

bool OFCRVStompClient::unsubscribeFromDestination(const std::string& destination) {
    return sendFrame("UNSUBSCRIBE", {{"destination", destination}}, nullptr);
}

bool OFCRVStompClient::ack(const std::string& messageId) {
    return sendFrame("ACK", {{"message-id", messageId}}, nullptr);
}

bool OFCRVStompClient::begin(const std::string& transaction) {
    return sendFrame("BEGIN", {{"transaction", transaction}}, nullptr);
}

bool OFCRVStompClient::commit(const std::string& transaction) {
    return sendFrame("COMMIT", {{"transaction", transaction}}, nullptr);
}

bool OFCRVStompClient::abort(const std::string& transaction) {
    return sendFrame("ABORT", {{"transaction", transaction}}, nullptr);
}

bool OFCRVStompClient::sendMessage(const std::string& message, const std::string& destination) {
    return sendFrame("SEND", {{"destination", destination}, {"exchange", "amq.topic"}}, &message);
}

bool OFCRVStompClient::pingMcp() {
    const std::string body = "ping";
    return sendFrame("SEND", {{"destination", "mcp"}}, &body);
}

// An empty value ends the header list, so the order of the pairs counts: an empty contentType
// leaves out the URL header too, even when url is set.
bool OFCRVStompClient::pipeHttpRequest(const std::string& requestId, const std::string& method,
                                       const std::string& contentType, const std::string& url,
                                       const std::string& body) {
    const std::string mcp = "mcp";
    return sendFrame(
        "SEND",
        headersUntilAbsent({{"destination", &mcp},
                            {"X-HTTP-REQUEST", &requestId},
                            {"X-HTTP-METHOD", method.empty() ? nullptr : &method},
                            {"X-HTTP-CONTENT-TYPE", contentType.empty() ? nullptr : &contentType},
                            {"X-HTTP-URL", url.empty() ? nullptr : &url}}),
        &body);
}

void OFCRVStompClient::readNextFrame() {
    // m_pendingFrame stays below the maximum (onSocketDidReadData), so the room is at least one byte.
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1,
                             static_cast<long>(kMaxFrameBytes - m_pendingFrame.size()), 0);
}

// A block that cannot be parsed is dropped without closing the connection, and commands other than
// the four below are ignored. The header pointers given to the delegate point into the local
// frame, so they must not be kept after the call.
void OFCRVStompClient::handleBlock(const std::string& block) {
    std::optional<StompFrame> frame = parseStompFrame(block);
    if (!frame) {
        core::log("StompService dropped a frame that is not valid UTF-8 (%zu bytes)", block.size());
        return;
    }
    if (!m_delegate) return;
    if (frame->command == "CONNECTED") {
        m_delegate->stompClientDidConnect(this);
        const std::string* session = frame->header("session");
        // The flag tells a missing session header from an empty one, as m_sessionId is empty in
        // both cases.
        m_hasSessionId = session != nullptr;
        m_sessionId = session ? *session : std::string();
    } else if (frame->command == "MESSAGE") {
        m_delegate->stompClientMessageReceived(this, frame->body, frame->headers);
    } else if (frame->command == "RECEIPT") {
        m_delegate->serverDidSendReceipt(this, frame->header("receipt-id"));
    } else if (frame->command == "ERROR") {
        m_delegate->serverDidSendError(this, frame->header("message"), frame->body);
    }
}

void OFCRVStompClient::onSocketDidConnectToHost(OFAsyncSocket* socket, const std::string&, uint16_t) {
    socket->startTLS(TlsSettings{m_host});
}

void OFCRVStompClient::onSocketDidSecure(OFAsyncSocket*, bool ok) {
    // CONNECT carries the passcode, so autoconnect sends it only after TLS has succeeded.
    if (ok && m_autoconnect) connect();
}

void OFCRVStompClient::onSocketDidReadData(OFAsyncSocket*, const std::string& data, long) {
    // The delegate may drop its last reference to this client inside handleBlock, yet m_socket is
    // still used afterwards.
    const auto self = core::keepAlive(this);
    m_pendingFrame += data;
    // A read stops at the first NUL, which may lie inside a body with a content-length. For the
    // body a NUL b, the first read ends after a and its NUL, and the second adds b and the closing
    // NUL.
    if (stompFrameNeedsMore(m_pendingFrame)) {
        if (m_pendingFrame.size() < kMaxFrameBytes) {
            if (m_socket->isConnected()) readNextFrame();
            return;
        }
        core::log("StompService: a frame is longer than %zu bytes; closing the connection", kMaxFrameBytes);
        m_pendingFrame.clear();
        m_socket->disconnect();
        return;
    }
    // The buffer is emptied before dispatch, so a delegate that disconnects or retries from its
    // call-back finds no old bytes in it.
    const std::string block = std::move(m_pendingFrame);
    m_pendingFrame.clear();
    handleBlock(block);
    // The delegate may have closed the connection while handling the frame.
    if (m_socket->isConnected()) readNextFrame();
}

void OFCRVStompClient::onSocketWillDisconnectWithError(OFAsyncSocket*, const core::Error* error) {
    m_pendingFrame.clear();
    if (error) core::log("StompService: the connection closed: %s", error->message.c_str());
}

void OFCRVStompClient::onSocketDidDisconnect(OFAsyncSocket*) {
    if (m_delegate) m_delegate->stompClientDidDisconnect(this);
}

}  // namespace presence
