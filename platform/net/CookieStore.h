#pragma once
// The process's one cookie store, shared by every URL request that handles
// cookies (UrlRequest::handleCookies, on by default): cookies a response
// sets are kept and sent back with later requests to their domain and path
// (Secure ones over https only), across run loops and threads.
//
// Threads: any; the store locks itself (also while libcurl reads or writes
// it during transfers). Cookies live in memory only and end with the process.
#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct Cookie {
    std::string domain;  // without a leading dot
    bool includeSubdomains = false;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    int64_t expires = 0;  // seconds since 1970; 0 for a session cookie
    std::string name;
    std::string value;
};

class CookieStore {
public:
    static CookieStore& shared();

    std::vector<Cookie> cookies() const;
    // The cookies a request to `url` would carry.
    std::vector<Cookie> cookiesForUrl(const std::string& url) const;
    // Adds or replaces a cookie (same domain, path and name).
    void setCookie(const Cookie& cookie);
    // Removes every cookie of that name (of any domain when `domain` is empty).
    void deleteCookies(const std::string& name, const std::string& domain = {});
    void removeAll();

    // For URL loading: the libcurl share handle transfers attach to.
    void* shareHandle() const { return share_; }

private:
    CookieStore();
    void* share_;  // CURLSH*
};

}  // namespace net
