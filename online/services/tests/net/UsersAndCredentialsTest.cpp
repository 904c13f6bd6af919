// Players and credentials against the local test server: the local player
// answered without a request, another player fetched online and from the
// users table offline, the e-mail credential without its secrets, the
// location and search requests, and the credential requests with their
// exact paths and parameters (ids escaped as one path segment).
#include "online/services/testing/ServicesNet.h"
#include "online/services/users/OFUsersCredentialService.h"

namespace {

using servicestesting::ServicesNet;
using testserver::get;
using testserver::post;
using testserver::Reply;

// Fixture for the request tests: each call is given a kernelnet::Recorder, which notes the
// outcome; first() takes the record out of it, and sent() takes the parameters out of the server's
// log.
class UsersAndCredentials : public ServicesNet {
protected:
    // The parameters a logged request carried, without the client's own
    // "info_…", session and OAuth ones.
    static testserver::Params sent(const testserver::LogEntry& entry) {
        // Order and repeats are kept, so a table of expected parameters has to list them in the
        // order they are sent.
        testserver::Params out;
        for (const auto& p : entry.request.params)
            if (!p.first.starts_with("info_") && !p.first.starts_with("oauth_") && p.first != "session_id")
                out.push_back(p);
        return out;
    }
    template <class Record>
    static Record* first(const kernelnet::Recorder& r) {
        // Null for no result, a result that is no series, an empty series or a first object of
        // another type. The pointer holds no reference, so the Recorder has to stay alive while it
        // is used.
        auto* series = dynamic_cast<OFPaginatedSeries*>(r.last.get());
        return series && series->count() ? dynamic_cast<Record*>(series->objectAtIndex(0)) : nullptr;
    }
};

TEST_F(UsersAndCredentials, PlayersComeFromTheLocalRecordTheServerOrTheUsersTable) {
    ASSERT_TRUE(bootstrapAndLogIn());
    const int tester = 1;  // the seed's player
    // An empty id and the player's own id both mean the local player.
    for (const std::string& id : {std::string(), state.userId}) {
        auto r = kernelnet::Recorder::make();
        // No handle comes back, as there is no request; the answer is there before the call
        // returns, which is why nothing waits.
        EXPECT_FALSE(store->users().getUser(id, r->onSuccess(), r->onFailure()));
        ASSERT_EQ(r->successes, 1);  // at once
        EXPECT_EQ(first<OFUser>(*r)->userId(), state.userId);
    }
    auto online = kernelnet::Recorder::make();
    // Needs the signed-in player to have another id than 1; otherwise the local record would
    // answer and no request would be made.
    ASSERT_TRUE(store->users().getUser(std::to_string(tester), online->onSuccess(), online->onFailure()));
    ASSERT_TRUE(waitFor(*online));
    ASSERT_TRUE(first<OFUser>(*online));
    EXPECT_EQ(first<OFUser>(*online)->name(), "Tester");
    EXPECT_EQ(srv().log().count(get("users/1/")), 1u);

    // Offline: the users table, which knows the bootstrap's player only.
    state.online = false;
    ASSERT_TRUE(store->users().createLocalUser("1", "Tester", "http://media.zz.test/1.png"));
    auto known = kernelnet::Recorder::make();
    // Offline the call gives no handle even when it succeeds, so its return value tells nothing
    // about the outcome; the Recorder does.
    EXPECT_FALSE(store->users().getUser("1", known->onSuccess(), known->onFailure()));
    ASSERT_TRUE(first<OFUser>(*known));
    EXPECT_EQ(first<OFUser>(*known)->profilePictureUrl(), "http://media.zz.test/1.png");
    auto unknown = kernelnet::Recorder::make();
    EXPECT_FALSE(store->users().getUser("42", unknown->onSuccess(), unknown->onFailure()));
    EXPECT_EQ(unknown->failures, 1);
    // Still the one request from the online part: neither offline lookup reached the server.
    EXPECT_EQ(srv().log().count(get("users/1/")), 1u);
    // Storing the same id again keeps one row.
    ASSERT_TRUE(store->users().createLocalUser("1", "Renamed", ""));
    // The second write replaces the name in the row rather than being ignored.
    EXPECT_EQ(store->users().getLocalUser("1")->name(), "Renamed");
}

TEST_F(UsersAndCredentials, TheEmailCredentialCarriesNoSecretsEvenWhenTheServerSendsThem) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // The empty user id given below is sent as @me. This reply is used up after one request, so
    // the later call gets the server's own answer.
    srv()
        .on(get("http_basic_credentials/@me.xml"))
        .times(1)
        .reply(Reply::xml("<resources><http_basic_credential><id>3</id><email>a@zz.test</email>"
                          "<crypted_password>digest</crypted_password><salt>pepper</salt>"
                          "<remember_token>1</remember_token><verified>true</verified>"
                          "</http_basic_credential></resources>"));
    auto r = kernelnet::Recorder::make();
    ASSERT_TRUE(store->users().getEmailForUser("", r->onSuccess(), r->onFailure()));
    ASSERT_TRUE(waitFor(*r));
    auto* credential = first<OFHttpBasicCredential>(*r);
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->email(), "a@zz.test");
    EXPECT_TRUE(credential->verified());
    // Both places are checked: the fields read from the reply and the dictionary the record is
    // archived to.
    const core::Value::Dictionary archive = credential->archive();
    for (const char* secret : {"crypted_password", "salt", "remember_token"}) {
        EXPECT_FALSE(credential->text(secret)) << secret;
        EXPECT_FALSE(archive.contains(secret)) << secret;
    }
    // The server's own answer (for a player with an e-mail sign-in) has none
    // of them either.
    srv().model().account().addEmailLogin("ann.driver@example.org", "road-pw", std::stoi(state.userId));
    auto own = kernelnet::Recorder::make();
    ASSERT_TRUE(store->users().getEmailForUser("", own->onSuccess(), own->onFailure()));
    ASSERT_TRUE(waitFor(*own));
    ASSERT_TRUE(first<OFHttpBasicCredential>(*own));
    EXPECT_EQ(first<OFHttpBasicCredential>(*own)->email(), "ann.driver@example.org");
}

TEST_F(UsersAndCredentials, RequestsGoToTheirPathsWithTheirParameters) {
    ASSERT_TRUE(bootstrapAndLogIn());
    auto credentials = OFUsersCredentialService::make(parts());
    for (const char* path : {"users/*", "users.xml", "users_credentials", "users_credentials/import_friends",
                             "profile_picture", "profile_picture/*"})
        srv().on(testserver::anyMethod(path)).reply(Reply::xml("<resources/>"));
    struct Case {
        const char* what;
        std::function<core::Ref<OFRequestHandle>(kernelnet::Recorder&)> call;
        const char* method;
        const char* path;
        testserver::Params params;
    };
    // Paths are written without the leading slash and as sent, still escaped: the id a/../b
    // becomes a%2F..%2Fb, its slashes encoded and its dots left alone.
    const Case cases[] = {
        {"location allowed",
         [&](auto& r) {
             // An empty id becomes @me in the path, and the numbers go out with six decimals:
             // -2.25 as "-2.250000".
             return store->users().setUserLocation("", 1.5, -2.25, true, r.onSuccess(), r.onFailure());
         },
         "POST",
         "users/@me/set_location.xml",
         {{"lat", "1.500000"}, {"lng", "-2.250000"}, {"allowed", "1"}}},
        {"location not allowed: no allowed parameter",
         [&](auto& r) {
             // A false flag is left out here, unlike only_include_friends_credentials further
             // down, which is sent as 0.
             return store->users().setUserLocation("7", 1.5, 2, false, r.onSuccess(), r.onFailure());
         },
         "POST",
         "users/7/set_location.xml",
         {{"lat", "1.500000"}, {"lng", "2.000000"}}},
        {"search by name",
         [&](auto& r) { return store->users().findUsersByName("Te st", 2, r.onSuccess(), r.onFailure()); },
         "GET",
         "users.xml",
         {{"name", "Te st"}, {"page", "2"}}},
        {"players of this device",
         [&](auto& r) {
             return store->users().findUsersForLocalDevice("dev-1", r.onSuccess(), r.onFailure());
         },
         "GET",
         "users/for_device.xml",
         {{"udid", "dev-1"}}},
        {"linked credentials",
         [&](auto& r) { return credentials->getIndex(true, r.onSuccess(), r.onFailure()); },
         "GET",
         "users_credentials",
         {{"only_include_linked_credentials", "1"}, {"user_id", "me"}}},
        {"linkable friends' credentials",
         [&](auto& r) { return credentials->getIndex(true, false, r.onSuccess(), r.onFailure()); },
         "GET",
         "users_credentials",
         {{"only_include_not_linked_credentials", "1"},
          {"only_include_friends_credentials", "0"},
          {"user_id", "me"}}},
        {"import friends",
         [&](auto& r) {
             return credentials->importFriendsFromCredentialType("fbauth", r.onSuccess(), r.onFailure());
         },
         "GET",
         "users_credentials/import_friends",
         {{"credential_name", "fbauth"}, {"user_id", "me"}}},
        {"picture credentials",
         [&](auto& r) {
             return credentials->getProfilePictureCredentialsForLocalUser(r.onSuccess(), r.onFailure());
         },
         "GET",
         "profile_picture",
         {}},
        {"picture refresh",
         [&](auto& r) {
             return credentials->requestProfilePictureUpdateForLocalUser(r.onSuccess(), r.onFailure());
         },
         "POST",
         "profile_picture/refresh",
         {}},
        {"picture source, empty type",
         [&](auto& r) {
             // An empty type falls back to http_basic, the path the upload below also uses.
             return credentials->selectProfilePictureSourceForLocalUser("", r.onSuccess(), r.onFailure());
         },
         "POST",
         "profile_picture/select/http_basic",
         {}},
        {"picture source",
         [&](auto& r) {
             return credentials->selectProfilePictureSourceForLocalUser("twitter", r.onSuccess(),
                                                                        r.onFailure());
         },
         "POST",
         "profile_picture/select/twitter",
         {}},
        {"upload without a picture",
         [&](auto& r) {
             return credentials->uploadProfilePictureLocalUser({}, r.onSuccess(), r.onFailure());
         },
         "POST",
         "profile_picture/select/http_basic",
         {{"uploaded_profile_picture", ""}}},
        {"an id with a slash stays one segment",
         [&](auto& r) { return store->users().getUser("a/../b", r.onSuccess(), r.onFailure()); },
         "GET",
         "users/a%2F..%2Fb/",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The login has already left entries in the log, so each case counts from here.
        const size_t before = srv().log().entries().size();
        auto r = kernelnet::Recorder::make();
        // Each case must go to the server; a call answered locally would give no handle and stop
        // here.
        ASSERT_TRUE(c.call(*r));
        ASSERT_TRUE(waitFor(*r));
        auto entries = srv().log().entries();
        // Exactly one new entry, which makes back() the request under test; a retry or an extra
        // call would fail here.
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(entries.back().request.method, c.method);
        // Cuts out the path between the leading slash and the query: in "/users.xml?name=..." the
        // ? is at index 10, so 9 characters from index 1 give "users.xml". With no query, find
        // returns npos and substr runs to the end of the target.
        EXPECT_EQ(entries.back().request.target.substr(1, entries.back().request.target.find('?') - 1),
                  c.path);
        EXPECT_EQ(sent(entries.back()), c.params);
    }
    // The friends' credentials are asked for from a dashboard page: a foreground notice (category 1).
    EXPECT_EQ(std::count(m_front.notices.begin(), m_front.notices.end(), "Downloaded 1.0"), 1);
}

TEST(Credentials, TypesPredicatesAndPermissions) {
    EXPECT_EQ(OFUsersCredential::getDisplayNameForCredentialType("fbauth"), "Fanbase");
    EXPECT_EQ(OFUsersCredential::getDisplayNameForCredentialType("twitter"), "Twitter");
    EXPECT_EQ(OFUsersCredential::getDisplayNameForCredentialType("http_basic"), "Email & Password");
    // An unknown type has no name at all; a caller cannot count on getting its raw text back.
    EXPECT_EQ(OFUsersCredential::getDisplayNameForCredentialType("other"), std::nullopt);
    // Only the exact lower-case text "true" grants the permission; 1, TRUE and empty text do not.
    const std::pair<const char*, bool> permissions[] = {
        {"true", true}, {"1", false}, {"TRUE", false}, {"", false}};
    for (const auto& [text, expected] : permissions) {
        auto c = OFUsersCredential::credential();
        c->setText("has_global_permissions", text);
        c->setText("credential_type", "twitter");
        EXPECT_EQ(c->hasGlobalPermissions(), expected) << text;
        // The type must match one predicate only, whatever the permission text holds.
        EXPECT_TRUE(c->isTwitter());
        EXPECT_FALSE(c->isFanbase() || c->isHttpBasic());
    }
}

}  // namespace
