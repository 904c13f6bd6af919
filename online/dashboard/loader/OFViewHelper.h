#pragma once
// Walks over view trees that the dashboard's pages and helpers share: find
// a view by tag, a superview by class or the first scroll view, resign the
// first responder, wire text fields, pick a font size that fits, and the
// tight size of a view's direct subviews. No state; main thread only.
#include <functional>
#include <string>

#include "platform/gfx/SystemFont.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/View.h"

struct OFViewHelper {
    // The view itself when its tag matches, else the first match depth-first.
    static ui::View* findViewByTag(ui::View* view, int32_t tag);
    // The view itself or its nearest superview that is a T.
    template <class T>
    static T* findSuperviewByClass(ui::View* view) {
        for (ui::View* v = view; v; v = v->superview())
            if (auto* found = dynamic_cast<T*>(v)) return found;
        return nullptr;
    }
    static ui::ScrollView* findFirstScrollView(ui::View* view);
    // The first responder below (or at) `view` resigns; false when none is.
    static bool resignFirstResponder(ui::View* view);
    // Every text field and text view below `view` (not itself) without a
    // delegate gets `delegate`; those with one keep theirs.
    template <class T>
    static void setAsDelegateForAllTextFields(T* delegate, ui::View* view) {
        forEachDescendant(view, [delegate](ui::View* v) {
            if (auto* field = dynamic_cast<ui::TextField*>(v)) {
                if (!field->delegate()) field->setDelegate(delegate);
            } else if (auto* text = dynamic_cast<ui::TextView*>(v)) {
                if (!text->textViewDelegate()) text->setDelegate(delegate);
            }
        });
    }
    // Text fields tagged 1, 2, 3 ... (up to the first missing tag) get the
    // Next key; the last one gets `type` when it is a text field (when the
    // last tagged view is something else, none gets it).
    static void setReturnKeyForAllTextFields(ui::ReturnKeyType type, ui::View* view);
    // The largest font of `fontName` from `maxSize` down to `minSize` whose
    // word-wrapped text fits `size`'s height within its width; the minimum
    // size when none does; null when minSize is 0 or above maxSize.
    static core::Ref<gfx::SystemFont> getFontToFitStringInSize(const std::string& text, gfx::Size size,
                                                               const std::string& fontName, int maxSize,
                                                               int minSize);
    // The largest right and bottom edges of the direct subviews.
    static gfx::Size sizeThatFitsTight(const ui::View* view);

    static void forEachDescendant(ui::View* view, const std::function<void(ui::View*)>& visit);
};
