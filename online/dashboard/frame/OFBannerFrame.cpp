/*
 * Shows one banner cell inside a square border and passes a finished touch on the cell to the page
 * behind it. Both initialisers end in addBorder, so the border is in place before a cell can be
 * set. setBannerSubview wraps the cell and sends the wrapper behind the border. From then on
 * layoutSubviews keeps the wrapper at the strip's full size, while the border follows through its
 * resizing mask.
 */
#include "online/dashboard/frame/OFBannerFrame.h"

// ---- the cell

OFBannerProvider* OFBannerCell::bannerProvider() const {
    // The reference taken here ends with the method, so the pointer returned is good only while
    // something else keeps the page alive.
    core::Ref<core::Object> provider = m_bannerProvider.lock();
    return provider ? dynamic_cast<OFBannerProvider*>(provider.get()) : nullptr;
}

void OFBannerCell::setBannerProvider(core::Object* provider) {
    m_bannerProvider = core::Weak<core::Object>(provider);
}

bool OFBannerCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setBackgroundColor(ui::Color::clearColor());
    contentView()->setBackgroundColor(ui::Color::clearColor());
    separatorView()->setHidden(true);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return true;
}

void OFBannerCell::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    OFTableCellHelper::touchesEnded(touches, event);
    // Holds the page until the click is handled, since bannerProvider() hands back a bare pointer
    // and the click may lead to the page being let go.
    const core::Ref<core::Object> keep = m_bannerProvider.lock();
    if (OFBannerProvider* provider = bannerProvider()) provider->onBannerClicked();
}

// ---- the strip

core::Ref<OFBannerFrame> OFBannerFrame::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFBannerFrame,
                                 [&](OFBannerFrame& made) { return made.initWithFrame(frame); });
}

void OFBannerFrame::registerClasses(ui::ClassRegistry& r) {
    r.add<OFBannerFrame, ui::View>("OFBannerFrame",
                                   [] { return core::Ref<OFBannerFrame>(new OFBannerFrame); });
}

bool OFBannerFrame::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    addBorder();
    return true;
}

bool OFBannerFrame::initWithCoder(ui::Coder& coder) {
    if (!View::initWithCoder(coder)) return false;
    addBorder();
    return true;
}

void OFBannerFrame::addBorder() {
    m_border =
        OFContentFrameView::viewWithFrame(gfx::makeRect(0, 0, bounds().size.width, bounds().size.height));
    m_border->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // A new frame view picks round corners on a large screen; the strip stays square on both.
    m_border->setRoundedCorners(false);
    addSubview(m_border.get());
}

void OFBannerFrame::layoutSubviews() {
    if (m_wrapperView)
        m_wrapperView->setFrame(gfx::makeRect(0, 0, bounds().size.width, bounds().size.height));
}

void OFBannerFrame::setBannerSubview(OFBannerCell* cell) {
    // The old cell and wrapper go before the new cell is looked at, so null simply leaves the
    // strip empty with its border.
    if (m_bannerSubview) m_bannerSubview->removeFromSuperview();
    m_bannerSubview = nullptr;
    if (m_wrapperView) m_wrapperView->removeFromSuperview();
    m_wrapperView = nullptr;
    m_bannerSubview = core::keepAlive(cell);
    if (!cell) return;
    // A cell is never a wrapper here (it is a table cell), so it is wrapped.
    m_wrapperView = OFFramedContentWrapperView::wrapperWithWrappedView(cell);
    m_wrapperView->setFrame(gfx::makeRect(0, 0, bounds().size.width, bounds().size.height));
    addSubview(m_wrapperView.get());
    sendSubviewToBack(m_wrapperView.get());
    // Set last, at the full size: a 320 × 58 strip with insets 8, 6, 8, 6 puts the cell at (6, 8),
    // sized 308 × 42.
    m_wrapperView->setContentInsets(OFContentFrameView::getContentInsets());
}
