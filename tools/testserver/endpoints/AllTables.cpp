#include "tools/testserver/Endpoints.h"

namespace testserver {

std::vector<std::span<const Endpoint>> allEndpointTables() {
    return {
        coreEndpoints(),
        achievementEndpoints(),
        userEndpoints(),
        messagingEndpoints(),
        socialEndpoints(),
        accountEndpoints(),
    };
}

}  // namespace testserver
