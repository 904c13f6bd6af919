#pragma once
// A score server for the tests, on 127.0.0.1 with a system-chosen port.
//
// POST /api/post-score and /api/update-score take the form the client sends,
// check its hash (MD5 of the values before cc_device_id, in order, then the
// game key) and store the score's fields; post answers "OK", update answers
// "OK:ranking=R,score_updated=B" (update needs cc_playername). A wrong hash
// answers "INVALID HASH". GET /api/get-scores answers {"scores":[...]}: the
// stored scores of the game and category, best "cc_score" first, paged by
// offset and limit. GET /api/get-rank-for-score answers the rank as a plain
// number. A test can script the next answers (status, body, redirect) and
// read every request as it arrived.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/CJSONSerializer.h"
#include "platform/core/Value.h"
#include "platform/net/Md5.h"
#include "platform/net/testing/LocalHttpServer.h"

class LocalScoreServer {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Received {
        std::string path;
        std::string raw;  // the form body or the query string, as sent
        Fields fields;    // decoded, in order
        // The named field's value; nothing when it was not sent.
        std::optional<std::string> field(const std::string& name) const {
            for (const auto& [k, v] : fields)
                if (k == name) return v;
            return std::nullopt;
        }
    };

    // An answer that replaces the server's own while it is set.
    struct Script {
        int status = 200;
        std::string body;
        std::string location;  // for redirects
        bool gzipped = false;  // the body is gzip data, sent with Content-Encoding: gzip
    };

    explicit LocalScoreServer(std::string gameKey) : gameKey_(std::move(gameKey)) {
        auto post = [this](const httplib::Request& req, httplib::Response& res) { handlePost(req, res); };
        server_->Post("/api/post-score", post);
        server_->Post("/api/update-score", post);
        server_->Get("/api/get-scores", [this](const httplib::Request& req, httplib::Response& res) {
            handleQuery(req, res, false);
        });
        server_->Get("/api/get-rank-for-score", [this](const httplib::Request& req, httplib::Response& res) {
            handleQuery(req, res, true);
        });
        server_->Get("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> g(mutex_);
            ++elsewhereHits_;
            res.set_content("OK", "text/plain");
        });
        server_->Post("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> g(mutex_);
            ++elsewhereHits_;
            res.set_content("OK", "text/plain");
        });
        server_.start();
    }

    std::string baseUrl() const { return server_.url(""); }
    std::string url(const std::string& path) const { return server_.url(path); }
    void script(std::optional<Script> s) {
        std::lock_guard<std::mutex> g(mutex_);
        script_ = std::move(s);
    }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> g(mutex_);
        return received_;
    }
    int elsewhereHits() const {
        std::lock_guard<std::mutex> g(mutex_);
        return elsewhereHits_;
    }
    // A stored score (as if posted earlier).
    void store(Fields fields) {
        std::lock_guard<std::mutex> g(mutex_);
        scores_.push_back(std::move(fields));
    }

    static std::string percentDecode(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(s[i] == '+' ? ' ' : s[i]);  // form encoding: "+" is a blank
            }
        }
        return out;
    }
    static Fields decodeFields(const std::string& raw) {
        Fields fields;
        size_t start = 0;
        while (!raw.empty()) {
            size_t amp = raw.find('&', start);
            std::string piece = raw.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            size_t eq = piece.find('=');
            fields.emplace_back(percentDecode(piece.substr(0, eq)),
                                eq == std::string::npos ? "" : percentDecode(piece.substr(eq + 1)));
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
        return fields;
    }

private:
    static const std::string* find(const Fields& f, const std::string& name) {
        for (const auto& [k, v] : f)
            if (k == name) return &v;
        return nullptr;
    }

    // Records the request; true when a script answered it.
    bool record(const httplib::Request& req, httplib::Response& res, const std::string& raw) {
        std::lock_guard<std::mutex> g(mutex_);
        received_.push_back(Received{req.path, raw, decodeFields(raw)});
        if (!script_) return false;
        res.status = script_->status;
        if (!script_->location.empty()) res.set_header("Location", script_->location);
        if (script_->gzipped) res.set_header("Content-Encoding", "gzip");
        res.set_content(script_->body, script_->gzipped ? "application/octet-stream" : "text/plain");
        return true;
    }

    void handlePost(const httplib::Request& req, httplib::Response& res) {
        if (record(req, res, req.body)) return;
        Fields form = decodeFields(req.body);
        net::Md5 md5;
        Fields score;
        for (const auto& [k, v] : form) {
            if (k == "cc_device_id") break;
            md5.update(v);
            score.emplace_back(k, v);
        }
        md5.update(gameKey_);
        const std::string* hash = find(form, "cc_hash");
        if (!hash || *hash != net::Md5::hex(md5.finish()) || !find(form, "cc_gamename")) {
            res.set_content("INVALID HASH", "text/plain");
            return;
        }
        score.emplace_back("cc_gamename", *find(form, "cc_gamename"));
        std::lock_guard<std::mutex> g(mutex_);
        if (req.path == "/api/post-score") {
            scores_.push_back(score);
            res.set_content("OK", "text/plain");
            return;
        }
        const std::string* player = find(score, "cc_playername");
        if (!player) {
            res.set_content("NO", "text/plain");
            return;
        }
        bool updated = true;
        for (auto& stored : scores_) {
            const std::string* name = find(stored, "cc_playername");
            if (name && *name == *player) {
                updated = scoreOf(score) > scoreOf(stored);
                if (updated) stored = score;
                break;
            }
        }
        if (updated &&
            std::none_of(scores_.begin(), scores_.end(), [&](const Fields& s) { return s == score; }))
            scores_.push_back(score);
        int rank = 1;
        for (const auto& s : scores_)
            if (scoreOf(s) > scoreOf(score)) ++rank;
        res.set_content("OK:ranking=" + std::to_string(rank) + ",score_updated=" + (updated ? "1" : "0"),
                        "text/plain");
    }

    void handleQuery(const httplib::Request& req, httplib::Response& res, bool rankOnly) {
        std::string raw;
        auto q = req.target.find('?');
        if (q != std::string::npos) raw = req.target.substr(q + 1);
        if (record(req, res, raw)) return;
        Fields params = decodeFields(raw);
        auto param = [&](const char* name) {
            const std::string* v = find(params, name);
            return v ? *v : std::string();
        };
        std::lock_guard<std::mutex> g(mutex_);
        std::vector<Fields> matching;
        for (const auto& s : scores_) {
            const std::string* game = find(s, "cc_gamename");
            const std::string* category = find(s, "cc_category");
            if (game && *game == param("gamename") &&
                (param("category").empty() || (category && *category == param("category"))))
                matching.push_back(s);
        }
        std::stable_sort(matching.begin(), matching.end(),
                         [](const Fields& a, const Fields& b) { return scoreOf(a) > scoreOf(b); });
        if (rankOnly) {
            int rank = 1;
            for (const auto& s : matching)
                if (scoreOf(s) > std::stod(param("score"))) ++rank;
            res.set_content(std::to_string(rank), "text/plain");
            return;
        }
        size_t offset = static_cast<size_t>(std::max(0, std::stoi(param("offset"))));
        size_t limit = static_cast<size_t>(std::max(0, std::stoi(param("limit"))));
        core::Value::Array list;
        for (size_t i = offset; i < matching.size() && i < offset + limit; ++i) {
            core::Value::Dictionary d;
            for (const auto& [k, v] : matching[i]) d.set(k, v);
            list.push_back(std::move(d));
        }
        core::Value reply(core::Value::Dictionary{{"scores", std::move(list)}});
        res.set_content(CJSONSerializer::serializer()->serializeObject(reply), "application/json");
    }

    static double scoreOf(const Fields& f) {
        const std::string* s = find(f, "cc_score");
        return s ? std::stod(*s) : 0;
    }

    std::string gameKey_;
    mutable std::mutex mutex_;
    std::optional<Script> script_;
    std::vector<Received> received_;
    std::vector<Fields> scores_;
    int elsewhereHits_ = 0;
    LocalHttpServer server_;  // last: stopped before the state its handlers use goes
};
