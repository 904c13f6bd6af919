#pragma once
// A view's layer: the same model seen with the layer's names (position is
// the centre, opacity the alpha), plus the view's animations by key.
// Adding an animation under a key that has one replaces it (the old one
// stops with finished = false); an animation belongs to one layer at a time.
//
// Ownership: the view owns its layer; the layer retains its animations.
// Threads: main thread only.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/animation/Animation.h"

namespace gfx {
class BitmapContext;
}

namespace ui {

class View;

class Layer {
public:
    explicit Layer(View& view) : view_(view) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    ~Layer();

    View& view() const { return view_; }
    // Draws the view's tree as it shows now into `context` (ImageContext.h).
    void renderInContext(gfx::BitmapContext* context) const;

    gfx::Point position() const;
    void setPosition(gfx::Point position);
    gfx::Rect bounds() const;
    void setBounds(const gfx::Rect& bounds);
    gfx::AffineTransform transform() const;
    void setTransform(const gfx::AffineTransform& transform);
    float opacity() const;
    void setOpacity(float opacity);

    // Starts `animation` (begin time 0 = now); null, or one already on a
    // layer, is refused with a log line.
    void addAnimation(BasicAnimation* animation, const std::string& key);
    BasicAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }

    // The model with the animations applied at `now`.
    Presentation presentationAt(double now) const;

private:
    friend class AnimationEngine;
    struct Entry {
        std::string key;
        core::Ref<BasicAnimation> animation;
    };

    View& view_;
    std::vector<Entry> animations_;  // in the order added
};

}  // namespace ui
