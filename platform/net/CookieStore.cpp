// The store is libcurl's cookie engine behind a share handle: transfers that
// attach to it parse Set-Cookie and send Cookie themselves. Reading and
// editing go through a private easy handle attached to the same share.
#include "platform/net/CookieStore.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sstream>

#include "platform/core/Exception.h"

namespace net {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// A static inside the function is built on first use, and the language makes that safe when
// several threads arrive at once.
std::mutex& shareMutex() {
    static std::mutex m;
    return m;
}

// libcurl calls this pair around its use of the shared data. Only cookies are shared, so one mutex
// is enough and the kind of data is ignored. The mutex is not recursive.
void lockShare(CURL*, curl_lock_data, curl_lock_access, void*) {
    shareMutex().lock();
}
void unlockShare(CURL*, curl_lock_data, void*) {
    shareMutex().unlock();
}

// A Netscape cookie-file line, as libcurl reads and writes them.
std::string toLine(const Cookie& c) {
    // An HttpOnly cookie for example.com and its subdomains starts with "#HttpOnly_.example.com",
    // then TRUE. fromLine takes the two prefixes off in the same order.
    std::string domain =
        (c.httpOnly ? std::string(kHttpOnlyPrefix) : "") + (c.includeSubdomains ? "." : "") + c.domain;
    return domain + "\t" + (c.includeSubdomains ? "TRUE" : "FALSE") + "\t" + c.path + "\t" +
           (c.secure ? "TRUE" : "FALSE") + "\t" + std::to_string(c.expires) + "\t" + c.name + "\t" + c.value;
}

// Returns false and leaves the cookie untouched when the line does not have the right number of
// fields.
bool fromLine(std::string_view line, Cookie* c) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in{std::string(line)};
    while (std::getline(in, field, '\t')) fields.push_back(field);
    // getline gives no last field when the line ends in a tab, so a cookie with an empty value
    // yields six fields instead of seven.
    if (fields.size() == 6) fields.emplace_back();  // an empty value
    if (fields.size() != 7) return false;
    std::string domain = fields[0];
    c->httpOnly = domain.rfind(kHttpOnlyPrefix, 0) == 0;
    if (c->httpOnly) domain.erase(0, kHttpOnlyPrefix.size());
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    c->domain = domain;
    c->includeSubdomains = fields[1] == "TRUE";
    c->path = fields[2];
    c->secure = fields[3] == "TRUE";
    c->expires = std::strtoll(fields[4].c_str(), nullptr, 10);
    c->name = fields[5];
    c->value = fields[6];
    return true;
}

// An easy handle on the share, for reading and editing the list.
class Editor {
public:
    explicit Editor(void* share) : easy_(curl_easy_init()) {
        if (!easy_) core::fatal("libcurl: no easy handle for the cookie store");
        curl_easy_setopt(easy_, CURLOPT_SHARE, static_cast<CURLSH*>(share));
        // Setting this option turns on the cookie engine of the handle.
        curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
    }
    // The cookies live in the share, not in this handle, so an Editor can be a short-lived
    // temporary.
    ~Editor() { curl_easy_cleanup(easy_); }
    std::vector<Cookie> list() const {
        std::vector<Cookie> out;
        // libcurl allocates the list and the caller frees it. It stays null when there are no
        // cookies, and the loop then does nothing.
        curl_slist* lines = nullptr;
        curl_easy_getinfo(easy_, CURLINFO_COOKIELIST, &lines);
        for (curl_slist* l = lines; l; l = l->next) {
            Cookie c;
            if (fromLine(l->data, &c)) out.push_back(std::move(c));
        }
        curl_slist_free_all(lines);
        return out;
    }
    // The text is either a cookie line from toLine or the command "ALL", which erases every
    // cookie.
    void command(const std::string& text) { curl_easy_setopt(easy_, CURLOPT_COOKIELIST, text.c_str()); }

private:
    CURL* easy_;
};

bool domainMatches(const Cookie& c, const std::string& host) {
    if (strcasecmp(c.domain.c_str(), host.c_str()) == 0) return true;
    if (!c.includeSubdomains || host.size() <= c.domain.size()) return false;
    const std::string tail = host.substr(host.size() - c.domain.size());
    return host[host.size() - c.domain.size() - 1] == '.' && strcasecmp(tail.c_str(), c.domain.c_str()) == 0;
}

bool pathMatches(const std::string& cookiePath, const std::string& path) {
    if (cookiePath.empty() || cookiePath == "/") return true;
    if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    // A cookie path /foo matches /foo and /foo/bar but not /foobar: the prefix must end at a slash
    // or at the end of the path.
    return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

}  // namespace

CookieStore& CookieStore::shared() {
    static CookieStore* store = new CookieStore;  // lives as long as the process
    return *store;
}

CookieStore::CookieStore() {
    static std::once_flag once;
    // libcurl's global setup has to come before its other calls, and once per process is enough.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURLSH* share = curl_share_init();
    if (!share) core::fatal("libcurl: no share handle for the cookie store");
    // The lock functions are in place before the handle is published, so no transfer uses the
    // share without them.
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlockShare);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    share_ = share;
}

std::vector<Cookie> CookieStore::cookies() const {
    return Editor(share_).list();
}

std::vector<Cookie> CookieStore::cookiesForUrl(const std::string& url) const {
    std::vector<Cookie> out;
    CURLU* u = curl_url();
    // These start as null because the chain below stops at the first failure, and curl_free
    // accepts null for the parts never fetched.
    char *scheme = nullptr, *host = nullptr, *path = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
        const bool https = strcasecmp(scheme, "https") == 0;
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        // Secure cookies need https. An expiry of 0 marks a session cookie, which always passes;
        // one equal to the current second counts as expired.
        for (Cookie& c : cookies())
            if (domainMatches(c, host) && pathMatches(c.path, path) && (https || !c.secure) &&
                (c.expires == 0 || c.expires > now))
                out.push_back(std::move(c));
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(path);
    curl_url_cleanup(u);
    return out;
}

void CookieStore::setCookie(const Cookie& cookie) {
    Editor(share_).command(toLine(cookie));
}

void CookieStore::deleteCookies(const std::string& name, const std::string& domain) {
    Editor editor(share_);
    std::vector<Cookie> keep;
    for (Cookie& c : editor.list())
        if (c.name != name || (!domain.empty() && strcasecmp(c.domain.c_str(), domain.c_str()) != 0))
            keep.push_back(std::move(c));
    // The cookies to keep are already copied out, so the list is emptied and then refilled from
    // them.
    editor.command("ALL");
    for (const Cookie& c : keep) editor.command(toLine(c));
}

void CookieStore::removeAll() {
    Editor(share_).command("ALL");
}

}  // namespace net
