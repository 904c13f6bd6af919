#pragma once
// One plain (unsigned) HTTP request over the platform's URL connection: a
// base URL and a path, a method, an optional body, optional basic
// authentication, an optional multipart boundary and optional cookies. It
// tells one observer the outcome: finished for 200-299, failed for anything
// else (redirects are refused, so a 302 fails) and for connection errors.
//
// PUT and DELETE go out as POST with "_method=put" / "_method=delete" added
// to the path's query ("?" when it has none, else "&"). A base ending with
// "/" and a path starting with "/" are joined with one "/". The request
// times out after 10 s without progress (the run loop's clock).
//
// Basic authentication: a 401 that asks for it is answered once with the
// e-mail and password, only over https (the credentials never cross the
// network in the clear); a second 401 fails the request.
//
// Ownership: the observer is not owned; cancelImmediately() forgets it and
// stops the connection. While it loads, the connection keeps the request
// alive. The received data and the response stay readable during the
// observer's call and are released right after it (unless the observer
// started a new request on this object). Main thread.
#include <optional>
#include <string>

#include "online/kernel/net/OFRequestHandle.h"
#include "platform/net/UrlConnection.h"

class OFHttpRequest;

class OFHttpRequestObserver {
public:
    virtual ~OFHttpRequestObserver() = default;
    virtual void onFinishedDownloading(OFHttpRequest* request) = 0;
    virtual void onFailedDownloading(OFHttpRequest* request) = 0;
};

inline constexpr double kOFHttpRequestTimeout = 10;

class OFHttpRequest : public core::Object, public net::UrlConnectionDelegate, public OFCancellable {
public:
    static core::Ref<OFHttpRequest> httpRequestWithBase(std::string baseUrl, OFHttpRequestObserver* observer,
                                                        bool handleCookies = false);

    void startRequestWithPath(const std::string& path, const std::string& method,
                              std::optional<std::string> body = std::nullopt,
                              std::optional<std::string> email = std::nullopt,
                              std::optional<std::string> password = std::nullopt,
                              std::optional<std::string> multiPartBoundary = std::nullopt);
    void cancelImmediately();
    // Reports to another observer from now on (not owned; null: nobody).
    void changeObserver(OFHttpRequestObserver* observer) { m_observer = observer; }

    bool isRequestInProgress() const { return m_inProgress; }
    const std::optional<net::UrlResponse>& getResponse() const { return m_response; }
    int statusCode() const { return m_response ? m_response->statusCode : 0; }
    const std::string& data() const { return m_receivedData; }
    const std::optional<core::Error>& error() const { return m_error; }
    // The reply's "Content-Type" and "Content-Disposition"; empty without
    // a reply or the field.
    std::string contentType() const;
    std::string contentDisposition() const;

    // "<", ">", "[", "]" and "&" become " ".
    static std::string sanitizeString(std::string text);
    // The path with the method's emulation query appended.
    static std::string emulatedPath(const std::string& path, const std::string& method);
    static std::string joinUrl(const std::string& base, const std::string& path);

    void cancelFromHandle() override { cancelImmediately(); }

    bool connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest&,
                                        const net::UrlResponse&) override {
        return false;
    }
    void connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) override;
    void connectionDidReceiveData(net::UrlConnection*, std::string_view data) override;
    void connectionDidFinishLoading(net::UrlConnection*) override;
    void connectionDidFailWithError(net::UrlConnection*, const core::Error& error) override;

protected:
    OFHttpRequest(std::string baseUrl, OFHttpRequestObserver* observer, bool handleCookies)
        : m_baseUrl(std::move(baseUrl)), m_observer(observer), m_handleCookies(handleCookies) {}
    ~OFHttpRequest() override;

private:
    void releaseResources();
    // Sends m_sent; false when the connection could not be made.
    bool send();
    bool answerChallenge();
    void report(bool finished);

    std::string m_baseUrl;
    OFHttpRequestObserver* m_observer;
    bool m_handleCookies;
    bool m_inProgress = false;
    bool m_challengeAnswered = false;
    unsigned m_generation = 0;  // bumped by every start
    std::optional<std::string> m_email;
    std::optional<std::string> m_password;
    net::UrlRequest m_sent;
    core::Ref<net::UrlConnection> m_connection;
    std::optional<net::UrlResponse> m_response;
    std::string m_receivedData;
    std::optional<core::Error> m_error;
};
