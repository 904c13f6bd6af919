#pragma once
// The forum's rows, built in code and made by the table framework by name:
//   OFForumTopicCell ("ForumTopic"): a topic's title with the topic icon, or
//     the chat icon for the entry without an id (the chat rooms);
//   OFForumThreadCell ("ForumThread"): a thread's title (after the "Sticky"
//     mark when sticky), "Last post by <name>" (nothing for a thread without
//     a last poster, as announcements come), the post count or, when
//     locked, the lock icon; the star when the player follows the thread;
//   OFForumPostCell ("ForumPost"): the author's picture, "Name | " and the
//     game he last played (the bare name without one), the body below,
//     growing with it (never under 58 points); the picture opens the
//     author's profile;
//   OFForumSubscribeButtonCell ("ForumSubscribeButton"): the thread page's
//     leading row holding its "Add To / Remove From My Conversations" button.
// Topic and thread rows have a constant height. Main thread only.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFForumTopicCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ForumTopic";
    static constexpr float kHeight = 44;
    // Registers the four forum cells.
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::ImageView* topicIcon() const { return m_topicIcon.get(); }

protected:
    OFForumTopicCell() = default;

private:
    core::Ref<ui::Label> m_titleLabel;
    core::Ref<ui::ImageView> m_topicIcon;
};

class OFForumThreadCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ForumThread";
    static constexpr float kHeight = 58;

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* stickyLabel() const { return m_stickyLabel.get(); }
    ui::Label* postsCountLabel() const { return m_postsCountLabel.get(); }
    ui::Label* lastPostByLabel() const { return m_lastPostByLabel.get(); }
    ui::ImageView* favoritedIcon() const { return m_favoritedIcon.get(); }
    ui::ImageView* threadStatusIcon() const { return m_threadStatusIcon.get(); }

protected:
    friend class OFForumTopicCell;  // registers it
    OFForumThreadCell() = default;

private:
    core::Ref<ui::Label> m_titleLabel, m_stickyLabel, m_postsCountLabel, m_lastPostByLabel;
    core::Ref<ui::ImageView> m_favoritedIcon, m_threadStatusIcon;
};

class OFForumPostCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ForumPost";
    static constexpr float kMinimumHeight = 58;

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    void onResourceChanged(core::Object* record) override;
    void layoutSubviews() override;
    // The picture button's action: the author's profile.
    void goToProfile();
    OFUser* author() const { return m_author.get(); }
    ui::Label* authorLabel() const { return m_authorLabel.get(); }
    ui::Label* gameLabel() const { return m_gameLabel.get(); }
    ui::Label* bodyLabel() const { return m_bodyLabel.get(); }

protected:
    friend class OFForumTopicCell;  // registers it
    OFForumPostCell() = default;

private:
    core::Ref<OFImageView> m_authorPictureView;
    core::Ref<ui::Button> m_pictureButton;
    core::Ref<ui::Label> m_authorLabel, m_gameLabel, m_bodyLabel;
    core::Ref<OFUser> m_author;
};

class OFForumSubscribeButtonCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ForumSubscribeButton";

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    ui::Button* subscribeButton() const { return m_subscribeButton.get(); }

protected:
    friend class OFForumTopicCell;  // registers it
    OFForumSubscribeButtonCell() = default;

private:
    core::Ref<ui::Button> m_subscribeButton;
};
