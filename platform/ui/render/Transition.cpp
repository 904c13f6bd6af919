/*
 * Computes how far a transition has run and where its two pictures sit. progressAt() turns a time
 * into eased progress, and liveOffset() and beforeOffset() turn that progress into offsets along
 * the subtype's direction, scaled by the size. capture() keeps a snapshot of the view as it is
 * when called.
 */
#include "platform/ui/render/Transition.h"

#include <algorithm>

#include "platform/ui/views/View.h"

namespace ui {

namespace {

// The unit direction the motion takes on screen (y down).
gfx::Point direction(Transition::Subtype subtype) {
    switch (subtype) {
        case Transition::Subtype::FromRight:
            return {-1, 0};
        case Transition::Subtype::FromLeft:
            return {1, 0};
        case Transition::Subtype::FromTop:
            return {0, 1};
        case Transition::Subtype::FromBottom:
            return {0, -1};
    }
    return {-1, 0};
}

gfx::Point scaled(gfx::Point d, gfx::Size size, float amount) {
    return {d.x * size.width * amount, d.y * size.height * amount};
}

}  // namespace

core::Ref<Transition> Transition::transition() {
    core::Ref<Transition> t(new Transition);
    t->keyPathString_ = "transition";
    t->keyPath_ = KeyPath::Opacity;  // unused: a transition changes no property
    return t;
}

std::optional<float> Transition::progressAt(double now) const {
    // No value means the transition is not running; past its duration but not yet ended, it holds
    // at the curve's value for 1.
    if (!started_ || ended_ || now < start_) return std::nullopt;
    const double t = std::clamp((now - start_) / duration(), 0.0, 1.0);
    return timingFunction().valueAt(float(t));
}

gfx::Point Transition::liveOffset(float progress, gfx::Size size) const {
    const gfx::Point d = direction(subtype_);
    switch (type_) {
        case Type::MoveIn:
        case Type::Push:
            // Starts one full size back and ends at zero. For a push from the right, 320 wide at
            // progress 0.25, this gives x 240 while beforeOffset() gives -80, so the two stay
            // exactly one width apart.
            return scaled(d, size, -(1 - progress));
        case Type::Fade:
        case Type::Reveal:
            return {0, 0};
    }
    return {0, 0};
}

gfx::Point Transition::beforeOffset(float progress, gfx::Size size) const {
    const gfx::Point d = direction(subtype_);
    switch (type_) {
        case Type::Push:
        case Type::Reveal:
            return scaled(d, size, progress);
        case Type::Fade:
        case Type::MoveIn:
            return {0, 0};
    }
    return {0, 0};
}

void Transition::capture(View& view) {
    before_ = view.snapshot();
}

std::string Transition::description() const {
    static const char* const types[] = {"fade", "moveIn", "push", "reveal"};
    // The type's numeric value picks the name, so the table must follow the enum's order.
    return std::string("<Transition ") + types[int(type_)] + ">";
}

}  // namespace ui
