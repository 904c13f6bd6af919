/*
 * Builds the query for a page of scores or for a rank, starts it as a GET, and leaves the reply
 * unparsed until someone asks. Each kind of request sets reqRankOnly_ before it starts, and
 * requestFinished() picks the delegate's callback by that flag. The delegate then calls
 * parseScores() or parseRank() to match; both work on the received data afresh at each call and
 * store nothing.
 */
#include "json/scoreserver/CLScoreServerRequest.h"

#include <algorithm>
#include <climits>

#include "json/CJSONDeserializer.h"
#include "json/scoreserver/ScoreServerConfig.h"
#include "json/scoreserver/ScoreServerText.h"
#include "platform/core/Format.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/PercentEncoding.h"

void CLScoreServerRequestDelegate::scoreRequestOk(CLScoreServerRequest*) {}
void CLScoreServerRequestDelegate::scoreRequestRankOk(CLScoreServerRequest*) {}
void CLScoreServerRequestDelegate::scoreRequestFail(CLScoreServerRequest*) {}

core::Ref<CLScoreServerRequest> CLScoreServerRequest::serverWithGameName(
    std::string gameName, CLScoreServerRequestDelegate* delegate) {
    return core::makeInitialised(new CLScoreServerRequest, [&](CLScoreServerRequest& request) {
        return request.initWithGameName(std::move(gameName), delegate);
    });
}

bool CLScoreServerRequest::initWithGameName(std::string gameName, CLScoreServerRequestDelegate* delegate) {
    // Escaped once here and put into the queries as it is; a second pass would turn the %25 of an
    // escaped percent sign into %2525.
    gameName_ = core::percentEncoded(gameName);
    delegate_ = delegate;
    retainedDelegate_ = retainDelegate(delegate);
    return true;
}

bool CLScoreServerRequest::requestScores(int32_t type, int32_t limit, int32_t offset, int32_t flags,
                                         const std::string& category) {
    reqRankOnly_ = false;
    // Flags of 3 include the bit and send the identifier; flags of 1 still send the device
    // parameter, but empty.
    std::string device = (flags & kFlagDevice) ? scoreserver::deviceIdentifier() : "";
    std::string query = core::format(
        "gamename=%s&querytype=%d&offset=%d&limit=%d&flags=%d&category=%s&device=%s", gameName_.c_str(), type,
        offset, limit, flags, core::percentEncoded(category).c_str(), core::percentEncoded(device).c_str());
    return startRequest("/api/get-scores", query, "GET", "");
}

bool CLScoreServerRequest::requestScores(int32_t type, int32_t limit, int32_t offset, int32_t flags) {
    return requestScores(type, limit, offset, flags, "");
}

bool CLScoreServerRequest::requestRankForScore(int32_t score, const std::string& category) {
    reqRankOnly_ = true;
    std::string query = core::format("gamename=%s&category=%s&score=%d", gameName_.c_str(),
                                     core::percentEncoded(category).c_str(), score);
    return startRequest("/api/get-rank-for-score", query, "GET", "");
}

std::optional<core::Value> CLScoreServerRequest::parseScores() const {
    auto dictionary = CJSONDeserializer::deserializer()->deserializeAsDictionary(receivedData(), nullptr);
    if (!dictionary) return std::nullopt;
    const core::Value* scores = dictionary->find("scores");
    if (!scores) return std::nullopt;
    // Handed back as a value of its own, since the dictionary that the pointer leads into ends
    // with this call.
    return *scores;
}

int32_t CLScoreServerRequest::parseRank() const {
    std::string_view text = receivedData();
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t first = 0;
    while (first < text.size() && !isDigit(text[first])) ++first;
    // Only the ends are trimmed: "Rank: 42." leaves "42", while characters between digits stay.
    // Without any digit both positions meet at the end of the text and an empty piece is
    // converted.
    size_t last = text.size();
    while (last > first && !isDigit(text[last - 1])) --last;
    long long rank = core::integerValue(text.substr(first, last - first));
    return static_cast<int32_t>(std::clamp<long long>(rank, INT32_MIN, INT32_MAX));
}

void CLScoreServerRequest::requestFinished() {
    // Keeps a retained delegate alive through the callback even if that lets go of this request.
    core::Ref<core::Object> hold = retainedDelegate_;
    if (!delegate_) return;
    if (reqRankOnly_)
        delegate_->scoreRequestRankOk(this);
    else
        delegate_->scoreRequestOk(this);
}

void CLScoreServerRequest::requestFailed() {
    core::Ref<core::Object> hold = retainedDelegate_;
    if (delegate_) delegate_->scoreRequestFail(this);
}

std::string CLScoreServerRequest::description() const {
    // The name appears in its escaped form, as stored.
    return core::describe(this, "Game = %s, Rank only = %d", gameName_.c_str(), reqRankOnly_ ? 1 : 0);
}
