#pragma once
// A game's challenge delegate for tests: it implements the operations it is
// given (implemented) and records every call it gets, implemented or not,
// as one word each ("launched", "sent", "sendClosed", "completedClosed",
// "restarted", "stronger"), with the data each start handed over.
//
// Main thread only.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "online/client/front/OFDelegatesContainer.h"

namespace pagestesting {

class RecordingChallengeDelegate : public OFChallengeDelegate {
public:
    using Op = OFChallengeDelegate::Operation;

    std::set<Op> implemented;
    std::vector<std::string> calls;
    std::vector<std::optional<std::string>> launchedData;

    bool implements(Op op) const override { return implemented.count(op) > 0; }
    void userLaunchedChallenge(OFChallengeToUser&, const std::string* data) override {
        calls.push_back("launched");
        launchedData.push_back(data ? std::optional<std::string>(*data) : std::nullopt);
    }
    void userSentChallenges() override { calls.push_back("sent"); }
    void sendChallengeScreenClosed() override { calls.push_back("sendClosed"); }
    void completedChallengeScreenClosed() override { calls.push_back("completedClosed"); }
    void userRestartedChallenge() override { calls.push_back("restarted"); }
    void createStrongerChallenge() override { calls.push_back("stronger"); }
};

}  // namespace pagestesting
