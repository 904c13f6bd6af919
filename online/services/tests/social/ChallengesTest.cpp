// The challenge services against the local test server: every operation's
// request, a challenge sent with its data packed as a container part and
// its recipients, the recipient's copies, results and rejections, the data
// download (unpacked, damaged, missing, replaced by a second one), the
// received-challenge flows (banner; dashboard after the bootstrap), the
// modal screens, the file of one copy, and the records' readings.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "online/client/front/OFImageCache.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "online/services/challenges/OFChallengeService.h"
#include "online/services/testing/SocialNet.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/PngWriter.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using kernelnet::Recorder;
using socialtesting::Params;
using testserver::Reply;

// Drives the two challenge services with real requests to the test server and checks both what was
// sent and the records decoded from the answers. The fixture adds users 2 and 3, so user 1 can
// send with sendOne and signInAs can then switch the test to a recipient. run starts an operation
// with a recorder and waits for its outcome, and first picks the leading record out of the reply.
// Tests of the records' own operations also register the services as running, because those
// operations find the service themselves instead of being called on it.
class Challenges : public socialtesting::SocialNet {
protected:
    void SetUp() override {
        SocialNet::SetUp();
        challenges = start<OFChallengeService>();
        definitions = start<OFChallengeDefinitionService>();
        // The model numbers users in the order they are added, and the tests write the ids 2 and 3
        // as literals, so keep this order and add further users after these.
        srv().model().addUser("Rival");   // 2
        srv().model().addUser("Friend");  // 3
    }

    // Runs a call to its outcome and answers the recorder.
    core::Ref<Recorder> run(const std::function<core::Ref<OFRequestHandle>(Recorder&)>& call) {
        auto r = Recorder::make();
        // The returned request handle is dropped here; the request goes on without it, and the
        // recorder is what tells the outcome.
        call(*r);
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // does not compile in a function that returns one.
        EXPECT_TRUE(waitFor(*r));
        return r;
    }
    // Signs the following requests as another user.
    void signInAs(int user) {
        // Two things have to change together: the signature decides whom the server sees, and the
        // context's id decides whom the records take for the local player.
        signIn(user);
        context.userId = std::to_string(user);
    }
    // User 1 sends definition 1 with `data` to users 2 and 3.
    core::Ref<Recorder> sendOne(const std::string& data) {
        // On a fresh model this becomes challenge 1 with its data at challenge_data/1.blob, and
        // user 2's copy of it gets the id 1. Tests use those ids directly, so an earlier send in
        // the same test would shift them.
        return run([&](Recorder& r) {
            return challenges->sendChallenge("1", "Beat 12 km", data, std::string("Go!"), "seed=4",
                                             {"2", "3"}, "", r.onSuccess(), r.onFailure());
        });
    }
    template <class T>
    T* first(const Recorder& r) {
        // Null when the outcome holds no series, when the series is empty, or when its first
        // record is of another class. The pointer belongs to the recorder's reply, so the recorder
        // must be kept as long as it is used, or the record held with core::keepAlive.
        auto* s = series(r);
        return s && s->count() > 0 ? dynamic_cast<T*>(s->objectAtIndex(0)) : nullptr;
    }

    core::Ref<OFChallengeService> challenges;
    core::Ref<OFChallengeDefinitionService> definitions;
};

TEST_F(Challenges, EachListOperationSendsItsRequest) {
    struct Row {
        const char* what;
        std::function<core::Ref<OFRequestHandle>(Recorder&)> call;
        const char* path;
        Params params;
    };
    auto s = [](Recorder& r) { return r.onSuccess(); };
    auto f = [](Recorder& r) { return r.onFailure(); };
    // A challenge the signed-in player received: only a challenge's players
    // may read who else received it.
    testserver::SocialState::Challenge received;
    received.definitionId = 1;
    // User 3 is the sender and the signed-in player the one recipient. The challenge goes straight
    // into the model, so no request of its own lands in the log.
    received.senderId = 3;
    const std::string receivedId =
        std::to_string(srv().model().social().sendChallenge(received, {std::stoi(context.userId)}));
    // An empty game id is not handled alike everywhere: the receivers and the stats send the
    // running game's id, 1, while the pending list leaves the parameter out. An id that is given,
    // such as 9, is sent as it is. An empty compared user is left out as well.
    const Row rows[] = {
        {"users to challenge",
         [&](Recorder& r) { return challenges->getUsersToChallenge("3", 2, s(r), f(r)); },
         "/users.xml",
         {{"page", "2"},
          {"user_id", "me"},
          {"scope", "people-of-interest"},
          {"with_client_application", "1"},
          {"not_sectioned", "yes"},
          {"challenger_user_id", "3"}}},
        {"receivers of a challenge",
         [&](Recorder& r) {
             return challenges->getUsersWhoReceivedChallengeWithId(receivedId, "", 1, s(r), f(r));
         },
         "/challenges_users.xml",
         {{"challenge_id", receivedId}, {"client_application_id", "1"}, {"page", "1"}}},
        {"pending",
         [&](Recorder& r) { return challenges->getPendingChallenges("", 3, "", s(r), f(r)); },
         "/challenges_users.xml",
         {{"incomplete", "1"}, {"page", "3"}, {"mark_as_viewed", "1"}}},
        {"pending compared",
         [&](Recorder& r) { return challenges->getPendingChallenges("9", 1, "2", s(r), f(r)); },
         "/challenges_users.xml",
         {{"incomplete", "1"},
          {"page", "1"},
          {"mark_as_viewed", "1"},
          {"client_application_id", "9"},
          {"compared_user_id", "2"}}},
        {"completed",
         [&](Recorder& r) {
             return challenges->getCompletedChallengesForLocalUserAndLocalApplication(1, s(r), f(r));
         },
         "/challenges_users.xml",
         {{"complete", "1"}, {"page", "1"}}},
        {"sent",
         [&](Recorder& r) {
             return challenges->getSentChallengesForLocalUserAndLocalApplication(2, s(r), f(r));
         },
         "/challenges.xml",
         {{"page", "2"}}},
        {"history of a type",
         [&](Recorder& r) { return challenges->getChallengeHistoryForType("1", "", 1, "2", s(r), f(r)); },
         "/challenges_users.xml",
         {{"history", "1"}, {"page", "1"}, {"challenge_definition_id", "1"}, {"compared_user_id", "2"}}},
        {"history",
         [&](Recorder& r) { return challenges->getChallengeHistoryAcrossAllTypes(4, s(r), f(r)); },
         "/challenges_users.xml",
         {{"history", "1"}, {"page", "4"}}},
        {"definitions",
         [&](Recorder& r) { return definitions->getIndex(s(r), f(r)); },
         "/challenge_definitions.xml",
         {}},
        {"one definition",
         [&](Recorder& r) { return definitions->getChallengeDefinitionWithId("2", s(r), f(r)); },
         "/challenge_definitions/2.xml",
         {}},
        {"stats",
         [&](Recorder& r) {
             return definitions->getChallengeDefinitionStatsForLocalUser(2, "", "3", s(r), f(r));
         },
         "/challenge_definitions.xml",
         {{"challenge_definition_stats", "1"},
          {"per_page", "20"},
          {"page", "2"},
          {"client_application_id", "1"},
          {"compared_user_id", "3"}}},
    };
    // The banner each loads with: the notice the game's notification
    // delegate is told (absent: no banner at all).
    const std::map<std::string, std::string> banners = {
        {"users to challenge", "Downloaded Friends 1.0"},
        {"pending", "Downloaded Challenge Information 1.0"},
        {"pending compared", "Downloaded Challenge Information 1.0"},
        {"completed", "Downloaded Challenge Information 1.0"},
        {"sent", "Downloaded Challenge Information 1.0"},
        {"history of a type", "Downloading Challenge Information 1.0"},
        {"history", "Downloading Challenge Information 1.0"},
        {"stats", "Downloading Challenge Information 1.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Remembers where this row's requests begin, so the check below does not pick up one from
        // an earlier row.
        const size_t before = srv().log().entries().size();
        // The notices add up across calls, so they are cleared to leave just this row's banner.
        m_front.notices.clear();
        auto r = run(row.call);
        EXPECT_EQ(r->successes, 1);
        const auto e = lastRequest(before);
        EXPECT_EQ(e.request.method, "GET");
        EXPECT_EQ(e.request.path, row.path);
        EXPECT_EQ(plainParams(e), row.params);
        const auto banner = banners.find(row.what);
        // A row without an entry in the map must show no notice at all; these are the receivers,
        // the list of definitions and the single definition.
        EXPECT_EQ(m_front.notices, banner == banners.end() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{banner->second});
    }
}

TEST_F(Challenges, BrokenRepliesReachTheFailureCallback) {
    core::testing::LogExpectations log;
    log.expect("refused: reply is not well-formed XML");
    struct Row {
        const char* what;
        const char* pattern;
        std::function<core::Ref<OFRequestHandle>(Recorder&)> call;
    };
    // One row per way of handling a reply: lists, a single copy, and the answer to a send, whose
    // reply also has to be decoded.
    const Row rows[] = {
        {"pending", "challenges_users.xml",
         [&](Recorder& r) {
             return challenges->getPendingChallenges("", 1, "", r.onSuccess(), r.onFailure());
         }},
        {"one copy", "challenges_users/:id",
         [&](Recorder& r) {
             return challenges->getChallengeToUserWithId("1", r.onSuccess(), r.onFailure());
         }},
        {"sent", "challenges.xml",
         [&](Recorder& r) {
             return challenges->getSentChallengesForLocalUserAndLocalApplication(1, r.onSuccess(),
                                                                                 r.onFailure());
         }},
        {"send", "challenges.xml",
         [&](Recorder& r) {
             return challenges->sendChallenge("1", "t", "d", std::nullopt, "", {"2"}, "", r.onSuccess(),
                                              r.onFailure());
         }},
        {"definitions", "challenge_definitions.xml",
         [&](Recorder& r) { return definitions->getIndex(r.onSuccess(), r.onFailure()); }},
        {"stats", "challenge_definitions.xml",
         [&](Recorder& r) {
             return definitions->getChallengeDefinitionStatsForLocalUser(1, "", "", r.onSuccess(),
                                                                         r.onFailure());
         }},
    };
    // The first body stops in the middle of a value, the second closes an element with the wrong
    // name. Either must fail as a whole, without passing on the part that was readable.
    const Reply broken[] = {
        Reply::raw("<resources><challenges_user><id>1</id><result>wi", "application/xml"),
        Reply::raw("<resources><challenge></challenges_user></resources>", "application/xml"),
    };
    for (const Reply& reply : broken) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // Matches every method because "challenges.xml" is read by the sent list and posted to
            // by the send. The reply is used once, so the next row starts without a leftover.
            srv().on(testserver::anyMethod(row.pattern)).times(1).reply(reply);
            auto r = run(row.call);
            // Exactly one callback may run: a failure followed by a success, or reported twice,
            // would be caught by these two counts.
            EXPECT_EQ(r->failures, 1);
            EXPECT_EQ(r->successes, 0);
        }
    }
}

TEST_F(Challenges, ASentChallengeCarriesItsPackedDataAndRecipients) {
    const std::string data(10000, 'z');  // compresses: a real container
    auto r = sendOne(data);
    ASSERT_EQ(r->successes, 1);
    const auto e = srv().log().only(testserver::post("challenges.xml"));
    // The id parameter is repeated once for each recipient instead of being joined into one value.
    // The packed data is absent from this list, as it travels in a part of its own, checked next.
    EXPECT_EQ(plainParams(e), (Params{{"challenge_hidden_text", "seed=4"},
                                      {"challenger_id", "me"},
                                      {"challenge_description", "Beat 12 km"},
                                      {"challenge_definition_id", "1"},
                                      {"challenge_user_message", "Go!"},
                                      {"challenge_user_ids[]", "2"},
                                      {"challenge_user_ids[]", "3"}}));
    const testserver::Part* part = e.part("challenge_user_data");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->filename.value_or(""), "challenge_user_data.blob");
    // The container starts with this eight-byte mark, by which packed data is told from plain
    // bytes.
    EXPECT_EQ(part->bytes.substr(0, 8), "OFZLHDR0");
    // Unpacking the part gives back the 10000 bytes, so the container is complete and not just
    // correctly marked.
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(part->bytes).value_or(""), data);
    EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();
    // Looked up among the calls rather than compared with the whole list, so other calls to the
    // front do not matter here.
    EXPECT_NE(std::find(m_front.calls.begin(), m_front.calls.end(), "banner:Challenge Sent"),
              m_front.calls.end());

    auto* sent = first<OFChallenge>(*r);
    ASSERT_NE(sent, nullptr);
    EXPECT_TRUE(sent->usesChallengeData());
    ASSERT_TRUE(sent->challengeDefinition);
    EXPECT_EQ(sent->challengeDefinition->title, "Beat My Distance");

    // The recipient sees it, once viewed it no longer counts as unviewed,
    // and his result moves it to the completed list.
    signInAs(2);
    EXPECT_EQ(srv().model().social().unviewedCount(2), 1);
    r = run([&](Recorder& x) {
        return challenges->getPendingChallenges("", 1, "", x.onSuccess(), x.onFailure());
    });
    auto* copy = first<OFChallengeToUser>(*r);
    ASSERT_NE(copy, nullptr);
    // Nothing else ran in between: fetching the pending list is what marks the copy as viewed,
    // through the mark_as_viewed parameter the request carries.
    EXPECT_EQ(srv().model().social().unviewedCount(2), 0);
    ASSERT_TRUE(copy->challenge);
    EXPECT_EQ(copy->challenge->hiddenText, "seed=4");
    EXPECT_FALSE(copy->isCompleted);

    // Copied out now, because r is assigned again next and the record that copy points to goes
    // with the old reply.
    const std::string copyId = copy->resourceId().value_or("");
    r = run([&](Recorder& x) {
        return challenges->submitChallengeResult(copyId, OFChallengeToUser::Won, "%@ won", x.onSuccess(),
                                                 x.onFailure());
    });
    // The model takes several updates in this test, so the latest entry is the one to compare. Won
    // is sent as the word "win", and the text keeps its %@ placeholder for the reader's side to
    // fill in.
    EXPECT_EQ(plainParams(srv().log().all(testserver::post("challenges_users/:id/update.xml")).back()),
              (Params{{"challenges_user[result_text]", "%@ won"}, {"challenges_user[result]", "win"}}));
    r = run([&](Recorder& x) {
        return challenges->getCompletedChallengesForLocalUserAndLocalApplication(1, x.onSuccess(),
                                                                                 x.onFailure());
    });
    copy = first<OFChallengeToUser>(*r);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->result, OFChallengeToUser::Won);
    EXPECT_TRUE(copy->isCompleted) << "a time stamp in completed_at";
    // Both nested records are followed without further checks below, so they are required here.
    ASSERT_TRUE(copy->recipient && copy->challenge->challenger);
    EXPECT_EQ(copy->challenge->challenger->name(), "Tester");
    EXPECT_EQ(copy->formattedResultDescription(context), "You won") << "the recipient is the local player";
    // Changes just the context's id, not the signature, since the description is worked out
    // locally: %@ becomes "You" for the local player and the recipient's name for anybody else.
    context.userId = "1";
    EXPECT_EQ(copy->formattedResultDescription(context), "Rival won");

    // Result 0 sends only the text; a rejection sends the ignored flag.
    run([&](Recorder& x) {
        // 0 stands for no result, so the result parameter is left out instead of being sent empty.
        return challenges->submitChallengeResult(copyId, 0, "none", x.onSuccess(), x.onFailure());
    });
    EXPECT_EQ(plainParams(srv().log().all(testserver::post("challenges_users/:id/update.xml")).back()),
              (Params{{"challenges_user[result_text]", "none"}}));
    // The outcome is not checked, just the form of the request: a rejection uses the same update
    // address as a result, with the ignored flag alone.
    run([&](Recorder& x) { return challenges->rejectChallenge("2", x.onSuccess(), x.onFailure()); });
    EXPECT_EQ(plainParams(srv().log().all(testserver::post("challenges_users/:id/update.xml")).back()),
              (Params{{"challenges_user[ignored]", "1"}}));
}

TEST_F(Challenges, OperationsWithoutTheirIdFailAtOnce) {
    const std::function<core::Ref<OFRequestHandle>(Recorder&)> calls[] = {
        [&](Recorder& r) {
            return challenges->sendChallenge("", "t", "d", std::nullopt, "", {"2"}, "", r.onSuccess(),
                                             r.onFailure());
        },
        [&](Recorder& r) {
            return challenges->submitChallengeResult("", 1, "t", r.onSuccess(), r.onFailure());
        },
        [&](Recorder& r) { return challenges->rejectChallenge("", r.onSuccess(), r.onFailure()); },
        [&](Recorder& r) { return challenges->getChallengeToUserWithId("", r.onSuccess(), r.onFailure()); },
        [&](Recorder& r) {
            return definitions->getChallengeDefinitionWithId("", r.onSuccess(), r.onFailure());
        },
    };
    for (const auto& call : calls) {
        auto r = Recorder::make();
        // No handle comes back because no request was started, yet the failure callback still
        // runs, so a caller waiting for an outcome is not left hanging.
        EXPECT_FALSE(call(*r));
        ASSERT_TRUE(waitFor(*r));
        EXPECT_EQ(r->failures, 1);
        EXPECT_EQ(r->last, nullptr);
    }
    auto r = Recorder::make();
    // The data download differs from the calls above: an empty URL also gives no handle, but
    // neither callback runs. A caller must therefore check the URL, or the returned handle, before
    // waiting.
    EXPECT_FALSE(challenges->downloadChallengeData("", r->onSuccess(), r->onFailure()));
    // Lets any connection finish first; without this a late callback could arrive after the check
    // and go unnoticed.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_FALSE(r->done()) << "no URL: nothing is called back";
    // Covers the five calls above as well: none of them reached the server.
    EXPECT_TRUE(srv().log().entries().empty());
}

TEST_F(Challenges, DownloadedDataIsUnpackedAndDamageOrAbsenceFails) {
    core::testing::LogExpectations log;
    // One text for each of the three bad containers in the table below; the 404 and the plain
    // bytes have no entry of their own.
    log.expect("Blob download: the container's zlib stream is damaged");
    log.expect("Blob download: the container's stream inflates to another size");
    log.expect("Blob download: the container is shorter than its 12-byte header");
    const std::string data(5000, 'q');
    sendOne(data);
    const std::string url = "challenge_data/1.blob";
    auto r = run(
        [&](Recorder& x) { return challenges->downloadChallengeData(url, x.onSuccess(), x.onFailure()); });
    ASSERT_EQ(r->successes, 1);
    auto* bytes = dynamic_cast<OFDataObject*>(r->last.get());
    ASSERT_NE(bytes, nullptr);
    // The caller receives the 5000 original bytes, not the container that was sent over the wire.
    EXPECT_EQ(bytes->bytes, data);

    struct Case {
        const char* what;
        Reply reply;
        bool succeeds;
        std::string body;
    };
    std::string lying = OFCompressableData::serializedDataFromData(data);
    // The eight-byte mark fills bytes 0 to 7, so byte 8 is the first of the four-byte size. 5000
    // is 0x1388, which has no 0x7f in any of its four bytes, so the stated size is changed
    // whichever byte is hit.
    lying[8] = 0x7f;  // the stated size no longer matches the stream
    // The explicit 28 is 8 for the mark, 4 for the size and 16 for the text that is no zlib
    // stream. The short header has 9 of the 12 bytes needed. Bytes without the mark are not a
    // container and are passed on unchanged, as a success.
    const Case cases[] = {
        // Whole headers with their NUL bytes: a C string would end at the first.
        {"damaged container", Reply::raw(std::string("OFZLHDR0\x10\x00\x00\x00garbage-not-zlib", 28)), false,
         ""},
        {"lying size", Reply::raw(lying), false, ""},
        {"short header", Reply::raw("OFZLHDR0\x01"), false, ""},
        {"missing", Reply::status(404), false, ""},
        {"raw bytes", Reply::raw("plain"), true, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the server's own data for a single request; the URL stays the same for all
        // cases.
        srv().on(testserver::get("challenge_data/:id")).times(1).reply(c.reply);
        r = run([&](Recorder& x) {
            return challenges->downloadChallengeData(url, x.onSuccess(), x.onFailure());
        });
        EXPECT_EQ(r->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(r->failures, c.succeeds ? 0 : 1);
        // On failure there may be no result to look at, so the bytes are read for successful cases
        // alone.
        if (c.succeeds) {
            EXPECT_EQ(dynamic_cast<OFDataObject&>(*r->last).bytes, c.body);
        }
    }
}

TEST_F(Challenges, ASecondDownloadEndsTheFirst) {
    sendOne("abc");
    // Holds back the first answer only; the second request gets the server's normal one.
    testserver::Gate held = srv().on(testserver::get("challenge_data/:id")).times(1).hang();
    auto firstTry = Recorder::make();
    EXPECT_TRUE(challenges->downloadChallengeData("challenge_data/1.blob", firstTry->onSuccess(),
                                                  firstTry->onFailure()));
    // The first request must have reached the server before the second starts. Otherwise the
    // second could take the held reply, and the test would wait on the wrong download.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(testserver::get("challenge_data/:id")) == 1; }));
    auto second = run([&](Recorder& x) {
        return challenges->downloadChallengeData("challenge_data/1.blob", x.onSuccess(), x.onFailure());
    });
    EXPECT_EQ(second->successes, 1);
    // Released after the second has finished, so that the first answer can still arrive late,
    // which is the case that must not reach the caller.
    held.release();
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    // Neither success nor failure is reported for a replaced download, so a caller gets no
    // callback for the one it gave up.
    EXPECT_FALSE(firstTry->done()) << "the first download was cancelled";
}

TEST_F(Challenges, AReceivedChallengeOpensTheDashboardOnceTheBootstrapIsDone) {
    sendOne("");
    signInAs(2);
    // Offline, the service does not fetch at once but leaves its callbacks with the context, where
    // the test runs them by hand.
    context.online = false;
    challenges->getChallengeToUserAndShowDetailView("1");
    // Required before the first entry is used below.
    ASSERT_EQ(context.bootstrapSucceeded.size(), 1u);
    EXPECT_TRUE(srv().log().all(testserver::get("challenges_users/:id")).empty())
        << "waits for the bootstrap";

    bool continued = false;
    // The success callback is given a continuation and has to call it, otherwise whatever waits
    // behind it in the bootstrap would not go on.
    context.bootstrapSucceeded[0]([&] { continued = true; });
    EXPECT_TRUE(continued);
    // The continuation has run already, but the copy is still being fetched, and the dashboard
    // opens when it arrives.
    ASSERT_TRUE(waitUntil([&] { return !context.calls.empty(); }));
    // The path leads through the list to the detail, so the player has a screen to go back to.
    EXPECT_EQ(context.calls.back(), "dashboard:GameProfile ChallengeList{} ChallengeDetail{challengeId=1}");

    // Online: at once; a failed bootstrap or fetch shows the error notice.
    context.online = true;
    context.calls.clear();
    // The same fetch ends in a banner here instead of the dashboard, and the context is handed the
    // fetched copy itself.
    challenges->getChallengeToUserAndShowNotification("1");
    ASSERT_TRUE(waitUntil([&] { return !context.calls.empty(); }));
    EXPECT_EQ(context.calls, std::vector<std::string>{"challenge-banner"});
    ASSERT_TRUE(dynamic_cast<OFChallengeToUser*>(context.noticed.get()));

    context.calls.clear();
    // Has no limit on its uses, because two requests follow and both have to fail.
    srv().on(testserver::get("challenges_users/:id")).reply(Reply::status(404));
    challenges->getChallengeToUserAndShowDetailView("1");
    challenges->getChallengeToUserAndShowNotification("1");
    // Both failures are awaited before going offline, so the third notice is certain to come from
    // the bootstrap path.
    ASSERT_TRUE(waitUntil([&] { return context.calls.size() == 2; }));
    context.online = false;
    challenges->getChallengeToUserAndShowDetailView("1");
    // Runs the failure callback of the latest bootstrap request. No fetch takes place, and the
    // notice is the same as for a failed fetch.
    context.bootstrapFailed.back()();
    const std::string notice = "notice:Error downloading challenge. 3/3 failure";
    EXPECT_EQ(context.calls, (std::vector<std::string>{notice, notice, notice}));
}

TEST_F(Challenges, TheGamesModalScreensGetTheirValues) {
    // Called before anything else, so its screen is the first of the context's calls and can be
    // checked further down by position.
    challenges->displaySendChallengeModal("1", "Beat me", "bytes");
    sendOne("");
    signInAs(2);
    struct Case {
        int definition;
        int result;
        const char* screen;
    };
    // Winning a challenge that allows several attempts leads to the send screen, where the player
    // can pass it on with the new result data. A loss, or a one-attempt challenge, leads to the
    // completed screen.
    const Case cases[] = {
        {2, OFChallengeToUser::Won,
         "modal:SendChallenge{challengeDefinitionId=2,challengeText=Again?,isCompleted=1,resultData=run,"
         "title=Challenge Result,userChallenge=#1}"},
        {2, OFChallengeToUser::Lost, "modal:CompletedChallengeHeader{title=Challenge Result,challenge=#1}"},
        {1, OFChallengeToUser::Lost, "modal:CompletedChallengeHeader{title=Challenge Result,challenge=#1}"},
    };
    auto r = run(
        [&](Recorder& x) { return challenges->getChallengeToUserWithId("1", x.onSuccess(), x.onFailure()); });
    auto* copy = first<OFChallengeToUser>(*r);
    ASSERT_TRUE(copy && copy->challenge && copy->challenge->challengeDefinition);
    EXPECT_EQ(
        context.calls.at(0),
        "modal:SendChallenge{challengeData=bytes,challengeDefinitionId=1,challengeText=Beat me,isCompleted=0,"
        "title=Challenge Friends}");
    for (const Case& c : cases) {
        // The definition is changed on the fetched record alone, with no request, so one copy can
        // play all the cases.
        copy->challenge->challengeDefinition->setResourceId(std::to_string(c.definition));
        // Definition 2 plays the repeatable challenge and definition 1 the one that can be tried
        // once.
        copy->challenge->challengeDefinition->multiAttempt = c.definition == 2;
        copy->result = c.result;
        challenges->displayChallengeCompletedModal(*copy, "run", "You did it", "Again?");
        EXPECT_EQ(context.calls.back(), c.screen);
        // Required before the first entry of the map is read in the next check.
        ASSERT_EQ(context.lastModal.records.size(), 1u);
        EXPECT_EQ(context.lastModal.records.begin()->second.get(), copy)
            << "the screen gets the very copy the service changed";
        // The three cases give true, false, true. The copy is the same one throughout, so the
        // second case shows that the service also clears the flag: losing a repeatable challenge
        // leaves it open.
        EXPECT_EQ(copy->isCompleted, c.definition == 1 || c.result == OFChallengeToUser::Won);
        EXPECT_EQ(copy->resultDescription, "You did it");
    }
}

// The game hands its attempt's result to the copy: it is sent as the
// server's word for it and shown on the completed-challenge screen; a copy
// without a result shows nothing; the one-attempt challenge then leaves the
// pending list for the completed one.
TEST_F(Challenges, AResultHandedOnIsSentShownAndNoLongerPending) {
    // The copy's own methods take no service as argument and work through the running one, so it
    // has to be registered.
    registerRunning(challenges);
    sendOne("3");
    signInAs(2);
    const auto pending = [&] {
        auto r = run([&](Recorder& x) {
            return challenges->getPendingChallenges("", 1, "", x.onSuccess(), x.onFailure());
        });
        // The recorder is local to this lambda and takes its reply with it, so the copy is held by
        // a reference of its own before returning.
        return core::keepAlive(first<OFChallengeToUser>(*r));
    };
    core::Ref<OFChallengeToUser> copy = pending();
    ASSERT_TRUE(copy && copy->challenge && copy->challenge->challengeDefinition);
    // The end of the test depends on this: a lost challenge with several attempts would remain
    // open.
    ASSERT_FALSE(copy->challenge->challengeDefinition->multiAttempt);
    EXPECT_FALSE(copy->displayCompletionWithData("2", ""));
    EXPECT_TRUE(context.calls.empty()) << "no result, no screen";

    // Set before completing, because completeWithResult sends this text together with the result.
    copy->resultDescription = "%@ ran out of road at 2 km, short of 3 km.";
    ASSERT_TRUE(copy->completeWithResult(OFChallengeToUser::Lost));
    EXPECT_TRUE(copy->displayCompletionWithData("2", ""));
    // Checked without waiting for the server: the screen comes up at once, while the update may
    // still be on its way.
    EXPECT_EQ(
        context.calls,
        (std::vector<std::string>{"modal:CompletedChallengeHeader{title=Challenge Result,challenge=#1}"}));
    EXPECT_TRUE(copy->isCompleted);
    const std::string update = "challenges_users/1/update.xml";
    // The pending list must not be fetched before the update has reached the server, or the copy
    // would still be in it.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(testserver::post(update)) == 1; }));
    EXPECT_EQ(plainParams(srv().log().only(testserver::post(update))),
              (Params{{"challenges_user[result_text]", "%@ ran out of road at 2 km, short of 3 km."},
                      {"challenges_user[result]", "lose"}}));
    EXPECT_EQ(pending(), nullptr) << "a one-attempt challenge is played once";
    auto done = run([&](Recorder& x) {
        return challenges->getCompletedChallengesForLocalUserAndLocalApplication(1, x.onSuccess(),
                                                                                 x.onFailure());
    });
    auto* completed = first<OFChallengeToUser>(*done);
    ASSERT_NE(completed, nullptr);
    // Read from a fresh reply, so this is the result the server stored and not the one set on the
    // local copy.
    EXPECT_EQ(completed->result, OFChallengeToUser::Lost);
    EXPECT_TRUE(completed->isCompleted);
}

TEST_F(Challenges, ACopySavedToAFileReadsBack) {
    core::testing::LogExpectations log;
    log.expect("holds no challenge: reply is not well-formed XML");
    sendOne("");
    signInAs(2);
    auto r = run(
        [&](Recorder& x) { return challenges->getChallengeToUserWithId("1", x.onSuccess(), x.onFailure()); });
    auto* copy = first<OFChallengeToUser>(*r);
    ASSERT_NE(copy, nullptr);
    // Changed after the download, so that matching values after reading can have come from the
    // file alone and not from the server.
    copy->result = OFChallengeToUser::Tied;
    copy->attempts = 3;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("challenge-" + std::to_string(::getpid()) + ".xml"))
            .string();
    ASSERT_TRUE(OFChallengeService::writeChallengeToUserToFile(path, *copy));
    auto back = challenges->readChallengeToUserFromFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->resourceId(), copy->resourceId());
    EXPECT_EQ(back->result, OFChallengeToUser::Tied);
    EXPECT_EQ(back->attempts, 3u);
    // The nested challenge and its definition are written too, so the file is enough to restore a
    // copy without asking the server.
    ASSERT_TRUE(back->challenge && back->challenge->challengeDefinition);
    EXPECT_EQ(back->challenge->challengeDescription, "Beat 12 km");

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << "<resources><challenges_user><id>1</id>";  // cut short
    EXPECT_EQ(challenges->readChallengeToUserFromFile(path), nullptr);
    std::ofstream(path) << "<resources/>";
    // Well-formed but without a record: this also gives null, as does the missing file below, so a
    // caller has one result to test for.
    EXPECT_EQ(challenges->readChallengeToUserFromFile(path), nullptr);
    std::filesystem::remove(path);
    EXPECT_EQ(challenges->readChallengeToUserFromFile(path), nullptr);
}

TEST_F(Challenges, DefinitionDownloadsNeedAtLeastOneRecord) {
    std::vector<std::string> heard;
    auto got = [&](OFChallengeDefinition& d) { heard.push_back(d.title); };
    auto failed = [&] { heard.push_back("failed"); };
    auto all = [&](const std::vector<core::Ref<OFChallengeDefinition>>& list) {
        heard.push_back(std::to_string(list.size()) + " definitions");
    };
    // Two downloads run side by side and report into one list, so their order is open.
    definitions->downloadChallengeDefinitionWithId("2", got, failed);
    definitions->downloadAllChallengeDefinitions(all, failed);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    // Sorting makes the comparison independent of which answer came first; "2 definitions" sorts
    // ahead of "Race" because digits come before letters.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"2 definitions", "Race"}));

    heard.clear();
    // An empty list is a valid reply, yet the caller hears a failure, because the success callback
    // promises at least one record.
    srv().on(testserver::get("challenge_definitions.xml")).times(1).reply(Reply::xml("<resources/>"));
    srv().on(testserver::get("challenge_definitions/:id")).times(1).reply(Reply::status(404));
    definitions->downloadChallengeDefinitionWithId("9", got, failed);
    definitions->downloadAllChallengeDefinitions(all, failed);
    // The empty id makes a third failure, on top of the 404 and the empty list.
    definitions->downloadChallengeDefinitionWithId("", got, failed);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>(3, "failed")));
}

TEST_F(Challenges, RecordsReadTheServersTexts) {
    // The first record has a result followed by a second, unknown one and an empty completion
    // time; the second record has an unknown result alone and a real completion time.
    srv()
        .on(testserver::get("challenges_users/:id"))
        .reply(
            Reply::xml("<resources>"
                       "<challenges_user><id>1</id><result>win</result><result>draw</result>"
                       "<completed_at></completed_at><result_text>%@ lost</result_text></challenges_user>"
                       "<challenges_user><id>2</id><result>bogus</result><completed_at>2026-01-01T00:00:00Z"
                       "</completed_at><result_text>Plain</result_text><challenge><user_data_url>/empty.blob"
                       "</user_data_url></challenge></challenges_user></resources>"));
    auto r = run(
        [&](Recorder& x) { return challenges->getChallengeToUserWithId("1", x.onSuccess(), x.onFailure()); });
    ASSERT_TRUE(series(*r) && series(*r)->count() == 2u);
    auto& won = dynamic_cast<OFChallengeToUser&>(*series(*r)->objectAtIndex(0));
    auto& plain = dynamic_cast<OFChallengeToUser&>(*series(*r)->objectAtIndex(1));
    EXPECT_EQ(won.result, OFChallengeToUser::Won) << "an unknown result leaves the value";
    // The element is there but empty; it takes a time in completed_at to count as completed.
    EXPECT_FALSE(won.isCompleted);
    // The reply names no recipient, and the text is still written for the local player.
    EXPECT_EQ(won.formattedResultDescription(context), "You lost");
    // With no earlier value to keep, the unknown word leaves the initial None.
    EXPECT_EQ(plain.result, OFChallengeToUser::None);
    EXPECT_TRUE(plain.isCompleted);
    EXPECT_EQ(plain.formattedResultDescription(context), "Plain");
    EXPECT_EQ(plain.getResultAsString(), "");
    ASSERT_TRUE(plain.challenge);
    // A URL is present, but one ending in this placeholder name means that no data was sent along.
    EXPECT_FALSE(plain.challenge->usesChallengeData());
    // None is written as an empty element, the same form as its empty text above.
    EXPECT_NE(plain.toResourceArrayXml().find("<result></result>"), std::string::npos)
        << plain.toResourceArrayXml();
    // Compares the characters, since the function returns a C string; for 0 there is no icon, and
    // it returns null instead of a name.
    EXPECT_STREQ(OFChallengeToUser::getChallengeResultIconName(3), "OFChallengeIconTied.png");
    EXPECT_EQ(OFChallengeToUser::getChallengeResultIconName(0), nullptr);

    // The history counts the results the server recorded: two more wins for
    // the signed-in player, one for Rival (2).
    const int me = std::stoi(context.userId);
    // Taken before the new wins are added, so the checks below count the increase and do not
    // depend on what the model starts with.
    const testserver::SocialState::Record mine = srv().model().social().recordIn(me, 1);
    const testserver::SocialState::Record rivals = srv().model().social().recordIn(2, 1);
    // The signed-in player appears twice and Rival once, which gives the increases of 2 and 1
    // expected below.
    for (const int recipient : {me, me, 2}) {
        testserver::SocialState::Challenge won;
        won.definitionId = 1;
        won.senderId = 3;
        const int sent = srv().model().social().sendChallenge(won, {recipient});
        // A recipient may hold copies of several challenges, so the one belonging to the challenge
        // just sent is found by its challenge id and recorded as a win.
        for (const auto& copy : srv().model().social().challengesOf(recipient))
            if (copy.challengeId == sent)
                srv().model().social().updateChallengeToUser(copy.id, "win", "", false);
    }
    r = run([&](Recorder& x) {
        return definitions->getChallengeDefinitionStatsForLocalUser(1, "", "", x.onSuccess(), x.onFailure());
    });
    auto* stats = first<OFChallengeDefinitionStats>(*r);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->localUsersWins, mine.wins + 2);
    // Without a second player there is nothing to compare with, so the other count stays 0 rather
    // than holding an old value.
    EXPECT_FALSE(stats->comparison);
    EXPECT_EQ(stats->comparedUsersWins, 0);
    r = run([&](Recorder& x) {
        return definitions->getChallengeDefinitionStatsForLocalUser(1, "", "2", x.onSuccess(), x.onFailure());
    });
    stats = first<OFChallengeDefinitionStats>(*r);
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->comparison);
    // The same definition asked again with user 2 now fills in the compared count: the earlier
    // wins plus the one added above.
    EXPECT_EQ(stats->comparedUsersWins, rivals.wins + 1);
    ASSERT_TRUE(stats->challengeDefinition);
    EXPECT_EQ(stats->challengeDefinition->title, "Beat My Distance");
}

// Every message of the records' class-wide delegates as one line.
struct RecordsHeard : OFChallengeDefinitionDelegate, OFChallengeRecordDelegate, OFChallengeToUserDelegate {
    void didDownloadChallengeDefinition(OFChallengeDefinition& d) override {
        lines.push_back("definition " + d.title);
    }
    void didFailDownloadChallengeDefinition() override { lines.push_back("no definition"); }
    void didDownloadAllChallengeDefinitions(
        const std::vector<core::Ref<OFChallengeDefinition>>& all) override {
        std::string line = "definitions";
        // Keeps the order in which the definitions were handed over, so the line also shows a
        // change of order.
        for (const auto& d : all) line += " " + d->resourceId().value_or("?");
        lines.push_back(line);
    }
    void didFailDownloadChallengeDefinitions() override { lines.push_back("no definitions"); }
    void didSendChallenge(OFChallenge&) override { lines.push_back("sent"); }
    void didFailSendChallenge(OFChallenge&) override { lines.push_back("not sent"); }
    void didDownloadChallengeData(const std::string& data, OFChallenge&) override {
        lines.push_back("data " + data);
    }
    void didFailDownloadChallengeData(OFChallenge&) override { lines.push_back("no data"); }
    void didRejectChallenge(OFChallengeToUser&) override { lines.push_back("rejected"); }
    void didFailRejectChallenge(OFChallengeToUser&) override { lines.push_back("not rejected"); }
    void didCompleteChallenge(OFChallengeToUser& c) override {
        lines.push_back("completed " + c.getResultAsString());
    }
    void didFailCompleteChallenge(OFChallengeToUser&) override { lines.push_back("not completed"); }
    void didGetIcon(ui::Image& icon, OFChallengeDefinition&) override {
        // An icon may be reported without its pixels; the line says so instead of following a null
        // pointer.
        const gfx::Image* pixels = icon.pixels();
        lines.push_back(pixels ? "icon " + std::to_string(pixels->width()) + "x" +
                                     std::to_string(pixels->height())
                               : "icon without pixels");
    }
    void didFailGetIcon(OFChallengeDefinition&) override { lines.push_back("no icon"); }
    // The delegates belong to the classes, not to single records, so one call covers every record.
    // Passing null detaches them again, which must happen before the object is destroyed.
    static void setAll(RecordsHeard* h) {
        OFChallengeDefinition::setDelegate(h);
        OFChallenge::setDelegate(h);
        OFChallengeToUser::setDelegate(h);
    }
    std::vector<std::string> lines;
};

// The records' own operations go through the running services and report
// to their class's delegate (a definition also downloads its icon); a
// challenge sent from a record reaches its recipient, whose copy downloads
// the data, completes and rejects; without the services every operation
// fails at once and nothing is sent.
TEST_F(Challenges, TheRecordsOperationsReportToTheirClassDelegates) {
    registerRunning(challenges);
    registerRunning(definitions);
    RecordsHeard heard;
    RecordsHeard::setAll(&heard);
    // Clears the lines, starts one operation and returns the first message it causes, or an empty
    // text if none arrives in time. Clearing first matters, as an earlier line would end the wait
    // at once.
    auto next = [&](const std::function<void()>& start) {
        heard.lines.clear();
        start();
        EXPECT_TRUE(waitUntil([&] { return !heard.lines.empty(); }));
        return heard.lines.empty() ? std::string() : heard.lines.front();
    };
    core::Ref<OFChallengeDefinition> definition;
    struct Keep : OFChallengeDefinitionDelegate {
        core::Ref<OFChallengeDefinition>* out;
        // The delegate gets just a reference, so the definition is held here to be used after the
        // callback has returned.
        void didDownloadChallengeDefinition(OFChallengeDefinition& d) override { *out = core::keepAlive(&d); }
    } keep;
    // Must be set before the delegate is installed: the pointer has no initial value, and the
    // callback writes through it.
    keep.out = &definition;
    OFChallengeDefinition::setDelegate(&keep);
    OFChallengeDefinition::downloadChallengeDefinitionWithId("1");
    ASSERT_TRUE(waitUntil([&] { return definition.get() != nullptr; }));
    // The messages go back to the recording delegate before the next operation, which waits for
    // its lines.
    OFChallengeDefinition::setDelegate(&heard);

    EXPECT_EQ(next([] { OFChallengeDefinition::downloadChallengeDefinitionWithId("2"); }), "definition Race");
    {
        // Icons are loaded through this cache, so it is set up before the first getIcon and shut
        // down once both icon checks are done.
        OFImageCache::initializeCache();
        // 8 by 5 pixels of 4 bytes each make 160 bytes, and one row is 32 bytes long. The unequal
        // sides make a swap of width and height show in the "8x5" line.
        std::vector<uint8_t> pixels(8 * 5 * 4, 90), png;
        ASSERT_TRUE(gfx::encodePng(pixels.data(), 8, 5, 4, 8 * 4, &png));
        srv().putFile("media", "icons/beat.png",
                      Reply::raw(std::string(png.begin(), png.end()), "image/png"));
        definition->iconUrl = srv().url("media", "icons/beat.png");
        EXPECT_EQ(next([&] { definition->getIcon(); }), "icon 8x5");
        // Nothing was stored under this name, so the download fails; the definition must not be
        // left marked as loading afterwards.
        definition->iconUrl = srv().url("media", "icons/gone.png");
        EXPECT_EQ(next([&] { definition->getIcon(); }), "no icon");
        EXPECT_FALSE(definition->isDownloadingIcon());
        OFImageCache::shutdownCache();
    }
    EXPECT_EQ(next([] { OFChallengeDefinition::downloadAllChallengeDefinitions(); }), "definitions 1 2");
    // An empty list is reported to the delegate as a failure, like the callback form does.
    srv().on(testserver::get("challenge_definitions.xml")).times(1).reply(Reply::xml("<resources/>"));
    EXPECT_EQ(next([] { OFChallengeDefinition::downloadAllChallengeDefinitions(); }), "no definitions");

    auto challenge = OFChallenge::withDefinition(definition, "Beat 12 km", "lap 7");
    EXPECT_EQ(next([&] { challenge->sendChallenge({"2"}); }), "sent");
    const Params sent = plainParams(srv().log().all(testserver::post("challenges.xml")).back());
    // Looks for the two parameters that tie the request to the definition and the recipient and
    // leaves the others alone.
    EXPECT_NE(std::find(sent.begin(), sent.end(), Params::value_type{"challenge_definition_id", "1"}),
              sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), Params::value_type{"challenge_user_ids[]", "2"}),
              sent.end());

    signInAs(2);
    auto r = run([&](Recorder& x) {
        return challenges->getPendingChallenges("", 1, "", x.onSuccess(), x.onFailure());
    });
    core::Ref<OFChallengeToUser> copy = core::keepAlive(first<OFChallengeToUser>(*r));
    ASSERT_TRUE(copy && copy->challenge);
    // The data comes back unpacked, as the text that was given when the challenge was made.
    EXPECT_EQ(next([&] { copy->challenge->downloadChallengeData(); }), "data lap 7");
    // Called directly and not through next, since the refusal sends no request for next to wait
    // on.
    EXPECT_FALSE(copy->completeWithResult(OFChallengeToUser::None)) << "no result, no request";
    copy->resultDescription = "%@ won";
    EXPECT_EQ(next([&] { copy->completeWithResult(OFChallengeToUser::Won); }), "completed win");
    EXPECT_EQ(next([&] { copy->reject(); }), "rejected");
    // Fails a single update, so the same call that was just accepted now reports the other
    // message.
    srv().on(testserver::post("challenges_users/:id/update.xml")).times(1).reply(Reply::status(500));
    EXPECT_EQ(next([&] { copy->reject(); }), "not rejected");

    stopRunning<OFChallengeService>();
    stopRunning<OFChallengeDefinitionService>();
    // Taken after the services have stopped, to show at the end that none of the six calls below
    // sent a request.
    const size_t before = srv().log().entries().size();
    heard.lines.clear();
    EXPECT_FALSE(OFChallengeDefinition::downloadChallengeDefinitionWithId("1"));
    EXPECT_FALSE(OFChallengeDefinition::downloadAllChallengeDefinitions());
    EXPECT_FALSE(challenge->sendChallenge({"2"}));
    EXPECT_FALSE(copy->challenge->downloadChallengeData());
    EXPECT_FALSE(copy->completeWithResult(OFChallengeToUser::Lost));
    EXPECT_FALSE(copy->reject());
    // Compared without waiting: each call returns false and has already told its delegate by then,
    // in the order of the calls.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"no definition", "no definitions", "not sent", "no data",
                                                     "not completed", "not rejected"}));
    EXPECT_EQ(srv().log().entries().size(), before);
    // heard is a local object, so the classes must let go of it before the test ends, or a later
    // message would go to a destroyed delegate.
    RecordsHeard::setAll(nullptr);
}

}  // namespace
