/*
 * Turns a dictionary of score fields into a signed form body, posts it, and reads the text reply
 * back into a status, a ranking and an update flag. sendScore() and updateScore() share
 * submitScore() and differ in the endpoint and in the check for a player name. The outcome arrives
 * later in requestFinished() or requestFailed(), which store the results before they call the
 * delegate, so the delegate can read them from the poster. A reply that does not report success
 * passes from the first to the second, so the delegate hears only of the failure.
 */
#include "json/scoreserver/CLScoreServerPost.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <vector>

#include "json/scoreserver/ScoreServerConfig.h"
#include "json/scoreserver/ScoreServerText.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/PercentEncoding.h"
#include "platform/net/Md5.h"

void CLScoreServerPostDelegate::scorePostOk(CLScoreServerPost*) {}
void CLScoreServerPostDelegate::scorePostFail(CLScoreServerPost*) {}

core::Ref<CLScoreServerPost> CLScoreServerPost::serverWithGameName(std::string gameName, std::string gameKey,
                                                                   CLScoreServerPostDelegate* delegate) {
    return core::makeInitialised(new CLScoreServerPost, [&](CLScoreServerPost& poster) {
        return poster.initWithGameName(std::move(gameName), std::move(gameKey), delegate);
    });
}

bool CLScoreServerPost::initWithGameName(std::string gameName, std::string gameKey,
                                         CLScoreServerPostDelegate* delegate) {
    gameName_ = std::move(gameName);
    gameKey_ = std::move(gameKey);
    delegate_ = delegate;
    // A delegate that is not a core::Object is held only by the raw pointer, so it must stay alive
    // until the poster's last callback.
    retainedDelegate_ = retainDelegate(delegate);
    return true;
}

bool CLScoreServerPost::sendScore(const core::Value::Dictionary& score) {
    return submitScore(score, false);
}

bool CLScoreServerPost::updateScore(const core::Value::Dictionary& score) {
    // Thrown before submitScore() runs, so the results of the previous post are still in place.
    if (!score.contains("cc_playername"))
        throw core::Exception("ScoreServer:updateScore", "cc_playername not found");
    return submitScore(score, true);
}

namespace {

// The text of a field's value, as the server and the hash see it.
std::string valueText(const core::Value& v) {
    if (const core::CompactString* s = v.getString()) return s->str();
    if (const bool* b = v.getBool()) return *b ? "1" : "0";
    if (const int64_t* i = v.getInteger()) return std::to_string(*i);
    if (const double* d = v.getReal()) {
        char buf[32];
        // The shortest text that reads back as the same double, such as 0.5, takes at most 24
        // characters, so the buffer cannot run out.
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    throw core::Exception("Invalid format for value", "Invalid format for value. addValue");
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because tolower() is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool CLScoreServerPost::submitScore(const core::Value::Dictionary& score, bool forUpdate) {
    // Nothing of the previous post's result is reported for this one.
    postStatus_ = kPostStatusOK;
    // Reset ahead of the value check, so a value that raises leaves these cleared too.
    ranking_ = 0;
    scoreDidUpdate_ = false;
    // Every value is checked before anything is sent.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [name, value] : score) fields.emplace_back(name, valueText(value));
    // The order decides the hash as well as the form. Names that differ only in case compare equal
    // and keep the dictionary's order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });

    net::Md5 md5;
    std::vector<std::string> pieces;
    auto add = [&pieces](const std::string& name, const std::string& value) {
        pieces.push_back(core::percentEncoded(name) + "=" + core::percentEncoded(value));
    };
    for (const auto& [name, text] : fields) {
        add(name, text);
        // The hash takes the unescaped values alone, without names or separators: the values Ann
        // and 1200 feed it as Ann1200. Escaping them first would give a different hash.
        md5.update(text);
    }
    add("cc_device_id", scoreserver::deviceIdentifier());
    add("cc_gamename", gameName_);
    // The key goes in last and is not itself a field of the form. The device identifier and game
    // name are sent but not hashed.
    md5.update(gameKey_);
    add("cc_hash", net::Md5::hex(md5.finish()));
    add("cc_prot_ver", "1.1");

    std::string body;
    for (size_t i = 0; i < pieces.size(); ++i) body += (i ? "&" : "") + pieces[i];
    return startRequest(forUpdate ? "/api/update-score" : "/api/post-score", "", "POST", body);
}

void CLScoreServerPost::requestFinished() {
    const std::string& reply = receivedData();
    if (reply == "OK") {
        postStatus_ = kPostStatusOK;
    } else if (reply.compare(0, 3, "OK:") == 0) {
        postStatus_ = kPostStatusOK;
        std::string_view rest = std::string_view(reply).substr(3);
        // Only the text up to the next colon is read, or all of it when there is none:
        // "OK:ranking=12,score_updated=1" leaves two pieces to split at the comma.
        rest = rest.substr(0, rest.find(':'));
        for (std::string_view piece : scoreserver::split(rest, ',')) {
            size_t eq = piece.find('=');
            std::string_view name = piece.substr(0, eq);
            // A piece without "=" becomes a name with an empty value; names other than the two
            // below are skipped.
            std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
            if (name == "ranking") {
                long long r = core::integerValue(value);
                // Clamped before the cast, which would otherwise wrap: -1 gives 0 rather than a
                // huge ranking.
                ranking_ = static_cast<uint32_t>(std::clamp<long long>(r, 0, UINT32_MAX));
            } else if (name == "score_updated") {
                scoreDidUpdate_ = core::boolValue(value);
            }
        }
    } else {
        requestFailed();
        return;
    }
    // The callback may let go of the poster and with it the poster's own reference; this local one
    // keeps a retained delegate alive until its method returns.
    core::Ref<core::Object> hold = retainedDelegate_;
    if (delegate_) delegate_->scorePostOk(this);
}

// Also reached from requestFinished() for a reply that is not OK. The ranking and update flag stay
// as submitScore() reset them.
void CLScoreServerPost::requestFailed() {
    // No status: the connection failed; a status: the server did not accept.
    postStatus_ = statusCode() == 0 ? kPostStatusConnectionFailed : kPostStatusPostFailed;
    core::Ref<core::Object> hold = retainedDelegate_;
    if (delegate_) delegate_->scorePostFail(this);
}

std::string CLScoreServerPost::description() const {
    return core::describe(this, "Game = %s, Status = %d, Ranking = %u", gameName_.c_str(), postStatus_,
                          ranking_);
}
