/*
 * Searches and measures view trees. The three searches share findDepthFirst and differ only in the
 * test they pass to it. forEachDescendant visits a whole tree instead of stopping at a match, and
 * sizeThatFitsTight looks no deeper than the direct subviews. A null view is accepted throughout
 * and gives null, false, a zero size or no work.
 */
#include "online/dashboard/loader/OFViewHelper.h"

#include <algorithm>

#include "platform/gfx/StringDrawing.h"

namespace {

// Tests a view before its subviews, and finishes one subview's branch before starting the next.
template <class Match>
ui::View* findDepthFirst(ui::View* view, const Match& match) {
    if (!view) return nullptr;
    if (match(view)) return view;
    for (const auto& sub : view->subviews())
        if (ui::View* found = findDepthFirst(sub.get(), match)) return found;
    return nullptr;
}

}  // namespace

ui::View* OFViewHelper::findViewByTag(ui::View* view, int32_t tag) {
    return findDepthFirst(view, [tag](ui::View* v) { return v->tag() == tag; });
}

ui::ScrollView* OFViewHelper::findFirstScrollView(ui::View* view) {
    return dynamic_cast<ui::ScrollView*>(
        findDepthFirst(view, [](ui::View* v) { return dynamic_cast<ui::ScrollView*>(v) != nullptr; }));
}

bool OFViewHelper::resignFirstResponder(ui::View* view) {
    ui::View* responder = findDepthFirst(view, [](ui::View* v) { return v->isFirstResponder(); });
    if (!responder) return false;
    responder->resignFirstResponder();
    return true;
}

void OFViewHelper::forEachDescendant(ui::View* view, const std::function<void(ui::View*)>& visit) {
    if (!view) return;
    // Walks a copy of the list whose references keep the subviews alive, so `visit` may add or
    // remove views without breaking the loop.
    for (const auto& sub : std::vector<core::Ref<ui::View>>(view->subviews())) {
        visit(sub.get());
        forEachDescendant(sub.get(), visit);
    }
}

void OFViewHelper::setReturnKeyForAllTextFields(ui::ReturnKeyType type, ui::View* view) {
    if (!view) return;
    ui::View* last = nullptr;
    // The tags must run without a gap: with 1, 2 and 4 the loop stops at 3 and never sees 4.
    for (int32_t tag = 1;; ++tag) {
        ui::View* tagged = view->viewWithTag(tag);
        if (!tagged) break;
        if (auto* field = dynamic_cast<ui::TextField*>(tagged))
            field->setReturnKeyType(ui::ReturnKeyType::Next);
        last = tagged;
    }
    // The last field got Next in the loop and is overwritten here. With no tag 1, `last` is null
    // and the cast gives null.
    if (auto* field = dynamic_cast<ui::TextField*>(last)) field->setReturnKeyType(type);
}

core::Ref<gfx::SystemFont> OFViewHelper::getFontToFitStringInSize(const std::string& text, gfx::Size size,
                                                                  const std::string& fontName, int maxSize,
                                                                  int minSize) {
    if (minSize == 0 || minSize > maxSize) return nullptr;
    // With 14 down to 10, sizes 14, 13, 12 and 11 are measured; 10 is returned below without
    // measuring. The huge height leaves only the width to limit the text.
    for (int s = maxSize; s > minSize; --s) {
        core::Ref<gfx::SystemFont> font = gfx::SystemFont::fontWithName(fontName, float(s));
        if (gfx::sizeWithFont(text, font.get(), {size.width, 1e9f}).height <= size.height) return font;
    }
    return gfx::SystemFont::fontWithName(fontName, float(minSize));
}

gfx::Size OFViewHelper::sizeThatFitsTight(const ui::View* view) {
    // Starting from zero, the result never goes negative. Frames at (10, 10) sized 100 by 20 and
    // at (0, 40) sized 50 by 30 give 110 by 70.
    gfx::Size tight{};
    if (!view) return tight;
    for (const auto& sub : view->subviews()) {
        const gfx::Rect f = sub->frame();
        tight.width = std::max(tight.width, f.origin.x + f.size.width);
        tight.height = std::max(tight.height, f.origin.y + f.size.height);
    }
    return tight;
}
