#pragma once
// Grid actions: interval actions that animate a node through a grid.
//
//   CCGridAction         gives the target a fresh grid of its kind and size
//                        when it starts, or continues from the target's grid
//                        when that one has reuses left
//   CCGrid3DAction       the base of the continuous-mesh effects
//   CCTiledGrid3DAction  the base of the tile effects
//   CCAccelAmplitude, CCDeccelAmplitude, CCAccelDeccelAmplitude
//                        ease the strength of a wrapped effect in or out
//   CCStopGrid           switches the target's grid off
//   CCReuseGrid          lets the next grid action continue from the
//                        current shape
//
// A grid action owns no grid: the node retains it. Grid sizes must be at
// least 1 × 1. Main thread only, inside the scheduler's tick.
#include <cstdint>

#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/effects/CCGrid.h"
#include "engine/nodes/ccTypes.h"

class CCNode;

class CCGridAction : public CCIntervalAction {
public:
    static core::Ref<CCGridAction> actionWithSize(ccGridSize gridSize, float duration);
    // Asserts a grid size of at least 1 × 1.
    bool initWithSize(ccGridSize gridSize, float duration);

    ccGridSize gridSize() const { return gridSize_; }
    void setGridSize(ccGridSize gridSize) { gridSize_ = gridSize; }

    // A new grid of the action's kind and size; the base throws "GridBase".
    virtual core::Ref<CCGridBase> grid();

    // Takes over the target's grid or replaces it (throws "GridBase" /
    // "Cannot reuse grid" when a grid with reuses left does not match).
    void startWithTarget(core::Object* target) override;
    // Same class, size and duration.
    core::Ref<CCAction> copy() const override;
    // A CCReverseTime around a copy of the receiver.
    core::Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCGridAction() = default;
    CCAction* allocate() const override { return new CCGridAction; }

    // Whether `grid` is of the kind this action makes (its class or a subclass).
    virtual bool isOwnKind(const CCGridBase* grid) const;
    // The target's grid as a G; asserts it is one.
    template <class G>
    G* targetGrid() const;

    ccGridSize gridSize_;
};

class CCGrid3DAction : public CCGridAction {
public:
    static core::Ref<CCGrid3DAction> actionWithSize(ccGridSize gridSize, float duration);

    core::Ref<CCGridBase> grid() override;
    // Forwarded to the target's CCGrid3D.
    ccVertex3F vertex(ccGridSize pos) const;
    ccVertex3F originalVertex(ccGridSize pos) const;
    void setVertex(ccGridSize pos, ccVertex3F vertex);

protected:
    CCGrid3DAction() = default;
    CCAction* allocate() const override { return new CCGrid3DAction; }
    bool isOwnKind(const CCGridBase* grid) const override;
};

class CCTiledGrid3DAction : public CCGridAction {
public:
    static core::Ref<CCTiledGrid3DAction> actionWithSize(ccGridSize gridSize, float duration);

    core::Ref<CCGridBase> grid() override;
    // Forwarded to the target's CCTiledGrid3D.
    ccQuad3 tile(ccGridSize pos) const;
    ccQuad3 originalTile(ccGridSize pos) const;
    void setTile(ccGridSize pos, const ccQuad3& coords);

protected:
    CCTiledGrid3DAction() = default;
    CCAction* allocate() const override { return new CCTiledGrid3DAction; }
    bool isOwnKind(const CCGridBase* grid) const override;
};

// The common part of the amplitude wrappers: the wrapped effect (retained)
// and the exponent. Each update sets the wrapped effect's amplitude rate to
// strength(t) and passes t on unchanged. Copies copy the wrapped effect,
// the rate and the duration.
class CCAmplitudeAction : public CCIntervalAction {
public:
    // Asserts a non-null action; rate 1.
    bool initWithAction(CCIntervalAction* action, float duration);

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }
    CCIntervalAction* innerAction() const { return other_.get(); }

    // The interval start, then the wrapped effect's start on the same target.
    void startWithTarget(core::Object* target) override;
    void stop() override;
    void update(float t) override;
    // Same class around the wrapped effect's reverse, same duration, rate 1.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCAmplitudeAction() = default;
    virtual float strength(float t) const = 0;

    float rate_ = 0;
    core::Ref<CCIntervalAction> other_;
};

// The constructor and allocate() of one wrapper class Self.
template <class Self>
class CCAmplitudeClass : public CCAmplitudeAction {
public:
    static core::Ref<Self> actionWithAction(CCIntervalAction* action, float duration) {
        return core::makeInitialised(new Self, [&](Self& a) { return a.initWithAction(action, duration); });
    }

protected:
    CCAmplitudeClass() = default;
    CCAction* allocate() const override { return new Self; }
};

// Strength t^rate.
class CCAccelAmplitude : public CCAmplitudeClass<CCAccelAmplitude> {
protected:
    friend class CCAmplitudeClass<CCAccelAmplitude>;
    CCAccelAmplitude() = default;
    float strength(float t) const override;
};

// Strength (1 − t)^rate.
class CCDeccelAmplitude : public CCAmplitudeClass<CCDeccelAmplitude> {
protected:
    friend class CCAmplitudeClass<CCDeccelAmplitude>;
    CCDeccelAmplitude() = default;
    float strength(float t) const override;
};

// Strength rising to full at half time and back to 0: f^rate, f = 2t
// folded back above 1.
class CCAccelDeccelAmplitude : public CCAmplitudeClass<CCAccelDeccelAmplitude> {
protected:
    friend class CCAmplitudeClass<CCAccelDeccelAmplitude>;
    CCAccelDeccelAmplitude() = default;
    float strength(float t) const override;
};

// Switches the target's active grid off; the grid stays attached.
class CCStopGrid : public CCInstantAction {
public:
    static core::Ref<CCStopGrid> action();
    void startWithTarget(core::Object* target) override;

protected:
    CCStopGrid() = default;
    CCAction* allocate() const override { return new CCStopGrid; }
};

// Grants the target's active grid `times` more reuses.
class CCReuseGrid : public CCInstantAction {
public:
    static core::Ref<CCReuseGrid> actionWithTimes(int32_t times);
    bool initWithTimes(int32_t times);
    int32_t times() const { return t_; }

    void startWithTarget(core::Object* target) override;
    // Same number of reuses.
    core::Ref<CCAction> copy() const override;

protected:
    CCReuseGrid() = default;
    CCAction* allocate() const override { return new CCReuseGrid; }

private:
    int32_t t_ = 0;
};

// Shared by the grid effects.
namespace gridfx {

// π in single precision, as the effects compute with it.
inline constexpr float kPi = 3.1415927f;

// 2·π·n·t, computed as (t·π)·n doubled.
inline float phase(float t, int32_t n) {
    return ((t * kPi) * float(n)) * 2;
}

// (rand() mod (2·range)) − range, as a float; a range of 0 gives 0 (no
// shake) instead of a remainder by zero. Asserts range >= 0.
float randomOffset(int32_t range);

// Shuffles `order` in place: for i from count − 1 down to 0, swap entries i
// and rand() mod (i + 1) (one rand() call per entry, the last one included).
void shuffle(int32_t* order, int32_t count);

}  // namespace gridfx

// The amplitude and amplitude rate of an effect (the rate is what the
// amplitude wrappers drive; 1 after init).
template <class Base>
class CCAmplitudeEffect : public Base {
public:
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

protected:
    CCAmplitudeEffect() = default;
    void setStrength(float amplitude) {
        amplitude_ = amplitude;
        amplitudeRate_ = 1.0f;
    }
    float strengthNow() const { return amplitude_ * amplitudeRate_; }

    float amplitude_ = 0;
    float amplitudeRate_ = 0;
};
