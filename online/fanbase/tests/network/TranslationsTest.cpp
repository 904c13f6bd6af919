// Translations and the string upload against the fake: the locale map
// fetched without blocking and with a time-out, translations loaded and
// looked up, the named misuse exceptions, the upload's JSON as the fake's
// own JSON parser reads it, and the upload's failure and time-out.
#include <gtest/gtest.h>

#include "online/fanbase/FBNativeStringUploader.h"
#include "online/fanbase/FBTranslationsLoader.h"
#include "online/fanbase/tests/network/FanbaseNet.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"

namespace fanbasetest {
namespace {

using testserver::FanbaseState;

// Keeps a running count of both outcomes and the last error, so a test can wait for either answer
// and then see which one came. The counts are not reset between loads: the test below reuses one
// object for a good load and a failed one.
class TranslationEvents final : public FBTranslationsLoaderDelegate {
public:
    void translationsDidLoad() override { ++loads; }
    void translationsDidFailWithError(const core::Error& e) override {
        ++failures;
        error = e;
    }
    int loads = 0;
    int failures = 0;
    core::Error error;
};

// Answers the name of the core::Exception the action throws, or "" if it throws nothing, so a
// check against an expected name also fails when no exception comes. Exceptions of other types
// pass through to the test.
std::string exceptionName(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& e) {
        return e.name();
    }
    return "";
}

// Loads the locale map and waits; answers the error code (0 on success).
int loadMap(FBTranslationsLoader& loader) {
    bool done = false;
    int code = 0;
    loader.loadLocaleMap([&](const core::Error* error) {
        done = true;
        // A null error means success, which becomes 0 here.
        code = error ? error->code : 0;
    });
    EXPECT_FALSE(done);  // never answered from inside the call
    // The answer comes through the main run loop, so the loop has to turn before done can change.
    // done is checked again afterwards because the wait may end without an answer.
    core::RunLoop::main()->runUntil([&] { return done; }, 20);
    EXPECT_TRUE(done);
    return code;
}

TEST_F(FanbaseNet, TranslationsLoadAndAreLookedUpByStringAndDescription) {
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    auto loader = FBTranslationsLoader::loaderWithSession(session.get());
    ASSERT_EQ(loadMap(*loader), 0);
    EXPECT_TRUE(loader->supportsLocale("fr"));
    // A bare language finds its full locale; an unknown one answers an empty optional, as checked
    // below, not an exception.
    EXPECT_EQ(loader->getFbtLocaleFor("fr"), "fr_FR");
    EXPECT_FALSE(loader->supportsLocale(""));
    EXPECT_FALSE(loader->getFbtLocaleFor("xx_XX"));

    TranslationEvents events;
    // Counted before the refused load, so that the later callsBefore + 1 covers both loads: none
    // sent for xx_XX and one for fr.
    const size_t callsBefore = srv().model().fanbase().calls().size();
    // An unknown locale throws from the call itself and does not reach the delegate, so events
    // still stands at zero when the real load starts.
    EXPECT_EQ(exceptionName([&] { loader->loadTranslationsForLocale("xx_XX", &events); }),
              "NoLocaleException");
    EXPECT_EQ(exceptionName([&] { loader->getTranslationFor("Play", "x"); }),
              "TranslationsNotLoadedException");

    loader->loadTranslationsForLocale("fr", &events);
    EXPECT_EQ(loader->status(), FBTranslationsLoader::Status::Loading);
    // Waiting on the sum ends the wait on a failure as well, and the next check can then print the
    // error's message.
    ASSERT_TRUE(waitUntil([&] { return events.loads + events.failures == 1; }));
    ASSERT_EQ(events.loads, 1) << events.error.message;
    EXPECT_EQ(srv().model().fanbase().calls().size(), callsBefore + 1);  // none for the unknown locale
    // The same text has two translations, told apart by description: "Jouer" for the button,
    // "Jouez" for the instructions. Both strings therefore form the lookup key.
    EXPECT_EQ(loader->getTranslationFor("Play", "The button that starts a run"), "Jouer");
    EXPECT_EQ(loader->getTranslationFor("Play", "The verb in the instructions"), "Jouez");
    EXPECT_EQ(loader->stringWithString("High scores", "The list of the best distances"), "Meilleurs scores");
    EXPECT_EQ(loader->getTranslationFor("Pause", "Stops the run"), "Pause");
    // An empty string is refused even while translations are loaded, so the exception here
    // concerns the argument and not the loader's state.
    EXPECT_EQ(exceptionName([&] { loader->stringWithString("", "comment"); }), "NilArgumentException");
    // Releasing brings back the state from before the first load, with the same exception on
    // lookup.
    loader->releaseTranslations();
    EXPECT_EQ(exceptionName([&] { loader->getTranslationFor("Play", "x"); }),
              "TranslationsNotLoadedException");

    // A failed load leaves the loader not loaded and tells the delegate.
    srv().model().fanbase().scriptError("fanbase.intl.getTranslations", 102, "Session expired");
    // The full locale name is accepted as well as the short one. loads is still 1 from before, so
    // this wait looks at failures alone.
    loader->loadTranslationsForLocale("fr_FR", &events);
    ASSERT_TRUE(waitUntil([&] { return events.failures == 1; }));
    EXPECT_EQ(events.error.code, 102);
    EXPECT_EQ(loader->status(), FBTranslationsLoader::Status::NotLoaded);
}

TEST_F(FanbaseNet, TheLocaleMapTimesOutOrFailsWithoutBlocking) {
    // Time moves when the test advances it, so the time-out below is reached without really
    // waiting for it.
    core::ManualClock clock(1000.0);
    // There is no login in this test: fetching the locale map needs just the session object.
    auto session = appSession();
    auto loader = FBTranslationsLoader::loaderWithSession(session.get());
    // This rule serves one request, which leaves the second fetch to the hanging rule set further
    // down.
    srv()
        .on(testserver::get(FBTranslationsLoader::kLocaleMapPath).host("sn-www"))
        .times(1)
        .reply(testserver::Reply::status(404));
    EXPECT_EQ(loadMap(*loader), net::kUrlErrorResourceUnavailable);

    testserver::Gate gate =
        srv().on(testserver::get(FBTranslationsLoader::kLocaleMapPath).host("sn-www")).hang();
    bool done = false;
    int code = 0;
    loader->loadLocaleMap([&](const core::Error* error) {
        done = true;
        code = error ? error->code : 0;
    });
    // The two requests are the one answered with 404 and the hanging one. The clock must not move
    // before the second has arrived, or the time-out would not be shown to end a request that is
    // really waiting.
    ASSERT_TRUE(waitUntil(
        [&] { return srv().log().count(testserver::get(FBTranslationsLoader::kLocaleMapPath)) == 2; }));
    EXPECT_FALSE(done);
    clock.advance(FBTranslationsLoader::kLocaleMapTimeoutSeconds);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(code, net::kUrlErrorTimedOut);
    // Neither the 404 nor the time-out may leave the map marked as loaded.
    EXPECT_FALSE(loader->localeMapLoaded());
    gate.release();
}

TEST_F(FanbaseNet, TheUploadSendsEscapedJsonAndAnswersTheCount) {
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    // The quote, backslash, line feed and tab must be escaped in JSON, and the comma must not be
    // taken for a separator.
    const FBNativeStringUploader::StringSet strings{
        {"Say \"go\"", "A quote\\backslash"}, {"Line\none", "Tab\there"}, {"Kms", "Kilometres, short"}};
    // -2 stands for "not answered yet", because 0 and -1 are both real answers.
    int result = -2;
    auto upload = FBNativeStringUploader::uploadStringSet(session.get(), strings,
                                                          [&](int r, const core::Error*) { result = r; });
    upload = nullptr;  // it keeps itself alive until it completes
    ASSERT_TRUE(waitUntil([&] { return result != -2; }));
    EXPECT_EQ(result, 3);
    // Collected into a map so that the comparison does not depend on the order in which the
    // strings arrive.
    std::map<std::string, std::string> received;
    for (const auto& s : srv().model().fanbase().uploaded()) received[s.text] = s.description;
    EXPECT_EQ(received, (std::map<std::string, std::string>(strings.begin(), strings.end())));

    EXPECT_EQ(FBNativeStringUploader::jsonForStringSet({}), "[]");
    result = -2;
    // An empty set is still sent: it answers 0, and the server's upload count rises to 2.
    FBNativeStringUploader::uploadStringSet(session.get(), {},
                                            [&](int r, const core::Error*) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result != -2; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(srv().model().fanbase().uploadCount(), 2);
    EXPECT_EQ(FBNativeStringUploader::jsonForStringSet({{"a\x01", "b"}}),
              "[{\"text\" : \"a\\u0001\", \"description\" : \"b\"}]");
}

TEST_F(FanbaseNet, AFailedOrSilentUploadAnswersMinusOne) {
    core::ManualClock clock(1000.0);
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    srv().model().fanbase().scriptError("fanbase.intl.uploadNativeStrings", 1, "Unknown error");
    // 0 can mean "not answered yet" here, because both uploads are expected to end in -1.
    int result = 0;
    std::optional<core::Error> error;
    auto record = [&](int r, const core::Error* e) {
        result = r;
        // Copied so that the error can be read after the callback has returned; a null error
        // leaves the earlier one in place.
        if (e) error = *e;
    };
    FBNativeStringUploader::uploadStringSet(session.get(), {{"Play", "Start"}}, record);
    ASSERT_TRUE(waitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, -1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1);

    clock.advance(2.0);
    result = 0;
    // Cleared so that the last check cannot read the first upload's error.
    error.reset();
    testserver::Gate gate = srv().on(testserver::post("restserver.php")).hang();
    FBNativeStringUploader::uploadStringSet(session.get(), {{"Play", "Start"}}, record);
    // Three posts in all: this test's two uploads and one sent before them. Once the third is
    // logged, the upload is waiting on the server and the clock may move.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(testserver::post("restserver.php")) == 3; }));
    EXPECT_EQ(result, 0);
    clock.advance(FBNativeStringUploader::kTimeoutSeconds);
    ASSERT_TRUE(waitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error->code, net::kUrlErrorTimedOut);
    gate.release();
}

}  // namespace
}  // namespace fanbasetest
