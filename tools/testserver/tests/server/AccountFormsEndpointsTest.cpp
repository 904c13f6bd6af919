// The settings list in its sections, the e-mail sign-in's address and
// password changes, securing an account with an e-mail sign-in, the
// password reset and the removal of a linked network:
// what each accepts, what it refuses, and what the model keeps.
#include <gtest/gtest.h>

#include <regex>

#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::Credentials;
using selftest::load;
using selftest::signedRequest;

// Drives the server through signed client requests and compares its replies, and where something
// is kept also the model's state, with what each test expects. SetUp gives every test one player
// with an access token and an e-mail sign-in, and send() signs as whoever me_ holds at that
// moment. Tests prepare further state, such as linked networks or a second player, straight in the
// model, and the next request sees it. Many case tables run against one account in sequence, so
// the order of their rows is part of the test. The base teardown then reads the server's log for
// stray requests.
class TestServerAccountForms : public Fixture {
protected:
    // The base goes first because srv() dereferences the server that it creates. The token is
    // granted before its secret is asked for, since the secret is looked up by the token, and the
    // sign-in needs the player's id.
    void SetUp() override {
        Fixture::SetUp();
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        player_ = srv().model().addUser("Tester");
        me_.token = srv().model().grantAccessToken(player_);
        me_.tokenSecret = srv().model().tokenSecret(me_.token);
        srv().model().account().addEmailLogin("tester@zz.test", "old-secret", player_);
    }
    // The wiring was built from srv(), so it is released while that server still exists; the base
    // teardown destroys the server. Left to the destructor, the wiring would outlive it.
    void TearDown() override {
        wiring_.reset();
        Fixture::TearDown();
    }
    selftest::Outcome send(const char* method, const std::string& path, const Params& params) {
        return load(signedRequest(method, srv().url("api", path), params, me_, srv().model().now()));
    }

    // Held by pointer because it can be built only once the server runs and has to go before the
    // server does.
    std::unique_ptr<selftest::Wiring> wiring_;
    int player_ = 0;
    // Token and secret belong together: a test that changes the caller replaces both, or the
    // signature would be made with another token's secret.
    Credentials me_;
};

// A network's section shows only while the account has that network linked;
// "Secure Account" only while the account has no e-mail sign-in, Change
// Email, Change Password and Reset Password only while it has one.
TEST_F(TestServerAccountForms, SettingsComeInTitledSectionsWithTheirPageRows) {
    // "section: row" in reply order, switches by name, page rows by title.
    const auto rowsShown = [&] {
        // The lambda captures by reference, so each call asks afresh as the current me_; after the
        // token is swapped below, the same lambda lists the second account's settings.
        const selftest::Outcome o = send("GET", "users/@me/settings.xml", {{"udid", "install-1"}});
        EXPECT_EQ(o.status, 200) << o.body;
        // Each hit fills the groups of just one alternative: 1 for a section name, 2 and 3 for a
        // switch and its value, 4 for a page row's title. A switch called Notifications with value
        // 1, found after the section Privacy, becomes "Privacy: Notifications=1".
        static const std::regex item(
            "<resource_section><name>([^<]*)</name>|<user_setting><id>[^<]*</id><name>([^<]*)</"
            "name><value>([01])"
            "</value><value_type>bool</value_type>|<setting_title>([^<]*)</setting_title>");
        std::vector<std::string> rows;
        std::string section;
        // The iterator walks the body in document order and refers to it without copying, so o has
        // to live as long as the loop.
        for (auto it = std::sregex_iterator(o.body.begin(), o.body.end(), item); it != std::sregex_iterator();
             ++it) {
            // A section name adds no row of its own; it is remembered as the prefix of the rows
            // that follow, until the next name replaces it.
            if ((*it)[1].matched)
                section = (*it)[1].str();
            else if ((*it)[2].matched)
                rows.push_back(section + ": " + (*it)[2].str() + "=" + (*it)[3].str());
            else
                rows.push_back(section + ": " + (*it)[4].str());
        }
        // The raw body goes along with the rows because the pattern drops details, such as a
        // page's controller, that some checks below need.
        return std::pair{rows, o.body};
    };
    // The lists are compared as whole vectors, so a missing, additional or reordered row fails the
    // test.
    const std::vector<std::string> before = {"Privacy: Online presence=1", "Privacy: Notifications=1",
                                             "Privacy: Share my location=1", "Privacy: Location Sharing",
                                             "Email: Developer newsletter=0"};
    const std::vector<std::string> fanbase = {"Fanbase Permissions: News Feed Integration=1",
                                              "Fanbase Permissions: Post to Fanbase=0",
                                              "Fanbase Permissions: Remove Fanbase"};
    const std::vector<std::string> twitter = {"Twitter Permissions: Stream Integration=1",
                                              "Twitter Permissions: Post to Twitter=0",
                                              "Twitter Permissions: Remove Twitter"};
    const std::vector<std::string> after = {"Account: Change Email",       "Account: Change Name",
                                            "Account: Change Password",    "Account: Reset Password",
                                            "Account: Remove This Device", "Account: Switch User"};
    // Takes pointers so that the initializer list does not copy the vectors; the order of the
    // arguments is the section order expected in the reply.
    const auto join = [](std::initializer_list<const std::vector<std::string>*> parts) {
        std::vector<std::string> out;
        for (const auto* part : parts) out.insert(out.end(), part->begin(), part->end());
        return out;
    };
    EXPECT_EQ(rowsShown().first, join({&before, &after})) << "no network linked";
    srv().model().account().linkCredential(player_, "fbauth");
    EXPECT_EQ(rowsShown().first, join({&before, &fanbase, &after})) << "Fanbase only";
    srv().model().account().linkCredential(player_, "twitter");
    const auto [rows, body] = rowsShown();
    EXPECT_EQ(rows, join({&before, &fanbase, &twitter, &after}));
    // The row list holds only the title, so this looks in the body for controller, title and
    // selector standing next to each other.
    EXPECT_NE(body.find("<controller_name>RemoveCredential</controller_name><setting_title>Remove "
                        "Twitter</setting_title><selector_to_call>setupForTwitter</selector_to_call>"),
              std::string::npos);
    EXPECT_EQ(send("GET", "users/@me/settings.xml", {}).status, 422) << "the device id is required";

    // Without an e-mail sign-in the account section offers "Secure Account"
    // first, where the client's warnings send the player, and nothing that
    // needs the e-mail or its password.
    const int deviceOnly = srv().model().addUser("Device Only");
    // From here send() and rowsShown() act for the second account. It has no e-mail sign-in, and
    // the networks linked above belong to player_, so their sections must be gone too.
    me_.token = srv().model().grantAccessToken(deviceOnly);
    me_.tokenSecret = srv().model().tokenSecret(me_.token);
    const std::vector<std::string> unsecured = {"Account: Secure Account", "Account: Change Name",
                                                "Account: Remove This Device", "Account: Switch User"};
    const auto [deviceOnlyRows, deviceOnlyBody] = rowsShown();
    EXPECT_EQ(deviceOnlyRows, join({&before, &unsecured}));
    EXPECT_NE(
        deviceOnlyBody.find("<controller_name>HttpCredentialsCreate</controller_name><setting_title>Secure "
                            "Account</setting_title>"),
        std::string::npos);
}

// All cases change the same account. The accepted one comes last because it replaces "old-secret",
// which the earlier rows and the check after each refusal rely on.
TEST_F(TestServerAccountForms, PasswordChangesAreCheckedBeforeTheyAreKept) {
    struct Case {
        const char* old;
        const char* password;
        const char* confirmation;
        const char* refusal;  // null: accepted
    };
    // Each refused row breaks one rule only: the blank password matches its blank confirmation,
    // the second differs by a final "s", and the third has a good new pair but the wrong old
    // password.
    for (const Case c : {Case{"old-secret", "", "", "blank"},
                         Case{"old-secret", "new-secret", "new-secrets", "match confirmation"},
                         Case{"wrong", "new-secret", "new-secret", "is not right"},
                         Case{"old-secret", "new-secret", "new-secret", nullptr}}) {
        const selftest::Outcome o = send("POST", "http_basic_credentials/update_password.xml",
                                         {{"http_basic_credential[old_password]", c.old},
                                          {"http_basic_credential[password]", c.password},
                                          {"http_basic_credential[password_confirmation]", c.confirmation},
                                          {"id", "me"}});
        if (c.refusal) {
            EXPECT_NE(o.status, 200) << c.refusal;
            // The text shows that the intended rule refused the change; the status alone would not
            // tell one refusal from another.
            EXPECT_NE(o.body.find(c.refusal), std::string::npos) << o.body;
            EXPECT_EQ(srv().model().account().userForEmailLogin("tester@zz.test", "old-secret"), player_)
                << "a refused change keeps the old password";
        } else {
            EXPECT_EQ(o.status, 200) << o.body;
        }
    }
    EXPECT_EQ(srv().model().account().userForEmailLogin("tester@zz.test", "new-secret"), player_);
    EXPECT_FALSE(srv().model().account().userForEmailLogin("tester@zz.test", "old-secret"));
}

TEST_F(TestServerAccountForms, TheEmailMovesOnlyToAFreeValidAddress) {
    // The address gets an owner other than the caller, so the second case below is refused for
    // being taken and not for its form.
    srv().model().account().addEmailLogin("taken@zz.test", "x", srv().model().addUser("Ann"));
    struct Case {
        const char* email;
        bool accepted;
    };
    for (const Case c :
         {Case{"no-at-sign", false}, Case{"taken@zz.test", false}, Case{"new@zz.test", true}}) {
        const selftest::Outcome o = send("POST", "http_basic_credentials/update_email.xml",
                                         {{"http_basic_credential[email]", c.email}, {"id", "me"}});
        // Compares two truth values, so a refused address passes with whatever status other than
        // 200 the server gives.
        EXPECT_EQ(o.status == 200, c.accepted) << c.email << "\n" << o.body;
    }
    EXPECT_EQ(srv().model().account().emailOf(player_), "new@zz.test");
    // The page asks for "me"; "@me" is the service's own form.
    for (const char* who : {"me", "@me"}) {
        // emailCredential finds the player by the token, not by the path, and answers 422 to a
        // segment other than these two.
        const selftest::Outcome shown =
            send("GET", std::string("http_basic_credentials/") + who + ".xml", {});
        EXPECT_NE(shown.body.find("<email>new@zz.test</email>"), std::string::npos) << who << shown.body;
    }
}

// Securing a device-only account (users_credentials.xml, http_basic): the
// address needs an "@" and must be free, the password is confirmed; once
// secured the account signs in by e-mail and is not secured twice. Until
// then the account has no address to show (none made up).
TEST_F(TestServerAccountForms, SecuringAnAccountNeedsAFreeAddressAndAConfirmedPassword) {
    const int pat = srv().model().addUser("Pat");
    // Pat has separate credentials and so does not go through send(), which would sign as player_.
    Credentials patsToken;
    patsToken.token = srv().model().grantAccessToken(pat);
    patsToken.tokenSecret = srv().model().tokenSecret(patsToken.token);
    const auto shownEmail = [&] {
        return load(signedRequest("GET", srv().url("api", "http_basic_credentials/me.xml"), {}, patsToken,
                                  srv().model().now()));
    };
    selftest::Outcome shown = shownEmail();
    EXPECT_EQ(shown.status, 200);
    // An account without an address gets 200 with an empty list, so only the body can show that
    // nothing was made up.
    EXPECT_EQ(shown.body.find("<http_basic_credential>"), std::string::npos) << shown.body;
    struct Case {
        const char* email;
        const char* password;
        const char* confirmation;
        const char* refusal;  // null: accepted
    };
    // The order matters: four refusals must leave Pat unsecured for the fifth row to succeed, and
    // the sixth uses a fresh, valid address so that being secured already is its only ground for
    // refusal. The taken address is the one SetUp gave player_.
    for (const Case c : {Case{"no-at-sign", "road-pw", "road-pw", "not a valid e-mail address"},
                         Case{"pat@zz.test", "", "", "be blank"},
                         Case{"pat@zz.test", "road-pw", "road-pv", "match confirmation"},
                         Case{"tester@zz.test", "road-pw", "road-pw", "is already taken"},
                         Case{"pat@zz.test", "road-pw", "road-pw", nullptr},
                         Case{"pat2@zz.test", "road-pw", "road-pw", "already secured"}}) {
        // The rows share the same checks, so a failure names its case; address and confirmation
        // together are different for each of the six.
        SCOPED_TRACE(std::string(c.email) + " " + c.confirmation);
        const selftest::Outcome o =
            load(signedRequest("POST", srv().url("api", "users_credentials.xml"),
                               {{"credential_type", "http_basic"},
                                {"udid", "install-1"},
                                {"credential[email]", c.email},
                                {"credential[password]", c.password},
                                {"credential[password_confirmation]", c.confirmation}},
                               patsToken, srv().model().now()));
        if (c.refusal) {
            EXPECT_NE(o.status, 200);
            EXPECT_NE(o.body.find(c.refusal), std::string::npos) << o.body;
        } else {
            EXPECT_EQ(o.status, 200) << o.body;
            EXPECT_NE(o.body.find("<credential_type>http_basic</credential_type>"), std::string::npos);
        }
    }
    EXPECT_EQ(srv().model().account().userForEmailLogin("pat@zz.test", "road-pw"), pat);
    EXPECT_TRUE(srv().model().account().isCredentialLinked(pat, "http_basic"));
    // The same request that showed no credential at the start must now carry the address.
    shown = shownEmail();
    EXPECT_NE(shown.body.find("<email>pat@zz.test</email>"), std::string::npos) << shown.body;
    EXPECT_EQ(srv().model().account().userForEmailLogin("tester@zz.test", "old-secret"), player_)
        << "the taken address still signs its owner in";
}

TEST_F(TestServerAccountForms, AResetIsRecordedOnlyForTheCallersOwnId) {
    EXPECT_EQ(send("POST", "support/do_pw_reset.xml", {{"id", "999"}}).status, 422);
    EXPECT_EQ(send("POST", "support/do_pw_reset.xml", {{"id", std::to_string(player_)}}).status, 200);
    // Comparing the whole list proves two things: the refused request left no entry, and the
    // accepted one left exactly one.
    EXPECT_EQ(srv().model().account().passwordResets(), std::vector<int>{player_});
}

TEST_F(TestServerAccountForms, RemovingANetworkUnlinksOnlyThatNetwork) {
    srv().model().account().linkCredential(player_, "fbauth");
    srv().model().account().linkCredential(player_, "twitter");
    struct Case {
        const char* type;
        int status;
    };
    // The repeated row is deliberate: the first request unlinks Twitter, so the second finds no
    // link and gets 404. The last type is not one removeCredential maps to a network, so it gets
    // 422 before a link is looked up.
    for (const Case c :
         {Case{"TwitterCredential", 200}, Case{"TwitterCredential", 404}, Case{"HttpBasicCredential", 422}}) {
        EXPECT_EQ(send("GET", "users_credentials/remove.xml", {{"credential_type", c.type}}).status, c.status)
            << c.type;
    }
    EXPECT_FALSE(srv().model().account().isCredentialLinked(player_, "twitter"));
    // Both networks were linked at the start, so this shows that the removal did not reach beyond
    // the type it named.
    EXPECT_TRUE(srv().model().account().isCredentialLinked(player_, "fbauth"));
}

}  // namespace
}  // namespace testserver
