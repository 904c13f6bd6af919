/*
 * Fills the table rows that show a player. The setters take the views named as outlets and keep
 * those of the expected class. A record then arrives in onResourceChanged, which finds the player
 * in it, lets OFUserRowTexts choose the line and the online label, and passes both to showPlayer,
 * which the row kinds share. An outlet may be empty, so each view is tested before it is filled.
 */
#include "online/pages/social/OFUserCells.h"

#include <algorithm>

#include "online/services/social/OFFriendsService.h"
#include "platform/core/Format.h"
#include "platform/ui/images/Image.h"

namespace {

// A cell of class `Cell` made by the interface file, under its short name.
template <class Cell>
core::Ref<Cell> makeUserRow(const char* name) {
    // The cells' constructors are protected; a local type derived from the cell may call them, so
    // `new` works here without opening them to everyone.
    struct Made : Cell {};
    return core::makeInitialised(static_cast<Cell*>(new Made), [&](Cell& made) {
        return made.initWithStyle(ui::TableViewCellStyle::Default, name);
    });
}

// The cast gives null for a null view or one of another class, so a mismatched outlet ends up
// empty instead of holding a wrong type.
template <class T>
core::Ref<T> outletAs(ui::View* view) {
    return core::keepAlive(dynamic_cast<T*>(view));
}

void setText(ui::Label* label, const std::string& text) {
    if (label) label->setText(text);
}

}  // namespace

// --- texts --------------------------------------------------------------------------------------

// A row whose player has played no game leaves the line out rather than
// show its words with nothing after them.
OFUserRowTexts OFUserRowTexts::forUserCell(const OFUser& user, bool localUser) {
    // Online is tested before localUser: with a last game of "Chess", an online player reads
    // "playing Chess" even when he is the local one. Offline, the local player reads "You are
    // playing Chess" and another "Last played Chess", both without the online label.
    const bool online = user.online();
    if (user.lastPlayedGameName().empty()) return {"", online};
    const char* status = online ? "playing" : (localUser ? "You are playing" : "Last played");
    return {std::string(status) + " " + user.lastPlayedGameName(), online};
}

OFUserRowTexts OFUserRowTexts::forWhosPlayingCell(const OFUser& user, bool localUser) {
    // Unlike forUserCell, the local player counts as playing even while his record says offline,
    // so his row gets the online label, also when the line itself is empty.
    const bool playing = user.online() || localUser;
    if (user.lastPlayedGameName().empty()) return {"", playing};
    return {core::withObject(playing ? "Playing %@" : "Last played %@", user.lastPlayedGameName()), playing};
}

// --- registration -------------------------------------------------------------------------------

void OFUserCell::registerClasses(ui::ClassRegistry& r) {
    // The maker returns an empty reference, so this entry makes no row itself; it carries the five
    // shared outlets for the entries below that name OFPlayerRowCell as their base.
    r.add<OFPlayerRowCell, ui::View>("OFPlayerRowCell", [] { return core::Ref<OFPlayerRowCell>(); })
        .outlet("profilePictureView", &OFPlayerRowCell::setProfilePictureView)
        .outlet("nameLabel", &OFPlayerRowCell::setNameLabel)
        .outlet("lastPlayedGameLabel", &OFPlayerRowCell::setLastPlayedGameLabel)
        .outlet("gamerScoreLabel", &OFPlayerRowCell::setGamerScoreLabel)
        .outlet("onlineLabel", &OFPlayerRowCell::setOnlineLabel);
    r.add<OFUserCell, OFPlayerRowCell>("OFUserCell", [] { return makeUserRow<OFUserCell>(kCellName); })
        .outlet("relationshipIndicator", &OFUserCell::setRelationshipIndicator)
        .outlet("ruzezScoreIconImageView", &OFUserCell::setRuzezScoreIconImageView)
        .outlet("relationshipDescription", &OFUserCell::setRelationshipDescription)
        .outlet("presenceIcon", &OFUserCell::setPresenceIcon);
    r.add<OFSelectableUserCell, OFUserCell>("OFSelectableUserCell", [] {
         return makeUserRow<OFSelectableUserCell>(OFSelectableUserCell::kCellName);
     }).outlet("checkbox", &OFSelectableUserCell::setCheckbox);
    r.add<OFWhosPlayingCell, OFPlayerRowCell>("OFWhosPlayingCell", [] {
         return makeUserRow<OFWhosPlayingCell>(OFWhosPlayingCell::kCellName);
     }).outlet("appGamerScoreLabel", &OFWhosPlayingCell::setAppGamerScoreLabel);
    // These two view classes are not rows and may already be in the registry, so each is added
    // after a failed find.
    if (!r.find("OFUserRelationshipIndicator"))
        r.add<OFUserRelationshipIndicator, ui::View>("OFUserRelationshipIndicator", [] {
            return OFUserRelationshipIndicator::indicatorWithFrame({});
        });
    if (!r.find("OFImageView"))
        r.add<OFImageView, ui::View>("OFImageView", [] { return OFImageView::imageViewWithFrame({}); });
}

// --- every player row ---------------------------------------------------------------------------

void OFPlayerRowCell::showPlayer(const OFUser& user, const OFUserRowTexts& texts) {
    setText(m_nameLabel.get(), user.name());
    if (m_profilePictureView) m_profilePictureView->useProfilePictureFromUser(&user);
    setText(m_gamerScoreLabel.get(), core::format("%u", user.gamerScore()));
    if (m_onlineLabel) m_onlineLabel->setHidden(!texts.onlineLabelShown);
    // The name's width is worked out afresh from the online label's frame, not from its own last
    // width, so a row can go from an online player to an offline one and back. With the name at x
    // 60 and the label from 200 to 250, the name is 136 wide beside a shown label (200 - 4 - 60)
    // and 190 over a hidden one (250 - 60).
    if (m_nameLabel && m_onlineLabel) {
        gfx::Rect name = m_nameLabel->frame();
        const gfx::Rect online = m_onlineLabel->frame();
        const float right = texts.onlineLabelShown ? online.minX() - kNameToOnlineGap : online.maxX();
        // Keeps the width from going negative when the label's place begins at or left of the
        // name.
        name.size.width = std::max(0.f, right - name.origin.x);
        m_nameLabel->setFrame(name);
    }
    // Set even when the line is empty, which clears the text of the player shown before.
    setText(m_lastPlayedGameLabel.get(), texts.lastPlayedLine);
}

void OFPlayerRowCell::setProfilePictureView(ui::View* view) {
    m_profilePictureView = outletAs<OFImageView>(view);
}
void OFPlayerRowCell::setNameLabel(ui::View* view) {
    m_nameLabel = outletAs<ui::Label>(view);
}
void OFPlayerRowCell::setLastPlayedGameLabel(ui::View* view) {
    m_lastPlayedGameLabel = outletAs<ui::Label>(view);
}
void OFPlayerRowCell::setGamerScoreLabel(ui::View* view) {
    m_gamerScoreLabel = outletAs<ui::Label>(view);
}
void OFPlayerRowCell::setOnlineLabel(ui::View* view) {
    m_onlineLabel = outletAs<ui::Label>(view);
}

// --- the user row -------------------------------------------------------------------------------

void OFUserCell::onResourceChanged(core::Object* record) {
    const auto* user = dynamic_cast<OFUser*>(record);
    // A record of another class, or null, leaves the row as it was.
    if (!user) return;
    showPlayer(*user, OFUserRowTexts::forUserCell(*user, user->isLocalUser()));
    if (m_relationshipIndicator) m_relationshipIndicator->setUser(user);
}

void OFUserCell::setEditing(bool editing, bool animated) {
    OFPlayerRowCell::setEditing(editing, animated);
    // Faded, not removed: the row keeps its layout.
    const float alpha = editing ? 0.0f : 1.0f;
    if (m_ruzezScoreIconImageView) m_ruzezScoreIconImageView->setAlpha(alpha);
    // The score label belongs to the base class, which keeps it private, hence the getter.
    if (ui::Label* score = gamerScoreLabel()) score->setAlpha(alpha);
}

void OFUserCell::setRelationshipIndicator(ui::View* view) {
    m_relationshipIndicator = outletAs<OFUserRelationshipIndicator>(view);
}
void OFUserCell::setRuzezScoreIconImageView(ui::View* view) {
    m_ruzezScoreIconImageView = outletAs<ui::ImageView>(view);
}
void OFUserCell::setRelationshipDescription(ui::View* view) {
    m_relationshipDescription = outletAs<ui::Label>(view);
}
void OFUserCell::setPresenceIcon(ui::View* view) {
    m_presenceIcon = outletAs<ui::ImageView>(view);
}

// --- the selectable row -------------------------------------------------------------------------

void OFSelectableUserCell::setChecked(bool checked) {
    // Stored before the tick box is looked at, so checked() answers correctly for a row without
    // one.
    m_checked = checked;
    if (m_checkbox)
        m_checkbox->setImage(ui::Image::named(checked ? kCheckedPicture : kUncheckedPicture).get());
}

void OFSelectableUserCell::setCheckbox(ui::View* view) {
    m_checkbox = outletAs<ui::ImageView>(view);
}

// --- the who-is-playing row ---------------------------------------------------------------------

void OFWhosPlayingCell::onResourceChanged(core::Object* record) {
    const auto* player = dynamic_cast<OFGamePlayer*>(record);
    // The player of a game wraps the user; a wrong record and a missing user both end as null
    // here, so the one test below covers both and makes `player` safe to read afterwards.
    const OFUser* user = player ? player->user.get() : nullptr;
    if (!user) return;
    showPlayer(*user, OFUserRowTexts::forWhosPlayingCell(*user, user->isLocalUser()));
    // The score in this one game; showPlayer has already set the overall gamer score from the
    // user.
    setText(m_appGamerScoreLabel.get(), core::format("%u", player->applicationGamerscore));
}

void OFWhosPlayingCell::setAppGamerScoreLabel(ui::View* view) {
    m_appGamerScoreLabel = outletAs<ui::Label>(view);
}
