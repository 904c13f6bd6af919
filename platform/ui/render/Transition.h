#pragma once
// A layer transition: added to a view's layer for a key, it shows the view
// as it looked when added (the "before" image) giving way to the live tree
// (the "after" state) over its duration, paced by its timing curve.
//
//   Fade    the before image fades out over the live tree fading in.
//   MoveIn  the live tree slides in from the subtype's edge over the before.
//   Reveal  the before image slides out towards the subtype's edge.
//   Push    both slide: the live tree in from the edge, the before out.
//
// The before image is taken when the transition is added, even if the view
// is already hidden then (its own hidden flag is ignored; hidden subviews
// stay out): View::snapshot(), on the GPU while a compositor runs.
//
// Life cycle, delegate and clock are those of BasicAnimation (Animation.h):
// did-start when it begins, did-stop(finished) when it ends or is replaced;
// the compositor draws it while it runs and the live tree afterwards.
// Threads: main thread only.
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/images/Image.h"

namespace ui {

class Transition : public BasicAnimation {
public:
    enum class Type { Fade, MoveIn, Push, Reveal };
    // The edge the motion starts from: the before image leaves towards the
    // opposite edge (Push, Reveal), the live tree comes in from this one.
    enum class Subtype { FromRight, FromLeft, FromTop, FromBottom };

    static core::Ref<Transition> transition();

    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    Subtype subtype() const { return subtype_; }
    void setSubtype(Subtype subtype) { subtype_ = subtype; }

    // The before image (null until added to a layer).
    Image* beforeImage() const { return before_.get(); }
    // Progress 0..1 at `now` through the timing curve; null when not running.
    std::optional<float> progressAt(double now) const;
    // The offset in points of the live tree and of the before image at
    // `progress` for a view of `size`.
    gfx::Point liveOffset(float progress, gfx::Size size) const;
    gfx::Point beforeOffset(float progress, gfx::Size size) const;

    const Transition* asTransition() const override { return this; }
    std::string description() const override;

private:
    friend class Layer;
    Transition() = default;
    // Takes the before image of `view`.
    void capture(View& view);

    Type type_ = Type::Fade;
    Subtype subtype_ = Subtype::FromRight;
    core::Ref<Image> before_;
};

}  // namespace ui
