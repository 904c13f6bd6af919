// The records' class operations and their class-wide delegates: the server
// time, the invite definitions, sending an invite and the invites' icons,
// each through the running service; a delegate that is cleared hears nothing
// more, not even through a delegate set after it, and one that goes clears
// itself.
#include <string>
#include <vector>

#include "online/client/OFImageCache.h"
#include "online/services/OFInviteService.h"
#include "online/services/OFTickerService.h"
#include "online/services/testing/SocialNet.h"
#include "platform/gfx/PngWriter.h"

namespace {

using testserver::Reply;

// An 8 x `height` opaque picture.
std::string png(int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(8 * height * 4), 200);
    std::vector<uint8_t> out;
    EXPECT_TRUE(gfx::encodePng(pixels.data(), 8, height, 4, 8 * 4, &out));
    return std::string(out.begin(), out.end());
}

// Every message as one line.
struct Heard : OFTimeStampDelegate, OFInviteDefinitionDelegate, OFInviteDelegate {
    void didGetServerTime(OFTimeStamp& t) override { lines.push_back(t.time ? "time" : "time without date"); }
    void didFailGetServerTime() override { lines.push_back("no time"); }
    void didGetPrimaryInviteDefinition(OFInviteDefinition& d) override {
        lines.push_back("primary " + d.inviteIdentifier);
    }
    void didFailGetPrimaryInviteDefinition() override { lines.push_back("no primary"); }
    void didGetInviteDefinition(OFInviteDefinition& d) override {
        lines.push_back("definition " + d.inviteIdentifier);
    }
    void didFailGetInviteDefinition() override { lines.push_back("no definition"); }
    void didSendInvite(OFInvite&) override { lines.push_back("sent"); }
    void didFailSendInvite(OFInvite&) override { lines.push_back("not sent"); }
    void didGetInviteIcon(ui::Image& icon, OFInviteDefinition&) override { gotIcon("definition", icon); }
    void didFailGetInviteIcon(OFInviteDefinition&) override { lines.push_back("definition no icon"); }
    void didGetInviteIcon(ui::Image& icon, OFInvite&) override { gotIcon("invite", icon); }
    void didFailGetInviteIcon(OFInvite&) override { lines.push_back("invite no icon"); }
    void gotIcon(const std::string& of, ui::Image& icon) {
        lastIcon = core::keepAlive(&icon);
        const gfx::Image* pixels = icon.pixels();
        lines.push_back(of + " icon " +
                        (pixels ? std::to_string(pixels->width()) + "x" + std::to_string(pixels->height())
                                : "without pixels"));
    }
    core::Ref<ui::Image> lastIcon;
    std::vector<std::string> lines;
};

class ClassDelegates : public socialtesting::SocialNet {
protected:
    void SetUp() override {
        SocialNet::SetUp();
        startRegistered<OFTimeStampService>("OFTimeStampService");
        startRegistered<OFInviteService>("OFInviteService");
        OFImageCache::initializeCache();
        setAll(&heard);
    }
    void TearDown() override {
        setAll(nullptr);
        OFImageCache::shutdownCache();
        SocialNet::TearDown();
    }
    static void setAll(Heard* h) {
        OFTimeStamp::setDelegate(h);
        OFInviteDefinition::setDelegate(h);
        OFInvite::setDelegate(h);
    }
    bool hears(size_t count) {
        return until([&] { return heard.lines.size() >= count; }, 10);
    }
    core::Ref<OFInviteDefinition> primary() {
        core::Ref<OFInviteDefinition> found;
        struct Keep : OFInviteDefinitionDelegate {
            core::Ref<OFInviteDefinition>* out;
            void didGetPrimaryInviteDefinition(OFInviteDefinition& d) override { *out = core::keepAlive(&d); }
        } keep;
        keep.out = &found;
        OFInviteDefinition::setDelegate(&keep);
        OFInviteDefinition::getPrimaryInviteDefinition();
        until([&] { return found.get() != nullptr; }, 10);
        OFInviteDefinition::setDelegate(&heard);
        return found;
    }

    Heard heard;
};

TEST_F(ClassDelegates, EachOperationReportsToItsClassDelegate) {
    struct Row {
        const char* what;
        std::function<void()> start;
        const char* pattern;
        const char* got;
        const char* failed;
    };
    const Row rows[] = {
        {"server time", [] { OFTimeStamp::getServerTime(); }, "server_timestamp", "time", "no time"},
        {"primary definition", [] { OFInviteDefinition::getPrimaryInviteDefinition(); },
         "invite_definitions/primary", "primary primary", "no primary"},
        {"definition by id", [] { OFInviteDefinition::getInviteDefinition("7"); }, "invite_definitions/:id",
         "definition race-7", "no definition"},
    };
    for (const Row& row : rows) {
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (fails ? ", an empty reply" : ""));
            if (fails) srv().on(testserver::get(row.pattern)).times(1).reply(Reply::xml("<resources/>"));
            heard.lines.clear();
            row.start();
            ASSERT_TRUE(hears(1));
            EXPECT_EQ(heard.lines, std::vector<std::string>{fails ? row.failed : row.got});
        }
    }
}

TEST_F(ClassDelegates, WithoutARunningServiceTheFailureIsReportedAtOnce) {
    OFClientServices::registerService("OFTimeStampService", nullptr);
    OFClientServices::registerService("OFInviteService", nullptr);
    const size_t before = srv().log().entries().size();
    EXPECT_FALSE(OFTimeStamp::getServerTime());
    EXPECT_FALSE(OFInviteDefinition::getPrimaryInviteDefinition());
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"no time", "no primary"}));
    EXPECT_EQ(srv().log().entries().size(), before);
}

// Clearing the delegate cancels what the class has running: neither it nor
// a delegate set afterwards hears the answers.
TEST_F(ClassDelegates, AClearedDelegateHearsNothingMore) {
    auto definition = primary();
    ASSERT_TRUE(definition);
    auto invite = OFInvite::withDefinition(definition);
    heard.lines.clear();
    const size_t before = srv().log().entries().size();
    OFTimeStamp::getServerTime();
    OFInviteDefinition::getInviteDefinition("7");
    ASSERT_TRUE(invite->sendInviteToUsers({}));
    setAll(nullptr);
    Heard later;
    setAll(&later);
    // The server may or may not have seen them; any answer would arrive now.
    until([&] { return srv().log().entries().size() >= before + 3; }, 2);
    until([] { return false; }, 0.5);
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_TRUE(later.lines.empty());
    setAll(&heard);
}

TEST_F(ClassDelegates, AnInviteIsSentOnlyWithADefinition) {
    auto definition = primary();
    ASSERT_TRUE(definition);
    auto orphan = OFInvite::withDefinition(nullptr);
    EXPECT_FALSE(orphan->sendInviteToUsers({}));
    auto invite = OFInvite::withDefinition(definition);
    auto rival = OFUser::user();
    rival->setResourceId("2");
    ASSERT_TRUE(invite->sendInviteToUsers({core::Ref<core::Object>(rival.get())}));
    ASSERT_TRUE(hears(1));
    EXPECT_EQ(heard.lines, std::vector<std::string>{"sent"});
    const testserver::LogEntry sent = srv().log().only(testserver::post("invites.xml"));
    ASSERT_TRUE(sent.param("invite[receivers][]"));
    EXPECT_EQ(*sent.param("invite[receivers][]"), "2");

    invite->displayAndSendInviteScreen();
    orphan->displayAndSendInviteScreen();
    EXPECT_EQ(context.calls, std::vector<std::string>{"invite-type-modal:primary"});
}

// A definition's and an invite's icon: downloaded once into the shared
// image cache and answered from there next time; what is no picture, or
// cannot be fetched, is a failure; each reports to its own class.
TEST_F(ClassDelegates, InviteIconsDownloadOnceIntoTheImageCache) {
    srv().putFile("media", "icons/race.png", Reply::raw(png(6), "image/png"));
    srv().putFile("media", "icons/duel.png", Reply::raw(png(3), "image/png"));
    srv().putFile("media", "icons/text.png", Reply::text("this is not a picture"));
    auto definition = primary();
    ASSERT_TRUE(definition);
    auto invite = OFInvite::withDefinition(definition);
    const std::string race = srv().url("media", "icons/race.png");
    const std::string duel = srv().url("media", "icons/duel.png");
    struct Case {
        const char* what;
        bool ofInvite;
        std::string url;
        bool cached;  // answered before the call returns
        std::string heard;
    };
    const Case cases[] = {
        {"a definition's icon", false, race, false, "definition icon 8x6"},
        {"the same icon again, from the cache", false, race, true, "definition icon 8x6"},
        {"an invite's icon, cached by its definition", true, race, true, "invite icon 8x6"},
        {"an invite's own icon", true, duel, false, "invite icon 8x3"},
        {"bytes that are no picture", true, srv().url("media", "icons/text.png"), false, "invite no icon"},
        {"a missing icon", false, srv().url("media", "icons/gone.png"), false, "definition no icon"},
        {"another scheme", false, "ftp://example.test/i.png", true, "definition no icon"},
        {"no address", true, "", true, "invite no icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.lines.clear();
        core::Ref<OFRequestHandle> handle;
        if (c.ofInvite) {
            invite->inviteIconURL = c.url;
            handle = invite->getInviteIcon();
        } else {
            definition->inviteIconURL = c.url;
            handle = definition->getInviteIcon();
        }
        EXPECT_EQ(handle == nullptr, c.cached);
        EXPECT_EQ(heard.lines.empty(), !c.cached);  // a cached answer comes at once
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard.lines, std::vector<std::string>{c.heard});
        EXPECT_FALSE(invite->isDownloadingIcon());  // the download's service and observer are gone
        EXPECT_FALSE(definition->isDownloadingIcon());
        if (c.heard.find(" icon ") != std::string::npos) {
            EXPECT_EQ(OFImageCache::sharedInstance()->fetch(c.url), heard.lastIcon.get());
        }
    }
    EXPECT_EQ(srv().log().count(testserver::get("icons/race.png").host("media")), 1u);
    EXPECT_EQ(srv().log().count(testserver::get("icons/duel.png").host("media")), 1u);
    EXPECT_EQ(OFImageCache::sharedInstance()->fetch(srv().url("media", "icons/text.png")), nullptr);
}

TEST_F(ClassDelegates, AnIconWhoseDelegateOrRecordWentBeforeTheReplyIsNotReported) {
    srv().putFile("media", "icons/late.png", Reply::raw(png(8), "image/png"));
    auto definition = primary();
    ASSERT_TRUE(definition);
    for (const bool recordGoes : {false, true}) {
        SCOPED_TRACE(recordGoes ? "the record went" : "the delegate was cleared");
        OFImageCache::sharedInstance()->purge();
        heard.lines.clear();
        OFInvite::setDelegate(&heard);
        auto invite = OFInvite::withDefinition(definition);
        invite->inviteIconURL = srv().url("media", "icons/late.png");
        ASSERT_TRUE(invite->getInviteIcon());
        if (recordGoes)
            invite = nullptr;
        else
            OFInvite::setDelegate(nullptr);
        until([] { return false; }, 0.5);
        EXPECT_TRUE(heard.lines.empty());
    }
    OFInvite::setDelegate(&heard);
}

TEST_F(ClassDelegates, ADelegateThatGoesClearsItself) {
    {
        Heard brief;
        OFTimeStamp::setDelegate(&brief);
        OFTimeStamp::getServerTime();
    }
    until([] { return false; }, 0.5);  // the answer arrives with no delegate to call
    SUCCEED() << "no call reached the destroyed delegate";
}

}  // namespace
