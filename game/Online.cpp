#include "game/Online.h"

#include "online/kernel/OFSettings.h"
#include "online/services/OFOfflineService.h"

namespace game {

namespace {

// Until the rest of the online client exists: achievement reports reach the
// offline store when one is open (stored, then posted when a player is
// logged in; a report that is no progress is refused there); every other
// call is accepted and dropped.
class OfflineClient : public Online {
public:
    void initialize(const ProductCredentials&) override {}
    void launchDashboard() override {}
    void postScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string& achievement, double percentComplete) override {
        if (OFOfflineService* store = OFOfflineService::sharedInstance())
            store->achievements().updateAchievement(achievement, percentComplete, true, OFDelegate(),
                                                    OFDelegate());
    }
};

Online* gStandIn = nullptr;

}  // namespace

ProductCredentials productCredentials() {
    return {OFSettings::productKey(), OFSettings::productSecret(), "Veltrano"};
}

Online& online() {
    static OfflineClient offline;
    return gStandIn ? *gStandIn : offline;
}

void setOnline(Online* standIn) {
    gStandIn = standIn;
}

}  // namespace game
