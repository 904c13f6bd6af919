#include "tools/testserver/Endpoints.h"

#include <cstdlib>
#include <string>

namespace testserver {

namespace {

std::string field(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + xmlEscape(value) + "</" + name + ">";
}

// The id segment of "users/<id>/" (0 when it is not a number).
int idSegment(const Request& r) {
    const std::string& path = r.path;
    size_t start = path.find("users/");
    if (start == std::string::npos) return 0;
    start += 6;
    return std::atoi(path.substr(start, path.find('/', start) - start).c_str());
}

Reply user(Model& m, const Request& r, const oauth::Verdict&) {
    const int id = idSegment(r);
    std::optional<std::string> name = m.userName(id);
    if (!name) return Reply::status(404);
    return Reply::xml("<resources><user>" + field("id", std::to_string(id)) + field("name", *name) +
                      "</user></resources>");
}

// The e-mail credential of the caller, never with its secret fields.
Reply emailCredential(Model& m, const Request&, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    return Reply::xml("<resources><http_basic_credential>" + field("id", std::to_string(id)) +
                      field("user_id", std::to_string(id)) +
                      field("email", "player" + std::to_string(id) + "@zz.test") + field("verified", "true") +
                      "</http_basic_credential></resources>");
}

const Endpoint kUsers[] = {
    {"api", "GET", "users/:id/", AuthClass::Token, &user},
    {"api", "GET", "http_basic_credentials/@me.xml", AuthClass::Token, &emailCredential},
};

}  // namespace

std::span<const Endpoint> userEndpoints() {
    return kUsers;
}

}  // namespace testserver
