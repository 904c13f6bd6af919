/*
 * Keeps two separate stores behind one mutex. Users' blobs go in through put, which enforces the
 * size limit and quota, and come out through get and keys. Uploads take two steps: issueTicket
 * records a ticket under its object key, and redeem checks a form against it, stores the file and
 * removes the ticket. Uploaded files do not count towards a user's quota.
 */
#include "tools/testserver/CloudBlobs.h"

namespace testserver {

std::string faceUrlFromHost(const std::string& apiHost, const std::string& face, const std::string& path) {
    const size_t dot = apiHost.find('.');
    const std::string rest = dot == std::string::npos ? apiHost : apiHost.substr(dot);
    return "https://" + face + rest + "/" + path;
}

CloudBlobs::Store CloudBlobs::put(int userId, const std::string& key, std::string bytes) {
    std::lock_guard<std::mutex> g(mutex_);
    UserBlobs& user = users_[userId];
    auto it = user.blobs.find(key);
    // The old blob's size is given back before the quota test. With a quota of 100 and 90 in use,
    // replacing 30 bytes by 40 gives 90 - 30 + 40 = 100, which fits.
    const size_t replaced = it == user.blobs.end() ? 0 : it->second.size();
    if (bytes.size() > kMaxBlobBytes || user.bytes - replaced + bytes.size() > quota_)
        return Store::OverQuota;
    // The size must be taken before bytes is moved from below. Likewise the key joins the order
    // while `it` still tells whether it is new, so a replaced blob keeps its place.
    user.bytes = user.bytes - replaced + bytes.size();
    if (it == user.blobs.end()) user.order.push_back(key);
    user.blobs[key] = std::move(bytes);
    return Store::Stored;
}

std::optional<std::string> CloudBlobs::get(int userId, const std::string& key) {
    std::lock_guard<std::mutex> g(mutex_);
    auto user = users_.find(userId);
    if (user == users_.end()) return std::nullopt;
    auto it = user->second.blobs.find(key);
    if (it == user->second.blobs.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> CloudBlobs::keys(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    auto user = users_.find(userId);
    return user == users_.end() ? std::vector<std::string>{} : user->second.order;
}

// Removes nothing already stored; a lower quota only makes later puts fail until their resulting
// total fits.
void CloudBlobs::setQuota(size_t bytesPerUser) {
    std::lock_guard<std::mutex> g(mutex_);
    quota_ = bytesPerUser;
}

UploadTicket CloudBlobs::issueTicket(const std::string& apiHost, const std::string& objectKey, int64_t now) {
    std::lock_guard<std::mutex> g(mutex_);
    // The serial makes each ticket's policy and signature differ, so a newer ticket for the same
    // key replaces the older one and its fields no longer match.
    const std::string serial = std::to_string(++ticketSerial_);
    UploadTicket t;
    t.action = faceUrlFromHost(apiHost, "blob", "uploads");
    t.key = objectKey;
    t.accessKeyId = "TESTACCESSKEY";
    t.acl = "public-read";
    t.policy = "policy-" + serial + "-" + objectKey;
    t.signature = "signature-" + serial;
    t.expiresAt = now + kTicketLifetime;
    tickets_[objectKey] = t;
    return t;
}

// Each failed check returns with the ticket still in place, so a corrected upload can use it until
// it expires.
std::optional<std::string> CloudBlobs::redeem(const Request& upload, int64_t now, std::string& problem) {
    const Part* keyPart = upload.part("key");
    if (!keyPart) {
        problem = "no key field";
        return std::nullopt;
    }
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tickets_.find(keyPart->bytes);
    if (it == tickets_.end()) {
        problem = "no ticket for " + keyPart->bytes;
        return std::nullopt;
    }
    const UploadTicket& t = it->second;
    const std::pair<const char*, const std::string*> fields[] = {{"AWSAccessKeyId", &t.accessKeyId},
                                                                 {"acl", &t.acl},
                                                                 {"policy", &t.policy},
                                                                 {"signature", &t.signature}};
    for (const auto& [name, expected] : fields) {
        const Part* part = upload.part(name);
        if (!part || part->bytes != *expected) {
            problem = std::string("field ") + name + " differs from the ticket";
            return std::nullopt;
        }
    }
    // The expiry second itself is too late: a ticket issued at 1000 works up to 4599 and is
    // refused at 4600.
    if (now >= t.expiresAt) {
        problem = "the ticket expired";
        return std::nullopt;
    }
    const Part* file = upload.part("file");
    if (!file || !file->filename) {
        problem = "no file part";
        return std::nullopt;
    }
    uploads_[t.key] = file->bytes;
    ++uploadCount_;
    // Copied because t refers into the map entry that the erase destroys.
    const std::string key = t.key;
    tickets_.erase(it);  // a ticket is used once
    return key;
}

std::optional<std::string> CloudBlobs::uploaded(const std::string& objectKey) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = uploads_.find(objectKey);
    if (it == uploads_.end()) return std::nullopt;
    return it->second;
}

size_t CloudBlobs::uploadCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return uploadCount_;
}

}  // namespace testserver
