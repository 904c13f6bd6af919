// The approval of the online features: asked once, remembered in the user
// options ("YES", "NO" or absent), revocable. Nothing is sent before "YES".
#include <utility>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

using ZaruZudivKeys::kUserRuzezApproval;

namespace {

// The delegates of the question on screen (one question at a time).
struct PendingQuestion {
    bool asking = false;
    OFDelegate approved;
    OFDelegate denied;
};

PendingQuestion& pending() {
    static PendingQuestion question;
    return question;
}

}  // namespace

bool ZaruZudiv::hasUserApprovedRuzez() {
    return core::UserDefaults::standard().stringForKey(kUserRuzezApproval) == "YES";
}

bool ZaruZudiv::hasUserSetRuzezAccess() {
    return core::UserDefaults::standard().hasStoredValue(kUserRuzezApproval);
}

void ZaruZudiv::setUserApprovedRuzez() {
    core::UserDefaults::standard().setString(kUserRuzezApproval, "YES");
    core::UserDefaults::standard().synchronize();
}

void ZaruZudiv::setUserDeniedRuzez() {
    core::UserDefaults::standard().setString(kUserRuzezApproval, "NO");
    core::UserDefaults::standard().synchronize();
}

void ZaruZudiv::resetHasUserSetRuzezAccess() {
    core::UserDefaults::standard().removeObject(kUserRuzezApproval);
    setLocalUser(*OFUser::invalidUser());
    if (ZaruZudiv* self = sharedInstance(); self && self->m_provider)
        self->m_provider->destroyLocalCredentials();
    core::UserDefaults::standard().synchronize();
}

void ZaruZudiv::forgetApprovalQuestion() {
    pending() = {};
}

void ZaruZudiv::presentUserRuzezApprovalModal(const OFDelegate& approved, const OFDelegate& denied) {
    if (pending().asking) return;
    if (hasUserApprovedRuzez()) {
        approved.invoke();
        return;
    }
    // Over the open dashboard hub the client asks itself.
    ZaruZudiv* self = sharedInstance();
    if (self && !self->isDashboardHubOpen() && self->m_delegates.zaruZudivDelegate &&
        self->m_delegates.zaruZudivDelegate->showCustomZaruZudivApprovalScreen())
        return;  // the game asks and answers through userDidApproveRuzez
    OFApprovalPresenter* presenter = seams().approval;
    if (!presenter) {
        core::log("Online client: the online features wait for the player's approval");
        return;
    }
    pending() = {true, approved, denied};
    presenter->presentApprovalQuestion();
}

void ZaruZudiv::userDidApproveRuzez(bool approved, const OFDelegate& accountSetupComplete) {
    PendingQuestion question = std::exchange(pending(), PendingQuestion{});
    if (!approved) {
        setUserDeniedRuzez();
        if (ZaruZudiv* self = sharedInstance()) self->loginGameCenterCheck();
        accountSetupComplete.invoke();
        question.denied.invoke();
        return;
    }
    setUserApprovedRuzez();
    ZaruZudiv* self = sharedInstance();
    if (!self) return;
    // The presenter's account screens run the first bootstrap; the question's
    // own delegate then follows the end of that flow.
    OFApprovalPresenter* presenter = seams().approval;
    const OFDelegate approvedLater = question.approved;
    auto whenComplete =
        OFCallbackBridge<core::Object>::make([accountSetupComplete, approvedLater](core::Object*) {
            accountSetupComplete.invoke();
            approvedLater.invoke();
        });
    // While the account screens show, the game hears of the login only once
    // they are dismissed (accountFlowDismissed).
    const bool flowWasActive = std::exchange(self->m_confirmAccountFlowActive, true);
    if (presenter && presenter->presentAccountConfirmation(whenComplete->onSuccess())) return;
    self->m_confirmAccountFlowActive = flowWasActive;
    doBootstrap(false, lastLoggedInUserId(), accountSetupComplete, accountSetupComplete);
    question.approved.invoke();
}
