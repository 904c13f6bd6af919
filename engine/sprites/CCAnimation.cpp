/*
 * Builds and edits a named list of sprite frames. The factories funnel into the name, delay and
 * frames overload, which runs the matching initWithName on a new object; the shorter initWithName
 * overloads end there too. That full initialiser creates the array the other frame methods
 * dereference, so it must run before them. Single frames enter through addFrame, which rejects
 * null, while setFrames swaps the whole array.
 */
#include "engine/sprites/CCAnimation.h"

#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

core::Ref<CCAnimation> CCAnimation::animationWithName(const std::string& name) {
    return animationWithName(name, 0, {});
}

core::Ref<CCAnimation> CCAnimation::animationWithName(const std::string& name, float delay) {
    return animationWithName(name, delay, {});
}

core::Ref<CCAnimation> CCAnimation::animationWithName(const std::string& name, const FrameList& frames) {
    return animationWithName(name, 0, frames);
}

core::Ref<CCAnimation> CCAnimation::animationWithName(const std::string& name, float delay,
                                                      const FrameList& frames) {
    return core::makeInitialised(
        new CCAnimation, [&](CCAnimation& animation) { return animation.initWithName(name, delay, frames); });
}

bool CCAnimation::initWithName(const std::string& name) {
    return initWithName(name, 0, {});
}

bool CCAnimation::initWithName(const std::string& name, float delay) {
    return initWithName(name, delay, {});
}

bool CCAnimation::initWithName(const std::string& name, const FrameList& frames) {
    return initWithName(name, 0, frames);
}

bool CCAnimation::initWithName(const std::string& name, float delay, const FrameList& frames) {
    delay_ = delay;
    name_ = name;
    // The array must exist before the loop, because addFrame appends to it. Initialising again
    // starts a fresh array instead of extending the old one.
    frames_ = CCArray::arrayWithCapacity(uint32_t(frames.size()));
    for (const core::Ref<CCSpriteFrame>& frame : frames) addFrame(frame.get());
    return true;
}

void CCAnimation::addFrame(CCSpriteFrame* frame) {
    CORE_ASSERT(frame != nullptr, "Argument must be non-nil");
    frames_->addObject(frame);
}

void CCAnimation::addFrameWithTexture(CCTexture2D* texture, gfx::Rect rect) {
    addFrame(CCSpriteFrame::frameWithTexture(texture, rect, gfx::kPointZero).get());
}

bool CCAnimation::addFrameWithFilename(const std::string& filename) {
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture) {
        core::log("CCAnimation: cannot load the frame image %s", filename.c_str());
        return false;
    }
    gfx::Rect rect{gfx::kPointZero, texture->contentSize()};
    addFrame(CCSpriteFrame::frameWithTexture(texture.get(), rect, gfx::kPointZero).get());
    return true;
}

void CCAnimation::setFrames(CCArray* frames) {
    // With null the loop walks the current array, so frames_ must already be set even then. The
    // check runs before the assignment because frameAt later casts without one.
    for (core::Object* o : *(frames ? frames : frames_.get()))
        CORE_ASSERT(dynamic_cast<CCSpriteFrame*>(o) != nullptr, "CCAnimation: frames must be CCSpriteFrames");
    // The caller's array itself is kept, so a later addFrame also shows up in the caller's array.
    frames_ = frames ? core::Ref<CCArray>(frames) : CCArray::array();
}

CCSpriteFrame* CCAnimation::frameAt(uint32_t index) const {
    return static_cast<CCSpriteFrame*>(frames_->objectAtIndex(index));
}

core::Ref<CCFrameAnimation> CCAnimation::reversedAnimation() const {
    FrameList reversed;
    // The test reads i before lowering it, so the unsigned index never wraps inside the body: 3
    // frames give 2, 1, 0, and an empty list gives no pass.
    for (uint32_t i = frames_->count(); i-- > 0;) reversed.push_back(frameAt(i)->copy());
    return animationWithName(name_, delay_, reversed);
}

std::string CCAnimation::description() const {
    return core::describe(this, "name=%s, frames=%d", name_.c_str(), int(frames_->count()));
}
