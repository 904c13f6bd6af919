// View's part of interface-file decoding (Layout.h).
#include "platform/ui/layout/Coder.h"
#include "platform/ui/views/View.h"

namespace ui {

bool View::initWithCoder(Coder& coder) {
    decodedFromLayout_ = true;
    // A missing frame becomes an empty one. Children are added only after this initialisation has
    // succeeded.
    if (!initWithFrame(coder.takeRect("frame").value_or(gfx::Rect{}))) return false;
    for (const auto& child : coder.children()) decodeChild(child.get());
    return true;
}

void View::decodeChild(core::Object* child) {
    // A child that is not a View is skipped without an error.
    if (auto* view = dynamic_cast<View*>(child)) addSubview(view);
}

}  // namespace ui
