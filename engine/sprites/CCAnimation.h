#pragma once
// CCAnimation: a named list of sprite frames shown one every `delay` seconds,
// played by CCAnimate and kept by sprites under its name.
//
// The animation retains its name's string, its frames array and (through it)
// every frame. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/director/CCFrameDisplay.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/support/CCArray.h"
#include "platform/core/Ref.h"

class CCAnimation : public CCFrameAnimation {
public:
    using FrameList = std::vector<core::Ref<CCSpriteFrame>>;

    static core::Ref<CCAnimation> animationWithName(const std::string& name);
    static core::Ref<CCAnimation> animationWithName(const std::string& name, float delay);
    static core::Ref<CCAnimation> animationWithName(const std::string& name, const FrameList& frames);
    static core::Ref<CCAnimation> animationWithName(const std::string& name, float delay,
                                                    const FrameList& frames);

    // Delay 0, no frames.
    bool initWithName(const std::string& name);
    bool initWithName(const std::string& name, float delay);
    bool initWithName(const std::string& name, const FrameList& frames);
    // The frames array is a new one holding the given frames.
    bool initWithName(const std::string& name, float delay, const FrameList& frames);

    void addFrame(CCSpriteFrame* frame);
    // A frame of that rectangle with offset (0, 0).
    void addFrameWithTexture(CCTexture2D* texture, gfx::Rect rect);
    // A frame of the whole image, loaded through the shared texture cache;
    // false (and nothing added) when the image cannot be loaded.
    bool addFrameWithFilename(const std::string& filename);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    float delay() const override { return delay_; }
    void setDelay(float delay) { delay_ = delay; }
    // The frames, each a CCSpriteFrame; never null.
    CCArray* frames() const { return frames_.get(); }
    // Replaces the array (retained); null leaves an empty one.
    void setFrames(CCArray* frames);

    uint32_t frameCount() const override { return frames_->count(); }
    // The frame at `index`, asserting it is in range.
    CCSpriteFrame* frameAt(uint32_t index) const override;
    core::Ref<CCFrameAnimation> reversedAnimation() const override;

    // "<CCAnimation = 0A1B2C3D | name=run, frames=4>"
    std::string description() const override;

protected:
    CCAnimation() = default;

private:
    std::string name_;
    float delay_ = 0;
    core::Ref<CCArray> frames_;
};
