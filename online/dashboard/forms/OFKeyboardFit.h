#pragma once
// Resizing a form's scroll view around the on-screen keyboard, shared by the
// form controller helper and the default text field: one 0.3 s animation to
// the new height (origin and width kept), then the given rectangle (the
// field being edited, in the scroll view's content) is scrolled into view.
// Main thread.
#include <optional>

#include "platform/ui/tables/ScrollView.h"

inline constexpr double kOFKeyboardAnimationSeconds = 0.3;

void OFAnimateScrollViewHeight(ui::ScrollView& scroll, float height, std::optional<gfx::Rect> keepVisible);

// The rectangle of `field` in `scroll`'s content: its frame, plus its
// parent's origin when the parent is not the scroll view (one level).
gfx::Rect OFRectInScrollView(const ui::View& field, const ui::ScrollView& scroll);
