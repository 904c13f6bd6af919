#pragma once
// A one-off answer scripted by text, as testserver-run's command line gives
// it: "METHOD:PATH@AFTER" picks the one request of that method and path
// (a Match pattern) that follows the first AFTER ones, which the endpoint
// answers as usual; the rest pass again after it. What that request gets:
//   hang                  held until the server stops (--hang);
//   maintenance           450 with a server interruption notice (--refuse …=maintenance);
//   error                 500, no body (--refuse …=error);
//   extended-credentials  430 naming both networks' credentials (--refuse …=extended-credentials).
//
//   parseOneOffRule("GET:client_applications/@me/leaderboards.xml@1", "maintenance")
//
// Main thread of the caller; install() scripts the server's rule book (which
// is thread-safe).
#include <optional>
#include <string>

#include "tools/testserver/TestServer.h"

namespace testserver {

struct OneOffRule {
    enum class Answer { Hang, Maintenance, Error, ExtendedCredentials };
    std::string method;  // GET, POST, PUT or DELETE
    std::string path;
    int after = 0;
    Answer answer = Answer::Hang;

    Match match() const;
    // The rules: the first AFTER pass, the next one answers, the rest pass.
    void install(TestServer& server) const;
};

// The maintenance notice's text, as the 450 carries it.
inline constexpr const char* kMaintenanceNotice =
    "ZaruZudiv is down for scheduled maintenance. Please try again in an hour.";

// None for a malformed target (no method, no path, no "@AFTER", a negative
// AFTER, an unknown method) or an unknown answer name.
std::optional<OneOffRule> parseOneOffRule(const std::string& target, const std::string& answer);

}  // namespace testserver
