#include "tools/testserver/Endpoints.h"

#include "tools/testserver/endpoints/EndpointHelpers.h"

#include <cstdlib>
#include <string>
#include <vector>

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
                      m.social().lastPlayedFields(id) +
                      field("gamer_score", std::to_string(m.social().totalGamerscore(id))) +
                      "</user></resources>");
}

// The e-mail credential of the caller ("me" or "@me"), never with its
// secret fields; none for a player who has no e-mail sign-in; another
// player's is not told (422).
Reply emailCredential(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string who = endpoints::pathSegment(r, 1);
    if (who != "me" && who != "@me") return Reply::status(422);
    const int id = m.userForAccessToken(v.token).value_or(0);
    const std::optional<std::string> email = m.account().emailOf(id);
    if (!email) return Reply::xml("<resources></resources>");
    return Reply::xml("<resources><http_basic_credential>" + field("id", std::to_string(id)) +
                      field("user_id", std::to_string(id)) + field("email", *email) +
                      field("verified", "true") + "</http_basic_credential></resources>");
}

bool flagOn(const Request& r, const char* name) {
    const std::string* v = r.param(name);
    return v && (*v == "1" || *v == "true");
}

// users_credentials: the caller's credentials in one section, the e-mail one
// (always linked) and both social networks, linked or not as AccountState
// says; "only_include_linked_credentials" keeps the linked ones,
// "only_include_not_linked_credentials" the others.
Reply credentialIndex(Model& m, const Request& r, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    const bool onlyLinked = flagOn(r, "only_include_linked_credentials");
    const bool onlyNotLinked = flagOn(r, "only_include_not_linked_credentials");
    std::string rows;
    int serial = 0;
    for (const char* type : {"http_basic", "fbauth", "twitter"}) {
        ++serial;
        const bool linked = std::string(type) == "http_basic" || m.account().isCredentialLinked(id, type);
        if ((onlyLinked && !linked) || (onlyNotLinked && linked)) continue;
        rows += "<users_credential>" + field("id", std::to_string(id * 10 + serial)) +
                field("credential_type", type) + field("is_linked", linked ? "true" : "false") +
                "</users_credential>";
    }
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections><resource_section>" +
                      field("name", "Credentials") + "<resources>" + rows +
                      "</resources></resource_section></resource_sections>");
}

// users_credentials/import_friends: recorded for a linked network
// ("credential_name"); 422 for one the caller has not linked.
Reply importFriends(Model& m, const Request& r, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    const std::string* type = r.param("credential_name");
    if (!type || !m.account().isCredentialLinked(id, *type)) return Reply::status(422);
    m.account().addFriendImport(id, *type);
    return Reply::xml("<resources/>");
}

// --- profile pictures --------------------------------------------------------------------------

// profile_picture: the caller's own picture ("http_basic", linked) and both
// networks, each with its picture's address (none for a network not linked,
// nor for the own picture while it is the default icon) and its stamp.
Reply profilePictureCredentials(Model& m, const Request&, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    const std::string base = "pictures/" + std::to_string(id) + "/";
    std::string rows;
    for (const char* type : {"http_basic", "fbauth", "twitter"}) {
        const bool own = std::string(type) == "http_basic";
        const bool linked = own || m.account().isCredentialLinked(id, type);
        const std::string stamp = m.pictures().stamp(id, type);
        std::string url;
        if (own) {
            const auto upload = m.pictures().lastUpload(id);
            if (upload && !upload->jpeg.empty()) url = base + "upload.jpg?" + stamp;
        } else if (linked) {
            url = base + type + ".jpg?" + stamp;
        }
        rows += "<users_credential>" + field("credential_type", type) +
                field("is_linked", linked ? "true" : "false") + field("profile_picture_url", url) +
                field("profile_picture_updated_at", stamp) + "</users_credential>";
    }
    return Reply::xml("<resources>" + rows + "</resources>");
}

// profile_picture/select/<type>: "http_basic" takes the part
// "uploaded_profile_picture" (a JPEG file, else the default icon; any other
// file is refused with 422); a network must be linked (else 422).
Reply selectProfilePicture(Model& m, const Request& r, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    const std::string type = endpoints::pathSegment(r, 2);
    if (type == "http_basic") {
        ProfilePictures::Upload upload;
        const Part* part = r.part("uploaded_profile_picture");
        if (part && part->filename && !part->bytes.empty()) {
            const auto size = ProfilePictures::jpegSize(part->bytes);
            if (!size) return Reply::status(422, "not a JPEG picture");
            upload = {part->bytes, size->first, size->second};
        }
        m.pictures().upload(id, std::move(upload));
        return Reply::xml("<resources/>");
    }
    if ((type != "fbauth" && type != "twitter") || !m.account().isCredentialLinked(id, type))
        return Reply::status(422);
    m.pictures().setSource(id, type == "fbauth" ? "FbauthCredential" : "TwitterCredential");
    return Reply::xml("<resources/>");
}

// profile_picture/refresh: the linked networks' pictures and the own one
// are fetched again (their stamps change unless the pictures are frozen).
Reply refreshProfilePictures(Model& m, const Request&, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    std::vector<std::string> types = {"http_basic"};
    for (const char* network : {"fbauth", "twitter"})
        if (m.account().isCredentialLinked(id, network)) types.emplace_back(network);
    m.pictures().refresh(id, types);
    return Reply::xml("<resources/>");
}

// pictures/<user>/<file>: the player's uploaded picture ("upload.jpg");
// the networks' pictures are not served (404, their rows keep the default).
Reply profilePictureFile(Model& m, const Request& r, const oauth::Verdict&) {
    const int id = std::atoi(endpoints::pathSegment(r, 1).c_str());
    const auto upload = m.pictures().lastUpload(id);
    if (endpoints::pathSegment(r, 2) != "upload.jpg" || !upload || upload->jpeg.empty())
        return Reply::status(404);
    return Reply::raw(upload->jpeg, "image/jpeg");
}

// users_credentials/remove.xml (a GET, as the client sends it):
// "credential_type" FbauthCredential or TwitterCredential unlinks that
// network from the caller; 404 when it is not linked.
Reply removeCredential(Model& m, const Request& r, const oauth::Verdict& v) {
    const int id = m.userForAccessToken(v.token).value_or(0);
    const std::string* kind = r.param("credential_type");
    const char* type = !kind                          ? nullptr
                       : *kind == "FbauthCredential"  ? "fbauth"
                       : *kind == "TwitterCredential" ? "twitter"
                                                      : nullptr;
    if (!type) return Reply::status(422);
    if (!m.account().isCredentialLinked(id, type)) return Reply::status(404);
    m.account().unlinkCredential(id, type);
    return Reply::xml("<resources/>");
}

const Endpoint kUsers[] = {
    {"api", "GET", "users/:id/", AuthClass::Token, &user},
    {"api", "GET", "http_basic_credentials/:id", AuthClass::Token, &emailCredential},
    {"api", "GET", "users_credentials", AuthClass::Token, &credentialIndex},
    {"api", "GET", "users_credentials/import_friends", AuthClass::Token, &importFriends},
    {"api", "GET", "profile_picture", AuthClass::Token, &profilePictureCredentials},
    {"api", "POST", "profile_picture/select/:type", AuthClass::Token, &selectProfilePicture},
    {"api", "POST", "profile_picture/refresh", AuthClass::Token, &refreshProfilePictures},
    {"api", "GET", "pictures/:user/:file", AuthClass::None, &profilePictureFile},
    {"api", "GET", "users_credentials/remove.xml", AuthClass::Token, &removeCredential},
};

}  // namespace

std::span<const Endpoint> userEndpoints() {
    return kUsers;
}

}  // namespace testserver
