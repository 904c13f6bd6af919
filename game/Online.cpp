#include "game/Online.h"

#include <cstdlib>

namespace game {

namespace {

// Until the online client exists: every call is accepted and dropped.
class OfflineClient : public Online {
public:
    void initialize(const ProductCredentials&) override {}
    void launchDashboard() override {}
    void postScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, double) override {}
};

Online* gStandIn = nullptr;

std::string setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

ProductCredentials productCredentials() {
    return {setting("VARNOTREK_PRODUCT_KEY", "Qm4Lw8Zt2Hc7Rk5Vn3Xb1"),
            setting("VARNOTREK_PRODUCT_SECRET", "Pd6Sx2Gf9Jq4Wy8Nc3Bv7Kh1Mz5Tr0Le6Ua2Io9Yg"), "Veltrano"};
}

Online& online() {
    static OfflineClient offline;
    return gStandIn ? *gStandIn : offline;
}

void setOnline(Online* standIn) {
    gStandIn = standIn;
}

}  // namespace game
