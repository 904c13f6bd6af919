#pragma once
// The fixture of the endpoint self-tests that act as a signed-in player: the
// client wired to the server, the players "Tester" (the caller, with an
// access token) and "Ann", and signed requests as the caller.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver::selftest {

class SignedInFixture : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        wiring_ = std::make_unique<Wiring>(srv());
        tester_ = model().addUser("Tester");
        ann_ = model().addUser("Ann");
        me_.token = model().grantAccessToken(tester_);
        me_.tokenSecret = model().tokenSecret(me_.token);
    }
    void TearDown() override {
        wiring_.reset();
        Fixture::TearDown();
    }
    Model& model() { return srv().model(); }
    // A request signed as the caller, to the API host.
    Outcome send(const char* method, const std::string& path, const Params& params = {}) {
        return load(signedRequest(method, srv().url("api", path), params, me_, model().now()));
    }
    // A GET's body; anything but 200 fails the test.
    std::string get(const std::string& path, const Params& params = {}) {
        Outcome o = send("GET", path, params);
        EXPECT_EQ(o.status, 200) << path << "\n" << o.body;
        return o.body;
    }

    std::unique_ptr<Wiring> wiring_;
    int tester_ = 0, ann_ = 0;
    Credentials me_;
};

}  // namespace testserver::selftest
