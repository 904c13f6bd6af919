/*
 * Helpers for chat pages: they keep a table at its end while its size changes, fit the frame to
 * the keyboard, fade and house the message bar, hold a line being sent and cache row heights.
 * Whether the table showed its end has to be asked with takeShowedEnd() before the change, and the
 * answer given to keepEndOrAdjust() after it.
 */
#include "online/pages/community/OFChatPageKit.h"

#include <algorithm>

#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/text/Keyboard.h"

namespace OFChatPageKit {

float keyboardHeight(const core::Value& userInfo) {
    return ui::keyboardSizeFromUserInfo(userInfo).height;
}

void adjustTableOffsetY(ui::TableView& table, float dy, bool animated) {
    gfx::Point offset = table.contentOffset();
    const float end = table.contentSize().height - table.frame().size.height;
    // The outer max must come last: with content 300 high in a frame of 400, end is -100 and the
    // offset still becomes 0.
    offset.y = std::max(0.f, std::min(offset.y + dy, end));
    table.setContentOffset(offset, animated);
}

float endOffsetY(const ui::TableView& table) {
    return std::max(0.f, table.contentSize().height - table.frame().size.height);
}

bool showsEnd(const ui::TableView& table) {
    // Half a point of slack absorbs rounding in the offset.
    return table.contentOffset().y >= endOffsetY(table) - 0.5f;
}

void keepEndOrAdjust(ui::TableView& table, bool showedEnd, float dy) {
    if (!showedEnd) {
        adjustTableOffsetY(table, dy, false);
        return;
    }
    // The end is worked out afresh here, from the sizes after the change.
    table.setContentOffset(gfx::Point{table.contentOffset().x, endOffsetY(table)}, false);
}

void EndScroll::scrollToLastRow(ui::TableView& table, int rows) {
    if (rows <= 0) return;
    table.scrollToRowAtIndexPath(ui::IndexPath{0, rows - 1}, ui::TableViewScrollPosition::Bottom, true);
    // The scroll is animated, so the offset doesn't show the end yet; the flag stands in for it.
    m_underWay = true;
}

bool EndScroll::takeShowedEnd(const ui::TableView& table) {
    const bool showed = m_underWay || showsEnd(table);
    // The flag answers once; later calls go by the offset again.
    m_underWay = false;
    return showed;
}

void fitFramedStackToKeyboard(ui::ViewController& page, bool shown, float height) {
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(page.navigationController()))
        framed->adjustForKeyboard(shown, height);
}

void fadeViews(std::initializer_list<ui::View*> views, float alpha, bool animated) {
    if (animated) {
        ui::ViewAnimation::beginAnimations("messageBarFade", nullptr);
        ui::ViewAnimation::setAnimationDuration(0.25);
    }
    for (ui::View* view : views)
        if (view) view->setAlpha(alpha);
    if (animated) ui::ViewAnimation::commitAnimations();
}

ui::View* bottomPlateFor(ui::View* bar, core::Ref<ui::View>& plate) {
    if (!bar) return nullptr;
    // A bar already on its plate is left alone, so repeated calls don't stack plates.
    if (plate && bar->superview() == plate.get()) return plate.get();
    gfx::Rect frame = bar->frame();
    frame.origin.y = 0;
    bar->setFrame(frame);
    const gfx::Rect box = gfx::makeRect(0, 0, frame.size.width, frame.size.height);
    if (OFDashboardDevice::isLargeScreen()) {
        core::Ref<ui::ImageView> picture = ui::ImageView::imageViewWithFrame(box);
        picture->setImage(ui::Image::named("OFCustomBottomViewBackgroundIPad.png").get());
        picture->setBackgroundColor(ui::Color::clearColor());
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        plate = picture;
    } else {
        plate = ui::View::viewWithFrame(box);
    }
    plate->addSubview(bar);
    return plate.get();
}

std::string LineInFlight::restoredText(const std::string& typedSince) {
    // An unsent "hello" with "you" typed since gives "hello you".
    std::string text = typedSince.empty() ? m_line : m_line + " " + typedSince;
    m_line.clear();
    return text;
}

std::optional<float> RowHeights::find(const core::Object* record, float width) {
    // Heights hold for one width only, so a new width empties the cache.
    if (width != m_width) {
        m_heights.clear();
        m_width = width;
    }
    if (!record) return std::nullopt;
    auto found = m_heights.find(record);
    if (found == m_heights.end()) return std::nullopt;
    return found->second.second;
}

void RowHeights::store(const core::Object* record, float height) {
    // The key is a bare address. Keeping the record alive stops a new object from taking that
    // address and inheriting the height.
    if (record) m_heights[record] = {core::keepAlive(const_cast<core::Object*>(record)), height};
}

}  // namespace OFChatPageKit
