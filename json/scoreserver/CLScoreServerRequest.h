#pragma once
// CLScoreServerRequest: fetches a page of scores (a JSON object whose
// "scores" holds them) or the rank a score would have (a plain number) from
// the score server, and tells its delegate when the answer is there.
//
//   auto request = CLScoreServerRequest::serverWithGameName("Road", delegate);
//   request->requestScores(kQueryAllTime, 10, 0, kFlagsNone, "easy");
//   // delegate->scoreRequestOk(request) -> request->parseScores()
//
// Every query value is fully percent-escaped. A reply with an HTTP status
// outside 200 to 299 (a refused redirect included) or no reply at all ends
// in scoreRequestFail(). The device identifier is sent only when the flags
// have the bit of value 2. The request retains its delegate (when it is a
// core::Object) until it is destroyed. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "json/scoreserver/ScoreServerClient.h"
#include "platform/core/Value.h"

class CLScoreServerRequest;

// What a request tells its delegate; all optional.
class CLScoreServerRequestDelegate {
public:
    virtual ~CLScoreServerRequestDelegate() = default;
    virtual void scoreRequestOk(CLScoreServerRequest* request);
    virtual void scoreRequestRankOk(CLScoreServerRequest* request);
    virtual void scoreRequestFail(CLScoreServerRequest* request);
};

class CLScoreServerRequest : public scoreserver::ScoreServerClient {
public:
    // The flag bit that sends the device identifier; the query types and the
    // other bits mean what the server says.
    static constexpr int32_t kFlagDevice = 2;

    static core::Ref<CLScoreServerRequest> serverWithGameName(std::string gameName,
                                                              CLScoreServerRequestDelegate* delegate);
    bool initWithGameName(std::string gameName, CLScoreServerRequestDelegate* delegate);

    // A page of scores; true when the request was started.
    bool requestScores(int32_t type, int32_t limit, int32_t offset, int32_t flags,
                       const std::string& category);
    bool requestScores(int32_t type, int32_t limit, int32_t offset, int32_t flags);
    // The rank that `score` would have in `category`.
    bool requestRankForScore(int32_t score, const std::string& category);

    // The "scores" value of the last reply (as the server sent it, normally
    // an array of dictionaries); nothing when the reply is not a JSON object
    // or has no "scores".
    std::optional<core::Value> parseScores() const;
    // The last reply with every non-digit cut from both ends, as an integer;
    // past the type's range it reads as INT32_MAX (or INT32_MIN).
    int32_t parseRank() const;

    std::string description() const override;

protected:
    CLScoreServerRequest() = default;
    void requestFinished() override;
    void requestFailed() override;

private:
    std::string gameName_;  // percent-escaped
    CLScoreServerRequestDelegate* delegate_ = nullptr;
    core::Ref<core::Object> retainedDelegate_;
    bool reqRankOnly_ = false;
};
