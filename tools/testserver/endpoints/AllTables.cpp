#include "tools/testserver/Endpoints.h"

namespace testserver {

std::vector<std::span<const Endpoint>> allEndpointTables() {
    return {
        coreEndpoints(), socialEndpoints(), accountEndpoints(), achievementEndpoints(), messagingEndpoints(),
    };
}

}  // namespace testserver
