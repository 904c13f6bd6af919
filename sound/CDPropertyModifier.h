#pragma once
// Property modifiers: move one float property of an audio object (a gain, a
// pitch, a pan, a volume) from a start value to an end value as a progress
// the caller drives runs from 0 to 1, along a linear, S-shaped or
// exponential curve, and optionally stop the object at the end.
//
//   auto fader = CDLongAudioSourceFader::modifier(music, kCDInterpolationLinear, 1.0f, 0.0f);
//   fader->setStopTargetWhenComplete(true);
//   fader->modify(elapsed / duration);   // e.g. from a scheduled update
//
// A modifier retains its target. Main thread only.
#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "sound/CDLongAudioSource.h"
#include "sound/CDSoundEngine.h"
#include "sound/CDSoundSource.h"

// Interpolation types; any other value gives 0.0 below t = 1.
inline constexpr int kCDInterpolationLinear = 0;
inline constexpr int kCDInterpolationSCurve = 1;
inline constexpr int kCDInterpolationExponential = 2;

class CDFloatInterpolator : public core::Object {
public:
    static core::Ref<CDFloatInterpolator> interpolator(int type, float startVal, float endVal);
    bool init(int type, float startVal, float endVal);

    // The value at progress t (t >= 1 and NaN give the end; t < 0 is not clamped).
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float value) { start_ = value; }
    float end() const { return end_; }
    void setEnd(float value) { end_ = value; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

protected:
    CDFloatInterpolator() = default;

private:
    float start_ = 0;
    float end_ = 0;
    int interpolationType_ = 0;
};

class CDPropertyModifier : public core::Object {
public:
    static core::Ref<CDPropertyModifier> modifier(core::Object* theTarget, int type, float startVal,
                                                  float endVal);
    // Retains `target`; false (no modifier) when it is not of the class the
    // modifier works on.
    bool init(core::Object* theTarget, int type, float startVal, float endVal);

    // Sets the property for progress t; at t >= 1 (or NaN) sets the end value
    // and, when asked, stops the target.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const { return interpolator_->interpolationType(); }
    void setInterpolationType(int type) { interpolator_->setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool value) { stopTargetWhenComplete_ = value; }
    core::Object* target() const { return target_.get(); }
    CDFloatInterpolator* interpolator() const { return interpolator_.get(); }

    // What subclasses bind: the base reads 0.0 and does nothing.
    virtual float _getTargetProperty();
    virtual void _setTargetProperty(float value);
    virtual void _stopTarget();
    // The name of the class of target the modifier works on.
    virtual std::string _allowableType() const;

protected:
    CDPropertyModifier() = default;
    virtual bool acceptsTarget(core::Object* theTarget) const;
    template <class T>
    T* targetAs() const {
        return static_cast<T*>(target_.get());
    }

private:
    core::Ref<CDFloatInterpolator> interpolator_;
    float startValue_ = 0;
    float endValue_ = 0;
    core::Ref<core::Object> target_;
    bool stopTargetWhenComplete_ = false;
};

// A modifier of one target class: reads the property with Get, writes it with
// Set and stops the target with Stop (members of Target).
template <class Derived, class Target, auto Get, auto Set, auto Stop>
class CDTargetPropertyModifier : public CDPropertyModifier {
public:
    static core::Ref<Derived> modifier(Target* theTarget, int type, float startVal, float endVal) {
        return core::makeInitialised(new Derived,
                                     [&](Derived& m) { return m.init(theTarget, type, startVal, endVal); });
    }
    float _getTargetProperty() override { return std::invoke(Get, target()); }
    void _setTargetProperty(float value) override { std::invoke(Set, target(), value); }
    void _stopTarget() override { std::invoke(Stop, target()); }

protected:
    bool acceptsTarget(core::Object* theTarget) const override {
        return dynamic_cast<Target*>(theTarget) != nullptr;
    }
    Target& target() const { return *targetAs<Target>(); }
};

// Master gain of an engine; stops all its sounds.
class CDSoundEngineFader
    : public CDTargetPropertyModifier<CDSoundEngineFader, CDSoundEngine, &CDSoundEngine::masterGain,
                                      &CDSoundEngine::setMasterGain, &CDSoundEngine::stopAllSounds> {
public:
    std::string _allowableType() const override { return "CDSoundEngine"; }

protected:
    friend CDTargetPropertyModifier;
    CDSoundEngineFader() = default;
};

// Gain of a sound source; stops it.
class CDSoundSourceFader
    : public CDTargetPropertyModifier<CDSoundSourceFader, CDSoundSource, &CDSoundSource::gain,
                                      &CDSoundSource::setGain, &CDSoundSource::stop> {
public:
    std::string _allowableType() const override { return "CDSoundSource"; }

protected:
    friend CDTargetPropertyModifier;
    CDSoundSourceFader() = default;
};

// Pan of a sound source; stops it.
class CDSoundSourcePanner
    : public CDTargetPropertyModifier<CDSoundSourcePanner, CDSoundSource, &CDSoundSource::pan,
                                      &CDSoundSource::setPan, &CDSoundSource::stop> {
public:
    std::string _allowableType() const override { return "CDSoundSource"; }

protected:
    friend CDTargetPropertyModifier;
    CDSoundSourcePanner() = default;
};

// Pitch of a sound source; stops it.
class CDSoundSourcePitchBender
    : public CDTargetPropertyModifier<CDSoundSourcePitchBender, CDSoundSource, &CDSoundSource::pitch,
                                      &CDSoundSource::setPitch, &CDSoundSource::stop> {
public:
    std::string _allowableType() const override { return "CDSoundSource"; }

protected:
    friend CDTargetPropertyModifier;
    CDSoundSourcePitchBender() = default;
};

// Volume of a long-audio channel; pauses it.
class CDLongAudioSourceFader
    : public CDTargetPropertyModifier<CDLongAudioSourceFader, CDLongAudioSource, &CDLongAudioSource::volume,
                                      &CDLongAudioSource::setVolume, &CDLongAudioSource::pause> {
public:
    std::string _allowableType() const override { return "CDLongAudioSource"; }

protected:
    friend CDTargetPropertyModifier;
    CDLongAudioSourceFader() = default;
};
