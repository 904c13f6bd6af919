#pragma once
// The one picture download of the client: the dashboard's image view and
// the records' own icon downloads (invite definitions, invites) fetch
// through it. An "http(s)://" address (or one starting "www", fetched over
// http) goes to its host; any other text without a scheme is a path on the
// API server, fetched through the provider's HTTP service; anything else
// (a "name:" scheme, an empty text) is never fetched and fails at once.
//
// start(): `done` hears the bytes of a 2xx answer with a body, or nothing
// (an empty body, another status, a failed connection). The answer holds
// the download: releasing it cancels the request and `done` is not called.
// Whether the bytes are a picture is for the caller to decide.
//
// getPicture(): the same through the client's image cache: bytes stored for
// the address (under their own key, beside the image view's decoded image
// of the same address) are handed over at once, and a download's bytes are
// stored for the next asker.
//
// Main thread (the HTTP service reports on the main run loop).
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace OFPictureDownload {

using Done = std::function<void(std::optional<std::string> bytes)>;

// The address fetched for `url` when it goes to its own host.
std::optional<std::string> downloadUrlFor(const std::string& url);
// The API path fetched for `url` when it goes to the API server.
std::optional<std::string> apiPathFor(const std::string& url);

core::Ref<core::Object> start(const std::string& url, Done done);
core::Ref<core::Object> getPicture(const std::string& url, Done done);

// The cache key of the picture bytes of `url`.
std::string cacheKey(const std::string& url);

}  // namespace OFPictureDownload
