#include "online/services/achievements/OFAchievementProgress.h"

#include "online/client/front/OFClientServices.h"
#include "online/services/achievements/OFAchievementService.h"

namespace {

OFAchievementDelegate* gDelegate = nullptr;
unsigned gDelegateGeneration = 0;  // changes whenever the delegate does

// The module the requests are filed under, and the target of the call-backs:
// each call carries the record and the delegate generation it was made for.
class Callbacks : public core::Object, public OFCallbackable {
public:
    static Callbacks& shared() {
        static const core::Ref<Callbacks> instance(new Callbacks);
        return *instance;
    }
    bool canReceiveCallbacksNow() override { return true; }

    void updated(core::Object*, core::Object* call) { report(call, true); }
    void updateFailed(core::Object*, core::Object* call) { report(call, false); }
    void submitted(core::Object*, core::Object* call) { reportDeferred(call, true); }
    void submitFailed(core::Object*, core::Object* call) { reportDeferred(call, false); }

    class Call : public core::Object {
    public:
        core::Ref<OFAchievement> achievement;
        unsigned generation = 0;
    };
    static core::Ref<Call> call(OFAchievement* achievement) {
        core::Ref<Call> c(new Call);
        c->achievement = core::keepAlive(achievement);
        c->generation = gDelegateGeneration;
        return c;
    }

private:
    static OFAchievementDelegate* current(core::Object* call) {
        auto* c = static_cast<Call*>(call);
        return c && c->generation == gDelegateGeneration ? gDelegate : nullptr;
    }
    static void report(core::Object* call, bool success) {
        OFAchievementDelegate* d = current(call);
        if (!d) return;
        OFAchievement& a = *static_cast<Call*>(call)->achievement;
        if (success)
            d->didUpdateProgressionComplete(a);
        else
            d->didFailUpdateProgressionComplete(a);
    }
    static void reportDeferred(core::Object* call, bool success) {
        OFAchievementDelegate* d = current(call);
        if (!d) return;
        if (success)
            d->didSubmitDeferredAchievements();
        else
            d->didFailSubmittingDeferredAchievements();
    }
};

OFAchievementService* service() {
    return OFClientServices::get<OFAchievementService>();
}

core::Ref<OFRequestHandle> filed(core::Ref<OFRequestHandle> handle) {
    OFRequestHandlesForModule::addHandle(handle.get(), &Callbacks::shared());
    return handle;
}

}  // namespace

namespace OFAchievementProgress {

void setDelegate(OFAchievementDelegate* delegate) {
    gDelegate = delegate;
    ++gDelegateGeneration;
    if (delegate) return;
    for (const auto& group : OFRequestHandlesForModule::groups())
        if (group->module() == &Callbacks::shared())
            for (const auto& handle : group->handles()) handle->cancel();
    OFRequestHandlesForModule::cancelAllRequestsForModule(&Callbacks::shared());
}

OFAchievementDelegate* delegate() {
    return gDelegate;
}

core::Ref<OFAchievement> achievement(const std::string& achievementId) {
    core::Ref<OFAchievement> stored =
        service() ? service()->getAchievementLocalWithUnlockInfo(achievementId) : nullptr;
    return stored ? stored : OFAchievement::withId(achievementId);
}

std::vector<core::Ref<OFAchievement>> achievements() {
    return service() ? service()->getAchievementsLocal() : std::vector<core::Ref<OFAchievement>>{};
}

core::Ref<OFRequestHandle> updateProgressionComplete(OFAchievement& achievement, double percentComplete,
                                                     bool showNotification) {
    Callbacks& target = Callbacks::shared();
    auto call = Callbacks::call(&achievement);
    const OFDelegate success(&target, CORE_SELECTOR(Callbacks, updated), call.get());
    const OFDelegate failure(&target, CORE_SELECTOR(Callbacks, updateFailed), call.get());
    if (!service()) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return filed(service()->updateAchievement(achievement.resourceId().value_or(""), percentComplete,
                                              showNotification, success, failure));
}

core::Ref<OFRequestHandle> unlock(OFAchievement& achievement) {
    return updateProgressionComplete(achievement, 100.0, false);
}

void deferUpdateProgressionComplete(OFAchievement& achievement, double percentComplete,
                                    bool showNotification) {
    if (service())
        service()->queueUpdateAchievement(achievement.resourceId().value_or(""), percentComplete,
                                          showNotification);
}

void unlockAndDefer(OFAchievement& achievement) {
    deferUpdateProgressionComplete(achievement, 100.0, false);
}

core::Ref<OFRequestHandle> submitDeferredAchievements() {
    Callbacks& target = Callbacks::shared();
    auto call = Callbacks::call(nullptr);
    const OFDelegate success(&target, CORE_SELECTOR(Callbacks, submitted), call.get());
    const OFDelegate failure(&target, CORE_SELECTOR(Callbacks, submitFailed), call.get());
    if (!service()) {
        failure.invoke(nullptr);
        return nullptr;
    }
    return filed(service()->submitQueuedUpdateAchievements(success, failure));
}

}  // namespace OFAchievementProgress
