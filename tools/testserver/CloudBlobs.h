#pragma once
// The state behind the cloud-store and blob-host endpoints
// (endpoints/Blobs.cpp): each user's stored blobs by key, in the order first
// stored, with a per-user quota; and the upload tickets the API hands out for
// the blob host, each a set of form fields that an upload must repeat
// exactly before it expires.
//
// Threads: any; every member takes the object's own lock. Held by the Model.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/testserver/Message.h"

namespace testserver {

// The upload instructions of one blob ("blob_upload_parameters").
struct UploadTicket {
    std::string action;  // absolute URL on the blob host
    std::string key;     // the object's name on the blob host
    std::string accessKeyId;
    std::string acl;
    std::string policy;
    std::string signature;
    int64_t expiresAt = 0;  // model time
};

class CloudBlobs {
public:
    static constexpr size_t kMaxBlobBytes = 262144;
    static constexpr int64_t kTicketLifetime = 3600;

    enum class Store { Stored, OverQuota };
    // Stores (or replaces) a user's blob; a blob over kMaxBlobBytes or one
    // that would take the user past the quota is refused.
    Store put(int userId, const std::string& key, std::string bytes);
    std::optional<std::string> get(int userId, const std::string& key);
    std::vector<std::string> keys(int userId);
    void setQuota(size_t bytesPerUser);

    // A ticket for one object, its action on the blob host of the authority
    // `apiHost` ("api.zz.test:PORT").
    UploadTicket issueTicket(const std::string& apiHost, const std::string& objectKey, int64_t now);
    // Checks an upload to the blob host against the ticket its "key" field
    // names: every field equal, not expired, a file part present. Answers the
    // stored object's key, or nullopt with the reason in `problem`.
    std::optional<std::string> redeem(const Request& upload, int64_t now, std::string& problem);
    // Objects uploaded to the blob host: key → bytes.
    std::optional<std::string> uploaded(const std::string& objectKey);
    size_t uploadCount();

private:
    struct UserBlobs {
        std::vector<std::string> order;
        std::map<std::string, std::string> blobs;
        size_t bytes = 0;
    };
    std::mutex mutex_;
    std::map<int, UserBlobs> users_;
    size_t quota_ = 4u << 20;
    std::map<std::string, UploadTicket> tickets_;  // by object key
    std::map<std::string, std::string> uploads_;   // object key → bytes
    size_t uploadCount_ = 0;
    uint64_t ticketSerial_ = 0;
};

// The URL of `path` on another face of the same server, from the authority
// a request arrived on ("api.zz.test:PORT" → "https://blob.zz.test:PORT/path").
std::string faceUrlFromHost(const std::string& apiHost, const std::string& face, const std::string& path);

}  // namespace testserver
