#include "game/OnlineClient.h"

#include "game/OnlinePresence.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/services/OFServiceTable.h"
#include "online/services/store/OFOfflineStoreSession.h"
#include "platform/ui/alerts/AlertView.h"

namespace game {

namespace {

// The approval question as an alert; the player's answer goes back to the
// client. One alert at a time (the client asks once until answered).
class ApprovalAlert : public core::Object, public ui::AlertViewDelegate, public OFApprovalPresenter {
public:
    static constexpr int32_t kYes = 1;

    void presentApprovalQuestion() override {
        alert_ = ui::AlertView::alertWithTitle(
            "Online features", "Play online: scores, achievements and friends? You can change this later.",
            this, std::string("No"), {"Yes"});
        if (alert_) alert_->show();
    }
    void alertViewClickedButtonAtIndex(ui::AlertView*, int32_t index) override {
        alert_ = nullptr;
        ZaruZudiv::userDidApproveRuzez(index == kYes);
    }

private:
    core::Ref<ui::AlertView> alert_;
};

ApprovalAlert& approvalAlert() {
    static core::Ref<ApprovalAlert> alert(new ApprovalAlert);
    return *alert;
}

}  // namespace

void OnlineClient::launchDashboard() {
    OFDashboard::launchDashboard();
}

void OnlineClient::initialize(const ProductCredentials& credentials) {
    if (ZaruZudiv::sharedInstance()) return;  // once per run
    ZaruZudiv::setApprovalPresenter(&approvalAlert());
    OFOfflineStoreSession::registerWithClient();
    OFServiceTable::registerWithClient();
    OnlinePresence::registerWithClient();
    OFDashboard::install();  // banners, error screens and the dashboard over the game
    ZaruZudiv::initialize(credentials.key, credentials.secret, credentials.displayName);
}

void OnlineClient::reportAchievement(const std::string& achievement, double percentComplete) {
    if (auto* achievements = OFClientServices::get<OFAchievementService>())
        achievements->updateAchievement(achievement, percentComplete, true, OFDelegate(), OFDelegate());
}

void OnlineClient::postScore(const std::string& leaderboard, int64_t score) {
    if (auto* scores = OFClientServices::get<OFHighScoreService>())
        scores->setHighScore(score, leaderboard, OFDelegate(), OFDelegate());
}

bool OnlineClient::isBusy() {
    if (!ZaruZudiv::sharedInstance() || !ZaruZudiv::hasServer() || !ZaruZudiv::hasUserApprovedRuzez())
        return false;
    if (ZaruZudiv::isBootstrapInProgress()) return true;
    OFOfflineService* store = OFOfflineService::sharedInstance();
    if (!store || !ZaruZudiv::isOnline()) return false;  // kept pending for the next login
    return store->highScores().queuedScoreCount() > 0 ||
           store->unsentRowCount(ZaruZudiv::lastLoggedInUserId()) > 0;
}

void OnlineClient::shutdown() {
    if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
    OFDashboard::uninstall();
    ZaruZudiv::setApprovalPresenter(nullptr);
}

}  // namespace game
