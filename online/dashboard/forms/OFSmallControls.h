#pragma once
// Four small dashboard views.
//
// OFToggleControl: a two-state control drawn from one picture per state
// (the whole control). A single tap flips it and sends ValueChanged; any
// other tap count changes nothing but still redraws. setLeftSelected sends
// ValueChanged even when the value does not change.
//
// OFTouchReceiverView: reports single taps to its delegate.
//
// OFUserRelationshipIndicator: shows the "followed by the local player"
// picture for a player the local player follows; hidden with no picture
// otherwise (and for no player).
//
// OFPageSelectionView: a horizontal strip of page numbers "1".."n", 30 points
// each, paging; currentPage follows the scroll position.
//
// Ownership: delegates are held weakly (the delegate owns the view). Main
// thread only; bundle pictures by name through ui::Image::named.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/tables/ScrollView.h"

class OFTextRecord;

class OFToggleControl : public ui::Control {
public:
    static core::Ref<OFToggleControl> toggleWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithCoder(ui::Coder& coder) override;

    bool isLeftSelected() const { return m_leftSelected; }
    void setLeftSelected(bool left);
    void setImageForLeftSelected(ui::Image* image);
    void setImageForRightSelected(ui::Image* image);
    // The picture drawn now.
    ui::Image* currentImage() const { return m_leftSelected ? m_left.get() : m_right.get(); }

    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void drawRect(const gfx::Rect& rect) override;

protected:
    OFToggleControl() = default;

private:
    void setUp();

    core::Ref<ui::Image> m_left;
    core::Ref<ui::Image> m_right;
    bool m_leftSelected = true;
};

class OFTouchReceiverView;
class OFTouchReceiverDelegate {
public:
    virtual void touchReceiverWasTapped(OFTouchReceiverView* view) = 0;

protected:
    ~OFTouchReceiverDelegate() = default;
};

class OFTouchReceiverView : public ui::View {
public:
    static core::Ref<OFTouchReceiverView> viewWithFrame(const gfx::Rect& frame);
    // Not retained; clear it before the delegate goes.
    void setDelegate(OFTouchReceiverDelegate* delegate) { m_delegate = delegate; }
    OFTouchReceiverDelegate* delegate() const { return m_delegate; }
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    OFTouchReceiverView() = default;

private:
    OFTouchReceiverDelegate* m_delegate = nullptr;
};

class OFUserRelationshipIndicator : public ui::ImageView {
public:
    static constexpr const char* kFollowedPicture = "OFFriendshipIndicatorFollowedByLocalUser.png";
    static core::Ref<OFUserRelationshipIndicator> indicatorWithFrame(const gfx::Rect& frame);
    // A player record with the "followed_by_local_user" flag; null hides.
    void setUser(const OFTextRecord* user);

protected:
    OFUserRelationshipIndicator() = default;
};

class OFPageSelectionView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr float kPageWidth = 30;
    static core::Ref<OFPageSelectionView> viewWithFrame(const gfx::Rect& frame, int maxPages);
    using ui::View::initWithFrame;
    bool initWithFrame(const gfx::Rect& frame, int maxPages);

    ui::ScrollView* pageScroller() const { return m_scroller.get(); }
    int currentPage() const { return m_currentPage; }
    int maxPages() const { return m_maxPages; }

    void scrollViewDidScroll(ui::ScrollView* scroller) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scroller) override { scrollViewDidScroll(scroller); }

protected:
    OFPageSelectionView() = default;
    ~OFPageSelectionView() override;

private:
    core::Ref<ui::ScrollView> m_scroller;
    int m_currentPage = 0;
    int m_maxPages = 0;
};
