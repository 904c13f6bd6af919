/*
 * Turns an error into the sentence shown to a player. The error's code is looked up for plain
 * wording, its own message stands in when there is none, and the domain and code are appended
 * last. The functions hold no state between calls.
 */
#include "online/client/net/OFErrorText.h"

#include "platform/core/Log.h"
#include "platform/net/UrlConnection.h"

namespace OFErrorText {

std::optional<std::string> transportFailure(const core::Error& error) {
    // Codes have meaning only within their domain, so the same number from another domain must not
    // pick a sentence here.
    if (error.domain != net::kUrlErrorDomain) return std::nullopt;
    switch (error.code) {
        case net::kUrlErrorNotConnectedToInternet:
            return "This computer is not connected to the Internet.";
        case net::kUrlErrorCannotConnectToHost:
            return "The server could not be reached. Check your connection, or try again later.";
        case net::kUrlErrorNetworkConnectionLost:
            return "The connection to the server was lost. Try again.";
        case net::kUrlErrorCannotFindHost:
            return "The server's name could not be found. Check your connection.";
        case net::kUrlErrorTimedOut:
            return "The server took too long to answer. Try again later.";
        case net::kUrlErrorSecureConnectionFailed:
        case net::kUrlErrorServerCertificateHasBadDate:
        case net::kUrlErrorServerCertificateUntrusted:
            return "The server's certificate was refused, so no secure connection was made.";
        default:
            return std::nullopt;
    }
}

std::string description(const core::Error& error) {
    std::optional<std::string> words = transportFailure(error);
    if (!words) return error.message;
    // The returned sentence drops the original message, so this line is where its detail survives.
    core::log("Request failed: %s (%s[%d])", error.message.c_str(), error.domain.c_str(), error.code);
    return *words;
}

std::string withCode(const std::string& description, const core::Error& error) {
    return description + " (" + error.domain + "[" + std::to_string(error.code) + "])";
}

// An error "bad reply" of domain "X" with code 7, having no wording of its own, becomes "bad reply
// (X[7])".
std::string forPlayer(const core::Error& error) {
    return withCode(description(error), error);
}

}  // namespace OFErrorText
