#pragma once
// The STOMP client of the presence connection: one OFAsyncSocket to the
// presence server, upgraded to TLS as soon as TCP is up (certificate and
// host name checked; a failed upgrade closes the connection), CONNECT with
// login and passcode once secured (autoconnect), then exactly one frame
// read outstanding; every received frame goes to the delegate. One instance
// serves one connection: it never reconnects by itself.
//
// Frames in are read up to their NUL byte, or by their "content-length"
// (StompFrame.h), at most kMaxFrameBytes each: a longer one closes the
// connection (logged; the delegate hears of the disconnect), so a server
// that never ends a frame cannot grow the buffer without limit.
//
// Frames out are written with a 5 s time-out and tag 123. A frame whose
// header text holds LF, CR or NUL, or whose body holds NUL, is refused: the
// send answers false, the refusal is logged, nothing is written.
//
// Ownership and threads: a core::Object owning its socket; the delegate is
// not retained. Everything happens on the run loop of the thread that
// created the client.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "online/presence/OFAsyncSocket.h"
#include "online/presence/StompFrame.h"

namespace presence {

class OFCRVStompClient;

class OFCRVStompClientDelegate {
public:
    virtual ~OFCRVStompClientDelegate() = default;
    // A MESSAGE frame: its body as parsed (NUL and trailing LF kept) and headers.
    virtual void stompClientMessageReceived(OFCRVStompClient* client, const std::string& body,
                                            const std::map<std::string, std::string>& headers) = 0;
    virtual void serverDidSendError(OFCRVStompClient*, const std::string* /*message*/,
                                    const std::string& /*detail*/) {}
    virtual void serverDidSendReceipt(OFCRVStompClient*, const std::string* /*receiptId*/) {}
    virtual void stompClientDidConnect(OFCRVStompClient*) {}
    virtual void stompClientDidDisconnect(OFCRVStompClient*) {}
};

class OFCRVStompClient : public core::Object, private OFAsyncSocketDelegate {
public:
    static constexpr double kWriteTimeout = 5.0;
    static constexpr long kWriteTag = 123;
    // The longest frame read: a piped reply at its cap (kOAuthReplyMaxBytes)
    // with room for its head.
    static constexpr size_t kMaxFrameBytes = kOAuthReplyMaxBytes + (size_t{64} << 10);

    // Starts connecting at once (no connect time-out); a refusal to start is
    // logged ("StompService error: …") and the client is returned anyway.
    // CONNECT carries "login" and then "passcode" up to the first that is
    // absent (an empty one is sent empty): no login, no header at all.
    static core::Ref<OFCRVStompClient> clientWithHost(const std::string& host, uint32_t port,
                                                      std::optional<std::string> login,
                                                      std::optional<std::string> passcode,
                                                      OFCRVStompClientDelegate* delegate, bool autoconnect);

    // Frames out; each answers false when the frame was refused.
    bool connect();
    bool subscribeToDestination(const std::string& destination, const StompHeaderList& headers);
    bool subscribeToDestination(const std::string& destination, int ackMode = 0);  // 1: "client", else "auto"
    bool unsubscribeFromDestination(const std::string& destination);
    bool ack(const std::string& messageId);
    bool begin(const std::string& transaction);
    bool commit(const std::string& transaction);
    bool abort(const std::string& transaction);
    bool sendMessage(const std::string& message, const std::string& destination);
    bool pingMcp();
    bool pipeHttpRequest(const std::string& requestId, const std::string& method,
                         const std::string& contentType, const std::string& url, const std::string& body);
    bool sendFrame(const std::string& command);
    bool sendFrame(const std::string& command, const StompHeaderList& headers, const std::string* body);

    // Closes the socket at once (no DISCONNECT frame).
    void disconnect();
    // Connects the same socket again to the stored host and port.
    void retrySocket();

    const std::string& sessionId() const { return m_sessionId; }
    bool hasSessionId() const { return m_hasSessionId; }
    const std::string& host() const { return m_host; }
    uint32_t port() const { return m_port; }
    const std::optional<std::string>& login() const { return m_login; }
    const std::optional<std::string>& passcode() const { return m_passcode; }
    OFAsyncSocket* socket() const { return m_socket.get(); }
    OFCRVStompClientDelegate* delegate() const { return m_delegate; }
    void setDelegate(OFCRVStompClientDelegate* delegate) { m_delegate = delegate; }

    // Parses and dispatches one received block (its NUL included).
    void handleBlock(const std::string& block);

protected:
    OFCRVStompClient() = default;
    ~OFCRVStompClient() override;

private:
    void readNextFrame();
    void startConnection(const char* logPrefix);
    void onSocketDidConnectToHost(OFAsyncSocket*, const std::string&, uint16_t) override;
    void onSocketDidSecure(OFAsyncSocket*, bool ok) override;
    void onSocketDidReadData(OFAsyncSocket*, const std::string& data, long tag) override;
    void onSocketWillDisconnectWithError(OFAsyncSocket*, const core::Error* error) override;
    void onSocketDidDisconnect(OFAsyncSocket*) override;

    OFCRVStompClientDelegate* m_delegate = nullptr;
    core::Ref<OFAsyncSocket> m_socket;
    std::string m_host;
    uint32_t m_port = 61613;
    std::optional<std::string> m_login;
    std::optional<std::string> m_passcode;
    std::string m_sessionId;
    std::string m_pendingFrame;  // a frame read by its length, up to a NUL inside its body
    bool m_hasSessionId = false;
    bool m_autoconnect = false;
};

}  // namespace presence
