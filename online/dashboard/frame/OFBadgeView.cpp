/*
 * Draws a number between two cap pictures and keeps such a badge attached to a button. The
 * factories and the coloured decoding initialisers all end in build, which makes the pictures and
 * the label; a later text change resizes the whole badge, and its parts follow through their
 * autoresizing masks. The button records the badge's offset in awakeFromNib, and from then on its
 * frame, centre and layout changes go through positionBadge, which applies that offset again.
 */
#include "online/dashboard/frame/OFBadgeView.h"

#include <cmath>
#include <cstdlib>

#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace {

struct BadgeImages {
    const char* left;
    const char* right;
    const char* center;
};
constexpr BadgeImages kRed{"OFBadgeLeftRed.png", "OFBadgeRightRed.png", "OFBadgeCenterRed.png"};
constexpr BadgeImages kGreen{"OFBadgeLeftGreen.png", "OFBadgeRightGreen.png", "OFBadgeCenterGreen.png"};

// A view without a picture counts as zero by zero, so build can still lay out the other parts.
gfx::Size imageSize(const ui::ImageView* view) {
    return view->image() ? view->image()->size() : gfx::Size{};
}

}  // namespace

core::Ref<OFBadgeView> OFBadgeView::badgeWithImages(const std::string& left, const std::string& right,
                                                    const std::string& center) {
    return core::makeInitialised(
        new OFBadgeView, [&](OFBadgeView& made) { return made.initWithLeftImage(left, right, center); });
}

core::Ref<OFBadgeView> OFBadgeView::redBadge() {
    return badgeWithImages(kRed.left, kRed.right, kRed.center);
}
core::Ref<OFBadgeView> OFBadgeView::greenBadge() {
    return badgeWithImages(kGreen.left, kGreen.right, kGreen.center);
}

bool OFBadgeView::initWithLeftImage(const std::string& left, const std::string& right,
                                    const std::string& center) {
    if (!View::initWithFrame({})) return false;
    build(left, right, center);
    return true;
}

// Makes no parts; the coloured subclasses call build afterwards, once the frame it reads is
// decoded. Until then there is no label, so value answers 0 and setValueText does nothing.
bool OFBadgeView::initWithCoder(ui::Coder& coder) {
    return View::initWithCoder(coder);
}

bool OFRedBadgeView::initWithCoder(ui::Coder& coder) {
    if (!OFBadgeView::initWithCoder(coder)) return false;
    build(kRed.left, kRed.right, kRed.center);
    return true;
}

bool OFGreenBadgeView::initWithCoder(ui::Coder& coder) {
    if (!OFBadgeView::initWithCoder(coder)) return false;
    build(kGreen.left, kGreen.right, kGreen.center);
    return true;
}

void OFBadgeView::build(const std::string& left, const std::string& right, const std::string& center) {
    setFrame(frame());  // the minimum size first: the parts are placed in it
    const float w = bounds().size.width, h = bounds().size.height;
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    setUserInteractionEnabled(false);

    m_leftCap = ui::ImageView::imageViewWithImage(ui::Image::named(left).get());
    m_rightCap = ui::ImageView::imageViewWithImage(ui::Image::named(right).get());
    m_center = ui::ImageView::imageViewWithImage(ui::Image::named(center).get());
    const gfx::Size l = imageSize(m_leftCap.get()), r = imageSize(m_rightCap.get());
    const float hc = imageSize(m_center.get()).height;
    // Keeps the pictures on a whole point: a 24-point centre picture in a 29-point badge gives
    // floor(2.5) = 2.
    const float y = std::floor((h - hc) * 0.5f);

    m_leftCap->setFrame(gfx::makeRect(0, y, l.width, l.height));
    m_leftCap->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin |
                                   ui::Autoresizing::FlexibleTopMargin |
                                   ui::Autoresizing::FlexibleBottomMargin);
    m_rightCap->setFrame(gfx::makeRect(w - r.width, y, r.width, r.height));
    m_rightCap->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                    ui::Autoresizing::FlexibleTopMargin |
                                    ui::Autoresizing::FlexibleBottomMargin);
    m_center->setContentMode(ui::ContentMode::ScaleToFill);
    // The centre fills what the caps leave: with 12-point caps in a 29-point badge it starts at 12
    // and is 5 wide. It is the one picture with a flexible width, so it takes up all later
    // widening.
    m_center->setFrame(gfx::makeRect(l.width, y, w - l.width - r.width, hc));
    m_center->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight |
                                  ui::Autoresizing::FlexibleTopMargin |
                                  ui::Autoresizing::FlexibleBottomMargin);

    // The label reaches a quarter of the way into the caps: a 12-point cap gives an inset of 9 and
    // a label 29 - 18 = 11 wide. Its side margins stay fixed, so its width changes by as much as
    // the badge's, which setValueText relies on.
    const float inset = std::floor(0.75f * l.width);
    m_label = ui::Label::labelWithFrame(gfx::makeRect(inset, -1, w - 2 * inset, hc));
    m_label->setFont(gfx::SystemFont::boldSystemFontOfSize(14).get());
    m_label->setText("0");
    m_label->setTextAlignment(gfx::TextAlignment::Center);
    m_label->setTextColor(gfx::Color::white());
    m_label->setBackgroundColor(ui::Color::clearColor());
    m_label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    addSubview(m_leftCap.get());
    addSubview(m_rightCap.get());
    addSubview(m_center.get());
    addSubview(m_label.get());
    setHidden(true);
}

void OFBadgeView::setFrame(const gfx::Rect& frame) {
    gfx::Rect raised = frame;
    raised.size.width = std::max(raised.size.width, kMinimumSide);
    raised.size.height = std::max(raised.size.height, kMinimumSide);
    View::setFrame(raised);
}

void OFBadgeView::setValue(int value) {
    setValueText(std::to_string(value));
}

int OFBadgeView::value() const {
    // atoi reads the leading digits, so "12+" gives 12 and empty text gives 0.
    return m_label ? std::atoi(m_label->text().c_str()) : 0;
}

void OFBadgeView::setValueText(const std::string& text) {
    if (!m_label) return;
    // The text's excess over the label's present width is what the badge must gain, so it is
    // measured before the frame changes. With an 11-point label, a 21-point text gives a delta of
    // 10: a 29-point badge becomes 39 wide and its origin moves 5 to the left.
    const float delta = gfx::sizeWithFont(text, m_label->font()).width - m_label->frame().size.width;
    gfx::Rect f = frame();
    f.size.width += delta;
    f.origin.x -= std::ceil(delta * 0.5f);
    setFrame(f);
    m_label->setText(text);
    setHidden(text == "0");
}

// --- the badge button ---------------------------------------------------------------------------

void OFBadgeButton::setBadgeNumber(int number) {
    if (m_badge) m_badge->setValue(number);
}

int OFBadgeButton::badgeNumber() const {
    return m_badge ? m_badge->value() : 0;
}

void OFBadgeButton::awakeFromNib() {
    // A button at (100, 40) with a badge at (130, 30) gives an offset of (30, -10). This has to
    // happen before m_awake is set, since positionBadge would otherwise put the badge at the
    // button's origin.
    if (m_badge) {
        const gfx::Rect b = m_badge->frame(), f = frame();
        m_offset = gfx::Point{b.origin.x - f.origin.x, b.origin.y - f.origin.y};
    }
    m_awake = true;
    positionBadge();
    ui::Button::awakeFromNib();
}

void OFBadgeButton::setFrame(const gfx::Rect& frame) {
    ui::Button::setFrame(frame);
    positionBadge();
}

void OFBadgeButton::setCenter(gfx::Point center) {
    ui::Button::setCenter(center);
    positionBadge();
}

void OFBadgeButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    positionBadge();
}

void OFBadgeButton::didMoveToSuperview() {
    ui::Button::didMoveToSuperview();
    // As a sibling, the badge has its frame in the same coordinates as the button's, which the
    // offset arithmetic needs.
    if (m_badge && superview()) superview()->insertSubviewAboveSubview(m_badge.get(), this);
}

void OFBadgeButton::positionBadge() {
    if (!m_awake || !m_badge) return;
    const gfx::Rect f = frame(), b = m_badge->frame();
    m_badge->setFrame(
        gfx::makeRect(f.origin.x + m_offset.x, f.origin.y + m_offset.y, b.size.width, b.size.height));
}

void OFBadgeView::registerClasses(ui::ClassRegistry& r) {
    r.add<OFRedBadgeView, ui::View>("OFRedBadgeView");
    r.add<OFGreenBadgeView, ui::View>("OFGreenBadgeView");
    // The badge has to be connected before awakeFromNib runs, or the offset stays zero.
    r.add<OFBadgeButton, ui::Button>("OFBadgeButton").outlet("badgeView", &OFBadgeButton::setBadgeView);
}
