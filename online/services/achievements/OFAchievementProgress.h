#pragma once
// The game's side of achievements, on the record: fetch one by id, report
// progress (sent now, or kept for a later upload) and hear the outcome
// through one class-wide delegate, which also hears of a record's icon
// (OFAchievement::getIcon). The work is the achievement service's
// (OFClientServices::get, the open store's); without a store every call reports
// failure and sends nothing.
//
// The delegate is not owned. Clearing it (setDelegate(nullptr)) cancels the
// requests started here, and no call-back reaches a delegate that was
// cleared or replaced meanwhile. Every delegate operation has a default that
// does nothing.
//
// Main thread.
#include <string>
#include <vector>

#include "online/kernel/net/OFRequestHandle.h"
#include "online/services/achievements/OFAchievement.h"
#include "platform/ui/images/Image.h"

class OFAchievementDelegate {
public:
    virtual void didUpdateProgressionComplete(OFAchievement&) {}
    virtual void didFailUpdateProgressionComplete(OFAchievement&) {}
    virtual void didSubmitDeferredAchievements() {}
    virtual void didFailSubmittingDeferredAchievements() {}
    virtual void didGetIcon(ui::Image&, OFAchievement&) {}
    virtual void didFailGetIcon(OFAchievement&) {}

protected:
    virtual ~OFAchievementDelegate() = default;
};

namespace OFAchievementProgress {

void setDelegate(OFAchievementDelegate* delegate);
OFAchievementDelegate* delegate();

// The stored record with its unlock state, or one that knows only its id.
core::Ref<OFAchievement> achievement(const std::string& achievementId);
std::vector<core::Ref<OFAchievement>> achievements();

// Reports to the delegate; answers the request's handle (null when nothing
// was sent).
core::Ref<OFRequestHandle> updateProgressionComplete(OFAchievement& achievement, double percentComplete,
                                                     bool showNotification);
core::Ref<OFRequestHandle> unlock(OFAchievement& achievement);
// Kept for the next upload; nothing is sent.
void deferUpdateProgressionComplete(OFAchievement& achievement, double percentComplete,
                                    bool showNotification);
void unlockAndDefer(OFAchievement& achievement);
core::Ref<OFRequestHandle> submitDeferredAchievements();

}  // namespace OFAchievementProgress
