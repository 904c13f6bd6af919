#pragma once
// What sprite-frame animation (CCAnimate) needs of its target and of its
// animation. Frames are opaque objects to the action: the sprite that shows
// them and the animation that lists them agree on their class.
//
//   CCFrameDisplay    the target: a sprite that shows one frame at a time
//   CCFrameAnimation  the frames to show, one every `delay` seconds
#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

// Mixed into core::Object subclasses (the sprite); not an object of its own.
class CCFrameDisplay {
public:
    // A new frame describing what the sprite shows now.
    virtual core::Ref<core::Object> displayedFrame() = 0;
    // Whether `frame` is the one shown now.
    virtual bool isFrameDisplayed(core::Object* frame) = 0;
    virtual void setDisplayFrame(core::Object* frame) = 0;

protected:
    ~CCFrameDisplay() = default;
};

// The base of the sprites' animation class: a named list of frames.
class CCFrameAnimation : public core::Object {
public:
    virtual uint32_t frameCount() const = 0;
    // 0 <= index < frameCount().
    virtual core::Object* frameAt(uint32_t index) const = 0;
    // Seconds each frame shows.
    virtual float delay() const = 0;
    // A new animation with the same name and delay and a copy of every frame,
    // in reverse order.
    virtual core::Ref<CCFrameAnimation> reversedAnimation() const = 0;

protected:
    CCFrameAnimation() = default;
};
