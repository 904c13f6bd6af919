#pragma once
// The player banner (cell controller name "PlayerBanner"): the banner cell
// that shows a player above the pages about them: the picture (a touch goes
// to the page's bannerProfilePictureTouched), the name, the gamer score
// with its icon, and what the player plays: "Playing %@" for the local
// player, "playing %@" with the green "ONLINE" for another player who is
// online, "Last played %@" otherwise; nothing for a player whose record
// names no game. Without a user only the offline
// background shows. Every view is made again on each change of user.
//
// The picture's frame lives in the cell's grandparent (the banner strip),
// centred on the picture; a cell less than two levels deep in a view tree
// has none. Removing the cell removes that frame too.
//
// Ownership: the cell keeps its user and its views. Main thread only.
#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFBannerFrame.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"

class OFPlayerBannerCell : public OFBannerCell {
public:
    static constexpr const char* kBackgroundPicture = "OFPlayerBanner.png";
    static constexpr const char* kScoreIconPicture = "OFRuzezPointsWhite.png";
    static constexpr const char* kSeparatorPicture = "OFPlayerRuzezPts.png";
    static constexpr const char* kOfflinePicture = "OFNowPlayingBannerOffline.png";
    static constexpr const char* kPictureFrame = "OFPlayerFrame.png";
    static constexpr const char* kPictureFrameLarge = "OFPlayerFrameIPad.png";

    static void registerClasses(ui::ClassRegistry& registry);

    OFUser* user() const { return m_user.get(); }
    // The views, for tests and the layout (null when not shown).
    ui::Label* playerNameLabel() const { return m_playerNameLabel.get(); }
    ui::Label* nowPlayingLabel() const { return m_nowPlayingLabel.get(); }
    ui::Label* onlineStatusLabel() const { return m_onlineStatusLabel.get(); }
    ui::Label* ruzezPtsLabel() const { return m_ruzezPtsLabel.get(); }
    OFImageView* profileView() const { return m_profileView.get(); }
    ui::ImageView* pictureFrameView() const { return m_frameView.get(); }
    ui::ImageView* backgroundView() const { return m_bgView.get(); }

    void onResourceChanged(core::Object* record) override;
    void layoutSubviews() override;
    // Leaving its superview, the cell takes the picture's frame away too.
    void willMoveToSuperview(ui::View* newSuperview) override;
    void profilePictureTouched();

protected:
    OFPlayerBannerCell() = default;

private:
    void forgetViews();
    void layOutPictureFrame(bool large);

    core::Ref<ui::ImageView> m_bgView;
    core::Ref<ui::ImageView> m_separatorView;
    core::Ref<ui::ImageView> m_ruzezPtsView;
    core::Ref<OFImageView> m_profileView;
    core::Ref<ui::ImageView> m_frameView;
    core::Ref<ui::Label> m_ruzezPtsLabel;
    core::Ref<ui::Label> m_playerNameLabel;
    core::Ref<ui::Label> m_onlineStatusLabel;
    core::Ref<ui::Label> m_nowPlayingLabel;
    core::Ref<OFUser> m_user;
};
