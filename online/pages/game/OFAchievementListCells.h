#pragma once
// The rows of the achievement list (OFAchievementListController), each from
// its interface file:
//   OFAchievementProgressionList ("AchievementProgressionList"): one of the
//     local player's achievements: its icon (the achievement's picture once
//     unlocked, else the lock), title and description ("Secret" and a hint
//     while a secret one has not been started), gamer score, and for one
//     under way (1 to under 100 percent) a progress bar with a "64%" bubble
//     over its end; without a bar the texts close up under each other.
//   OFAchievementCompareListCell ("AchievementCompareList"): one achievement
//     of a comparison: the compared player's state in the first icon column
//     and the local player's in the second (only the local player's, in the
//     first, when the record compares with nobody else); the row grows with
//     its description and is never shorter than its icon column.
// The list's leading "share" row ("AchievementProgressionListLeading") is a
// plain OFTableCellHelper from its file.
//
// A title too wide for the room beside the score shrinks (down to its
// label's minimum font size, 11 points in the files); one too wide even then
// wraps onto as many lines as it needs at that size, and what lies under it
// moves down: the description, and in the own row a progress bar, with the
// description giving up its second line when the row's height is used up
// (the comparison's row grows instead).
//
// The local player is the list page's (OFAchievementListController::clientContext).
// Outlets are set by the interface file; a missing one is skipped.
// Main thread only.
#include <string>

#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFAchievement;

class OFAchievementProgressionList : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "AchievementProgressionList";
    static core::Ref<OFAchievementProgressionList> cell();

    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* descriptionLabel() const { return m_descriptionLabel.get(); }
    OFImageView* unlockedIcon() const { return m_unlockedIcon.get(); }
    ui::Label* gamerScoreLabel() const { return m_gamerScoreLabel.get(); }
    OFImageView* progressBackground() const { return m_progressBackground.get(); }
    OFImageView* progressBar() const { return m_progressBar.get(); }
    ui::View* progressionBubbleContainer() const { return m_progressionBubbleContainer.get(); }
    ui::Label* progressAmountBubbleLabel() const { return m_progressAmountBubbleLabel.get(); }
    ui::View* gamerScoreContainer() const { return m_gamerScoreContainer.get(); }
    ui::ImageView* disclosureIcon() const { return m_disclosureIcon.get(); }
    bool textNeedsRearrangement() const { return m_textNeedsRearrangement; }
    double percentComplete() const { return m_percentComplete; }

    void setTitleLabel(ui::Label* v);
    void setDescriptionLabel(ui::Label* v) { m_descriptionLabel = core::keepAlive(v); }
    void setUnlockedIcon(OFImageView* v);
    void setGamerScoreLabel(ui::Label* v) { m_gamerScoreLabel = core::keepAlive(v); }
    void setProgressBackground(OFImageView* v);
    void setProgressBar(OFImageView* v);
    void setProgressionBubbleContainer(ui::View* v) { m_progressionBubbleContainer = core::keepAlive(v); }
    void setProgressAmountBubbleLabel(ui::Label* v) { m_progressAmountBubbleLabel = core::keepAlive(v); }
    void setGamerScoreContainer(ui::View* v) { m_gamerScoreContainer = core::keepAlive(v); }
    void setDisclosureIcon(ui::ImageView* v) { m_disclosureIcon = core::keepAlive(v); }

    void onResourceChanged(core::Object* record) override;
    void layoutSubviews() override;

protected:
    OFAchievementProgressionList() = default;

private:
    void showProgress(double percent);
    void hideProgress();

    core::Ref<ui::Label> m_titleLabel;
    core::Ref<gfx::SystemFont> m_titleFont;  // the title's one-line font, from its file
    core::Ref<ui::Label> m_descriptionLabel;
    core::Ref<OFImageView> m_unlockedIcon;
    core::Ref<ui::Label> m_gamerScoreLabel;
    core::Ref<OFImageView> m_progressBackground;
    core::Ref<OFImageView> m_progressBar;
    core::Ref<ui::View> m_progressionBubbleContainer;
    core::Ref<ui::Label> m_progressAmountBubbleLabel;
    core::Ref<ui::View> m_gamerScoreContainer;
    core::Ref<ui::ImageView> m_disclosureIcon;
    float m_barTop = 0;  // the progress bar's top, from its file
    bool m_textNeedsRearrangement = false;
    double m_percentComplete = 0.0;
};

class OFAchievementCompareListCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "AchievementCompareList";
    static core::Ref<OFAchievementCompareListCell> cell();

    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* descriptionLabel() const { return m_descriptionLabel.get(); }
    ui::View* firstIconContainer() const { return m_firstIconContainer.get(); }
    ui::View* secondIconContainer() const { return m_secondIconContainer.get(); }
    OFImageView* firstUnlockedIcon() const { return m_firstUnlockedIcon.get(); }
    OFImageView* secondUnlockedIcon() const { return m_secondUnlockedIcon.get(); }
    ui::View* gamerScoreContainer() const { return m_gamerScoreContainer.get(); }
    ui::Label* gamerScoreLabel() const { return m_gamerScoreLabel.get(); }

    void setTitleLabel(ui::Label* v);
    void setDescriptionLabel(ui::Label* v) { m_descriptionLabel = core::keepAlive(v); }
    void setFirstIconContainer(ui::View* v) { m_firstIconContainer = core::keepAlive(v); }
    void setSecondIconContainer(ui::View* v) { m_secondIconContainer = core::keepAlive(v); }
    void setFirstUnlockedIcon(OFImageView* v);
    void setSecondUnlockedIcon(OFImageView* v);
    void setGamerScoreContainer(ui::View* v) { m_gamerScoreContainer = core::keepAlive(v); }
    void setGamerScoreLabel(ui::Label* v) { m_gamerScoreLabel = core::keepAlive(v); }

    void onResourceChanged(core::Object* record) override;

protected:
    OFAchievementCompareListCell() = default;

private:
    void layoutColumns();

    core::Ref<ui::Label> m_titleLabel;
    core::Ref<gfx::SystemFont> m_titleFont;  // the title's one-line font, from its file
    core::Ref<ui::Label> m_descriptionLabel;
    core::Ref<ui::View> m_firstIconContainer;
    core::Ref<ui::View> m_secondIconContainer;
    core::Ref<OFImageView> m_firstUnlockedIcon;
    core::Ref<OFImageView> m_secondUnlockedIcon;
    core::Ref<ui::View> m_gamerScoreContainer;
    core::Ref<ui::Label> m_gamerScoreLabel;
};

struct OFAchievementListCells {
    static constexpr const char* kLeadingCellName = "AchievementProgressionListLeading";
    static constexpr const char* kSecretTitle = "Secret";
    static constexpr const char* kSecretDescription =
        "You must unlock this achievement to view its description.";
    // Registers both cell classes with their outlets, and the plain cell
    // class the leading row's file names.
    static void registerClasses(ui::ClassRegistry& registry);
};
