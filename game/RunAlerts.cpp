#include "game/RunAlerts.h"

#include <cstdio>

#include "game/RunAlertViews.h"

namespace game {

namespace {

RunAlerts* gAlertsStandIn = nullptr;

}  // namespace

std::string nameEntryMessage(int32_t km) {
    char text[96];
    std::snprintf(text, sizeof text, "Your Score is %d Kms.\n\nPlease Enter Your Name\n\n", km);
    return text;
}

std::string gameOverMessage(int32_t km, int32_t shortfall) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Your Score Is  %d Kms,\n\nYou Were Just %d Kilometers Away To Reach The Top Scorers' List",
                  km, shortfall);
    return text;
}

RunAlerts& runAlerts() {
    static RunAlertViews views;
    return gAlertsStandIn ? *gAlertsStandIn : views;
}

void setRunAlerts(RunAlerts* standIn) {
    gAlertsStandIn = standIn;
}

}  // namespace game
