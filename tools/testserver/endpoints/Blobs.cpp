// Cloud storage on the API face (POST /cloud_stores, GET cloud_stores/<key>.blob,
// GET cloud_stores.xml) and uploads to the blob host (POST uploads, checked
// against the ticket the API handed out; stored objects are then served as
// files of the blob face).
#include "tools/testserver/CloudBlobs.h"
#include "tools/testserver/Endpoints.h"

namespace testserver {

namespace {

// The suffix exists in request paths alone: storeBlob and listBlobs use the bare key, and
// fetchBlob strips the suffix before its lookup.
constexpr std::string_view kBlobSuffix = ".blob";

// Both parts must be present before the store is touched. put() reports a full quota as a value,
// which becomes a 507, so the client can tell it from a malformed request (422).
Reply storeBlob(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string* key = r.param("key");
    const Part* blob = r.part("blob");
    if (!key || !blob) return Reply::status(422, "key and blob are required\n");
    const int user = m.userForAccessToken(v.token).value_or(0);
    if (m.cloudBlobs().put(user, *key, blob->bytes) == CloudBlobs::Store::OverQuota)
        return Reply::status(507, "Insufficient Storage\n");
    return Reply::xml("<resources/>");
}

Reply fetchBlob(Model& m, const Request& r, const oauth::Verdict& v) {
    std::string name = r.path.substr(r.path.rfind('/') + 1);
    // Comparing with <= also refuses a bare ".blob", which would leave an empty key. "save1.blob"
    // has 10 characters and is cut to the 5 of "save1".
    if (name.size() <= kBlobSuffix.size() || name.substr(name.size() - kBlobSuffix.size()) != kBlobSuffix)
        return Reply::status(404);
    name.resize(name.size() - kBlobSuffix.size());
    auto bytes = m.cloudBlobs().get(m.userForAccessToken(v.token).value_or(0), name);
    return bytes ? Reply::raw(std::move(*bytes)) : Reply::status(404);
}

Reply listBlobs(Model& m, const Request&, const oauth::Verdict& v) {
    const int user = m.userForAccessToken(v.token).value_or(0);
    std::string body = "<resources>";
    for (const std::string& key : m.cloudBlobs().keys(user))
        body += "<cloud_store>" + xmlElement("user_id", std::to_string(user)) + xmlElement("key", key) +
                "</cloud_store>";
    return Reply::xml(body + "</resources>");
}

// Needs no access token, as the ticket in the request decides. redeem() either yields the object's
// key or fills `problem`, which becomes the text of the 403.
Reply uploadToBlobHost(Model& m, const Request& r, const oauth::Verdict&) {
    std::string problem;
    auto key = m.cloudBlobs().redeem(r, m.now(), problem);
    if (!key) return Reply::status(403, problem + "\n");
    // Must follow a successful redeem(), because the result of uploaded() is dereferenced without
    // a check. Publishing under the same key makes the object readable on the blob face.
    m.putFile("blob", *key, Reply::raw(*m.cloudBlobs().uploaded(*key)));
    return Reply::status(204);
}

const Endpoint kBlobs[] = {
    {"api", "POST", "cloud_stores", AuthClass::Token, storeBlob},
    {"api", "GET", "cloud_stores.xml", AuthClass::Token, listBlobs},
    {"api", "GET", "cloud_stores/*", AuthClass::Token, fetchBlob},
    {"blob", "POST", "uploads", AuthClass::None, uploadToBlobHost},
};

}  // namespace

std::span<const Endpoint> blobEndpoints() {
    return kBlobs;
}

}  // namespace testserver
