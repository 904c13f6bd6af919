// The fake social network: the REST interface (POST /restserver.php on
// sn-api and sn-video; signature checked with OpenSSL's MD5, the standard
// parameters and the session checked, arrival times recorded), the session
// proxy on the API face (GET fbauth/get_session), the dialog pages on sn-www
// (login, permission prompt, feed post; each load records whether it
// carried test_cookie=1) and the locale map. State lives in FanbaseState.
//
// Sections: helpers · REST · session proxy · dialog pages · locale map · table
#include <openssl/evp.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/FanbaseState.h"
#include "tools/testserver/FormDecoding.h"

namespace testserver {

namespace {

using PageMode = FanbaseState::PageMode;

// --- helpers -------------------------------------------------------------------------

constexpr const char* kRestBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";

// Writes the high half of each byte first and keeps leading zeros, so byte 0x0f becomes "0f" and
// an MD5 digest gives 32 characters. The digits are lowercase, which matters because rest()
// compares signatures as exact text.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// The text parameters of a request: its query, urlencoded body and the
// multipart parts without a file name.
Params textParams(const Request& r) {
    // Query and body parameters come first and multipart parts after them. Since valueOf takes the
    // first match, a query parameter wins over a part of the same name.
    Params out = r.params;
    for (const Part& p : r.parts)
        if (!p.filename) out.emplace_back(p.name, p.bytes);
    return out;
}

// Returns the first match. A missing parameter and an empty one both give "", so callers that must
// tell them apart use hasParam.
std::string valueOf(const Params& params, std::string_view name) {
    for (const auto& [n, v] : params)
        if (n == name) return v;
    return {};
}

// For flags whose presence counts whatever their value, such as "grant" and
// "generate_session_secret".
bool hasParam(const Params& params, std::string_view name) {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

// Escapes the title but inserts the body as markup, so callers must escape any request text they
// put into the body.
std::string html(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + xmlEscape(title) +
           "</title><style>body{font-family:sans-serif;margin:0;background:#fff;color:#333}"
           ".bar{background:#6d84b4;color:#fff;font-weight:bold;padding:6px 10px}"
           "form{padding:8px 10px}label{display:block;margin-top:8px;font-size:13px}"
           "input[type=email],input[type=password]{width:90%;margin-top:2px}"
           ".actions{margin-top:12px}.error{color:#b00;padding:4px 10px}"
           "</style></head><body><div class=\"bar\">Fanbase</div>" +
           body + "</body></html>\n";
}

Reply htmlReply(const std::string& title, const std::string& body, int status = 200) {
    return Reply::raw(html(title, body), "text/html; charset=utf-8", status);
}

// Name and value are escaped here because the forms echo request parameters back through these
// fields.
std::string hidden(const std::string& name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + xmlEscape(name) + "\" value=\"" + xmlEscape(value) + "\">";
}

// Appends with "?" or "&" depending on whether the URL already has a query: "fbauth:success"
// becomes "fbauth:success?post_id=1", while "page?a=1" gets "&post_id=1". Nothing is
// percent-encoded, so name and value must already be fit for a URL.
std::string withParameter(const std::string& url, const std::string& name, const std::string& value) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + name + "=" + value;
}

// Called first by each page handler, before its parameters are checked, so loads that end in an
// error page are recorded too.
void recordPage(Model& m, const Request& r) {
    const std::string* cookie = r.header("Cookie");
    bool seen = false;
    if (cookie) {
        // Walks the header pair by pair: "a=1; test_cookie=1" gives "a=1" and " test_cookie=1". A
        // trailing ";" moves pos to the end of the header and stops the loop.
        for (size_t pos = 0; pos < cookie->size();) {
            size_t end = cookie->find(';', pos);
            std::string pair = cookie->substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            // Drops the space that follows a ";". For a pair of spaces only, find_first_not_of
            // gives npos and the erase empties the pair.
            pair.erase(0, pair.find_first_not_of(' '));
            // The whole pair must match, so "test_cookie=10" or "my_test_cookie=1" does not count.
            if (pair == "test_cookie=1") seen = true;
            if (end == std::string::npos) break;
            pos = end + 1;
        }
    }
    m.fanbase().recordPageLoad({r.path, seen});
}

// --- REST ----------------------------------------------------------------------------

std::string responseName(const std::string& method) {
    // The 8 is the length of "fanbase.": "fanbase.video.upload" becomes "video_upload_response". A
    // method without the prefix keeps its full name.
    std::string name = method.starts_with("fanbase.") ? method.substr(8) : method;
    std::replace(name.begin(), name.end(), '.', '_');
    return name + "_response";
}

// Echoes the request's parameters after the code and message, in the order textParams gave them.
Reply errorResponse(int code, const std::string& message, const Params& args) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error_response>" +
                      xmlElement("error_code", std::to_string(code)) + xmlElement("error_msg", message) +
                      "<request_args list=\"true\">";
    // The signature's key is listed but its value is left blank.
    for (const auto& [n, v] : args)
        xml += "<arg>" + xmlElement("key", n) + xmlElement("value", n == "sig" ? "" : v) + "</arg>";
    return Reply::xml(xml + "</request_args></error_response>");
}

// `root` is written as a tag without escaping, so it must be a valid element name. The secret is
// added only on request; a client needs it to sign later calls with ss=1.
std::string sessionXml(const std::string& root, const FanbaseState::Session& s, bool withSecret) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + xmlElement("session_key", s.key) +
           xmlElement("uid", std::to_string(s.uid)) + xmlElement("expires", std::to_string(s.expires)) +
           (withSecret ? xmlElement("secret", s.secret) : std::string()) + "</" + root + ">";
}

// These two methods serve clients that have no session yet, so rest() asks them for neither
// session_key nor call_id and checks them against the application's secret.
bool isSpecial(const std::string& method) {
    return method == "fanbase.auth.getSession" || method == "fanbase.auth.createToken";
}

// Empty text is refused, so a missing call_id fails as well. Signs and points are refused too:
// "42" passes, "-1" and "1.5" do not.
bool isDecimal(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Joins the sorted parameters as name=value with no separator, appends the secret and hashes the
// result. For v=1.0 and method=x the hashed text is "method=xv=1.0" followed by the secret. "sig"
// itself is left out, since it cannot be part of what it signs.
std::string expectedSig(const Params& params, const std::string& secret) {
    std::vector<std::pair<std::string, std::string>> sorted;
    for (const auto& p : params)
        if (p.first != "sig") sorted.push_back(p);
    // Names are compared without regard to case. The stable sort keeps parameters with equal names
    // in request order, so the same request gives the same hash.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    std::string text;
    for (const auto& [n, v] : sorted) text += n + "=" + v;
    return md5Hex(text + secret);
}

// Groups the locale's entries by native string, so a string with several descriptions becomes one
// <string> element with several translation entries. The map puts the native strings in sorted
// order; entries within a group keep the order of translations().
Reply translationsReply(FanbaseState& fb, const std::string& locale) {
    std::map<std::string, std::vector<const FanbaseState::Translation*>> byNative;
    // byNative points into this vector, so it must outlive the map and must not be resized once
    // the pointers are taken.
    const std::vector<FanbaseState::Translation> all = fb.translations(locale);
    for (const auto& t : all) byNative[t.native].push_back(&t);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<intl_getTranslations_response list=\"true\">"
        "<app_strings><strings list=\"true\">";
    for (const auto& [native, entries] : byNative) {
        xml += "<string>" + xmlElement("native_string", native) + "<translations list=\"true\">";
        for (const auto* t : entries)
            xml += "<translation_entry>" + xmlElement("translation", t->translation) +
                   xmlElement("description", t->description) + "</translation_entry>";
        xml += "</translations></string>";
    }
    return Reply::xml(xml + "</strings></app_strings></intl_getTranslations_response>");
}

// The JSON the string upload carries: an array of {"text", "description"}.
std::optional<std::vector<FanbaseState::NativeString>> nativeStrings(const std::string& json) {
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    std::vector<FanbaseState::NativeString> out;
    for (const auto& entry : doc) {
        // One bad entry rejects the whole upload, while extra keys are ignored. The contains()
        // tests must come first, because operator[] on a const JSON object requires the key to
        // exist. An empty array is valid and gives an empty list.
        if (!entry.is_object() || !entry.contains("text") || !entry.contains("description") ||
            !entry["text"].is_string() || !entry["description"].is_string())
            return std::nullopt;
        out.push_back({entry["text"].get<std::string>(), entry["description"].get<std::string>()});
    }
    return out;
}

// Checks run in a fixed order that decides which error a client sees: standard parameters (100),
// session (102), call_id (100), signature (104), then a scripted error. Only a request that passes
// them all reaches the method's own branch. Each return goes through fail() or the end of the
// function, so a call is recorded once, whether it succeeds or not.
Reply rest(Model& m, const Request& r, const std::string& face) {
    FanbaseState& fb = m.fanbase();
    const Params params = textParams(r);
    const std::string method = valueOf(params, "method");
    FanbaseState::Call call{method, face, std::chrono::steady_clock::now(), 0, false, false};
    const std::string* agent = r.header("User-Agent");
    call.userAgentOk = agent && *agent == "FanbaseConnect";
    // Only noted in the record: a body without the closing multipart delimiter is still processed.
    call.closingDelimiter = r.body.ends_with(std::string("--") + kRestBoundary + "--\r\n");
    // Records the call with its error code before building the reply. Code that returns an error
    // should go through this, or the call will be missing from the record.
    auto fail = [&](int code, const std::string& message) {
        call.errorCode = code;
        fb.recordCall(call);
        return errorResponse(code, message, params);
    };
    // A wrong User-Agent gets the same error 100 as a wrong parameter; the recorded userAgentOk
    // tells the two apart.
    if (method.empty() || valueOf(params, "api_key") != FanbaseState::kAppKey ||
        valueOf(params, "v") != "1.0" || valueOf(params, "format") != "XML" || !call.userAgentOk)
        return fail(100, "Invalid parameter");
    const bool special = isSpecial(method);
    const int64_t now = m.now();
    std::optional<FanbaseState::Session> session;
    if (!special) {
        session = fb.liveSession(valueOf(params, "session_key"), now);
        if (!session) return fail(102, "Session key invalid or no longer valid");
        if (!isDecimal(valueOf(params, "call_id"))) return fail(100, "Invalid parameter: call_id");
    }
    // With ss=1 the client signs with its session's secret instead of the application's. The
    // !special test also guards the dereference below, since `session` is filled only for ordinary
    // methods.
    const bool useSessionSecret = !special && valueOf(params, "ss") == "1";
    const std::string secret = useSessionSecret ? session->secret : FanbaseState::kAppSecret;
    // Comes before the branches that change state, such as the string upload. A missing sig reads
    // as "", which cannot equal a 32-digit hash.
    if (valueOf(params, "sig") != expectedSig(params, secret)) return fail(104, "Incorrect signature");
    // Asked for only after the other checks, so a badly signed call gets 104 and leaves a scripted
    // error waiting for a later one.
    if (auto scripted = fb.takeScriptedError(method)) return fail(scripted->first, scripted->second);

    Reply reply;
    if (method == "fanbase.auth.getSession") {
        auto s = fb.sessionForToken(valueOf(params, "auth_token"), now);
        if (!s) return fail(100, "Invalid parameter: auth_token");
        reply = Reply::xml(
            sessionXml("auth_getSession_response", *s, hasParam(params, "generate_session_secret")));
    } else if (method == "fanbase.auth.createToken") {
        reply = Reply::xml("<auth_createToken_response>" + xmlEscape(fb.createToken()) +
                           "</auth_createToken_response>");
    } else if (method == "fanbase.intl.getTranslations") {
        reply = translationsReply(fb, valueOf(params, "locale"));
    } else if (method == "fanbase.intl.uploadNativeStrings") {
        auto strings = nativeStrings(valueOf(params, "native_strings"));
        if (!strings) return fail(100, "Invalid parameter: native_strings is not a JSON array of strings");
        // Read before the list is moved into the state, because the reply needs the count and a
        // moved-from vector no longer holds it reliably.
        const size_t count = strings->size();
        fb.setUploaded(std::move(*strings));
        reply = Reply::xml("<intl_uploadNativeStrings_response>" + std::to_string(count) +
                           "</intl_uploadNativeStrings_response>");
    } else if (method == "fanbase.video.upload") {
        // The video id shows how many bytes arrived: a file part of 1200 bytes gives "771200", and
        // no file gives "770". With several file parts the last one counts.
        size_t bytes = 0;
        for (const Part& p : r.parts)
            if (p.filename) bytes = p.bytes.size();
        reply = Reply::xml("<video_upload_response>" + xmlElement("vid", "77" + std::to_string(bytes)) +
                           xmlElement("title", valueOf(params, "title")) + "</video_upload_response>");
    } else {
        // Any other method succeeds with a plain 1, so "fanbase.stream.publish" answers
        // <stream_publish_response>1</stream_publish_response>.
        reply = Reply::xml("<" + responseName(method) + ">1</" + responseName(method) + ">");
    }
    // Reached only on success, so the recorded error code is still the initial 0.
    fb.recordCall(call);
    return reply;
}

// Shares rest() with restVideo; the face name is passed on so that the record shows which host a
// call arrived at.
Reply restApi(Model& m, const Request& r, const oauth::Verdict&) {
    return rest(m, r, "sn-api");
}

Reply restVideo(Model& m, const Request& r, const oauth::Verdict&) {
    return rest(m, r, "sn-video");
}

// --- session proxy -------------------------------------------------------------------

Reply sessionProxy(Model& m, const Request& r, const oauth::Verdict&) {
    // Trades an auth token for a session like the REST getSession, but without a signature and
    // with the secret always included. It records no REST call.
    const Params params = textParams(r);
    auto s = m.fanbase().sessionForToken(valueOf(params, "auth_token"), m.now());
    if (!s) return errorResponse(100, "Invalid parameter: auth_token", params);
    return Reply::xml(sessionXml("auth_getSession_response", *s, true));
}

// --- dialog pages ----------------------------------------------------------------------

// The login form; `filled` puts the member's e-mail and password in its
// fields.
std::string loginForm(const Params& params, const std::string& error, bool filled = false) {
    // Yields the whole attribute or nothing, so an unfilled form has no value attribute at all.
    const auto value = [filled](const char* text) {
        return filled ? " value=\"" + xmlEscape(text) + "\"" : std::string();
    };
    // api_key and next travel as hidden fields because the form posts to a bare /login.php;
    // without next, loginSubmit could not send the member back.
    return html(
        "Log in to Fanbase",
        (error.empty() ? std::string() : "<p class=\"error\">" + xmlEscape(error) + "</p>") +
            "<form method=\"post\" action=\"/login.php\">" + hidden("api_key", valueOf(params, "api_key")) +
            hidden("next", valueOf(params, "next")) +
            "<label for=\"email\">E-mail</label><input type=\"email\" id=\"email\" name=\"email\"" +
            value(FanbaseState::kEmail) +
            "><label for=\"pass\">Password</label><input type=\"password\" id=\"pass\" name=\"pass\"" +
            value(FanbaseState::kPassword) +
            "><div class=\"actions\"><input type=\"submit\" name=\"login\" value=\"Log in\"> "
            "<a href=\"fbauth:cancel\">Cancel</a></div></form>");
}

Reply loginPage(Model& m, const Request& r, const oauth::Verdict&) {
    recordPage(m, r);
    FanbaseState& fb = m.fanbase();
    const Params params = textParams(r);
    const std::string next = valueOf(params, "next");
    if (valueOf(params, "fbauth") != "1" || valueOf(params, "api_key") != FanbaseState::kAppKey ||
        next.empty())
        return htmlReply("Error", "<p class=\"error\">Invalid login request.</p>", 400);
    // The mode set for "login" picks the outcome: a form to fill in, a cancelled login, or an
    // immediate redirect with a token as if the member had already logged in.
    switch (fb.pageMode("login")) {
        case PageMode::Form:
        case PageMode::FilledForm:
            return Reply::raw(loginForm(params, "", fb.pageMode("login") == PageMode::FilledForm),
                              "text/html; charset=utf-8");
        case PageMode::Cancel:
            return Reply::redirect(302, "fbauth:cancel");
        // Puts a parameter whose name ends in "auth_token" ahead of the real one:
        // "?xauth_token=decoy&auth_token=...". A client that searches for the bare text
        // "auth_token=" picks up "decoy" instead of its token.
        case PageMode::Decoy:
            return Reply::redirect(302, withParameter(withParameter(next, "xauth_token", "decoy"),
                                                      "auth_token", fb.tokenForDefaultMember()));
        case PageMode::Default:
            break;
    }
    return Reply::redirect(302, withParameter(next, "auth_token", fb.tokenForDefaultMember()));
}

Reply loginSubmit(Model& m, const Request& r, const oauth::Verdict&) {
    recordPage(m, r);
    const Params params = textParams(r);
    const std::string next = valueOf(params, "next");
    // A failed login shows the form again with an error and empty credentials, keeping api_key and
    // next from the submitted fields. A missing next ends there too, as there is nowhere to
    // redirect to.
    auto token = m.fanbase().login(valueOf(params, "email"), valueOf(params, "pass"));
    if (!token || next.empty())
        return Reply::raw(loginForm(params, "Incorrect e-mail or password."), "text/html; charset=utf-8");
    return Reply::redirect(302, withParameter(next, "auth_token", *token));
}

// What the page asks for, in a player's words: the game posts runs and
// scores; any other permission is named as asked.
std::string permissionWords(const std::string& permission) {
    if (permission == "publish_stream") return "post your runs, high scores and achievements to your wall";
    return "use your account (" + permission + ")";
}

// Serves both the prompt (GET) and its answer (POST). Both need a live session and a permission
// name, so a session that ends while the form is open gives 403 on submit.
Reply permissionPage(Model& m, const Request& r, const oauth::Verdict&) {
    recordPage(m, r);
    FanbaseState& fb = m.fanbase();
    const Params params = textParams(r);
    const std::string next = valueOf(params, "next");
    const std::string cancel = valueOf(params, "cancel");
    const std::string permission = valueOf(params, "ext_perm");
    auto session = fb.liveSession(valueOf(params, "session_key"), m.now());
    if (!session || permission.empty())
        return htmlReply("Error", "<p class=\"error\">Your session has ended. Please log in again.</p>", 403);
    const PageMode mode = fb.pageMode("permission");
    // Handled before the page mode is consulted, so the mode affects only how the prompt appears,
    // not the member's answer.
    if (r.method == "POST") {
        // A browser submits only the button that was pressed, so the presence of "grant" means
        // Allow. Anything else, including "deny", goes to the cancel address and grants nothing.
        if (hasParam(params, "grant")) {
            fb.grant(session->uid, permission);
            return Reply::redirect(302, next);
        }
        return Reply::redirect(302, cancel);
    }
    if (mode == PageMode::Cancel) return Reply::redirect(302, cancel);
    if (mode == PageMode::Form) {
        std::string form = "<form method=\"post\" action=\"/connect/prompt_permission.php\">";
        // The form posts to a path without a query, so the values the POST branch reads again have
        // to be carried along here.
        for (const char* name : {"api_key", "session_key", "ext_perm", "next", "cancel"})
            form += hidden(name, valueOf(params, name));
        form +=
            "<p><b>Varnotrek</b> would like to " + xmlEscape(permissionWords(permission)) +
            ".</p><label><input type=\"checkbox\" name=\"remember\" value=\"1\" checked> Remember my "
            "choice</label><div class=\"actions\"><button type=\"submit\" name=\"grant\" value=\"1\">Allow"
            "</button> <button type=\"submit\" name=\"deny\" value=\"1\">Don't Allow</button></div></form>";
        return htmlReply("Request for Permission", form);
    }
    // The remaining modes grant at once without asking, as if the member had agreed.
    fb.grant(session->uid, permission);
    return Reply::redirect(302, next);
}

Reply feedPage(Model& m, const Request& r, const oauth::Verdict&) {
    recordPage(m, r);
    FanbaseState& fb = m.fanbase();
    const Params params = textParams(r);
    auto session = fb.liveSession(valueOf(params, "session_key"), m.now());
    if (!session) return htmlReply("Error", "<p class=\"error\">Your session has ended.</p>", 403);
    // A cancelled post leaves before anything is stored.
    if (fb.pageMode("feed") == PageMode::Cancel) return Reply::redirect(302, valueOf(params, "cancel"));
    FanbaseState::FeedPost post;
    post.uid = session->uid;
    // Takes each multipart part, files included. If a name repeats, the last part wins here, while
    // valueOf takes the first.
    for (const Part& p : r.parts) post.fields[p.name] = p.bytes;
    // Keeps the query exactly as sent, still encoded and without the "?":
    // "/connect/prompt_feed.php?a=1&b=2" stores "a=1&b=2".
    const size_t q = r.target.find('?');
    post.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
    // Must come before the redirect is built, since the post id uses the number of posts including
    // this one: uid 42 with three posts now held gives "42_3".
    fb.addFeedPost(std::move(post));
    const std::string callback = valueOf(params, "callback");
    return Reply::redirect(
        302, withParameter(callback.empty() ? "fbauth:success" : callback, "post_id",
                           std::to_string(session->uid) + "_" + std::to_string(fb.feedPosts().size())));
}

// --- locale map ------------------------------------------------------------------------

Reply localeMap(Model& m, const Request& r, const oauth::Verdict&) {
    recordPage(m, r);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    // Pairs a device locale with the network's own. A bare "fr" maps to "fr_FR", while other bare
    // languages such as "de" have no entry.
    for (const auto& [device, fbt] :
         {std::pair{"en_US", "en_US"}, std::pair{"en_GB", "en_GB"}, std::pair{"fr_FR", "fr_FR"},
          std::pair{"fr", "fr_FR"}, std::pair{"de_DE", "de_DE"}})
        xml += std::string("<key>") + device + "</key><dict><key>fbtLocale</key><string>" + fbt +
               "</string></dict>";
    return Reply::raw(xml + "</dict></plist>\n", "application/xml");
}

// --- table -------------------------------------------------------------------------------

const Endpoint kFanbase[] = {
    {"sn-api", "POST", "restserver.php", AuthClass::None, restApi},
    {"sn-video", "POST", "restserver.php", AuthClass::None, restVideo},
    {"api", "GET", "fbauth/get_session", AuthClass::None, sessionProxy},
    {"sn-www", "GET", "login.php", AuthClass::None, loginPage},
    {"sn-www", "POST", "login.php", AuthClass::None, loginSubmit},
    {"sn-www", "GET", "connect/prompt_permission.php", AuthClass::None, permissionPage},
    {"sn-www", "POST", "connect/prompt_permission.php", AuthClass::None, permissionPage},
    {"sn-www", "POST", "connect/prompt_feed.php", AuthClass::None, feedPage},
    {"sn-www", "GET", "translations/AppleToFbLocales.plist", AuthClass::None, localeMap},
};

}  // namespace

// The span refers to the static table above, so it stays valid for as long as the program runs.
std::span<const Endpoint> fanbaseEndpoints() {
    return kFanbase;
}

}  // namespace testserver
