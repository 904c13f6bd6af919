/*
 * Draws and drives four small views that share no state. The two touch views act when a touch ends
 * with a tap count of one: the toggle flips its own state and then sends its event, while the
 * receiver hands the tap to its delegate. The indicator turns a player's flag into a picture or
 * hides itself. The page strip lays number labels in a paging scroller, makes itself that
 * scroller's delegate, and derives the current page from the scroll offset.
 */
#include "online/dashboard/forms/OFSmallControls.h"

#include <cmath>

#include "online/client/resource/OFTextRecord.h"
#include "online/dashboard/pictures/OFPictureDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Touch.h"

// ---- toggle ----

core::Ref<OFToggleControl> OFToggleControl::toggleWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFToggleControl,
                                 [&](OFToggleControl& t) { return t.initWithFrame(frame); });
}

bool OFToggleControl::initWithFrame(const gfx::Rect& frame) {
    if (!ui::Control::initWithFrame(frame)) return false;
    setUp();
    return true;
}

bool OFToggleControl::initWithCoder(ui::Coder& coder) {
    if (!ui::Control::initWithCoder(coder)) return false;
    setUp();
    return true;
}

// Shared by both ways of making the control, from a frame and from a coder. The control has no
// background and is not opaque, so what lies behind shows wherever the picture does not cover it.
void OFToggleControl::setUp() {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    setDrawsContent(true);
    m_leftSelected = true;
}

void OFToggleControl::setLeftSelected(bool left) {
    // Stored before the event goes out, so a handler that asks isLeftSelected gets the new value.
    m_leftSelected = left;
    sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    setNeedsDisplay();
}

void OFToggleControl::setImageForLeftSelected(ui::Image* image) {
    m_left = core::keepAlive(image);
    setNeedsDisplay();
}

void OFToggleControl::setImageForRightSelected(ui::Image* image) {
    m_right = core::keepAlive(image);
    setNeedsDisplay();
}

void OFToggleControl::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    const auto self = core::keepAlive(this);  // an action may drop the control
    ui::Control::touchesEnded(touches, event);
    if (ui::Touch* touch = touches.anyObject(); touch && touch->tapCount() == 1) {
        m_leftSelected = !m_leftSelected;
        sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    }
    setNeedsDisplay();
}

void OFToggleControl::drawRect(const gfx::Rect&) {
    gfx::BitmapContext* context = gfx::currentContext();
    ui::Image* picture = currentImage();
    if (!context || !picture) return;
    // The picture is drawn at its own size from the top left corner and is not scaled to the
    // bounds, so the frame should match the picture's size.
    OFDrawPicture(*context, gfx::Rect{{0, 0}, picture->size()}, picture);
}

// ---- touch receiver ----

core::Ref<OFTouchReceiverView> OFTouchReceiverView::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFTouchReceiverView,
                                 [&](OFTouchReceiverView& v) { return v.initWithFrame(frame); });
}

void OFTouchReceiverView::touchesEnded(const ui::TouchSet& touches, ui::Event*) {
    ui::Touch* touch = touches.anyObject();
    if (touch && touch->tapCount() == 1 && m_delegate) m_delegate->touchReceiverWasTapped(this);
}

// ---- relationship indicator ----

core::Ref<OFUserRelationshipIndicator> OFUserRelationshipIndicator::indicatorWithFrame(
    const gfx::Rect& frame) {
    return core::makeInitialised(new OFUserRelationshipIndicator,
                                 [&](OFUserRelationshipIndicator& v) { return v.initWithFrame(frame); });
}

void OFUserRelationshipIndicator::setUser(const OFTextRecord* user) {
    setHidden(false);
    core::Ref<ui::Image> picture;
    if (user && user->flag("followed_by_local_user")) picture = ui::Image::named(kFollowedPicture);
    setImage(picture.get());
    // Tests the picture and not the flag, so a followed player whose picture cannot be loaded
    // hides the view as well.
    if (!picture) setHidden(true);
    setNeedsDisplay();
}

// ---- page strip ----

core::Ref<OFPageSelectionView> OFPageSelectionView::viewWithFrame(const gfx::Rect& frame, int maxPages) {
    return core::makeInitialised(new OFPageSelectionView,
                                 [&](OFPageSelectionView& v) { return v.initWithFrame(frame, maxPages); });
}

bool OFPageSelectionView::initWithFrame(const gfx::Rect& frame, int maxPages) {
    if (!ui::View::initWithFrame(frame)) return false;
    const float height = frame.size.height;
    // A negative count is taken as 0, which gives an empty strip with no content width.
    m_maxPages = maxPages < 0 ? 0 : maxPages;
    m_scroller = ui::ScrollView::scrollViewWithFrame(gfx::Rect{{0, 0}, frame.size});
    m_scroller->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_scroller->setContentSize(gfx::Size{kPageWidth * static_cast<float>(m_maxPages), height});
    m_scroller->setShowsHorizontalScrollIndicator(false);
    m_scroller->setShowsVerticalScrollIndicator(false);
    m_scroller->setScrollsToTop(false);
    m_scroller->setPagingEnabled(true);
    m_scroller->setDelegate(this);
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(10);
    for (int i = 1; i <= m_maxPages; ++i) {
        // Page i starts at (i - 1) * 30, so page 3 lies at x 60; five pages make a content width
        // of 150.
        core::Ref<ui::Label> label = ui::Label::labelWithFrame(
            gfx::Rect{{kPageWidth * static_cast<float>(i - 1), 0}, {kPageWidth, height}});
        label->setBackgroundColor(std::nullopt);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setFont(font.get());
        label->setText(std::to_string(i));
        m_scroller->addSubview(label.get());
    }
    addSubview(m_scroller.get());
    return true;
}

OFPageSelectionView::~OFPageSelectionView() {
    // Another holder may keep the scroller alive longer than this view, so it must not go on
    // pointing here.
    if (m_scroller) m_scroller->setDelegate(nullptr);
}

void OFPageSelectionView::scrollViewDidScroll(ui::ScrollView* scroller) {
    const float width = scroller->bounds().size.width;
    // A scroller without width would mean dividing by zero; the last page found stays.
    if (width <= 0) return;
    // Rounds to the nearest page, counted from 0 although the labels start at 1. The step is the
    // scroller's own width, not kPageWidth. With a width of 30, offset 14 gives floor(-0.03) + 1 =
    // 0, offset 15 gives 1 and offset 60 gives floor(1.5) + 1 = 2.
    m_currentPage = static_cast<int>(std::floor((scroller->contentOffset().x - 0.5f * width) / width)) + 1;
}
