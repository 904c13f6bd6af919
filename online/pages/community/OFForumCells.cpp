/*
 * Builds and fills the table rows of the forum: topics, threads, posts and the subscribe button.
 * initWithStyle creates a row's views once, and onResourceChanged then fills them from each record
 * the row is given, leaving the row untouched if the record has another type. The filling code
 * uses the views without null checks, so initialisation must have succeeded first. Topic and
 * thread rows have a fixed height, while a post row measures its text and resizes itself.
 */
#include "online/pages/community/OFForumCells.h"

#include <algorithm>

#include "online/messaging/ForumRecords.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/social/OFProfileController.h"
#include "platform/core/Format.h"
#include "platform/ui/images/Image.h"

namespace {

// A cell of class `Cell` (a subclass the registry may construct).
template <class Cell>
core::Ref<Cell> makeForumRow() {
    struct Made : Cell {};
    return core::Ref<Cell>(static_cast<Cell*>(new Made));
}

void setWidth(ui::View* view, float x, float width) {
    gfx::Rect frame = view->frame();
    frame.origin.x = x;
    // Callers subtract margins from the row width and may end below zero: a game label starting at
    // x 300 gets 320 - 300 - 32 = -12, which becomes 0.
    frame.size.width = std::max(0.f, width);
    view->setFrame(frame);
}

core::Ref<ui::ImageView> addForumIcon(ui::View* parent, const gfx::Rect& frame) {
    core::Ref<ui::ImageView> icon = ui::ImageView::imageViewWithFrame(frame);
    parent->addSubview(icon.get());
    return icon;
}

}  // namespace

// --- registration -------------------------------------------------------------------------------

void OFForumTopicCell::registerClasses(ui::ClassRegistry& r) {
    r.add<OFForumTopicCell, ui::TableViewCell>("OFForumTopicCell",
                                               [] { return makeForumRow<OFForumTopicCell>(); });
    r.add<OFForumThreadCell, ui::TableViewCell>("OFForumThreadCell",
                                                [] { return makeForumRow<OFForumThreadCell>(); });
    r.add<OFForumPostCell, ui::TableViewCell>("OFForumPostCell", [] {
         return makeForumRow<OFForumPostCell>();
     }).action("_goToProfile", &OFForumPostCell::goToProfile);
    r.add<OFForumSubscribeButtonCell, ui::TableViewCell>(
        "OFForumSubscribeButtonCell", [] { return makeForumRow<OFForumSubscribeButtonCell>(); });
}

// --- topic --------------------------------------------------------------------------------------

bool OFForumTopicCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    m_topicIcon = addForumIcon(contentView(), gfx::makeRect(10, 8, 28, 28));
    m_titleLabel = OFCommunityLook::addLabel(contentView(), gfx::makeRect(48, 11, 230, 22), 16, true);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return true;
}

void OFForumTopicCell::onResourceChanged(core::Object* record) {
    auto* topic = dynamic_cast<messaging::OFForumTopic*>(record);
    if (!topic) return;
    m_titleLabel->setText(topic->title);
    m_topicIcon->setImage(
        ui::Image::named(topic->resourceId() ? "OFForumTopicSmall.png" : "OFIconChat.png").get());
}

// --- thread -------------------------------------------------------------------------------------

bool OFForumThreadCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    ui::View* content = contentView();
    // Starts at the same x as the title below. onResourceChanged moves the title aside when the
    // label is shown, so the two never overlap.
    m_stickyLabel =
        OFCommunityLook::addLabel(content, gfx::makeRect(10, 8, 48, 20), 13, true, OFCommunityLook::kLinkInk);
    m_stickyLabel->setText("Sticky");
    m_titleLabel = OFCommunityLook::addLabel(content, gfx::makeRect(10, 8, 270, 20), 15, true);
    m_lastPostByLabel = OFCommunityLook::addLabel(content, gfx::makeRect(10, 31, 230, 18), 12, false,
                                                  OFCommunityLook::kMutedInk);
    m_favoritedIcon = addForumIcon(content, gfx::makeRect(246, 31, 16, 16));
    m_favoritedIcon->setImage(ui::Image::named("OFButtonStarFilledSmall.png").get());
    m_postsCountLabel = OFCommunityLook::addLabel(content, gfx::makeRect(266, 29, 44, 20), 14, true,
                                                  OFCommunityLook::kMutedInk);
    m_postsCountLabel->setTextAlignment(gfx::TextAlignment::Right);
    // Lies over the area of the post count (x 288 to 308 within 266 to 310), which works because
    // only one of the two is visible at a time.
    m_threadStatusIcon = addForumIcon(content, gfx::makeRect(288, 29, 20, 20));
    m_threadStatusIcon->setImage(ui::Image::named("OFIconLocked.png").get());
    // The star, the count and the lock keep to the right edge of a row
    // narrower than the screen (the framed page's table), never cut off.
    for (ui::View* right : std::initializer_list<ui::View*>{m_favoritedIcon.get(), m_postsCountLabel.get(),
                                                            m_threadStatusIcon.get()})
        right->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    return true;
}

void OFForumThreadCell::onResourceChanged(core::Object* record) {
    auto* thread = dynamic_cast<messaging::OFForumThread*>(record);
    if (!thread) return;
    const gfx::Rect sticky = m_stickyLabel->frame();
    // A sticky thread's title starts after the label, at 10 + 48 = 58, and in a 320 wide row gets
    // 320 - 58 - 40 = 222. Other titles start at 10 and get 270. Both values come from the sticky
    // label's frame, which never moves, so a reused row does not drift.
    const float x = thread->isSticky ? sticky.origin.x + sticky.size.width : sticky.origin.x;
    setWidth(m_titleLabel.get(), x, frame().size.width - x - 40);
    m_titleLabel->setText(thread->title);
    // The author may be absent or of another type; the line is then cleared so that no name from
    // an earlier record remains.
    auto* author = dynamic_cast<OFUser*>(thread->lastPostAuthor.get());
    m_lastPostByLabel->setText(author ? core::withObject("Last post by %@", author->name()) : std::string());
    m_postsCountLabel->setText(core::format("%d", thread->postCount));
    m_postsCountLabel->setHidden(thread->isLocked);
    // Reads back the state set on the line above, so the order matters: a locked thread shows the
    // lock, any other shows its count.
    m_threadStatusIcon->setHidden(!m_postsCountLabel->isHidden());
    m_favoritedIcon->setHidden(!thread->isSubscribed);
    m_stickyLabel->setHidden(!thread->isSticky);
}

// --- post ---------------------------------------------------------------------------------------

bool OFForumPostCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kMinimumHeight));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View* content = contentView();
    m_authorPictureView = OFImageView::imageViewWithFrame(gfx::makeRect(8, 8, 40, 40));
    content->addSubview(m_authorPictureView.get());
    // A button with the picture's exact frame, added after it and so lying on top, is what
    // receives the taps.
    m_pictureButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_pictureButton->setFrame(gfx::makeRect(8, 8, 40, 40));
    m_pictureButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFForumPostCell, goToProfile)),
                               ui::ControlEvent::TouchUpInside);
    content->addSubview(m_pictureButton.get());
    m_authorLabel = OFCommunityLook::addLabel(content, gfx::makeRect(56, 6, 100, 18), 13, true);
    m_gameLabel = OFCommunityLook::addLabel(content, gfx::makeRect(156, 6, 100, 18), 12, false,
                                            OFCommunityLook::kMutedInk);
    m_bodyLabel = OFCommunityLook::addLabel(content, gfx::makeRect(56, 26, 248, 18), 13, false);
    // Zero means no limit on lines; the label can then show all the text that textHeight measures.
    m_bodyLabel->setNumberOfLines(0);
    return true;
}

void OFForumPostCell::onResourceChanged(core::Object* record) {
    auto* post = dynamic_cast<messaging::OFForumPost*>(record);
    if (!post) return;
    // Kept beyond this call because goToProfile needs it when the picture is tapped. A post
    // without a usable author resets it to null, so a reused row cannot open the previous author's
    // profile.
    m_author = core::keepAlive(dynamic_cast<OFUser*>(post->author.get()));
    const std::string authorText = m_author ? OFCommunityLook::playerText(*m_author) : std::string();
    m_authorLabel->setText(authorText);
    m_gameLabel->setText(m_author ? m_author->lastPlayedGameName() : std::string());
    const gfx::Rect author = m_authorLabel->frame();
    // The author label must be fitted first, since the game name starts where it ends. With a text
    // 90 wide, the game starts at 56 + 90 = 146 and gets 320 - 146 - 32 = 142 in a 320 wide row.
    setWidth(m_authorLabel.get(), author.origin.x,
             OFCommunityLook::textWidth(authorText, m_authorLabel->font()));
    const float gameX = author.origin.x + m_authorLabel->frame().size.width;
    setWidth(m_gameLabel.get(), gameX, frame().size.width - gameX - 32);
    m_authorPictureView->useProfilePictureFromUser(m_author.get());

    gfx::Rect body = m_bodyLabel->frame();
    // The body sits 2 below the author line, at 6 + 18 + 2 = 26. A body 48 high then asks for a
    // row of 26 + 48 + 4 = 78, and kMinimumHeight applies if it is larger.
    body.origin.y = author.origin.y + author.size.height + 2;
    body.size.height = OFCommunityLook::textHeight(post->body, m_bodyLabel->font(), body.size.width);
    m_bodyLabel->setFrame(body);
    m_bodyLabel->setText(post->body);
    gfx::Rect cell = frame();
    cell.size.height = std::max(kMinimumHeight, body.origin.y + body.size.height + 4);
    setFrame(cell);
}

// Puts the body back under the author line after the base class has laid out the row. Only y is
// set; the height stays as onResourceChanged measured it, so the offset of 2 must match the one
// there.
void OFForumPostCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    gfx::Rect body = m_bodyLabel->frame();
    const gfx::Rect author = m_authorLabel->frame();
    body.origin.y = author.origin.y + author.size.height + 2;
    m_bodyLabel->setFrame(body);
}

// Reached from the picture button and also registered as an action; it uses the author of the
// record shown last.
void OFForumPostCell::goToProfile() {
    OFProfileController::showProfileForUser(m_author.get());
}

// --- the thread page's leading row -----------------------------------------------------------------

bool OFForumSubscribeButtonCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 50));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    m_subscribeButton = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    // Centred in the row: 12 + 296 + 12 = 320 across and 7 + 36 + 7 = 50 down, so a change to the
    // row's size needs one here too.
    m_subscribeButton->setFrame(gfx::makeRect(12, 7, 296, 36));
    if (ui::Label* title = m_subscribeButton->titleLabel())
        title->setFont(gfx::SystemFont::boldSystemFontOfSize(14).get());
    contentView()->addSubview(m_subscribeButton.get());
    return true;
}
