/*
 * Runs one HTTP exchange: startRequest resets the reply state and opens a connection with this
 * object as its delegate, the response and data callbacks fill statusCode_ and receivedData_, and
 * an ending callback hands the outcome to the derived class. Both endings drop connection_ first,
 * so a handler can start the next request at once.
 */
#include "json/scoreserver/ScoreServerClient.h"

#include "json/scoreserver/ScoreServerConfig.h"
#include "platform/core/Log.h"

namespace scoreserver {

ScoreServerClient::~ScoreServerClient() {
    if (connection_) connection_->cancel();
}

bool ScoreServerClient::startRequest(const std::string& path, const std::string& query,
                                     const std::string& method, const std::string& formBody) {
    if (connection_) {
        connection_->cancel();
        connection_ = nullptr;
    }
    // Reset before the address check, so that a false return leaves no earlier reply to be read.
    receivedData_.clear();
    statusCode_ = 0;
    std::string base = scoreServerAddress();
    if (base.empty()) {
        core::log("Score server: no server address is configured (VARNOTREK_SCORE_SERVER)");
        return false;
    }
    net::UrlRequest request;
    // Path "/p" with query "a=1" gives base + "/p?a=1"; an empty query adds no "?".
    request.url = base + path + (query.empty() ? "" : "?" + query);
    request.method = method;
    request.timeoutInterval = 10;
    request.maxBodyBytes = kMaxReplyBytes;
    if (method == "POST") {
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        request.body = formBody;
    }
    connection_ = net::UrlConnection::connectionWithRequest(request, this);
    return connection_ != nullptr;
}

bool ScoreServerClient::connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest&,
                                                       const net::UrlResponse&) {
    return false;
}

void ScoreServerClient::connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) {
    receivedData_.clear();
    statusCode_ = response.statusCode;
}

void ScoreServerClient::connectionDidReceiveData(net::UrlConnection*, std::string_view data) {
    receivedData_.append(data);
}

void ScoreServerClient::connectionDidFinishLoading(net::UrlConnection*) {
    // The handler below may release the last other reference to this object.
    const auto keep = core::keepAlive(this);
    connection_ = nullptr;
    if (statusCode_ >= 200 && statusCode_ <= 299)
        requestFinished();
    else
        requestFailed();
}

void ScoreServerClient::connectionDidFailWithError(net::UrlConnection*, const core::Error& error) {
    const auto keep = core::keepAlive(this);
    connection_ = nullptr;
    // A status may have come in before the connection broke; 0 marks the failure.
    statusCode_ = 0;
    core::log("Score server: request failed: %s", error.message.c_str());
    requestFailed();
}

}  // namespace scoreserver
