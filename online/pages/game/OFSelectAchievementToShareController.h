#pragma once
// Choosing what to brag about ("SelectAchievementToShare"): a leading row
// for all of the player's achievements in this game ("%d out of %d
// achievements unlocked", OFSelectAchievementToShareLeadingCell) and one
// row per unlocked achievement (exactly 100 percent; "AchievementProgression-
// List" rows, touchable). Choosing one opens the posting page
// ("SendSocialNotification") with a prepared line: the game's brag delegate's
// text when it implements the operation and gives one, else "I unlocked %d
// out of %d in %@." / "I unlocked the achievement %@ in %@."; the
// delegate's second message goes along. The list comes from the local
// achievement store (all of the player's achievements; no request is made),
// or from the page's record source when it has one (a scene's); the counts
// and the unlocked rows are taken from the records that arrive, so they
// always agree.
//
// The page finds the running achievement service when its view loads
// (setService for tests) and holds it. Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/achievements/OFAchievement.h"
#include "online/services/achievements/OFAchievementService.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFImageView;

class OFSelectAchievementToShareLeadingCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "SelectAchievementToShareLeading";
    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    // "%d out of %d achievements unlocked" and the game's icon.
    void showCounts(int unlocked, int total, const std::string& gameIconUrl);
    ui::Label* label() const { return m_label.get(); }

private:
    core::Ref<ui::Label> m_label;
    core::Ref<OFImageView> m_gameIcon;
};

class OFSelectAchievementToShareController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "SelectAchievementToShare";
    static constexpr const char* kTitle = "Share";
    static constexpr const char* kIcon = "OFUnlockedAchievementIcon.png";
    static constexpr const char* kImageType = "achievement_definitions";

    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    void setService(OFAchievementService* service) { m_service = core::keepAlive(service); }
    int totalAchievementCount() const { return m_totalAchievementCount; }
    int unlockedAchievementCount() const { return m_unlockedAchievementCount; }

    // The two ways to share; each pushes the posting page.
    void shareAllAchievements();
    void shareAchievement(const OFAchievement& achievement);

    void viewDidLoad() override;
    std::optional<std::string> leadingCellControllerNameForSection(int) override;
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, int section) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void configureCell(ui::TableViewCell* cell, bool leading, bool trailing, bool odd) override;
    std::string noDataFoundMessage() override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void onLeadingCellWasClickedForSection(int section) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // Counts the achievements that arrived and shows the unlocked ones.
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;

protected:
    OFSelectAchievementToShareController() = default;

private:
    // The local store's achievements.
    std::vector<core::Ref<OFAchievement>> storedAchievements();
    void push(ui::ViewController* page);

    core::Ref<OFAchievementService> m_service;
    int m_totalAchievementCount = 0;
    int m_unlockedAchievementCount = 0;
};
