/*
 * Builds the two kinds of row a conversation shows: the online line and the speech bubble of a
 * post. A cell makes its views once in initWithStyle; onResourceChanged then fills them from a
 * record, so a reused cell must have its side, frames and texts set again. For a post that step
 * also measures the body and sets the cell's own height from it. The online line keeps its record
 * instead, because its text is fitted again at every layout.
 */
#include "online/pages/messaging/OFConversationCells.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "online/client/front/OFClientContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFUser.h"
#include "online/messaging/ForumRecords.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/social/OFProfileController.h"
#include "online/services/community/OFDateFormats.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/TextFitting.h"
#include "platform/ui/images/Image.h"

namespace {

// Text inside the light bubbles.
constexpr gfx::Color kBubbleInk{0.1f, 0.12f, 0.16f, 1};
constexpr gfx::Color kBubbleMutedInk{0.3f, 0.34f, 0.4f, 1};
constexpr float kBubbleTop = 6;
constexpr float kBodyTop = 24;
constexpr float kArrowWidth = 9;

// The cells' constructors are protected, so this function can't create them directly. The local
// subclass may call them, and it adds nothing to the cell it stands for.
template <class Cell>
core::Ref<Cell> makeConversationRow() {
    struct Made : Cell {};
    return core::Ref<Cell>(static_cast<Cell*>(new Made));
}

// Starts hidden, so a cell that has no post yet shows neither colour. If the picture can't be
// found the view stays without an image.
core::Ref<ui::ImageView> bubble(const char* picture) {
    core::Ref<ui::ImageView> view = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, kBubbleTop, 200, 52));
    view->setContentMode(ui::ContentMode::ScaleToFill);
    if (core::Ref<ui::Image> image = ui::Image::named(picture))
        view->setImage(image->stretchable(8, 16).get());
    view->setHidden(true);
    return view;
}

// Indexed by tm_mon, which runs from 0 to 11, so the order matters: December is entry 11. Fixed
// names keep the date the same in every locale.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// ---- the online line

core::Ref<OFOnlineStatus> OFOnlineStatus::statusWithUser(OFResource* user, bool isOnline) {
    core::Ref<OFOnlineStatus> status(new OFOnlineStatus);
    status->m_user = core::keepAlive(user);
    status->m_isOnline = isOnline;
    return status;
}

// Gives an empty string when there is no user or no name field, so callers need no null check.
std::string OFOnlineStatus::name() const {
    return m_user ? m_user->fieldText("name").value_or("") : std::string();
}

std::string OFOnlineStatus::statusAfterName() const {
    return std::string(" is ") + (m_isOnline ? "ONLINE" : "offline");
}

std::string OFOnlineStatus::text() const {
    return gfx::isolated(name()) + statusAfterName();
}

std::string OFOnlineStatus::textWithin(const gfx::SystemFont* font, float width) const {
    const std::string status = statusAfterName();
    // The status is measured first and the name gets what is left: with a width of 300 and a
    // status 60 wide, the name may take 240. The cut is made before isolated() is applied, so
    // nothing that call adds can be cut off.
    const float room = width - gfx::sizeWithFont(status, font).width;
    return gfx::isolated(gfx::tailTruncatedToWidth(name(), font, room)) + status;
}

void OFOnlineStatusCell::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFOnlineStatusCell, ui::TableViewCell>(
        "OFOnlineStatusCell", [] { return makeConversationRow<OFOnlineStatusCell>(); });
}

bool OFOnlineStatusCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    m_statusLabel =
        OFCommunityLook::addLabel(contentView(), gfx::makeRect(10, 4, 300, 20), 12, true, kBubbleMutedInk);
    m_statusLabel->setTextAlignment(gfx::TextAlignment::Center);
    // The label widens with the cell, so a text fitted to the first 300 points may no longer suit
    // it; layoutSubviews fits it again.
    m_statusLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    return true;
}

void OFOnlineStatusCell::onResourceChanged(core::Object* record) {
    // A record of another type becomes null here, and showStatus then clears the line rather than
    // leave the former player's status on a reused cell.
    m_status = core::keepAlive(dynamic_cast<OFOnlineStatus*>(record));
    showStatus();
}

void OFOnlineStatusCell::layoutSubviews() {
    // The base class lays out first, because showStatus reads the label's width.
    OFTableCellHelper::layoutSubviews();
    showStatus();
}

void OFOnlineStatusCell::showStatus() {
    m_statusLabel->setText(
        m_status ? m_status->textWithin(m_statusLabel->font(), m_statusLabel->bounds().size.width)
                 : std::string());
}

// ---- one post

void OFConversationCell::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFConversationCell, ui::TableViewCell>("OFConversationCell",
                                                    [] { return makeConversationRow<OFConversationCell>(); })
        .action("clickedAuthorProfileView", &OFConversationCell::clickedAuthorProfileView);
}

std::string OFConversationCell::displayDate(const std::string& serverDate) {
    const std::optional<int64_t> seconds = OFParseServerDate(serverDate);
    // Text that doesn't parse as a server date is shown unchanged, so the row still says
    // something.
    if (!seconds) return serverDate;
    const std::time_t time = static_cast<std::time_t>(*seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[48];
    // tm_year counts from 1900, so 126 prints as 2026. The hour and minute are padded to two
    // digits, and the output is cut at the buffer's size.
    std::snprintf(text, sizeof text, "%s %d, %d %02d:%02d", kMonths[parts.tm_mon], parts.tm_mday,
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min);
    return text;
}

bool OFConversationCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, kMinimumHeight));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View* content = contentView();
    // Both bubbles are made up front and go in before the arrow, picture and labels, which belong
    // on top of them.
    m_greenBubbleView = bubble("OFConversationBubbleGreen.png");
    m_greyBubbleView = bubble("OFConversationBubbleGrey.png");
    content->addSubview(m_greenBubbleView.get());
    content->addSubview(m_greyBubbleView.get());
    m_arrowView = ui::ImageView::imageViewWithFrame(gfx::makeRect(0, 18, kArrowWidth, 14));
    content->addSubview(m_arrowView.get());
    m_authorPictureView = OFImageView::imageViewWithFrame(gfx::makeRect(14, 8, kPictureSide, kPictureSide));
    content->addSubview(m_authorPictureView.get());
    // The button carries no picture of its own: it lies over the author's picture to catch the
    // tap, and has to be moved whenever the picture moves.
    m_authorPictureButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_authorPictureButton->setFrame(m_authorPictureView->frame());
    m_authorPictureButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFConversationCell, clickedAuthorProfileView)),
        ui::ControlEvent::TouchUpInside);
    content->addSubview(m_authorPictureButton.get());
    m_authorLabel = OFCommunityLook::addLabel(content, gfx::makeRect(0, 8, 100, 16), 12, true, kBubbleInk);
    m_dateLabel =
        OFCommunityLook::addLabel(content, gfx::makeRect(0, 8, 120, 16), 11, false, kBubbleMutedInk);
    m_bodyLabel =
        OFCommunityLook::addLabel(content, gfx::makeRect(0, kBodyTop, 229, 25), 13, false, kBubbleInk);
    m_bodyLabel->setNumberOfLines(0);
    return true;
}

void OFConversationCell::onResourceChanged(core::Object* record) {
    auto* post = dynamic_cast<messaging::OFForumPost*>(record);
    if (!post) return;
    // An author of another resource class still gives its name below, but counts as not local and
    // has no profile picture to pass on.
    auto* author = dynamic_cast<OFUser*>(post->author.get());
    const std::string name = post->author ? post->author->fieldText("name").value_or("") : std::string();
    const std::string authorText = gfx::isolated(name) + " | ";
    const float authorWidth = OFCommunityLook::textWidth(authorText, m_authorLabel->font());
    m_authorPictureView->useProfilePictureFromUser(author);

    const float width = frame().size.width;
    // In a cell 320 wide this is 320 - 40 - 28 - 7 = 245, the same for both sides.
    const float bubbleWidth = width - kPictureSide - 28 - 7;
    OFClientContext* client = OFClientContext::current();
    const bool local = author && author->isLocalUser(client ? client->lastLoggedInUserId()
                                                            : ZaruZudiv::lastLoggedInUserId());
    m_greenBubbleView->setHidden(!local);
    m_greyBubbleView->setHidden(local);
    // Points at whichever bubble is showing; the two Ref members own the views, so this pointer
    // must never be released.
    m_bubbleView = local ? m_greenBubbleView.get() : m_greyBubbleView.get();
    m_arrowView->setImage(
        ui::Image::named(local ? "OFConversationArrowGreen.png" : "OFConversationArrowGrey.png").get());
    gfx::Rect bubbleFrame = m_bubbleView->frame();
    gfx::Rect arrow = m_arrowView->frame();
    gfx::Rect picture = m_authorPictureView->frame();
    bubbleFrame.size.width = bubbleWidth;
    // At a width of 320 the bubble spans 7 to 252, the arrow starts at 251 to overlap it by a
    // point, and the picture starts at 266.
    if (local) {
        bubbleFrame.origin.x = 7;
        arrow.origin.x = bubbleFrame.origin.x + bubbleFrame.size.width - 1;
        picture.origin.x = width - kPictureSide - 14;
        m_arrowView->setTransform(gfx::AffineTransform::makeScale(-1, -1));
    } else {
        // Here the picture starts at 14 and the bubble at 68; the arrow runs from 61 to 70, two
        // points into the bubble.
        bubbleFrame.origin.x = kPictureSide + 28;
        arrow.origin.x = bubbleFrame.origin.x - arrow.size.width + 2;
        picture.origin.x = 14;
        // The identity has to be set explicitly, since a reused cell may still carry the flip from
        // a local post.
        m_arrowView->setTransform(gfx::AffineTransform{});
    }
    m_arrowView->setFrame(arrow);
    m_authorPictureView->setFrame(picture);
    m_authorPictureButton->setFrame(picture);

    const float bodyWidth = bubbleWidth - 16;
    const float bodyHeight =
        std::max(25.f, OFCommunityLook::textHeight(post->body, m_bodyLabel->font(), bodyWidth));
    const float inside = bubbleFrame.origin.x + 8;
    // The date keeps its whole width; a name too long for the rest of the
    // line ends in an ellipsis rather than run past the bubble over it.
    const std::string date = displayDate(post->date);
    // Rounded up so that a fraction of a point can't cost the last character, and capped at the
    // line's width.
    const float dateWidth =
        std::min(bodyWidth, std::ceil(OFCommunityLook::textWidth(date, m_dateLabel->font())));
    // With a body width of 229 and a date of 110, the name gets at most 119. A name 60 wide keeps
    // its 60, and the date follows straight after it.
    const float nameWidth = std::min(authorWidth, bodyWidth - dateWidth);
    m_authorLabel->setFrame(gfx::makeRect(inside, m_authorLabel->frame().origin.y, nameWidth, 16));
    m_dateLabel->setFrame(gfx::makeRect(inside + nameWidth, m_dateLabel->frame().origin.y,
                                        std::max(0.f, bodyWidth - nameWidth), 16));
    m_bodyLabel->setFrame(gfx::makeRect(inside, kBodyTop, bodyWidth, bodyHeight));
    m_bodyLabel->setText(post->body);
    m_authorLabel->setText(authorText);
    m_dateLabel->setText(date);

    gfx::Rect cell = frame();
    // A body at its least height gives 24 + 25 + 14 = 63, so the minimum of 64 applies. A body 60
    // high gives a cell of 98 and a bubble of 98 - 12 = 86.
    cell.size.height = std::max(kMinimumHeight, kBodyTop + bodyHeight + 14);
    setFrame(cell);
    bubbleFrame.size.height = cell.size.height - 2 * kBubbleTop;
    m_bubbleView->setFrame(bubbleFrame);
    // Kept for the tap on the picture, which comes long after this call.
    m_author = post->author;
}

void OFConversationCell::clickedAuthorProfileView() {
    auto* author = dynamic_cast<OFUser*>(m_author.get());
    if (author && author->resourceId()) OFProfileController::showProfileForUser(author);
}
