#pragma once
// GoogleTest fixture around a TestServer (target testserver_gtest, alias of
// testserver_testing). It starts the server on ephemeral 127.0.0.1 ports
// before each test and, at teardown, fails the test on what no test means
// to leave behind: an unexpected request (no endpoint and no rule: 404), an
// OAuth refusal the test did not declare (srv().expectAuthFailures()), a
// reused nonce among them, two session_id values (one client session per
// test). On any failure it prints the server's transcript, one line
// per connection and request. Then it stops the server.
//
//   class MyTest : public testserver::Fixture {
//       testserver::Options options() override { auto o = Fixture::options(); o.plainHttp = true; return o; }
//   };
//   TEST_F(MyTest, Something) { srv().on(get("x.xml")).reply(Reply::xml("<x/>")); … }
//
// The server knows nothing of the client: tests wire their client to
// srv().caPem(), srv().hostNames() and srv().port().
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "tools/testserver/TestServer.h"

namespace testserver {

class Fixture : public ::testing::Test {
protected:
    virtual Options options() { return {}; }

    void SetUp() override { server_ = std::make_unique<TestServer>(options()); }

    void TearDown() override {
        if (!server_) return;
        server_->stop();
        std::string sessionId;
        for (const LogEntry& e : server_->log().entries()) {
            if (const std::string* id = e.param("session_id")) {
                EXPECT_TRUE(sessionId.empty() || sessionId == *id)
                    << "two session_id values in one client session: " << sessionId << ", " << *id;
                sessionId = *id;
            }
            EXPECT_FALSE(e.unexpected) << "unexpected request: " << e.line();
            if (!server_->authFailuresExpected()) {
                EXPECT_TRUE(e.authProblem.empty()) << "undeclared OAuth refusal: " << e.line() << "\n"
                                                   << e.oauth.explain();
            }
        }
        if (HasFailure()) std::cout << "test server transcript:\n" << server_->log().transcript();
        server_.reset();
    }

    TestServer& srv() { return *server_; }

private:
    std::unique_ptr<TestServer> server_;
};

}  // namespace testserver
