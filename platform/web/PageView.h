#pragma once
// The web view's content: one backing store holding the whole laid-out page
// (the scroll view above it scrolls the store, never redrawing it), drawn by
// the page's document at `zoom` (below 1 when a wide page is scaled to
// fit). A tap (a touch the scroll view did not take for dragging) is
// reported in page pixels. Its store is kept across pages
// (ui::KeptStore): a page draws over the memory and texture of the tallest
// one shown before it, which grow only for a larger page.
//
// Ownership: the web view owns the document and clears it here before it
// goes. Main thread only.
#include <functional>

#include "platform/core/Ref.h"
#include "platform/ui/render/KeptStore.h"
#include "platform/ui/views/View.h"
#include "platform/web/WebDocument.h"

namespace web {

class PageView : public ui::View, public ui::KeptStore {
public:
    static core::Ref<PageView> make();

    // Shows `document` (null: nothing) at `zoom`, `size` points large.
    void show(const WebDocument* document, float zoom, gfx::Size size);
    const WebDocument* document() const { return document_; }
    float zoom() const { return zoom_; }
    void setTapHandler(std::function<void(gfx::Point pagePoint)> handler) { tapped_ = std::move(handler); }

    void drawRect(const gfx::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    PageView() = default;

private:
    const WebDocument* document_ = nullptr;
    float zoom_ = 1;
    bool touching_ = false;
    std::function<void(gfx::Point)> tapped_;
};

}  // namespace web
