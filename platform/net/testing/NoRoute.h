#pragma once
// Test support: a machine without a network. NoNetwork installs, for its
// lifetime, a reachability factory whose every handle answers "no route"
// (flags 0, no change ever reported), so the URL loader reports a host it
// fails to reach as kUrlErrorNotConnectedToInternet; the platform's answer
// comes back when it goes. Header-only; only tests include it.
#include <memory>
#include <string>

#include "platform/net/NetworkReachability.h"

namespace net::testing {

class NoRoute final : public NetworkReachability {
public:
    bool getFlags(uint32_t& flags) override {
        flags = 0;
        return true;
    }
    bool schedule(Callback) override { return false; }
    void unschedule() override {}
};

class NoNetwork {
public:
    NoNetwork() {
        NetworkReachability::setFactory([](const std::string&) { return std::make_unique<NoRoute>(); });
    }
    ~NoNetwork() { NetworkReachability::setFactory(nullptr); }
    NoNetwork(const NoNetwork&) = delete;
    NoNetwork& operator=(const NoNetwork&) = delete;
};

}  // namespace net::testing
