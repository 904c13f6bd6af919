// Cloud storage against the local test server: upload, list and download
// round trips, the refusals made before sending (key rule, size limit, no
// data), the server's 507 and 404, the facade's delegate calls and
// cancelling; blob transfer to the blob host with the byte-exact multipart
// body and the ticket checks, downloads, and both packing modes.
#include <string>
#include <vector>

#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/cloud/OFCloudStorage.h"
#include "online/cloud/OFCloudStorageBlob.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/kernel/net/OFS3Response.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using kernelnet::Recorder;
using namespace std::string_literals;
using testserver::get;
using testserver::post;
using testserver::Reply;

// Bytes zlib cannot shrink, so their packed size is their own.
std::string incompressible(size_t size) {
    std::string out(size, '\0');
    // The seed is fixed, so each run gives the same bytes, and a shorter result is a prefix of a
    // longer one. It must not be zero: the shifts and XORs below would then yield only zeros,
    // which compress very well.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x & 0xff);
    }
    return out;
}

// Gives -1 when the last object is missing or of another type, a value no status object carries,
// so a wrong reply type shows up as a failed comparison.
int statusCode(const Recorder& r) {
    auto* s = dynamic_cast<OFCloudStorageStatus*>(r.last.get());
    return s ? s->getStatusCode() : -1;
}

// The placeholder text keeps a missing data object distinct from one that holds zero bytes.
std::string bytesOf(const Recorder& r) {
    auto* d = dynamic_cast<OFDataObject*>(r.last.get());
    return d ? d->bytes : "<no data>";
}

// Runs each test with a logged-in client and its own storage service. The helpers send one request
// through the service's static operations and wait for its outcome, so tests can read the recorder
// straight away.
class CloudStorage : public clienttesting::LoggedInClient {
protected:
    void SetUp() override {
        LoggedInClient::SetUp();
        // The base set-up has to come first, because the service is made from the parts the
        // logged-in client provides.
        registerRunning(OFCloudStorageService::make(parts()));
    }
    void TearDown() override {
        // The facade's delegate is static and the tests point it at local objects, so it must not
        // carry over into the next test.
        OFCloudStorage::setDelegate(nullptr);
        // This switch is static too; a test that turned packing off would otherwise change what
        // later tests send.
        OFCompressableData::setDisableCompression(false);
        LoggedInClient::TearDown();
    }
    // Looks the service up on each call, so after a test registers another one the helpers reach
    // the new one. It needs a running service, which SetUp provides.
    OFCloudStorageService& service() { return *OFCloudStorageService::sharedInstance(); }

    core::Ref<Recorder> upload(const std::optional<std::string>& data, const std::string& key) {
        auto r = Recorder::make();
        OFCloudStorageService::uploadBlob(data, key, r->onSuccess(), r->onFailure());
        // An EXPECT, not an ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return the recorder.
        EXPECT_TRUE(waitFor(*r));
        return r;
    }
    core::Ref<Recorder> download(const std::string& key) {
        auto r = Recorder::make();
        OFCloudStorageService::downloadBlobWithKey(key, r->onSuccess(), r->onFailure());
        EXPECT_TRUE(waitFor(*r));
        return r;
    }
    // Counts the posts that reached the server, which shows whether an upload was really sent and
    // not only how it was reported.
    size_t cloudPosts() { return srv().log().count(post("cloud_stores")); }
};

TEST(CloudStorageKeys, FollowTheKeyRule) {
    // The key becomes part of the download path, so characters such as '/', '?' and '.' would
    // change which resource is asked for. The accented case is two UTF-8 bytes outside ASCII.
    const std::pair<const char*, bool> cases[] = {
        {"a", true},       {"a-1_b", true},  {"Z9", true},   {"save_slot-03", true}, {"", false},
        {"1abc", false},   {"-a", false},    {"a b", false}, {"caf\xC3\xA9", false}, {"a/../b", false},
        {"a.blob", false}, {"a?x=1", false},
    };
    for (const auto& [key, valid] : cases) EXPECT_EQ(OFCloudStorageService::keyIsValid(key), valid) << key;
}

TEST(CloudStorageStatuses, MapHttpStatusesToTheFiveCodes) {
    // The columns are the HTTP status, the upload's code and the download's code. Only 507
    // separates the two mappings: an upload keeps it, a download reports 404.
    const std::tuple<int, int, int> cases[] = {{0, 504, 504},   {200, 200, 200}, {507, 507, 404},
                                               {404, 404, 404}, {500, 404, 404}, {403, 404, 404}};
    for (const auto& [http, upload, download] : cases) {
        EXPECT_EQ(OFCloudStorageStatus::forUploadFailure(http)->getStatusCode(), upload) << http;
        EXPECT_EQ(OFCloudStorageStatus::forDownloadFailure(http)->getStatusCode(), download) << http;
    }
    EXPECT_TRUE(OFCloudStorageStatus::gatewayTimeout()->isNetworkError());
    EXPECT_FALSE(OFCloudStorageStatus::ok()->isAnyError());
    EXPECT_TRUE(OFCloudStorageStatus::insufficientStorage()->isAnyError());
}

TEST(BlobUploadBody, IsTheFieldsInOrderThenTheFileAndTheClosingMarker) {
    // The empty acl is deliberate: its part must still be written, so the expected text has three
    // line breaks in a row after its name.
    auto p = OFS3UploadParameters::with("https://blob.zz.test/uploads", "k/1", "AK", "", "P==", "S");
    const std::string B = "--8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff";
    const std::string expected =
        B + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nk/1\r\n" + B +
        "\r\nContent-Disposition: form-data; name=\"AWSAccessKeyId\"\r\n\r\nAK\r\n" + B +
        "\r\nContent-Disposition: form-data; name=\"acl\"\r\n\r\n\r\n" + B +
        "\r\nContent-Disposition: form-data; name=\"policy\"\r\n\r\nP==\r\n" + B +
        "\r\nContent-Disposition: form-data; name=\"signature\"\r\n\r\nS\r\n" + B +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"test.blob\"\r\n"
        "Content-Type: \"application/octet-stream\"\r\n\r\n" +
        "\x01\x02\x00\x04\x05\r\n"s + B + "--";
    // The s suffix matters: it makes a five-byte string, while a plain literal would end at the
    // zero byte in the middle.
    EXPECT_EQ(p->createS3HttpBodyForBlob("\x01\x02\x00\x04\x05"s), expected);
    EXPECT_EQ(p->refusalFor("\x01\x02\x00\x04\x05"s), "");
    // A blob holding the delimiter line would end the file part early.
    EXPECT_EQ(p->refusalFor("save\r\n" + B + "\r\n"), "the blob holds the boundary line");
    EXPECT_EQ(p->refusalFor(B.substr(1)), "");  // one dash is not the delimiter
    // No line break stands before the dashes here, yet the value is refused: the delimiter counts
    // wherever it appears in a value.
    p->setPolicy("P--8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff");
    EXPECT_EQ(p->refusalFor("b"), "a form field holds the boundary line");
    // This value breaks both rules, and the expected reason shows that the line break is tested
    // first.
    p->setPolicy("P\r\n--8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff");
    EXPECT_EQ(p->refusalFor("b"), "a form field holds a line break");
}

// The client's start-up settings switch the service's packing, one key each.
TEST_F(CloudStorage, TheStartUpSettingsSwitchThePacking) {
    using namespace ZaruZudivSettings;
    EXPECT_TRUE(service().isCompressionEnabled());
    EXPECT_FALSE(service().isVerboseCompressionEnabled());
    EXPECT_FALSE(service().isUsingLegacyHeaderlessCompression());
    // The loop variable holds the same pointers as these constants, so the comparisons below by
    // address are enough to tell which key is set.
    const char* keys[] = {kDisableCloudStorageCompression, kOutputCloudStorageCompressionRatio,
                          kCloudStorageLegacyHeaderlessCompression};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // Assigning replaces the whole map, so each round has exactly one switch on and the other
        // two must show their defaults.
        m_front.settings = {{key, true}};
        // The settings are read when a service is made, so changing them has no effect until a new
        // one is registered.
        registerRunning(OFCloudStorageService::make(parts()));
        EXPECT_EQ(service().isCompressionEnabled(), key != kDisableCloudStorageCompression);
        EXPECT_EQ(service().isVerboseCompressionEnabled(), key == kOutputCloudStorageCompressionRatio);
        EXPECT_EQ(service().isUsingLegacyHeaderlessCompression(),
                  key == kCloudStorageLegacyHeaderlessCompression);
    }
    m_front.settings.clear();
}

TEST_F(CloudStorage, UploadListAndDownloadRoundTrip) {
    // The two blobs take different paths: 20000 equal bytes shrink and are stored packed, while
    // 3000 incompressible bytes gain nothing and are stored raw.
    const std::string save(20000, 'q');
    const std::string other = incompressible(3000);
    EXPECT_EQ(upload(save, "slot1")->successes, 1);
    EXPECT_EQ(upload(other, "slot-2")->successes, 1);

    // The server holds the container for the compressible blob, raw bytes for the other.
    EXPECT_EQ(srv().model().cloudBlobs().get(m_user, "slot1")->substr(0, 8), "OFZLHDR0");
    EXPECT_EQ(srv().model().cloudBlobs().get(m_user, "slot-2"), other);
    const auto sent = srv().log().all(post("cloud_stores"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].paramValue("key"), "slot1");
    ASSERT_NE(sent[0].part("blob"), nullptr);
    EXPECT_TRUE(sent[0].oauth.ok) << sent[0].oauth.explain();

    // Both downloads run with packing on, so this covers unpacking a container as well as passing
    // a raw blob through.
    EXPECT_EQ(bytesOf(*download("slot1")), save);
    EXPECT_EQ(bytesOf(*download("slot-2")), other);

    auto list = Recorder::make();
    OFCloudStorageService::getIndex(list->onSuccess(), list->onFailure());
    ASSERT_TRUE(waitFor(*list));
    auto* series = dynamic_cast<OFPaginatedSeries*>(list->last.get());
    ASSERT_NE(series, nullptr);
    // Fatal on a wrong count, because the lines below index the second entry directly.
    ASSERT_EQ(series->count(), 2u);
    EXPECT_EQ(dynamic_cast<OFCloudStorageBlob&>(*series->objectAtIndex(1)).keyStr(), "slot-2");
    EXPECT_EQ(dynamic_cast<OFCloudStorageBlob&>(*series->objectAtIndex(1)).userId(), std::to_string(m_user));
}

// Each case gets a fresh recorder, so one failure means exactly one call for that case. The
// oversized blobs cannot shrink, so their 262145 bytes are still one over the 262144 limit after
// packing.
TEST_F(CloudStorage, RefusalsBeforeSendingCallTheFailureAtOnceAndSendNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> data;
        std::string key;
        int code;
    };
    const Case cases[] = {
        {"no data", std::nullopt, "slot", 406},
        {"key starting with a digit", "abc"s, "1slot", 406},
        {"key with a space", "abc"s, "my slot", 406},
        {"empty key", "abc"s, "", 406},
        {"one byte over the limit", incompressible(262145), "slot", 507},
        {"over the limit and a bad key: the size wins", incompressible(262145), "bad key", 507},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Recorder::make();
        // A refused upload returns a null handle, so there is nothing for the caller to cancel.
        EXPECT_FALSE(OFCloudStorageService::uploadBlob(c.data, c.key, r->onSuccess(), r->onFailure()));
        EXPECT_EQ(r->failures, 1);  // already, inside the call
        EXPECT_EQ(statusCode(*r), c.code);
    }
    auto r = Recorder::make();
    // Downloads apply the same key rule; here the key would otherwise climb out of the path.
    EXPECT_FALSE(OFCloudStorageService::downloadBlobWithKey("../x", r->onSuccess(), r->onFailure()));
    EXPECT_EQ(statusCode(*r), 406);
    // The whole log must be empty, not just the posts, so the refused download is covered as well.
    EXPECT_EQ(srv().log().entries().size(), 0u);
}

// A save that holds the signed form's delimiter line would be cut there
// (and what follows read as fields of its own): the upload fails at once and
// nothing is sent.
TEST_F(CloudStorage, ASaveHoldingTheFormsBoundaryLineIsRefusedAndNothingIsSent) {
    core::testing::LogExpectations log;
    log.expect("the form field \"blob\" holds the form's boundary line");
    // With packing on, the form would carry compressed bytes instead of this text, and the
    // delimiter would not be there to find.
    OFCompressableData::setDisableCompression(true);
    const std::string save =
        "save\r\n--sadf8as9fha3fpaef8ah\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nx";
    auto r = upload(save, "slot");
    EXPECT_EQ(r->failures, 1);
    EXPECT_EQ(cloudPosts(), 0u);
    // The text stops one character short of the boundary, without its final 'h', so it must go
    // through unchanged.
    EXPECT_EQ(upload("save --sadf8as9fha3fpaef8a", "slot")->successes,
              1);  // a partial boundary is plain bytes
    EXPECT_EQ(srv().model().cloudBlobs().get(m_user, "slot"), "save --sadf8as9fha3fpaef8a");
}

TEST_F(CloudStorage, TheLimitAppliesToThePackedSize) {
    EXPECT_EQ(upload(incompressible(262144), "exact")->successes, 1);  // stays raw: exactly the limit
    // 1048576 zero bytes are four times the limit, yet the upload passes because they pack to far
    // less than 262144.
    EXPECT_EQ(upload(std::string(1 << 20, '\0'), "zeros")->successes, 1);
    EXPECT_EQ(bytesOf(*download("zeros")), std::string(1 << 20, '\0'));
    EXPECT_EQ(cloudPosts(), 2u);
}

TEST_F(CloudStorage, ServerRefusalsBecomeStatusObjects) {
    // The quota is far below the 2000 bytes sent, which are themselves well under the client's own
    // limit, so this 507 comes from the server and not from the check before sending.
    srv().model().cloudBlobs().setQuota(1000);
    auto full = upload(incompressible(2000), "big");
    EXPECT_EQ(full->failures, 1);
    EXPECT_EQ(statusCode(*full), 507);
    EXPECT_EQ(statusCode(*download("never")), 404);
    // A 500 has no status object of its own, so the upload reports it as 404, the same code as a
    // missing blob.
    srv().on(post("cloud_stores")).reply(Reply::status(500));
    EXPECT_EQ(statusCode(*upload("abc"s, "later")), 404);
}

TEST_F(CloudStorage, ADamagedStoredContainerIsAFailureNotData) {
    core::testing::LogExpectations log;
    log.expect("the downloaded blob was refused: the container's stream inflates to another size");
    std::string block = OFCompressableData::serializedDataFromData(std::string(5000, 'x'));
    // Index 8 is the first byte after the eight-character tag. The size 5000 is 0x1388, which has
    // no byte equal to 0x01, so this write changes it in either byte order.
    block[8] = '\x01';  // the stated size no longer matches
    srv().on(get("cloud_stores/broken.blob")).reply(Reply::raw(block));
    auto r = download("broken");
    EXPECT_EQ(r->failures, 1);
    // The HTTP reply itself succeeded; the 406 comes from the unpacking that follows the download.
    EXPECT_EQ(statusCode(*r), 406);
}

TEST_F(CloudStorage, WithCompressionOffAStoredContainerComesBackPacked) {
    const std::string save(5000, 'w');
    ASSERT_EQ(upload(save, "packed")->successes, 1);
    // Switched off only after the upload, so the server holds a container while the download no
    // longer unpacks.
    service().disableCompression();
    const std::string back = bytesOf(*download("packed"));
    // The comparison relies on packing the same bytes twice with the same result.
    EXPECT_EQ(back, OFCompressableData::serializedDataFromData(save));
    EXPECT_EQ(back.substr(0, 8), "OFZLHDR0");
}

// Records the facade's delegate calls.
class FacadeLog : public OFCloudStorageDelegate {
public:
    void didUpload() override { calls.push_back("upload"); }
    void didFailUpload(int code) override { calls.push_back("upload failed " + std::to_string(code)); }
    void didDownloadData(const std::string& blob) override { calls.push_back("data " + blob); }
    void didFailDownloadData(int code) override { calls.push_back("data failed " + std::to_string(code)); }
    void didDownloadKeysForCurrentUser(const std::vector<std::string>& keys) override {
        std::string line = "keys";
        for (const std::string& k : keys) line += " " + k;
        calls.push_back(line);
    }
    void didFailDownloadKeysForCurrentUser() override { calls.push_back("keys failed"); }
    std::vector<std::string> calls;
};

TEST_F(CloudStorage, TheFacadeReportsToItsDelegate) {
    FacadeLog log;
    OFCloudStorage::setDelegate(&log);
    // Nothing is stored yet, and the facade reports that as a failure; the same call at the end,
    // with one key stored, succeeds.
    OFCloudStorage::downloadKeysForCurrentUser();
    // Waiting for each count before the next request fixes the order of the replies, which the
    // final comparison depends on.
    ASSERT_TRUE(waitUntil([&] { return log.calls.size() == 1; }));
    OFCloudStorage::upload("hello"s, "greeting");
    ASSERT_TRUE(waitUntil([&] { return log.calls.size() == 2; }));
    // The space makes the key invalid, so this failure is recorded during the call. That is why
    // the next wait goes from two calls to four.
    OFCloudStorage::upload("x"s, "no way");
    OFCloudStorage::downloadDataWithKey("greeting");
    ASSERT_TRUE(waitUntil([&] { return log.calls.size() == 4; }));
    OFCloudStorage::downloadKeysForCurrentUser();
    ASSERT_TRUE(waitUntil([&] { return log.calls.size() == 5; }));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"keys failed", "upload", "upload failed 406", "data hello",
                                                   "keys greeting"}));
}

TEST_F(CloudStorage, ClearingTheDelegateCancelsOutstandingRequests) {
    FacadeLog log;
    OFCloudStorage::setDelegate(&log);
    testserver::Gate held = srv().on(post("cloud_stores")).times(1).hang();
    EXPECT_TRUE(OFCloudStorage::upload("slow"s, "slow"));
    // Waits until the server has the request, so the test cancels one that is truly under way.
    ASSERT_TRUE(waitUntil([&] { return cloudPosts() == 1; }));
    OFCloudStorage::setDelegate(nullptr);
    // The same delegate is set again so that a late reply would have a listener; the empty list
    // then proves the request was cancelled, not merely unheard.
    OFCloudStorage::setDelegate(&log);
    held.release();
    // The upload was cancelled: no reply is left to reach the delegate.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(log.calls, std::vector<std::string>{});
}

TEST_F(CloudStorage, AReplacedDelegateHearsNothingOfTheEarlierRequests) {
    FacadeLog first, second;
    OFCloudStorage::setDelegate(&first);
    // Only the first post is held, so the later "fast" upload is answered normally.
    testserver::Gate held = srv().on(post("cloud_stores")).times(1).hang();
    EXPECT_TRUE(OFCloudStorage::upload("slow"s, "slow"));
    ASSERT_TRUE(waitUntil([&] { return cloudPosts() == 1; }));
    // Replaced directly, without null in between: the change of delegate alone must silence the
    // earlier request.
    OFCloudStorage::setDelegate(&second);
    held.release();
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(first.calls, std::vector<std::string>{});
    EXPECT_EQ(second.calls, std::vector<std::string>{}) << "the reply was for the first delegate";
    OFCloudStorage::upload("fast"s, "fast");
    ASSERT_TRUE(waitUntil([&] { return second.calls.size() == 1; }));
    EXPECT_EQ(second.calls, std::vector<std::string>{"upload"});
}

// Adds the blob host to the same fixture: the server's model issues upload tickets, which the
// helpers turn into parameters and post.
class BlobHost : public CloudStorage {
protected:
    core::Ref<OFS3UploadParameters> ticket(const std::string& objectKey) {
        // The ticket is stamped with the model's clock, so a test can make it expire by moving
        // that clock. Issuing goes straight to the model and adds nothing to the request log.
        const testserver::UploadTicket t = srv().model().cloudBlobs().issueTicket(
            "api.zz.test:" + std::to_string(srv().port()), objectKey, srv().model().now());
        return OFS3UploadParameters::with(t.action, t.key, t.accessKeyId, t.acl, t.policy, t.signature);
    }
    core::Ref<Recorder> uploadTo(const OFS3UploadParameters& p, const std::string& blob, core::Object* pass) {
        auto r = Recorder::make();
        OFCloudStorageService::uploadS3Blob(blob, &p, pass, r->onSuccess(), r->onFailure());
        EXPECT_TRUE(waitFor(*r));
        return r;
    }
    // As with the status objects, -1 means the reply was not a blob-host response; it differs from
    // 0, which is a response for an upload that was not sent.
    static int responseStatus(const Recorder& r) {
        auto* response = dynamic_cast<OFS3Response*>(r.last.get());
        return response ? response->statusCode : -1;
    }
};

TEST_F(BlobHost, AnUploadIsByteExactAndThenDownloadsUnpacked) {
    const std::string blob(1024, 'b');
    auto p = ticket("high_scores/7/blob");
    auto pass = OFDataObject::withBytes("mine");
    auto r = uploadTo(*p, blob, pass.get());
    ASSERT_EQ(r->successes, 1) << responseStatus(*r);
    // The host answers 204, so success must cover other 2xx statuses than 200.
    EXPECT_EQ(responseStatus(*r), 204);
    // Compares pointers: the caller gets back the very object it passed, not an equal one.
    EXPECT_EQ(dynamic_cast<OFS3Response&>(*r->last).userParam.get(), pass.get());

    const auto sent = srv().log().only(post("uploads").host("blob"));
    const std::string packed = OFCompressableData::serializedDataFromData(blob);
    EXPECT_EQ(sent.request.body, p->createS3HttpBodyForBlob(packed));
    EXPECT_EQ(*sent.request.header("Content-Type"),
              "multipart/form-data;boundary=8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff");
    // What the host kept is the file part alone, still packed; the download below has to unpack
    // it.
    EXPECT_EQ(srv().model().cloudBlobs().uploaded("high_scores/7/blob"), packed);

    auto d = Recorder::make();
    OFCloudStorageService::downloadS3Blob(srv().url("blob", "high_scores/7/blob"), pass.get(), d->onSuccess(),
                                          d->onFailure());
    ASSERT_TRUE(waitFor(*d));
    ASSERT_EQ(d->successes, 1);
    EXPECT_EQ(dynamic_cast<OFS3Response&>(*d->last).data, blob);
}

TEST_F(BlobHost, TheHostRefusesAChangedFieldAnExpiredTicketAndASecondUse) {
    auto changed = ticket("a");
    // The ticket was valid when issued; only the signature differs now, so the refusal must come
    // from that field.
    changed->setSignature("forged");
    EXPECT_EQ(responseStatus(*uploadTo(*changed, "abc", nullptr)), 403);

    auto expired = ticket("b");
    // Moves the model's clock one second past the lifetime, with no real waiting. The third ticket
    // is issued after this, so it is still fresh.
    srv().model().shiftClock(std::chrono::seconds(testserver::CloudBlobs::kTicketLifetime + 1));
    EXPECT_EQ(responseStatus(*uploadTo(*expired, "abc", nullptr)), 403);

    auto once = ticket("c");
    EXPECT_EQ(uploadTo(*once, "abc", nullptr)->successes, 1);
    // Same ticket and same blob: the first use alone makes the host refuse the second.
    auto again = uploadTo(*once, "abc", nullptr);
    EXPECT_EQ(again->failures, 1);
    EXPECT_EQ(responseStatus(*again), 403);
    EXPECT_TRUE(dynamic_cast<OFS3Response&>(*again->last).data.empty());
    // A three-byte blob is too small for the container: posted unchanged.
    EXPECT_EQ(srv().model().cloudBlobs().uploaded("c"), "abc");
}

TEST_F(BlobHost, UnsafeOrMissingParametersSendNothing) {
    core::testing::LogExpectations log;
    log.expect("Blob upload dropped: the upload parameters name no target");
    log.expect("Blob upload dropped: there is no blob");
    log.expect("refused: a form field holds a line break");
    log.expect("refused: the blob holds the boundary line");
    auto noTarget = OFS3UploadParameters::with("", "k", "a", "b", "c", "d");
    // One recorder serves all four uploads: the first two must leave it untouched, then the counts
    // of 1 and 2 show that each refusal calls failure once.
    auto r = Recorder::make();
    OFCloudStorageService::uploadS3Blob("abc"s, noTarget.get(), nullptr, r->onSuccess(), r->onFailure());
    OFCloudStorageService::uploadS3Blob(std::nullopt, ticket("k").get(), nullptr, r->onSuccess(),
                                        r->onFailure());
    EXPECT_FALSE(r->done());  // dropped without a call-back

    auto forged = ticket("k2");
    forged->setAcl("x\r\n--8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff\r\n");
    OFCloudStorageService::uploadS3Blob("abc"s, forged.get(), nullptr, r->onSuccess(), r->onFailure());
    EXPECT_EQ(r->failures, 1);
    // Status 0 inside a real response object: the caller still gets its usual type although no
    // request was made.
    EXPECT_EQ(responseStatus(*r), 0);
    // A blob that holds the delimiter line is refused the same way.
    OFCompressableData::setDisableCompression(true);
    // Packing is off by now, so the check sees these bytes as written. The closing form, with two
    // more dashes after the boundary, counts as the delimiter too.
    OFCloudStorageService::uploadS3Blob("a\r\n--8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff--"s,
                                        ticket("k3").get(), nullptr, r->onSuccess(), r->onFailure());
    EXPECT_EQ(r->failures, 2);
    EXPECT_EQ(srv().log().entries().size(), 0u);
}

TEST_F(BlobHost, DownloadsThatDoNotUnpackOrDoNotExistFail) {
    core::testing::LogExpectations log;
    log.expect("Blob download refused: the container's zlib stream is damaged");
    std::string damaged = OFCompressableData::serializedDataFromData(std::string(4000, 'd'));
    // Cutting the end leaves the tag and the stated size intact, so the blob is still recognised
    // as a container and fails only while inflating.
    damaged.resize(damaged.size() - 5);
    srv().putFile("blob", "damaged", Reply::raw(damaged));
    for (const char* path : {"damaged", "missing"}) {
        SCOPED_TRACE(path);
        auto r = Recorder::make();
        OFCloudStorageService::downloadS3Blob(srv().url("blob", path), nullptr, r->onSuccess(),
                                              r->onFailure());
        ASSERT_TRUE(waitFor(*r));
        EXPECT_EQ(r->failures, 1);
        // The damaged file arrived with 200 and keeps that status, so the status alone does not
        // tell a caller whether the download succeeded.
        EXPECT_EQ(responseStatus(*r), std::string(path) == "damaged" ? 200 : 404);
    }
}

TEST_F(BlobHost, LegacyHeaderlessPackingAndTheContainerDoNotReadEachOther) {
    const std::string blob(3000, 'L');
    // Packed before the mode is switched, because the same call afterwards produces the bare
    // stream.
    const std::string container = *service().compressBlob(blob);
    EXPECT_EQ(container.substr(0, 8), "OFZLHDR0");
    service().useLegacyHeaderlessCompression();
    service().enableVerboseCompression();
    core::testing::LogExpectations log;
    log.expect("BLOB compressed. Compressed size is");
    const std::string bare = *service().compressBlob(blob);
    // These two bytes are the usual zlib header at the default compression level; the stream
    // starts with them directly, with no tag in front.
    EXPECT_EQ(bare.substr(0, 2), "\x78\x9c");
    EXPECT_EQ(service().uncompressBlob(bare), blob);
    // The container starts with the letters of its tag, which are no zlib header, so legacy mode
    // cannot inflate it and answers nullopt.
    EXPECT_EQ(service().uncompressBlob(container), std::nullopt);
    EXPECT_EQ(service().compressBlob(""), std::nullopt);

    // The upload goes through the same switch, so the host must hold exactly the bare stream made
    // above.
    auto r = uploadTo(*ticket("legacy"), blob, nullptr);
    EXPECT_EQ(r->successes, 1);
    EXPECT_EQ(srv().model().cloudBlobs().uploaded("legacy"), bare);
}

}  // namespace
