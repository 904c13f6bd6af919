/*
 * Keeps one view inset from the edges of a wrapper that stands in its place. A new wrapped view
 * and new insets both end in refit; a layout pass does too, unless the delegate has already set
 * the insets.
 */
#include "online/dashboard/frame/OFFramedContentWrapperView.h"

#include <algorithm>

#include "platform/ui/tables/ScrollView.h"

core::Ref<OFFramedContentWrapperView> OFFramedContentWrapperView::wrapperWithWrappedView(ui::View* wrapped) {
    const gfx::Rect frame = wrapped ? wrapped->frame() : gfx::Rect{};
    core::Ref<OFFramedContentWrapperView> wrapper =
        core::makeInitialised(new OFFramedContentWrapperView,
                              [&](OFFramedContentWrapperView& made) { return made.initWithFrame(frame); });
    if (wrapper) wrapper->setWrappedView(wrapped);
    return wrapper;
}

void OFFramedContentWrapperView::setWrappedView(ui::View* wrapped) {
    // Setting the same view again changes nothing, so it keeps its place among the subviews.
    if (m_wrappedView.get() == wrapped) return;
    if (m_wrappedView) m_wrappedView->removeFromSuperview();
    m_wrappedView = core::keepAlive(wrapped);
    if (!m_wrappedView) return;
    m_wrappedView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_wrappedView.get());
    refit();
}

void OFFramedContentWrapperView::setContentInsets(const OFEdgeInsets& insets) {
    m_contentInsets = insets;
    refit();
}

void OFFramedContentWrapperView::layoutSubviews() {
    // Stays false when no delegate runs, which leaves the re-fit to the wrapper.
    bool insetByDelegate = false;
    m_delegate.call([&](OFFramedContentWrapperViewDelegate& d) { insetByDelegate = d.frameWasSet(this); });
    if (!insetByDelegate) refit();
}

void OFFramedContentWrapperView::refit() {
    if (!m_wrappedView) return;
    const gfx::Size size = bounds().size;
    const OFEdgeInsets& in = m_contentInsets;
    // Insets wider than the wrapper give zero, not a negative size: a width of 10 with 6 at each
    // side would be −2.
    const float width = std::max(0.0f, size.width - in.left - in.right);
    m_wrappedView->setFrame(
        gfx::makeRect(in.left, in.top, width, std::max(0.0f, size.height - in.top - in.bottom)));
    // The content width matches the new frame, so the page has nothing to scroll sideways.
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(m_wrappedView.get()))
        scroll->setContentSize({width, scroll->contentSize().height});
}
