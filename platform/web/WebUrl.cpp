/*
 * Splits, resolves and inspects URL text with plain string work and no shared state. resolveUrl()
 * breaks base and reference into UrlParts, picks each part from one or the other, removes the dot
 * segments from the path and joins the result again. urlScheme() underlies the splitting, the host
 * lookup and the scheme checks. Schemes and hosts come out in lower case, so the checks compare
 * them with plain ==.
 */
#include "platform/web/WebUrl.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>

#include "platform/web/AsciiText.h"

namespace web {

namespace {

// The parts of a URL reference (RFC 3986 section 3); absent parts are empty
// and flagged.
struct UrlParts {
    std::string scheme, authority, path, query, fragment;
    bool hasAuthority = false, hasQuery = false, hasFragment = false;
};

UrlParts splitUrl(std::string_view url) {
    UrlParts p;
    // The fragment is cut first, then the query, because a '?' may stand inside a fragment and a
    // ':' or '/' inside a query: "a#b?c" has no query.
    if (const size_t hash = url.find('#'); hash != std::string_view::npos) {
        p.fragment = url.substr(hash + 1);
        p.hasFragment = true;
        url = url.substr(0, hash);
    }
    if (const size_t q = url.find('?'); q != std::string_view::npos) {
        p.query = url.substr(q + 1);
        p.hasQuery = true;
        url = url.substr(0, q);
    }
    p.scheme = urlScheme(url);
    // The scheme was only lowercased, so its length still fits the original text; the extra 1 is
    // the colon.
    if (!p.scheme.empty()) url.remove_prefix(p.scheme.size() + 1);
    if (url.substr(0, 2) == "//") {
        url.remove_prefix(2);
        const size_t slash = url.find('/');
        p.authority = url.substr(0, slash);
        p.hasAuthority = true;
        // substr() throws for a start past the end, so a missing slash is handled apart and leaves
        // the path empty.
        url = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
    }
    p.path = url;
    return p;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view in) {
    // For "/a/b/../c" out grows to "/a/b", the ".." cuts it back to "/a", and "/c" makes it
    // "/a/c".
    std::string out;
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            // Two of the three characters go; the second slash stays as the start of the next
            // segment.
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            const size_t last = out.rfind('/');
            // A ".." with nothing left to drop leaves out empty, so "/../a" becomes "/a".
            out.resize(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // A leading slash belongs to its segment, so the search skips it; n is then at least 1
            // and the loop ends.
            const size_t next = in.find('/', in.front() == '/' ? 1 : 0);
            const size_t n = next == std::string_view::npos ? in.size() : next;
            out.append(in.substr(0, n));
            in.remove_prefix(n);
        }
    }
    return out;
}

std::string joinedUrl(const UrlParts& p) {
    std::string out;
    if (!p.scheme.empty()) out += p.scheme + ":";
    if (p.hasAuthority) out += "//" + p.authority;
    out += p.path;
    // The flag decides, not the text, so a bare "?" at the end of a reference survives.
    if (p.hasQuery) out += "?" + p.query;
    if (p.hasFragment) out += "#" + p.fragment;
    return out;
}

}  // namespace

std::string resolveUrl(std::string_view base, std::string_view reference) {
    if (!urlScheme(reference).empty() || base.empty()) return std::string(reference);
    const UrlParts b = splitUrl(base);
    UrlParts r = splitUrl(reference);
    UrlParts t;
    t.scheme = b.scheme;
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    if (r.hasAuthority) {
        t.hasAuthority = true;
        t.authority = r.authority;
        t.path = removeDotSegments(r.path);
        t.hasQuery = r.hasQuery;
        t.query = r.query;
        return joinedUrl(t);
    }
    t.hasAuthority = b.hasAuthority;
    t.authority = b.authority;
    // "#f" keeps the base's path and query, "?q" keeps its path alone.
    if (r.path.empty()) {
        t.path = b.path;
        t.hasQuery = r.hasQuery || b.hasQuery;
        t.query = r.hasQuery ? r.query : b.query;
        return joinedUrl(t);
    }
    t.hasQuery = r.hasQuery;
    t.query = r.query;
    if (r.path.front() == '/') {
        t.path = removeDotSegments(r.path);
    } else {
        // Merge (5.2.3): the base's path up to its last "/", or "/" under an empty one.
        std::string merged;
        if (b.hasAuthority && b.path.empty())
            merged = "/" + r.path;
        else
            merged = b.path.substr(0, b.path.rfind('/') + 1) + r.path;
        t.path = removeDotSegments(merged);
    }
    return joinedUrl(t);
}

std::string urlScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Digits and "+-." count from the second character on. "/a:b" fails at its slash, so a
        // colon later in a path makes no scheme.
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    return asciiLowercase(url.substr(0, colon));
}

std::string urlHost(std::string_view url) {
    const std::string scheme = urlScheme(url);
    std::string_view rest = url.substr(scheme.empty() ? 0 : scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return {};
    rest.remove_prefix(2);
    // The authority ends at the first of "/?#" before the '@' is looked for, so an '@' in the path
    // does not count. "//u:p@H:80/x" gives "h".
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {  // an IPv6 literal keeps its colons
        const size_t close = authority.find(']');
        return asciiLowercase(
            authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    }
    return asciiLowercase(authority.substr(0, authority.find(':')));
}

bool isHttpUrl(std::string_view url) {
    const std::string scheme = urlScheme(url);
    return (scheme == "http" || scheme == "https") && !urlHost(url).empty();
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost") return true;
    // inet_pton() needs a terminated string, which a string_view does not promise.
    std::string address(host);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        in6_addr v6{};
        return inet_pton(AF_INET6, address.substr(1, address.size() - 2).c_str(), &v6) == 1 &&
               IN6_IS_ADDR_LOOPBACK(&v6);
    }
    in_addr v4{};
    // In host order the first number of the address is the top byte: 0x7f000001 shifted right by
    // 24 is 127.
    return inet_pton(AF_INET, address.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool isSecureOrLoopbackUrl(std::string_view url) {
    const std::string scheme = urlScheme(url);
    const std::string host = urlHost(url);
    if (host.empty()) return false;
    return scheme == "https" || (scheme == "http" && isLoopbackHost(host));
}

}  // namespace web
