// The caller's credentials and friend imports: the linked filter follows
// the account's networks, and an import is recorded only for a linked one.
#include <gtest/gtest.h>

#include <regex>

#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::Credentials;
using selftest::load;
using selftest::signedRequest;

// Sends signed client requests to the credential endpoints and compares the replies with links
// made directly in the server's model. SetUp adds one player and grants a token for it, so each
// request sent through get is signed as that player, at the model's time. The tests change links
// through the model, then read the effect back as "type:linked" rows, or as a status and the
// model's list of friend imports.
class TestServerCredentials : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        player_ = srv().model().addUser("Tester");
        me_.token = srv().model().grantAccessToken(player_);
        me_.tokenSecret = srv().model().tokenSecret(me_.token);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the wiring was built from srv(), so it goes before the base
        // fixture is torn down.
        wiring_.reset();
        Fixture::TearDown();
    }
    selftest::Outcome get(const std::string& path, const Params& params) {
        return load(signedRequest("GET", srv().url("api", path), params, me_, srv().model().now()));
    }
    // "type:linked" per credential, in reply order.
    std::vector<std::string> credentials(const Params& params) {
        const selftest::Outcome o = get("users_credentials", params);
        EXPECT_EQ(o.status, 200) << o.body;
        // Matches only where is_linked directly follows credential_type with no whitespace
        // between; a row laid out otherwise drops out of the result without an error here.
        static const std::regex row(
            "<credential_type>([^<]*)</credential_type><is_linked>([^<]*)</is_linked>");
        std::vector<std::string> out;
        for (auto it = std::sregex_iterator(o.body.begin(), o.body.end(), row); it != std::sregex_iterator();
             ++it)
            out.push_back((*it)[1].str() + ":" + (*it)[2].str());
        return out;
    }

    std::unique_ptr<selftest::Wiring> wiring_;
    int player_ = 0;
    Credentials me_;
};

TEST_F(TestServerCredentials, TheLinkedFiltersFollowTheAccountsNetworks) {
    srv().model().account().linkCredential(player_, "twitter");
    using Rows = std::vector<std::string>;
    // Only twitter was linked by the test; http_basic counts as linked although no e-mail login
    // was added.
    EXPECT_EQ(credentials({{"user_id", "me"}}), (Rows{"http_basic:true", "fbauth:false", "twitter:true"}));
    EXPECT_EQ(credentials({{"only_include_linked_credentials", "1"}, {"user_id", "me"}}),
              (Rows{"http_basic:true", "twitter:true"}));
    EXPECT_EQ(credentials({{"only_include_not_linked_credentials", "1"}, {"user_id", "me"}}),
              (Rows{"fbauth:false"}));
    // Another player's links are not the caller's.
    srv().model().account().linkCredential(srv().model().addUser("Ann"), "fbauth");
    EXPECT_EQ(credentials({{"only_include_linked_credentials", "1"}, {"user_id", "me"}}),
              (Rows{"http_basic:true", "twitter:true"}));
}

TEST_F(TestServerCredentials, AnImportIsRecordedOnlyForALinkedNetwork) {
    srv().model().account().linkCredential(player_, "fbauth");
    struct Case {
        const char* network;
        int status;
    };
    for (const Case c : {Case{"twitter", 422}, Case{"fbauth", 200}, Case{"myspace", 422}}) {
        const selftest::Outcome o =
            get("users_credentials/import_friends", {{"credential_name", c.network}, {"user_id", "me"}});
        EXPECT_EQ(o.status, c.status) << c.network << "\n" << o.body;
    }
    // An import that names no network is refused like one for an unlinked network.
    EXPECT_EQ(get("users_credentials/import_friends", {{"user_id", "me"}}).status, 422);
    using Imports = std::vector<std::pair<int, std::string>>;
    // Four imports were requested, and only the accepted fbauth one left a record.
    EXPECT_EQ(srv().model().account().friendImports(), (Imports{{player_, "fbauth"}}));
}

}  // namespace
}  // namespace testserver
