#pragma once
// The rows that show a player in the dashboard's lists, each from its
// interface file and made by the table framework by name:
//   OFUserCell ("User"): an OFUser: picture, name, gamer score, what he plays
//     ("playing %@" while online, else "You are playing %@" for the local
//     player and "Last played %@" for another), the online label while
//     online, and whether the local player follows him. While editing, the
//     gamer score and its icon fade out by alpha (they stay in place);
//   OFSelectableUserCell ("SelectableUser"): the same with a tick box;
//   OFWhosPlayingCell ("WhosPlaying"): an OFGamePlayer (a player of one
//     game): "Playing %@" with the online label for a player online or the
//     local player, else "Last played %@"; his score in that game and his
//     gamer score.
// A player who has played no game gets no such line. Both kinds answer
// hasConstantHeight. Main thread only.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/forms/OFSmallControls.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

// The line under a player's name and whether the online label shows, for
// `user` who is or is not the local player (the cells pass isLocalUser()).
struct OFUserRowTexts {
    std::string lastPlayedLine;
    bool onlineLabelShown = false;

    static OFUserRowTexts forUserCell(const OFUser& user, bool localUser);
    static OFUserRowTexts forWhosPlayingCell(const OFUser& user, bool localUser);
};

// What every player row shows: picture, name, the line under the name,
// the online label and the gamer score (outlets of the same names).
class OFPlayerRowCell : public OFTableCellHelper {
public:
    bool hasConstantHeight() const override { return true; }

    OFImageView* profilePictureView() const { return m_profilePictureView.get(); }
    ui::Label* nameLabel() const { return m_nameLabel.get(); }
    ui::Label* lastPlayedGameLabel() const { return m_lastPlayedGameLabel.get(); }
    ui::Label* gamerScoreLabel() const { return m_gamerScoreLabel.get(); }
    ui::Label* onlineLabel() const { return m_onlineLabel.get(); }
    void setProfilePictureView(ui::View* view);
    void setNameLabel(ui::View* view);
    void setLastPlayedGameLabel(ui::View* view);
    void setGamerScoreLabel(ui::View* view);
    void setOnlineLabel(ui::View* view);

protected:
    OFPlayerRowCell() = default;
    // Fills the five views for `user` with `texts`. The name reaches over
    // the online label's place while that label is hidden.
    void showPlayer(const OFUser& user, const OFUserRowTexts& texts);
    // The gap kept between the name and the online label beside it.
    static constexpr float kNameToOnlineGap = 4;

private:
    core::Ref<OFImageView> m_profilePictureView;
    core::Ref<ui::Label> m_nameLabel;
    core::Ref<ui::Label> m_lastPlayedGameLabel;
    core::Ref<ui::Label> m_gamerScoreLabel;
    core::Ref<ui::Label> m_onlineLabel;
};

class OFUserCell : public OFPlayerRowCell {
public:
    static constexpr const char* kCellName = "User";

    // Registers the player rows' classes with their outlets.
    static void registerClasses(ui::ClassRegistry& registry);

    void onResourceChanged(core::Object* record) override;
    void setEditing(bool editing, bool animated) override;

    OFUserRelationshipIndicator* relationshipIndicator() const { return m_relationshipIndicator.get(); }
    ui::ImageView* ruzezScoreIconImageView() const { return m_ruzezScoreIconImageView.get(); }
    void setRelationshipIndicator(ui::View* view);
    void setRuzezScoreIconImageView(ui::View* view);
    void setRelationshipDescription(ui::View* view);
    void setPresenceIcon(ui::View* view);

protected:
    OFUserCell() = default;

private:
    core::Ref<OFUserRelationshipIndicator> m_relationshipIndicator;
    core::Ref<ui::ImageView> m_ruzezScoreIconImageView;
    core::Ref<ui::Label> m_relationshipDescription;
    core::Ref<ui::ImageView> m_presenceIcon;
};

class OFSelectableUserCell : public OFUserCell {
public:
    static constexpr const char* kCellName = "SelectableUser";
    static constexpr const char* kCheckedPicture = "OFCheckBoxSelected.png";
    static constexpr const char* kUncheckedPicture = "OFCheckBox.png";

    bool checked() const { return m_checked; }
    // Stores the tick and shows its picture in the tick box.
    void setChecked(bool checked);
    ui::ImageView* checkbox() const { return m_checkbox.get(); }
    void setCheckbox(ui::View* view);

protected:
    OFSelectableUserCell() = default;

private:
    core::Ref<ui::ImageView> m_checkbox;
    bool m_checked = false;
};

class OFWhosPlayingCell : public OFPlayerRowCell {
public:
    static constexpr const char* kCellName = "WhosPlaying";

    void onResourceChanged(core::Object* record) override;

    ui::Label* appGamerScoreLabel() const { return m_appGamerScoreLabel.get(); }
    void setAppGamerScoreLabel(ui::View* view);

protected:
    OFWhosPlayingCell() = default;

private:
    core::Ref<ui::Label> m_appGamerScoreLabel;
};
