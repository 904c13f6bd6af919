#pragma once
// CCSpriteFrameCache: the shared table of sprite frames by name, loaded from
// sprite-sheet property lists. Names are global: a later file's frame
// replaces an earlier one of the same name.
//
// Property-list layout: a dictionary with "frames" (frame name → frame
// dictionary) and an optional "metadata" dictionary whose integer "format"
// is 0 (the default) or 1.
//   format 0: "x", "y", "width", "height" (the rectangle, origin top left),
//             "offsetX", "offsetY", "originalWidth", "originalHeight"
//             (numbers; the original size is taken as whole and positive);
//   format 1: "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}".
// Any other format asserts. A file that cannot be read, or with a frame
// whose entries are missing or of the wrong type, adds nothing: the loader
// logs one line naming the file, the frame and the key, and answers false.
//
// The cache owns its frames; sprites and animations retain those they use.
// removeUnusedSpriteFrames drops the frames only the cache holds. The
// director purges the shared cache when it ends. Main thread only.
#include <string>
#include <unordered_map>

#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

class CCSpriteFrameCache : public core::Object {
public:
    // Made on first use.
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    // Releases the shared cache; the next sharedSpriteFrameCache() is new.
    static void purgeSharedSpriteFrameCache();

    // Asserts "Attempted to allocate a second instance of a singleton." while
    // the shared cache exists.
    bool init();

    // The property list at `path` (resolved in the loading bundle) with the
    // texture of the same name ending in ".png".
    bool addSpriteFramesWithFile(const std::string& path);
    bool addSpriteFramesWithFile(const std::string& path, CCTexture2D* texture);
    bool addSpriteFramesWithDictionary(const core::Value::Dictionary& dictionary, CCTexture2D* texture);
    // Stores or replaces one frame.
    void addSpriteFrame(CCSpriteFrame* frame, const std::string& name);

    // Null when there is no frame of that name.
    CCSpriteFrame* spriteFrameByName(const std::string& name) const;
    // A sprite showing the named frame (asserts "Invalid spriteFrame for
    // sprite" when there is none).
    core::Ref<CCSprite> createSpriteWithFrameName(const std::string& name) const;

    void removeSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    // Removes every frame that only the cache holds.
    void removeUnusedSpriteFrames();

    size_t count() const { return spriteFrames_.size(); }

    // "<CCSpriteFrameCache = 0A1B2C3D | num of sprite frames =  3>"
    std::string description() const override;

protected:
    CCSpriteFrameCache() = default;

private:
    std::unordered_map<std::string, core::Ref<CCSpriteFrame>> spriteFrames_;
};
