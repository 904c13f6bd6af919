#pragma once
// The banner of an unlocked achievement ("AchievementNotificationView"):
// the achievement's title in quotes, its gamer score at 100 percent or the
// percentage reached (truncated) with its small picture, and its icon (the
// bundle's "AchievementIcon_<id>.jpg", else downloaded from its URL before
// the banner shows). Shown for 4 s.
//
// Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/banners/OFNotificationView.h"

// What the banner reads of an achievement record.
struct OFAchievementSummary {
    std::string resourceId;
    std::string title;
    int gamerscore = 0;
    std::string iconUrl;
};

// "Achievement Unlocked!", category 6, type 4, with the achievement and the
// percentage complete.
class OFUnlockedAchievementNotificationData : public OFNotificationData {
public:
    static core::Ref<OFUnlockedAchievementNotificationData> dataWithAchievement(
        std::optional<OFAchievementSummary> achievement, double percentComplete);
    const std::optional<OFAchievementSummary>& unlockedAchievement() const { return m_achievement; }
    double percentComplete() const { return m_percent; }

private:
    OFUnlockedAchievementNotificationData() = default;
    std::optional<OFAchievementSummary> m_achievement;
    double m_percent = 0;
};

class OFAchievementNotificationView : public OFNotificationView {
public:
    static void showAchievementNotice(OFUnlockedAchievementNotificationData* data, ui::View* view,
                                      std::shared_ptr<OFNotificationHost> host);
    void configureWithNotificationData(OFUnlockedAchievementNotificationData& data, ui::View* view);

    void setAchievementValueText(ui::Label* v) { m_valueText = core::keepAlive(v); }
    ui::Label* achievementValueText() const { return m_valueText.get(); }

protected:
    OFAchievementNotificationView() = default;
    friend class OFNotificationView;  // registration makes them

private:
    void iconFinishedDownloading();

    core::Ref<ui::Label> m_valueText;
    core::Ref<OFAchievementNotificationView> m_waiting;  // self, while the icon downloads
};
