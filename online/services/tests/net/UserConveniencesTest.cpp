// The player record's class-level calls for a game without the dashboard,
// against the local test server: a player fetched (the local one at once,
// another from the server, one the server does not know), the players a
// player follows and those of them who play the game (each once, also from
// a sectioned reply with "Online Now"), the player's picture through the
// shared image cache, each reported to the one class delegate; a delegate
// cleared or gone before the reply hears nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/client/front/OFImageCache.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/social/OFUserConveniences.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/PngWriter.h"

namespace {

using servicestesting::ServicesNet;
using testserver::get;
using testserver::Reply;

// Every name gets a leading space, so an empty list gives an empty string and the expected lines
// read "friends of 7: Amy Bo Zed" or just "friends of 7:". The order of the list is kept, so
// comparing lines checks the order too.
std::string namesOf(const std::vector<core::Ref<OFUser>>& users) {
    std::string out;
    for (const auto& u : users) out += " " + u->name();
    return out;
}

// Writes each callback as one line of text into calls, so a test can compare everything heard,
// failures included, with one vector; an extra or missing report shows as a difference.
class HeardOfPlayers : public OFUserDelegate {
public:
    void didGetUser(OFUser& u) override { say("user " + u.userId() + " " + u.name()); }
    void didFailGetUser() override { say("user failed"); }
    void didGetFriends(const std::vector<core::Ref<OFUser>>& users, OFUser& u) override {
        say("friends of " + u.userId() + ":" + namesOf(users));
    }
    void didFailGetFriends(OFUser& u) override { say("friends failed of " + u.userId()); }
    void didGetFriendsWithThisApplication(const std::vector<core::Ref<OFUser>>& users, OFUser& u) override {
        say("players of " + u.userId() + ":" + namesOf(users));
    }
    void didFailGetFriendsWithThisApplication(OFUser& u) override { say("players failed of " + u.userId()); }
    void didGetProfilePicture(ui::Image& picture, OFUser& u) override {
        // Just the height is read from the pixels; the 8 is fixed text, matching the width png()
        // encodes. Pictures of different height are thus told apart: png(4) is heard as "picture
        // 8x4".
        say("picture 8x" + std::to_string(picture.pixels()->height()) + " of " + u.userId());
        last = core::keepAlive(&picture);
    }
    void didFailGetProfilePicture(OFUser& u) override { say("picture failed of " + u.userId()); }

    std::vector<std::string> calls;
    core::Ref<ui::Image> last;

private:
    void say(std::string line) { calls.push_back(std::move(line)); }
};

class UserConveniences : public ServicesNet {
protected:
    // The login has to come before the model is filled, since the local id is read from
    // state.userId as a number. If the login fails, the ASSERT leaves SetUp early and heard stays
    // null, which TearDown allows for.
    void SetUp() override {
        ServicesNet::SetUp();
        state.appId = "1";
        registerRunning(OFFriendsService::make(OFServiceParts{*m_provider, m_front, state}));
        OFImageCache::initializeCache();
        ASSERT_TRUE(bootstrapAndLogIn());
        store->setRegistered(true);
        auto& model = srv().model();
        const int me = std::stoi(state.userId);
        m_zed = model.addUser("Zed");
        m_amy = model.addUser("Amy");
        m_bo = model.addUser("Bo");
        // Followed in the order Zed, Amy, Bo, while the tests expect Amy Bo Zed; a list merely in
        // this order would fail.
        for (int followed : {m_zed, m_amy, m_bo}) model.social().follow(me, followed);
        model.social().setPlays(m_zed, "1", 40);
        model.social().setPlays(m_amy, "1", 10);
        model.social().setPlays(m_bo, "2", 10);  // another game
        heard = std::make_unique<HeardOfPlayers>();
        OFUserConveniences::setDelegate(heard.get());
    }
    // Undoes this class's set-up before the base one's. The delegate goes first, so nothing later
    // in the teardown can report to it.
    void TearDown() override {
        heard.reset();  // clears itself as the delegate
        store->setRegistered(false);
        OFImageCache::shutdownCache();
        ServicesNet::TearDown();
    }
    core::Ref<OFUser> player(const std::string& id, const std::string& pictureUrl = "") {
        core::Ref<OFUser> u = OFUser::user();
        u->setResourceId(id);
        u->setText("profile_picture_url", pictureUrl);
        return u;
    }
    // Returns once at least n lines are there, counted since calls was last cleared. It does not
    // prove there are exactly n; the comparison after it does that.
    bool hears(size_t n) {
        return waitUntil([&] { return heard->calls.size() >= n; });
    }
    static std::string png(int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(8 * height * 4), 200);
        std::vector<uint8_t> out;
        EXPECT_TRUE(gfx::encodePng(pixels.data(), 8, height, 4, 8 * 4, &out));
        return std::string(out.begin(), out.end());
    }

    std::unique_ptr<HeardOfPlayers> heard;
    int m_zed = 0, m_amy = 0, m_bo = 0;
};

TEST_F(UserConveniences, EachCallReportsToTheClassDelegate) {
    const std::string me = state.userId;
    const std::string zed = std::to_string(m_zed);
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string heard;
    };
    // The records passed to getFriends are temporaries that the test drops as soon as the call
    // returns, yet the reply must still name their id.
    const Case cases[] = {
        {"the local player, at once", [&] { OFUserConveniences::getUser(me); }, "user " + me + " Tester"},
        {"another player, from the server", [&] { OFUserConveniences::getUser(zed); },
         "user " + zed + " Zed"},
        {"a player the server does not know", [&] { OFUserConveniences::getUser("999"); }, "user failed"},
        {"the players one follows, by name", [&] { OFUserConveniences::getFriends(*player(me)); },
         "friends of " + me + ": Amy Bo Zed"},
        {"those of them who play the game",
         [&] { OFUserConveniences::getFriendsWithThisApplication(*player(me)); },
         "players of " + me + ": Amy Zed"},
        {"a player who follows nobody", [&] { OFUserConveniences::getFriends(*player(zed)); },
         "friends of " + zed + ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the call, as the local player may be reported inside it; lines left from
        // the case before would also satisfy hears(1) too early.
        heard->calls.clear();
        c.call();
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard->calls, std::vector<std::string>{c.heard});
    }
    // Index 1 is the second request to users.xml, made by the case for those who play the game;
    // the case before it made the first, and the player who follows nobody the third. Adding or
    // moving cases shifts this index.
    const auto players = srv().log().all(get("users.xml")).at(1);
    ASSERT_TRUE(players.param("with_client_application"));
    EXPECT_EQ(*players.param("with_client_application"), "1");
    ASSERT_TRUE(quiet());
}

// A reply without a record names nobody; a sectioned friends reply gives
// each player once ("Online Now" repeats players of the other sections).
TEST_F(UserConveniences, AnEmptyReplyFailsAndASectionedOneGivesEachPlayerOnce) {
    // A well-formed reply with no user in it must end in didFailGetUser, not in a success without
    // a player.
    srv().on(get("users/5/")).times(1).reply(Reply::xml("<resources></resources>"));
    // The sections hold Amy (3), Amy (3) and Zed (2), in that order; the expected line has "Amy
    // Zed", so the repeat is dropped.
    srv()
        .on(get("users.xml"))
        .times(1)
        .reply(Reply::xml(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections>"
            "<resource_section><name>Online Now</name><resources><user><id>3</id><name>Amy</name></user>"
            "</resources></resource_section>"
            "<resource_section><name>A</name><resources><user><id>3</id><name>Amy</name></user></resources>"
            "</resource_section>"
            "<resource_section><name>Z</name><resources><user><id>2</id><name>Zed</name></user></resources>"
            "</resource_section></resource_sections>"));
    OFUserConveniences::getUser("5");
    ASSERT_TRUE(hears(1));
    OFUserConveniences::getFriends(*player(state.userId));
    ASSERT_TRUE(hears(2));
    EXPECT_EQ(heard->calls,
              (std::vector<std::string>{"user failed", "friends of " + state.userId + ": Amy Zed"}));
}

TEST_F(UserConveniences, WithoutTheServicesEachCallFailsAtOnce) {
    store->setRegistered(false);
    OFClientServices::removeInstance(OFFriendsService::kServiceName,
                                     OFClientServices::get<OFFriendsService>());
    core::Ref<OFUser> me = player(state.userId);
    // The reports are checked without a wait: each call has to report its failure before it
    // returns, and the false result says that no request is under way.
    EXPECT_FALSE(OFUserConveniences::getUser("2"));
    EXPECT_FALSE(OFUserConveniences::getFriends(*me));
    EXPECT_FALSE(OFUserConveniences::getFriendsWithThisApplication(*me));
    EXPECT_EQ(heard->calls, (std::vector<std::string>{"user failed", "friends failed of " + state.userId,
                                                      "players failed of " + state.userId}));
    EXPECT_EQ(srv().log().count(get("users.xml")), 0u);
}

TEST_F(UserConveniences, ThePlayersPictureDownloadsOnceIntoTheImageCache) {
    // Declared before the calls that log these lines. They come from the two failing cases: bytes
    // that cannot be decoded and an empty address.
    core::testing::LogExpectations log;
    log.expect("Image: cannot decode image data");
    log.expect("pics/text.png is not a picture");
    log.expect("(unsupported address)");
    srv().putFile("media", "pics/p2.png", Reply::raw(png(4), "image/png"));
    srv().putFile("media", "pics/text.png", Reply::text("this is not a picture"));
    const std::string url = srv().url("media", "pics/p2.png");
    // The order counts: the second case finds the picture the first one put into the cache. Each
    // case uses a new record, so nothing kept in a record can explain the hit.
    const struct {
        const char* what;
        std::string url;
        std::string heard;
    } cases[] = {
        {"downloaded", url, "picture 8x4 of 2"},
        {"again, from the cache", url, "picture 8x4 of 2"},
        {"bytes that are no picture", srv().url("media", "pics/text.png"), "picture failed of 2"},
        {"no address", "", "picture failed of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard->calls.clear();
        // Kept in a variable until the reply, because releasing the record cancels its picture.
        core::Ref<OFUser> user = player("2", c.url);
        OFUserConveniences::getProfilePicture(*user);
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard->calls, std::vector<std::string>{c.heard});
        EXPECT_FALSE(user->isDownloadingPicture());
    }
    EXPECT_EQ(srv().log().count(get("pics/p2.png").host("media")), 1u);
    // Compares pointers: last still holds the image from the second case, as the failing cases
    // leave it alone, and the cache must give out that same object.
    EXPECT_EQ(OFImageCache::sharedInstance()->fetch(url), heard->last.get());
}

// A delegate cleared before the reply cancels the class's requests; one
// destroyed clears itself; a record released cancels its picture.
TEST_F(UserConveniences, ADelegateClearedOrGoneOrARecordReleasedHearsNothing) {
    srv().putFile("media", "pics/p3.png", Reply::raw(png(8), "image/png"));
    enum class Then { Cleared, Destroyed, RecordReleased };
    for (Then then : {Then::Cleared, Then::Destroyed, Then::RecordReleased}) {
        SCOPED_TRACE(static_cast<int>(then));
        // Without this, a picture cached in an earlier round could be reported at once, with no
        // reply left to cancel.
        OFImageCache::sharedInstance()->purge();
        auto first = std::make_unique<HeardOfPlayers>();
        OFUserConveniences::setDelegate(first.get());
        core::Ref<OFUser> user = player("3", srv().url("media", "pics/p3.png"));
        ASSERT_TRUE(OFUserConveniences::getProfilePicture(*user));
        // Skipped when the record is released: the delegate is still set then, so the friends
        // reply would be heard and calls could not stay empty.
        if (then != Then::RecordReleased) {
            ASSERT_TRUE(OFUserConveniences::getFriends(*player(state.userId)));
        }
        switch (then) {
            case Then::Cleared:
                OFUserConveniences::setDelegate(nullptr);
                break;
            case Then::Destroyed:
                first.reset();
                break;
            case Then::RecordReleased:
                user = nullptr;
                break;
        }
        ASSERT_TRUE(quiet());
        if (first) {
            EXPECT_TRUE(first->calls.empty());
        }
        // Clearing and destroying both leave no delegate; releasing a record must not touch it.
        EXPECT_EQ(OFUserConveniences::delegate(), then == Then::RecordReleased ? first.get() : nullptr);
        OFUserConveniences::setDelegate(nullptr);
    }
}

}  // namespace
