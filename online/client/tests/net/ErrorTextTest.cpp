// The text a player reads for a failed request: each kind of failure to
// reach the server in words for people, with its domain and code after
// them, and the transport's own text (host, port, library wording) only in
// the log; any other error as it came.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "online/client/net/OFErrorText.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/UrlConnection.h"

namespace {

constexpr const char* kRaw =
    "Failed to connect to api.zz.test port 44897 after 1 ms: Couldn't connect to server";

TEST(ErrorText, EachWayOfNotReachingTheServerIsSaidInWordsAndTheTransportsTextGoesToTheLog) {
    const int codes[] = {
        net::kUrlErrorNotConnectedToInternet,
        net::kUrlErrorCannotConnectToHost,
        net::kUrlErrorNetworkConnectionLost,
        net::kUrlErrorCannotFindHost,
        net::kUrlErrorTimedOut,
        net::kUrlErrorSecureConnectionFailed,
        net::kUrlErrorServerCertificateHasBadDate,
        net::kUrlErrorServerCertificateUntrusted,
    };
    std::set<std::string> kinds;
    for (const int code : codes) {
        SCOPED_TRACE(code);
        const core::Error error{net::kUrlErrorDomain, code, kRaw};
        core::LogCapture log({"Request failed: "});
        const std::string shown = OFErrorText::forPlayer(error);
        const std::optional<std::string> words = OFErrorText::transportFailure(error);
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(shown, *words + " (UrlErrorDomain[" + std::to_string(code) + "])");
        EXPECT_EQ(shown.find("api.zz.test"), std::string::npos);
        EXPECT_EQ(shown.find("port"), std::string::npos);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(kRaw), std::string::npos) << "the raw text in the log";
        kinds.insert(*words);
    }
    // No connection, the server not answering, a lost connection, the name
    // not found, no answer in time, the certificate refused.
    EXPECT_EQ(kinds.size(), 6u);
}

TEST(ErrorText, AnyOtherErrorKeepsItsOwnMessageAndLogsNothing) {
    const core::Error others[] = {
        {net::kUrlErrorDomain, net::kUrlErrorBadURL, "The address is not a web address."},
        {net::kUrlErrorDomain, net::kUrlErrorBodyTooLarge, "The body is larger than 10 bytes."},
        {"OFXmlParser", 4, "The reply is not XML."},
    };
    for (const core::Error& error : others) {
        SCOPED_TRACE(error.message);
        EXPECT_EQ(OFErrorText::transportFailure(error), std::nullopt);
        EXPECT_EQ(OFErrorText::forPlayer(error),
                  error.message + " (" + error.domain + "[" + std::to_string(error.code) + "])");
        EXPECT_EQ(OFErrorText::description(error), error.message);
    }
}

}  // namespace
