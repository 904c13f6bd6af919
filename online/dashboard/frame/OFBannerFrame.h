#pragma once
// The banner strip above a framed page and the base of the cells it shows.
//
// OFBannerFrame (interface file "BannerFrame", or made in code): a strip
// with its own square content frame, showing one banner cell. A cell that
// is a wrapper already is shown as it is; any other cell is wrapped, inset
// by the content frame's insets, so it sits inside the strip's border.
// setBannerSubview(null) empties the strip and drops the wrapper.
//
// OFBannerCell: a table cell (made by OFControllerLoader::loadCell from its
// controller name) that knows the page it is a banner for; a touch that
// ends on it calls the page's onBannerClicked.
//
// Ownership: the strip keeps its cell and wrapper; a cell's provider is
// weak (the page outlives its banner: the stack drops the banner with the
// page). Main thread only.
#include "online/dashboard/frame/OFContentFrameView.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFBannerCell : public OFTableCellHelper {
public:
    OFBannerProvider* bannerProvider() const;
    void setBannerProvider(core::Object* provider);

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    OFBannerCell() = default;

private:
    core::Weak<core::Object> m_bannerProvider;
};

class OFBannerFrame : public ui::View {
public:
    static core::Ref<OFBannerFrame> viewWithFrame(const gfx::Rect& frame);
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithCoder(ui::Coder& coder) override;
    void layoutSubviews() override;

    OFBannerCell* bannerSubview() const { return m_bannerSubview.get(); }
    void setBannerSubview(OFBannerCell* cell);
    OFContentFrameView* border() const { return m_border.get(); }

protected:
    OFBannerFrame() = default;

private:
    void addBorder();

    core::Ref<OFContentFrameView> m_border;
    core::Ref<OFFramedContentWrapperView> m_wrapperView;
    core::Ref<OFBannerCell> m_bannerSubview;
};
