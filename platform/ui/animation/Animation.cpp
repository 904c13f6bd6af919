/*
 * Implements property animation values: key path names are looked up in one table, valueOf and
 * setValue carry a property between a Presentation and an AnimationValue, and interpolate blends
 * two such values. BasicAnimation::valueAt ties this to time: it picks the end values, turns the
 * clock into a fraction of the duration, passes that through the timing curve and interpolates.
 * Transforms are split into scale, rotation and translation, blended part by part and rebuilt.
 * Apart from the constant table, the functions work only on their arguments and the animation's
 * own fields.
 */
#include "platform/ui/animation/Animation.h"

#include <cmath>
#include <numbers>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/views/View.h"

namespace ui {
namespace {

struct KeyPathName {
    KeyPath path;
    const char* name;
};
// Searched in both directions, by name in keyPathNamed and by value in keyPathName, so a new
// KeyPath needs a row here as well as a case in valueOf and setValue.
constexpr KeyPathName kKeyPaths[] = {
    {KeyPath::Position, "position"},    {KeyPath::PositionX, "position.x"},
    {KeyPath::PositionY, "position.y"}, {KeyPath::Bounds, "bounds"},
    {KeyPath::Transform, "transform"},  {KeyPath::TransformScale, "transform.scale"},
    {KeyPath::Opacity, "opacity"},      {KeyPath::BackgroundColor, "backgroundColor"},
};

// t is not clamped: a timing curve that leaves 0 to 1 overshoots the end values.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// A transform as scale, then rotation, then translation (skew dropped).
struct TransformParts {
    float sx, sy, angle, tx, ty;
};

TransformParts decompose(const gfx::AffineTransform& t) {
    const float sx = std::hypot(t.a, t.b);
    const float angle = std::atan2(t.b, t.a);
    // Dividing the determinant by sx keeps a mirror as a negative sy: a = 2, d = −3 with b = c = 0
    // gives sx 2, angle 0, sy −6 / 2 = −3. With sx 0 the division is impossible, so the length of
    // the second axis is used.
    const float sy = sx != 0 ? (t.a * t.d - t.b * t.c) / sx : std::hypot(t.c, t.d);
    return {sx, sy, angle, t.tx, t.ty};
}

// Inverse of decompose for a transform without skew; the rotation is applied after the scale.
gfx::AffineTransform compose(const TransformParts& p) {
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    return {p.sx * c, p.sx * s, -p.sy * s, p.sy * c, p.tx, p.ty};
}

// The uniform scale of a transform (the mean of its axis scales).
float scaleOf(const gfx::AffineTransform& t) {
    const TransformParts p = decompose(t);
    return (p.sx + p.sy) / 2;
}

struct Interpolator {
    float t;
    AnimationValue operator()(float a, float b) const { return lerp(a, b, t); }
    AnimationValue operator()(gfx::Point a, gfx::Point b) const {
        return gfx::Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
    }
    AnimationValue operator()(const gfx::Rect& a, const gfx::Rect& b) const {
        return gfx::makeRect(lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                             lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t));
    }
    AnimationValue operator()(const gfx::AffineTransform& a, const gfx::AffineTransform& b) const {
        TransformParts pa = decompose(a), pb = decompose(b);
        // The shorter way round when the angles are more than half a turn apart.
        const float turn = 2 * std::numbers::pi_v<float>;
        // atan2 angles lie within ±π, so they differ by at most one turn and a single correction
        // is enough. From 170° to −170° the difference is −340°, so the target becomes 190° and
        // the view turns 20° instead of 340° back.
        if (pb.angle - pa.angle > turn / 2) pb.angle -= turn;
        if (pa.angle - pb.angle > turn / 2) pb.angle += turn;
        return compose({lerp(pa.sx, pb.sx, t), lerp(pa.sy, pb.sy, t), lerp(pa.angle, pb.angle, t),
                        lerp(pa.tx, pb.tx, t), lerp(pa.ty, pb.ty, t)});
    }
    AnimationValue operator()(const Color& a, const Color& b) const {
        const gfx::Color &x = a.rgba(), &y = b.rgba();
        return Color::colorWithRed(lerp(x.r, y.r, t), lerp(x.g, y.g, t), lerp(x.b, y.b, t),
                                   lerp(x.a, y.a, t));
    }
    // Takes pairs of different kinds, which can't be blended; std::visit needs a result for every
    // combination. The target shows at once, whatever the progress.
    template <class A, class B>
    AnimationValue operator()(const A&, const B& b) const {
        return b;
    }
};

// A value of another kind than the property leaves the property as it was, since callers pass the
// current value as the fallback.
template <class T>
T valueAs(const AnimationValue& value, T fallback) {
    const T* v = std::get_if<T>(&value);
    return v ? *v : fallback;
}

}  // namespace

std::optional<KeyPath> keyPathNamed(const std::string& name) {
    for (const KeyPathName& k : kKeyPaths)
        if (name == k.name) return k.path;
    return std::nullopt;
}

const char* keyPathName(KeyPath path) {
    for (const KeyPathName& k : kKeyPaths)
        if (k.path == path) return k.name;
    return "";
}

AnimationValue valueOf(const Presentation& p, KeyPath path) {
    switch (path) {
        case KeyPath::Position:
            return p.center;
        case KeyPath::PositionX:
            return p.center.x;
        case KeyPath::PositionY:
            return p.center.y;
        case KeyPath::Bounds:
            return p.bounds;
        case KeyPath::Transform:
            return p.transform;
        case KeyPath::TransformScale:
            return scaleOf(p.transform);
        case KeyPath::Opacity:
            return p.alpha;
        case KeyPath::BackgroundColor:
            // A presentation without a background colour counts as clear, so a fade can start from
            // or end at none.
            return p.backgroundColor.value_or(Color::clearColor());
    }
    return 0.0f;
}

void setValue(Presentation& p, KeyPath path, const AnimationValue& value) {
    switch (path) {
        case KeyPath::Position:
            p.center = valueAs(value, p.center);
            break;
        case KeyPath::PositionX:
            p.center.x = valueAs(value, p.center.x);
            break;
        case KeyPath::PositionY:
            p.center.y = valueAs(value, p.center.y);
            break;
        case KeyPath::Bounds:
            p.bounds = valueAs(value, p.bounds);
            break;
        case KeyPath::Transform:
            p.transform = valueAs(value, p.transform);
            break;
        // Rotation and translation survive, but both axes get the same scale and skew is lost:
        // axis scales 2 and 4 set to 3 become 3 and 3.
        case KeyPath::TransformScale: {
            TransformParts parts = decompose(p.transform);
            const float scale = valueAs(value, scaleOf(p.transform));
            parts.sx = parts.sy = scale;
            p.transform = compose(parts);
            break;
        }
        case KeyPath::Opacity:
            p.alpha = valueAs(value, p.alpha);
            break;
        case KeyPath::BackgroundColor:
            p.backgroundColor = valueAs(value, p.backgroundColor.value_or(Color::clearColor()));
            break;
    }
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, float progress) {
    return std::visit(Interpolator{progress}, from, to);
}

// The name is resolved before anything is allocated, so an existing animation always has a valid
// keyPath_.
core::Ref<BasicAnimation> BasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    const std::optional<KeyPath> path = keyPathNamed(keyPath);
    if (!path) {
        core::log("ui: no animatable property \"%s\"", keyPath.c_str());
        return nullptr;
    }
    core::Ref<BasicAnimation> animation(new BasicAnimation);
    animation->keyPathString_ = keyPath;
    animation->keyPath_ = *path;
    return animation;
}

// An explicit from value wins, then the one resolved on adding, then the model. A missing to value
// follows the model, so changing the model mid-run moves the target. An empty result means the
// animation contributes nothing at `now`.
std::optional<AnimationValue> BasicAnimation::valueAt(double now, const AnimationValue& model) const {
    const AnimationValue from = from_ ? *from_ : resolvedFrom_.value_or(model);
    const AnimationValue to = to_ ? *to_ : model;
    if (now < start_) {
        if (fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both) return from;
        return std::nullopt;
    }
    // The end itself counts as finished, so the division below sees only times from the start up
    // to the end; setDuration keeps the duration above 0. With start 10 and duration 0.25, a time
    // of 10.05 gives 0.2, and 10.25 is already over.
    if (now >= endTime()) {
        if (fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both) return to;
        return std::nullopt;
    }
    const float elapsed = static_cast<float>((now - start_) / duration_);
    return interpolate(from, to, timing_.valueAt(elapsed));
}

std::string BasicAnimation::description() const {
    return core::describe(this, "keyPath = %s; duration = %g", keyPathString_.c_str(), duration_);
}

}  // namespace ui
