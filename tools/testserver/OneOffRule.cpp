/*
 * Turns a target and an answer name into a OneOffRule, and scripts it on a server as two or three
 * rules sharing one match. parseOneOffRule() gives none at the first bad piece, so a rule it
 * returns has a known method and a path.
 */
#include "tools/testserver/OneOffRule.h"

#include <cstdlib>

namespace testserver {

// Any method other than the first three is taken as DELETE; the parser lets only these four
// through.
Match OneOffRule::match() const {
    return method == "GET"    ? get(path)
           : method == "POST" ? post(path)
           : method == "PUT"  ? put(path)
                              : del(path);
}

void OneOffRule::install(TestServer& server) const {
    // The newest live rule wins: added in reverse of the order they apply.
    server.on(match()).passThrough();
    // With AFTER 2, the last rule added passes requests 1 and 2 and is spent, this one answers
    // request 3, and the first rule passes the rest.
    Rule& once = server.on(match()).times(1);
    switch (answer) {
        case Answer::Hang:
            once.hang();
            break;
        case Answer::Maintenance:
            once.reply(Reply::maintenance("<server_interruption_notice>" + std::string(kMaintenanceNotice) +
                                          "</server_interruption_notice>"));
            break;
        case Answer::Error:
            once.reply(Reply::status(500));
            break;
        case Answer::ExtendedCredentials:
            once.reply(Reply::extendedCredentials({"FbauthCredential", "TwitterCredential"}));
            break;
    }
    if (after > 0) server.on(match()).times(after).passThrough();
}

std::optional<OneOffRule> parseOneOffRule(const std::string& target, const std::string& answer) {
    const size_t colon = target.find(':');
    // The last '@', since a path may hold one itself, as in
    // "client_applications/@me/leaderboards.xml@1".
    const size_t at = target.rfind('@');
    if (colon == std::string::npos || at == std::string::npos || at < colon) return std::nullopt;
    const std::string afterText = target.substr(at + 1);
    char* end = nullptr;
    const long after = std::strtol(afterText.c_str(), &end, 10);
    // The empty text needs its own test, as strtol would read it as 0. Trailing text as in "1x"
    // stops `end` early, and the upper limit keeps the cast to int in range.
    if (afterText.empty() || *end != '\0' || after < 0 || after > 1000000) return std::nullopt;
    OneOffRule rule{target.substr(0, colon), target.substr(colon + 1, at - colon - 1), int(after)};
    const bool knownMethod =
        rule.method == "GET" || rule.method == "POST" || rule.method == "PUT" || rule.method == "DELETE";
    if (!knownMethod || rule.path.empty()) return std::nullopt;
    if (answer == "hang")
        rule.answer = OneOffRule::Answer::Hang;
    else if (answer == "maintenance")
        rule.answer = OneOffRule::Answer::Maintenance;
    else if (answer == "error")
        rule.answer = OneOffRule::Answer::Error;
    else if (answer == "extended-credentials")
        rule.answer = OneOffRule::Answer::ExtendedCredentials;
    else
        return std::nullopt;
    return rule;
}

}  // namespace testserver
