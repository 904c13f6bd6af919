#pragma once
// The small view that shows one player of a comparison: the player's
// picture (no social-network overlay) and gamer score ("%d"). Made from its
// interface file ("ProfileComparisonUser", outlets `score` and `avatar`);
// in landscape the picture is turned a quarter (awakeFromNib).
//
// Ownership: the view keeps its user and its two outlets. Main thread only.
#include "online/client/resource/OFUser.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/View.h"

class OFProfileComparisonUser : public ui::View {
public:
    static constexpr const char* kViewName = "ProfileComparisonUser";

    // Registers the class "OFProfileComparisonUser" with its outlets.
    static void registerClasses(ui::ClassRegistry& registry);

    OFUser* user() const { return m_user.get(); }
    // Shows `user`'s picture and score (a null user empties the score).
    void setUser(OFUser* user);
    ui::Label* score() const { return m_score.get(); }
    OFImageView* avatar() const { return m_avatar.get(); }
    void setScore(ui::View* view) { m_score = core::keepAlive(dynamic_cast<ui::Label*>(view)); }
    void setAvatar(ui::View* view) { m_avatar = core::keepAlive(dynamic_cast<OFImageView*>(view)); }

    void awakeFromNib() override;

protected:
    OFProfileComparisonUser() = default;

private:
    core::Ref<OFUser> m_user;
    core::Ref<ui::Label> m_score;
    core::Ref<OFImageView> m_avatar;
};
