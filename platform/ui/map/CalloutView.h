#pragma once
// The bubble above a selected annotation's view: the annotation's title
// (bold) and subtitle, the view's left and right accessory views at the
// sides, and an arrow under the bubble pointing at the annotation. The map
// view owns one and shows it for its selected annotation; a tap on an
// accessory that is a control reaches the map's delegate
// (MapView.h).
//
// Ownership: while shown, the callout holds the accessory views as its
// subviews (the annotation view keeps owning them); showFor moves them in
// and out. Main thread only.
#include "platform/core/Ref.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

namespace ui {

class AnnotationView;

class CalloutView : public View {
public:
    static constexpr float kBodyHeight = 46;
    static constexpr float kArrowHeight = 12;
    static constexpr float kPadding = 10;
    static constexpr float kCornerRadius = 8;
    static constexpr float kMinWidth = 60;

    static core::Ref<CalloutView> callout();

    // Shows `view`'s annotation texts and its accessories at a width of at
    // most `maxWidth`; null lets every accessory go.
    void showFor(AnnotationView* view, float maxWidth);
    View* leftAccessory() const { return left_.get(); }
    View* rightAccessory() const { return right_.get(); }
    const std::string& title() const { return title_->text(); }
    const std::string& subtitle() const { return subtitle_->text(); }

    // Puts the arrow's tip at `tip` (superview space) with the bubble kept
    // between `minX` and `maxX` when it fits there.
    void placeArrowAt(gfx::Point tip, float minX, float maxX);

    void drawRect(const gfx::Rect& rect) override;

protected:
    CalloutView() = default;
    bool initWithFrame(const gfx::Rect& frame) override;

private:
    void setAccessory(core::Ref<View>& slot, View* view);

    core::Ref<Label> title_;
    core::Ref<Label> subtitle_;
    core::Ref<View> left_;
    core::Ref<View> right_;
    float arrowX_ = 0;  // in the callout's bounds
};

}  // namespace ui
