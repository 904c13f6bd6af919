/*
 * Forwards the layer's geometry and opacity to its view, which holds the only model, and keeps the
 * list of keyed animations. Adding an animation fixes its start value and time, then hands it to
 * the shared engine; one removed here is reported to the engine as stopped unfinished.
 * presentationAt() lays the animations' values over the model without changing it.
 */
#include "platform/ui/animation/Layer.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/render/Transition.h"
#include "platform/ui/views/View.h"

namespace ui {

Layer::~Layer() {
    // The view is going: its animations stop unfinished.
    std::vector<Entry> left = std::move(animations_);
    // The list was emptied first, so code reached from these calls finds no animations on this
    // layer.
    for (Entry& e : left) AnimationEngine::shared().animationStopped(*e.animation, false);
}

gfx::Point Layer::position() const {
    return view_.center();
}
void Layer::setPosition(gfx::Point position) {
    view_.setCenter(position);
}
gfx::Rect Layer::bounds() const {
    return view_.bounds();
}
void Layer::setBounds(const gfx::Rect& bounds) {
    view_.setBounds(bounds);
}
gfx::AffineTransform Layer::transform() const {
    return view_.transform();
}
void Layer::setTransform(const gfx::AffineTransform& transform) {
    view_.setTransform(transform);
}
float Layer::opacity() const {
    return view_.alpha();
}
void Layer::setOpacity(float opacity) {
    view_.setAlpha(opacity);
}

void Layer::addAnimation(BasicAnimation* animation, const std::string& key) {
    if (!animation) {
        core::log("ui: addAnimation with no animation (key \"%s\") ignored", key.c_str());
        return;
    }
    // An animation that has ended may be added again; one still running may not, since its start
    // and resolved from value are kept in the object itself.
    if (animation->sequence_ != 0 && !animation->ended_) {
        core::log("ui: animation for \"%s\" is already on a layer; ignored", key.c_str());
        return;
    }
    const double now = core::clockNow();
    if (auto* transition = const_cast<Transition*>(animation->asTransition())) transition->capture(view_);
    // What shows now is the start unless a from value was given.
    animation->resolvedFrom_ = valueOf(presentationAt(now), animation->keyPath_);
    animation->start_ = animation->beginTime_ > 0 ? animation->beginTime_ : now;
    // Needed when an ended animation is added again under its old key: the removal below drops the
    // entry's reference, which may be the last one.
    const core::Ref<BasicAnimation> keep(animation);
    // Comes after the start value was read, so a replacement continues from what the old animation
    // shows now and not from the model.
    removeAnimationForKey(key);
    animations_.push_back({key, keep});
    AnimationEngine::shared().animationAdded(view_, *animation);
}

BasicAnimation* Layer::animationForKey(const std::string& key) const {
    auto it =
        std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.key == key; });
    return it == animations_.end() ? nullptr : it->animation.get();
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const Entry& e : animations_) keys.push_back(e.key);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it =
        std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == animations_.end()) return;
    const core::Ref<BasicAnimation> gone = it->animation;
    animations_.erase(it);
    // `key` may refer to the erased entry's own string, as it does when called from
    // removeAllAnimations(), so it must not be read after the erase.
    AnimationEngine::shared().animationStopped(*gone, false);
    view_.markDirty();
}

void Layer::removeAllAnimations() {
    while (!animations_.empty()) removeAnimationForKey(animations_.front().key);
}

Presentation Layer::presentationAt(double now) const {
    Presentation p{view_.center(), view_.bounds(), view_.transform(), view_.alpha(), view_.backgroundColor()};
    if (animations_.empty()) return p;
    const Presentation model = p;
    for (const Entry& e : animations_) {
        const BasicAnimation& a = *e.animation;
        // A transition has no property value to lay over the model.
        if (a.asTransition()) continue;
        // Each animation gets the untouched model value, not the result of those before it. When
        // two drive the same key path, the one added later wins.
        if (std::optional<AnimationValue> v = a.valueAt(now, valueOf(model, a.keyPath())))
            setValue(p, a.keyPath(), *v);
    }
    return p;
}

}  // namespace ui
