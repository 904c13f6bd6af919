#pragma once
// CLScoreServerPost: posts or updates one score of a game on the score
// server, signed with an MD5 of the score's values and the game's key, and
// tells its delegate how it went.
//
//   auto poster = CLScoreServerPost::serverWithGameName("Road", key, delegate);
//   poster->sendScore({{"cc_playername", "Ann"}, {"cc_score", 1200}});
//   // later, on the main loop: delegate->scorePostOk(poster) or scorePostFail(poster)
//
// The form holds the score's fields sorted by name (case-insensitive), then
// cc_device_id, cc_gamename, cc_hash and cc_prot_ver=1.1; every name and
// value is fully percent-escaped. Replies: "OK" and "OK:ranking=R,
// score_updated=B" succeed (postStatus 0); anything else, or an HTTP status
// outside 200 to 299 (a refused redirect included), is a refusal (2); no
// connection is 1.
//
// The poster retains its delegate (when it is a core::Object) until it is
// destroyed; while a post runs the connection keeps the poster alive.
// Main thread (the run loop that starts the post).
#include <cstdint>
#include <string>

#include "json/scoreserver/ScoreServerClient.h"
#include "platform/core/Value.h"

class CLScoreServerPost;

// What a poster tells its delegate; both optional.
class CLScoreServerPostDelegate {
public:
    virtual ~CLScoreServerPostDelegate() = default;
    virtual void scorePostOk(CLScoreServerPost* poster);
    virtual void scorePostFail(CLScoreServerPost* poster);
};

class CLScoreServerPost : public scoreserver::ScoreServerClient {
public:
    enum PostStatus : int32_t {
        kPostStatusOK = 0,
        kPostStatusConnectionFailed = 1,
        kPostStatusPostFailed = 2
    };

    static core::Ref<CLScoreServerPost> serverWithGameName(std::string gameName, std::string gameKey,
                                                           CLScoreServerPostDelegate* delegate);
    bool initWithGameName(std::string gameName, std::string gameKey, CLScoreServerPostDelegate* delegate);

    // Posts a new score: field name to value (integers, reals, booleans and
    // strings; anything else raises core::Exception("Invalid format for
    // value", "Invalid format for value. addValue")). True when the request
    // was started.
    bool sendScore(const core::Value::Dictionary& score);
    // The same on the update endpoint; the score must hold "cc_playername"
    // (else core::Exception("ScoreServer:updateScore", "cc_playername not found")).
    bool updateScore(const core::Value::Dictionary& score);

    // The last post's result: each post starts from ranking 0, not updated.
    // A ranking past the type's range reads as UINT32_MAX.
    uint32_t ranking() const { return ranking_; }
    bool scoreDidUpdate() const { return scoreDidUpdate_; }
    int32_t postStatus() const { return postStatus_; }

    std::string description() const override;

protected:
    CLScoreServerPost() = default;
    void requestFinished() override;
    void requestFailed() override;

private:
    bool submitScore(const core::Value::Dictionary& score, bool forUpdate);

    std::string gameKey_;
    std::string gameName_;
    CLScoreServerPostDelegate* delegate_ = nullptr;
    core::Ref<core::Object> retainedDelegate_;
    uint32_t ranking_ = 0;
    bool scoreDidUpdate_ = false;
    int32_t postStatus_ = kPostStatusOK;
};
