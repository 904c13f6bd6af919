#pragma once
// The view a framed page stack puts in place of a page's own view: it
// holds the page's view (the wrapped view) inset from its edges, so the
// page draws inside the content frame while the wrapper fills the page
// area. The wrapped view follows the wrapper's size at once (it resizes
// with it); when the wrapper lays out after a change of size it asks the
// delegate first (frameWasSet: the stack insets the wrapper for its page and
// answers true); without a delegate, or when it answers false, it re-fits
// the wrapped view itself. Re-fitting (also on setContentInsets): the
// wrapped view takes (left, top, width − left − right, height − top −
// bottom) of the wrapper's size; a wrapped scroll view's content width
// follows (its content height is kept).
//
// Ownership: the wrapper keeps the wrapped view; the delegate is weak.
// Main thread only.
#include "online/dashboard/frame/OFContentFrameView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"

class OFFramedContentWrapperView;

class OFFramedContentWrapperViewDelegate {
public:
    // True when the delegate has inset the wrapper itself.
    virtual bool frameWasSet(OFFramedContentWrapperView* wrapper) = 0;

protected:
    ~OFFramedContentWrapperViewDelegate() = default;
};

class OFFramedContentWrapperView : public ui::View {
public:
    static core::Ref<OFFramedContentWrapperView> wrapperWithWrappedView(ui::View* wrapped);

    ui::View* wrappedView() const { return m_wrappedView.get(); }
    void setWrappedView(ui::View* wrapped);
    const OFEdgeInsets& contentInsets() const { return m_contentInsets; }
    void setContentInsets(const OFEdgeInsets& insets);
    template <class T>
    void setDelegate(T* delegate) {
        m_delegate.set(delegate);
    }
    OFFramedContentWrapperViewDelegate* delegate() const { return m_delegate.get(); }

    void layoutSubviews() override;

protected:
    OFFramedContentWrapperView() = default;

private:
    void refit();

    core::Ref<ui::View> m_wrappedView;
    OFEdgeInsets m_contentInsets;
    ui::WeakDelegate<OFFramedContentWrapperViewDelegate> m_delegate;
};
