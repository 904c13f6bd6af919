// The endpoints behind the player's own tab, over HTTPS with the client's
// URL loading: searching players by name a page at a time, the followers
// not followed back as a counted page, and the profile picture: the list
// with each credential's picture and stamp, choosing a network (only a
// linked one), the default icon, refreshing (stamps change unless frozen)
// and the JPEG frame header the upload is checked with.
#include <gtest/gtest.h>

#include "tools/testserver/ProfilePictures.h"
#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::Credentials;
using selftest::elementTextsOf;
using selftest::load;
using selftest::signedRequest;

// Acts as one signed-in player against a running server. Each test sets up players and links
// directly in the model, then sends requests that go from body() through send() to the signed URL
// loading, and compares the returned XML or the model's state with what is expected. SetUp must
// wire the client and grant the token before a request is sent. The JPEG size test at the end uses
// neither the fixture nor a server.
class TestServerOwnTab : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        tester_ = model().addUser("Searching Sam");
        // The order matters: the token is granted to the id that addUser returned, and the secret
        // is then looked up by that token.
        me_.token = model().grantAccessToken(tester_);
        me_.tokenSecret = model().tokenSecret(me_.token);
    }
    void TearDown() override {
        // The wiring was built on srv(), so it goes before the base class tears down.
        wiring_.reset();
        Fixture::TearDown();
    }
    Model& model() { return srv().model(); }
    selftest::Outcome send(const char* method, const std::string& path, const Params& params = {}) {
        // Signing is given the model's time rather than the machine's clock, so client and server
        // go by the same one.
        return load(signedRequest(method, srv().url("api", path), params, me_, model().now()));
    }
    std::string body(const char* method, const std::string& path, const Params& params = {}) {
        selftest::Outcome o = send(method, path, params);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function returning a string. A wrong status is therefore reported, but the
        // caller still goes on with the body.
        EXPECT_EQ(o.status, 200) << path << ": " << o.body;
        return o.body;
    }

    std::unique_ptr<selftest::Wiring> wiring_;
    int tester_ = 0;
    Credentials me_;
};

TEST_F(TestServerOwnTab, ANameSearchFindsOtherPlayersByAnyPartOfTheNameAPageAtATime) {
    // Thirty matches are more than one page holds: page 1 carries 25 names and page 2 the
    // remaining 5. Bob matches no search for "racer", so he must not raise the total.
    for (int i = 1; i <= 30; ++i) model().addUser("Racer " + std::to_string(i));
    model().addUser("Bob");

    const std::string first = body("GET", "users.xml", {{"name", "RACER"}, {"page", "1"}});
    // The total counts all matches, not the names on this page, and the upper-case search still
    // finds "Racer".
    EXPECT_EQ(elementTextsOf(first, "total_entries"), std::vector<std::string>{"30"});
    EXPECT_EQ(elementTextsOf(first, "name").size(), 25u);
    EXPECT_EQ(elementTextsOf(first, "name").front(), "Racer 1");
    const std::string second = body("GET", "users.xml", {{"name", "racer"}, {"page", "2"}});
    EXPECT_EQ(elementTextsOf(second, "name"),
              (std::vector<std::string>{"Racer 26", "Racer 27", "Racer 28", "Racer 29", "Racer 30"}));
    // "ob" is not at the start of "Bob", so a prefix match would fail here.
    EXPECT_EQ(elementTextsOf(body("GET", "users.xml", {{"name", "ob"}, {"page", "1"}}), "name"),
              std::vector<std::string>{"Bob"});
    EXPECT_EQ(elementTextsOf(body("GET", "users.xml", {{"name", "Searching"}, {"page", "1"}}), "name"),
              std::vector<std::string>{})
        << "the caller is not among the results";
}

TEST_F(TestServerOwnTab, PendingFriendsAreTheFollowersNotFollowedBackCountedByTheirHeader) {
    const int ann = model().addUser("Ann"), bob = model().addUser("Bob"), cy = model().addUser("Cy");
    for (const int follower : {ann, bob, cy}) model().social().follow(follower, tester_);
    // Bob is followed back and drops out: three followers less one leaves Ann and Cy, and the
    // total of 2 shows that the count is taken after that filter.
    model().social().follow(tester_, bob);

    const std::string pending =
        body("GET", "users.xml", {{"scope", "followers"}, {"im-not-following", "1"}, {"page", "1"}});
    EXPECT_EQ(elementTextsOf(pending, "name"), (std::vector<std::string>{"Ann", "Cy"}));
    EXPECT_EQ(elementTextsOf(pending, "total_entries"), std::vector<std::string>{"2"});
    EXPECT_EQ(elementTextsOf(pending, "following_local_user"), (std::vector<std::string>{"true", "true"}));

    // The follower parameter turns the removal round: what ends is Ann's following of the caller,
    // who never followed her. That leaves only Cy pending.
    ASSERT_EQ(send("DELETE", "users/" + std::to_string(ann) + "/following.xml", {{"follower", "yes"}}).status,
              200);
    EXPECT_EQ(
        elementTextsOf(body("GET", "users.xml", {{"scope", "followers"}, {"im-not-following", "1"}}), "name"),
        std::vector<std::string>{"Cy"})
        << "a removed request is gone";
}

TEST_F(TestServerOwnTab, TheProfilePictureListChoosingANetworkTheDefaultIconAndRefreshing) {
    const std::string list = body("GET", "profile_picture");
    EXPECT_EQ(elementTextsOf(list, "credential_type"),
              (std::vector<std::string>{"http_basic", "fbauth", "twitter"}));
    EXPECT_EQ(elementTextsOf(list, "is_linked"), (std::vector<std::string>{"true", "false", "false"}));
    // Stamps start at 1 for each credential, linked or not; the numbers further down are counted
    // from here.
    EXPECT_EQ(elementTextsOf(list, "profile_picture_updated_at"), (std::vector<std::string>{"1", "1", "1"}));

    EXPECT_EQ(send("POST", "profile_picture/select/fbauth").status, 422) << "Fanbase is not linked";
    // The same selection is sent before and after this link, so the link alone accounts for the
    // change from 422 to 200.
    model().account().linkCredential(tester_, "fbauth");
    EXPECT_EQ(send("POST", "profile_picture/select/fbauth").status, 200);
    EXPECT_EQ(model().pictures().source(tester_), "FbauthCredential");

    body("POST", "profile_picture/select/http_basic", {{"uploaded_profile_picture", ""}});
    EXPECT_EQ(model().pictures().source(tester_), "Upload");
    // Guards the dereference on the next line.
    ASSERT_TRUE(model().pictures().lastUpload(tester_).has_value());
    EXPECT_TRUE(model().pictures().lastUpload(tester_)->jpeg.empty()) << "the default icon";

    // The own picture's stamp goes from 1 to 2 with the upload above and to 3 here. The linked
    // fbauth goes from 1 to 2 here, as selecting it did not change its stamp, and the unlinked
    // twitter stays at 1.
    body("POST", "profile_picture/refresh");
    EXPECT_EQ(elementTextsOf(body("GET", "profile_picture"), "profile_picture_updated_at"),
              (std::vector<std::string>{"3", "2", "1"}))
        << "the upload and the refresh changed the own picture; the refresh the linked network's";
    model().pictures().freeze(true);
    body("POST", "profile_picture/refresh");
    EXPECT_EQ(elementTextsOf(body("GET", "profile_picture"), "profile_picture_updated_at"),
              (std::vector<std::string>{"3", "2", "1"}));
    // The refresh made while frozen is still answered with 200 and counted, though it moved no
    // stamp.
    EXPECT_EQ(model().pictures().refreshCount(tester_), 2);
}

TEST(TestServerJpegSize, TheFrameHeaderGivesTheSizeAndAnythingElseIsRefused) {
    const std::string soi = "\xFF\xD8";
    // The explicit length is needed because the bytes include zeros: built from the pointer alone,
    // the string would end at the first one. The same holds for the segments below.
    const std::string app0 = std::string("\xFF\xE0\x00\x04\x00\x00", 6);
    const std::string sof0 = std::string("\xFF\xC0\x00\x11\x08\x00\x32\x00\x40\x03", 10);
    const std::string sof2 = std::string("\xFF\xC2\x00\x11\x08\x01\x00\x00\x20\x03", 10);
    const std::string dht = std::string("\xFF\xC4\x00\x04\x00\x00", 6);
    struct Case {
        const char* what;
        std::string bytes;
        // Width comes first, then height, the reverse of their order in a JPEG frame header, so a
        // parser that swapped them would fail. nullopt means the bytes are refused.
        std::optional<std::pair<int, int>> size;
    };
    const Case cases[] = {
        {"baseline after an application segment", soi + app0 + sof0, std::make_pair(64, 50)},
        {"progressive after a table", soi + dht + sof2, std::make_pair(32, 256)},
        {"fill bytes before a marker", soi + "\xFF" + sof0, std::make_pair(64, 50)},
        {"a PNG", "\x89PNG\r\n\x1a\n", std::nullopt},
        {"cut inside the frame header", soi + sof0.substr(0, 6), std::nullopt},
        {"no frame before the scan", soi + std::string("\xFF\xDA\x00\x02", 4), std::nullopt},
        {"empty", "", std::nullopt},
    };
    // Both sides are optionals, so one comparison covers sizes and refusals alike.
    for (const Case& c : cases) EXPECT_EQ(ProfilePictures::jpegSize(c.bytes), c.size) << c.what;
}

}  // namespace
}  // namespace testserver
