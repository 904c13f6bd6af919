#pragma once
// The conversation page's rows.
//   OFOnlineStatus     a player and whether the player is online (a line of
//                      the conversation, not a server record).
//   OFConversationCell ("Conversation") one post as a speech bubble: the
//                      local player's green bubble on the left with the
//                      picture on the right, anyone else's grey bubble on
//                      the right of the picture; "Name | " and the date
//                      over the body; never under 64 points high. The
//                      picture opens the author's profile.
//   OFOnlineStatusCell ("OnlineStatus") "<name> is ONLINE" or
//                      "<name> is offline".
// Main thread only.
#include <string>

#include "online/client/resource/OFResource.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFOnlineStatus : public core::Object {
public:
    static core::Ref<OFOnlineStatus> statusWithUser(OFResource* user, bool isOnline);
    OFResource* user() const { return m_user.get(); }
    bool isOnline() const { return m_isOnline; }
    // "<name> is ONLINE" / "<name> is offline".
    std::string text() const;
    // The same within `width` in `font`: a name too long ends in "…" so the
    // status after it stays whole.
    std::string textWithin(const gfx::SystemFont* font, float width) const;

protected:
    OFOnlineStatus() = default;

private:
    std::string name() const;
    std::string statusAfterName() const;

    core::Ref<OFResource> m_user;
    bool m_isOnline = false;
};

class OFConversationCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "Conversation";
    static constexpr float kMinimumHeight = 64;
    static constexpr float kPictureSide = 40;

    static void registerClasses(ui::ClassRegistry& registry);
    // "Dec 1, 2026 10:00" (GMT) for a server date; other text as it stands.
    static std::string displayDate(const std::string& serverDate);

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    void onResourceChanged(core::Object* record) override;
    // The picture's action: the author's profile.
    void clickedAuthorProfileView();

    ui::Label* authorLabel() const { return m_authorLabel.get(); }
    ui::Label* bodyLabel() const { return m_bodyLabel.get(); }
    ui::Label* dateLabel() const { return m_dateLabel.get(); }
    ui::ImageView* bubbleView() const { return m_bubbleView; }
    ui::ImageView* greenBubbleView() const { return m_greenBubbleView.get(); }
    ui::ImageView* greyBubbleView() const { return m_greyBubbleView.get(); }
    ui::ImageView* arrowView() const { return m_arrowView.get(); }
    OFImageView* authorPictureView() const { return m_authorPictureView.get(); }

protected:
    OFConversationCell() = default;

private:
    core::Ref<OFImageView> m_authorPictureView;
    core::Ref<ui::Button> m_authorPictureButton;
    core::Ref<ui::Label> m_authorLabel, m_bodyLabel, m_dateLabel;
    core::Ref<ui::ImageView> m_greenBubbleView, m_greyBubbleView, m_arrowView;
    ui::ImageView* m_bubbleView = nullptr;  // one of the two bubbles
    core::Ref<OFResource> m_author;
};

class OFOnlineStatusCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "OnlineStatus";
    static constexpr float kHeight = 28;

    static void registerClasses(ui::ClassRegistry& registry);
    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    void onResourceChanged(core::Object* record) override;
    bool hasConstantHeight() const override { return true; }
    void layoutSubviews() override;
    ui::Label* statusLabel() const { return m_statusLabel.get(); }

protected:
    OFOnlineStatusCell() = default;

private:
    // The status within the label's width as it now stands.
    void showStatus();

    core::Ref<OFOnlineStatus> m_status;
    core::Ref<ui::Label> m_statusLabel;
};
