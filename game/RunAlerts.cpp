#include "game/RunAlerts.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace game {

namespace {

// Until the alert views are wired: say what would be shown, answer "OK".
class LoggedAlerts : public RunAlerts {
public:
    void showPause(Answer answer) override { show("GAME PAUSED", "", std::move(answer)); }
    void showNameEntry(const std::string& title, const std::string& message, Answer answer) override {
        show(title, message, std::move(answer));
    }
    void showMessage(const std::string& title, const std::string& message, Answer answer) override {
        show(title, message, std::move(answer));
    }

private:
    static void show(const std::string& title, const std::string& message, Answer answer) {
        core::log("Varnotrek: alert \"%s\" \"%s\" answered with its first button", title.c_str(),
                  message.c_str());
        core::RunLoop::main()->post([answer = std::move(answer)] { answer(0, std::nullopt); });
    }
};

RunAlerts* gStandIn = nullptr;

}  // namespace

RunAlerts& runAlerts() {
    static LoggedAlerts logged;
    return gStandIn ? *gStandIn : logged;
}

void setRunAlerts(RunAlerts* standIn) {
    gStandIn = standIn;
}

}  // namespace game
