// The records' class operations and their class-wide delegates: the server
// time, the invite definitions and sending an invite, each through the
// running service; a delegate that is cleared hears nothing more, not even
// through a delegate set after it, and one that goes clears itself.
#include <string>
#include <vector>

#include "online/services/OFInviteService.h"
#include "online/services/OFTickerService.h"
#include "online/services/testing/SocialNet.h"

namespace {

using testserver::Reply;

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
    std::vector<std::string> lines;
};

class ClassDelegates : public socialtesting::SocialNet {
protected:
    void SetUp() override {
        SocialNet::SetUp();
        startRegistered<OFTimeStampService>("OFTimeStampService");
        startRegistered<OFInviteService>("OFInviteService");
        setAll(&heard);
    }
    void TearDown() override {
        setAll(nullptr);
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
