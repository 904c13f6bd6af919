#include "tools/testserver/Endpoints.h"

namespace testserver {

std::vector<std::span<const Endpoint>> allEndpointTables() {
    // One line per area, so that areas added at once merge cleanly.
    // clang-format off
    return {
        coreEndpoints(),
        blobEndpoints(),
        highScoreEndpoints(),
        achievementEndpoints(),
        userEndpoints(),
        messagingEndpoints(),
        socialEndpoints(),
        discoveryEndpoints(),
        accountEndpoints(),
        fanbaseEndpoints(),
    };
    // clang-format on
}

}  // namespace testserver
