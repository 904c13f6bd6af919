#pragma once
// The fake social network "Fanbase" (endpoints/Fanbase.cpp): one
// application (key and secret), its members (e-mail, password, uid), the
// login tokens its pages hand out, the sessions the tokens become (key,
// secret, expiry), granted extended permissions, feed posts, the
// translations of the application's strings per locale and the native
// strings uploaded, the locale map, and what the tests inspect: REST calls
// with their arrival times and verdicts, and each dialog page load with
// whether it carried the cookie test_cookie=1.
//
// How the dialog pages answer is chosen per page (PageMode): the default
// redirects straight on; Form shows a real HTML form; FilledForm (login
// only) shows it with the member's e-mail and password already in its
// fields, as a browser that remembers them fills it, so a player or a
// script only presses "Log in" (testserver-run's login page); Cancel goes
// to the cancel URL; Decoy (login only) puts "xauth_token=" before the real
// token.
//
// Threads: any; every public member takes the state's own lock.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testserver {

class FanbaseState {
public:
    // The application key the game ships with, and the fake's secret for it.
    static constexpr const char* kAppKey = "5c1e9a07b3d24f68e0a1c7b94d2f6e38";
    static constexpr const char* kAppSecret = "fanbase-test-application-secret";
    // The member the default login path logs in.
    static constexpr const char* kEmail = "tester@zz.test";
    static constexpr const char* kPassword = "road-runner-7";
    static constexpr uint64_t kUid = 100000123456789ull;

    enum class PageMode { Default, Form, FilledForm, Cancel, Decoy };

    struct Session {
        uint64_t uid = 0;
        std::string key;
        std::string secret;
        int64_t expires = 0;  // seconds since 1970; 0: never
    };
    struct Call {
        std::string method;
        std::string face;  // "sn-api" or "sn-video"
        std::chrono::steady_clock::time_point arrival;
        int errorCode = 0;  // 0: answered; else the error_response's code
        bool userAgentOk = false;
        bool closingDelimiter = false;  // the multipart body ended with "--<boundary>--"
    };
    struct PageLoad {
        std::string path;
        bool testCookie = false;
    };
    struct FeedPost {
        uint64_t uid = 0;
        std::map<std::string, std::string> fields;  // the posted body parameters
        std::string query;                          // the raw query of the POST
    };
    struct Translation {
        std::string native, description, translation;
    };
    struct NativeString {
        std::string text, description;
    };

    FanbaseState();

    // --- scripting --------------------------------------------------------
    void setPageMode(const std::string& page, PageMode mode);  // "login", "permission", "feed"
    PageMode pageMode(const std::string& page);
    // Seconds a new session lasts (0: it never expires).
    void setSessionLifetime(int64_t seconds);
    // The next `times` calls of `method` answer error_response `code`.
    void scriptError(const std::string& method, int code, std::string message, int times = 1);
    void setTranslations(const std::string& fbtLocale, std::vector<Translation> strings);

    // --- the model (endpoints) ------------------------------------------------
    // Issues a login token for a member; nothing for wrong credentials.
    std::optional<std::string> login(const std::string& email, const std::string& password);
    std::string tokenForDefaultMember();
    // Turns a token into a session (once); nothing for an unknown token.
    std::optional<Session> sessionForToken(const std::string& token, int64_t now);
    std::optional<Session> liveSession(const std::string& key, int64_t now);
    std::string createToken();
    void grant(uint64_t uid, const std::string& permission);
    void addFeedPost(FeedPost post);
    std::vector<Translation> translations(const std::string& fbtLocale);
    void setUploaded(std::vector<NativeString> strings);
    // The scripted error for the next call of `method` (consumed).
    std::optional<std::pair<int, std::string>> takeScriptedError(const std::string& method);
    void recordCall(Call call);
    void recordPageLoad(PageLoad load);

    // --- inspection ------------------------------------------------------------
    std::vector<Call> calls();
    std::vector<PageLoad> pageLoads();
    std::vector<FeedPost> feedPosts();
    std::set<std::string> granted(uint64_t uid);
    std::vector<NativeString> uploaded();
    int uploadCount();
    std::vector<Session> sessions();

private:
    std::string nextRandom(const char* prefix);

    std::mutex mutex_;
    uint64_t counter_ = 0;
    int64_t sessionLifetime_ = 0;
    std::map<std::string, PageMode> modes_;
    std::map<std::string, uint64_t> tokens_;  // token → uid (single use)
    std::map<std::string, Session> sessions_;
    std::map<uint64_t, std::set<std::string>> granted_;
    std::vector<FeedPost> feedPosts_;
    std::map<std::string, std::vector<Translation>> translations_;
    std::vector<NativeString> uploaded_;
    int uploadCount_ = 0;
    struct ScriptedError {
        int code;
        std::string message;
        int times;
    };
    std::map<std::string, ScriptedError> errors_;
    std::vector<Call> calls_;
    std::vector<PageLoad> pageLoads_;
};

}  // namespace testserver
