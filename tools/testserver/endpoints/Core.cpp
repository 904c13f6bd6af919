/*
 * Routes the API face's bootstrap, OAuth, activity, location and presence requests to the Model,
 * which does all the work. The lambdas only fit Model methods to the common handler signature,
 * dropping the verdict where the method takes the request alone. The OAuth rows follow the
 * three-legged order: a request token, the authorize page, then an access token, which must be
 * asked for with the request token.
 */
#include "tools/testserver/Endpoints.h"

namespace testserver {

namespace {

const Endpoint kCore[] = {
    {"api", "POST", "bootstrap.xml", AuthClass::Consumer,
     [](Model& m, const Request& r, const oauth::Verdict& v) { return m.bootstrap(r, v); }},
    {"api", "GET", "oauth/request_token", AuthClass::Consumer,
     [](Model& m, const Request& r, const oauth::Verdict&) { return m.requestToken(r); }},
    {"api", "GET", "oauth/access_token", AuthClass::RequestToken,
     [](Model& m, const Request& r, const oauth::Verdict& v) { return m.accessToken(r, v); }},
    {"api", "GET", "oauth/authorize", AuthClass::None,
     [](Model& m, const Request& r, const oauth::Verdict&) { return m.authorizePage(r); }},
    {"api", "GET", "users/@me/activities.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) { return m.activities(r, v); }},
    {"api", "POST", "users/@me/set_location.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict&) { return m.setLocation(r); }},
    {"api", "POST", "presence/queue.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) { return m.presenceQueue(r, v); }},
};

}  // namespace

std::span<const Endpoint> coreEndpoints() {
    return kCore;
}

}  // namespace testserver
