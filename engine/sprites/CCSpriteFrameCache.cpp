/*
 * Keeps sprite frames by name and fills the table from property lists. A load runs through the
 * overloads in turn: the one-argument form finds the texture, the two-argument form parses the
 * file, and the dictionary form reads each entry with readFrame() and FrameReader before handing
 * the finished frames to addSpriteFrame(). A stage that fails logs the reason and answers false.
 * Lookups return plain pointers, which stay valid only while the map or another holder retains the
 * frame.
 */
#include "engine/sprites/CCSpriteFrameCache.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/support/CCFileUtils.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SharedInstance.h"

namespace {

core::SharedInstance<CCSpriteFrameCache> gSharedSpriteFrameCache;

using core::Value;

// Reads one frame dictionary; on failure names the key in *problem.
class FrameReader {
public:
    // Keeps references to the dictionary and to the caller's string, so both must outlive the
    // reader.
    FrameReader(const Value::Dictionary& d, std::string* problem) : d_(d), problem_(problem) {}

    std::optional<float> number(const char* key) {
        const Value* v = d_.find(key);
        std::optional<double> n = v ? v->number() : std::nullopt;
        // A missing key, a value of another type and an infinity or NaN all end here with the same
        // message.
        if (!n || !std::isfinite(*n)) return bad(key, "a number");
        return float(*n);
    }
    // A whole, positive size: the integer part of the number, made positive.
    std::optional<float> size(const char* key) {
        std::optional<float> n = number(key);
        if (!n) return std::nullopt;
        // The fraction is dropped before the sign: -32.7 gives 32, and 0.5 gives 0, so zero can
        // still come out.
        return std::fabs(std::trunc(*n));
    }
    template <class T>
    std::optional<T> parsed(const char* key, bool (*parse)(std::string_view, T*), const char* what) {
        const Value* v = d_.find(key);
        T out{};
        if (!v || !v->isString() || !parse(v->asString(), &out)) return bad(key, what);
        return out;
    }

private:
    std::nullopt_t bad(const char* key, const char* what) {
        // Only the first failure is recorded. readFrame() reads further keys after a bad one, and
        // those must not overwrite the name already reported.
        if (problem_->empty()) *problem_ = core::format("\"%s\" is not %s", key, what);
        return std::nullopt;
    }
    const Value::Dictionary& d_;
    std::string* problem_;
};

struct FrameData {
    gfx::Rect rect;
    gfx::Point offset;
    gfx::Size originalSize;
};

std::optional<FrameData> readFrame(const Value::Dictionary& d, int format, std::string* problem) {
    FrameReader r(d, problem);
    if (format == 0) {
        // All eight keys are read before the test, in the order written; with "y" and "width" both
        // missing, the message names "y".
        auto x = r.number("x"), y = r.number("y"), w = r.number("width"), h = r.number("height");
        auto ox = r.number("offsetX"), oy = r.number("offsetY");
        auto ow = r.size("originalWidth"), oh = r.size("originalHeight");
        if (!x || !y || !w || !h || !ox || !oy || !ow || !oh) return std::nullopt;
        return FrameData{gfx::makeRect(*x, *y, *w, *h), {*ox, *oy}, {*ow, *oh}};
    }
    auto rect = r.parsed<gfx::Rect>("frame", gfx::parseRect, "a rectangle {{x,y},{w,h}}");
    auto offset = r.parsed<gfx::Point>("offset", gfx::parsePoint, "a point {x,y}");
    auto size = r.parsed<gfx::Size>("sourceSize", gfx::parseSize, "a size {w,h}");
    if (!rect || !offset || !size) return std::nullopt;
    return FrameData{*rect, *offset, *size};
}

// The path without its extension, plus ".png".
std::string texturePathFor(const std::string& path) {
    // The dot counts only after the last slash: "sheets/hero.plist" gives "sheets/hero.png", while
    // "v1.2/hero" has no extension and gives "v1.2/hero.png".
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + ".png";
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    return gSharedSpriteFrameCache.get([] {
        return core::makeInitialised(new CCSpriteFrameCache, [](CCSpriteFrameCache& c) { return c.init(); });
    });
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    gSharedSpriteFrameCache.purge();
}

bool CCSpriteFrameCache::init() {
    // init() runs inside the factory given to get(), before the shared instance is stored, so the
    // assertion holds on first use.
    CORE_ASSERT(!gSharedSpriteFrameCache.peek(), "Attempted to allocate a second instance of a singleton.");
    spriteFrames_.reserve(100);
    return true;
}

std::string CCSpriteFrameCache::description() const {
    return core::describe(this, "num of sprite frames =  %i", int(spriteFrames_.size()));
}

bool CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& path) {
    const std::string texturePath = texturePathFor(path);
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(texturePath);
    if (!texture) {
        core::log("CCSpriteFrameCache: %s: cannot load its texture %s", path.c_str(), texturePath.c_str());
        return false;
    }
    // The local reference keeps the texture alive for the whole load; the frames then retain it
    // themselves.
    return addSpriteFramesWithFile(path, texture.get());
}

bool CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& path, CCTexture2D* texture) {
    core::Error error;
    std::optional<Value> plist =
        core::readPropertyListFile(CCFileUtils::fullPathFromRelativePath(path), &error);
    if (!plist) {
        core::log("CCSpriteFrameCache: %s", error.message.c_str());
        return false;
    }
    if (!plist->isDictionary()) {
        core::log("CCSpriteFrameCache: %s: holds a %s, not a dictionary", path.c_str(), plist->typeName());
        return false;
    }
    if (!addSpriteFramesWithDictionary(plist->asDictionary(), texture)) {
        core::log("CCSpriteFrameCache: %s: no frames added", path.c_str());
        return false;
    }
    return true;
}

bool CCSpriteFrameCache::addSpriteFramesWithDictionary(const Value::Dictionary& dictionary,
                                                       CCTexture2D* texture) {
    int64_t format = 0;
    if (const Value* metadata = dictionary.find("metadata")) {
        const Value* f = metadata->find("format");
        if (!metadata->isDictionary() || !f || !f->isInteger()) {
            core::log("CCSpriteFrameCache: \"metadata\" has no integer \"format\"");
            return false;
        }
        format = f->asInteger();
    }
    // Tested at 64 bits, before the value is narrowed to int for readFrame().
    CORE_ASSERT(format == 0 || format == 1,
                "engine: WARNING: format is not supported for CCSpriteFrameCache "
                "addSpriteFramesWithDictionary:texture:");
    const Value* frames = dictionary.find("frames");
    if (!frames || !frames->isDictionary()) {
        core::log("CCSpriteFrameCache: no \"frames\" dictionary");
        return false;
    }
    // Every frame is read before any is stored: a bad entry adds nothing.
    std::vector<std::pair<std::string, FrameData>> read;
    for (const auto& [name, entry] : frames->asDictionary()) {
        std::string problem;
        std::optional<FrameData> frame =
            entry.isDictionary() ? readFrame(entry.asDictionary(), int(format), &problem) : std::nullopt;
        if (!frame) {
            // readFrame() leaves a message whenever it fails, so an empty one means the entry was
            // not a dictionary.
            core::log("CCSpriteFrameCache: frame \"%s\": %s", name.c_str(),
                      problem.empty() ? "is not a dictionary" : problem.c_str());
            return false;
        }
        read.emplace_back(name, *frame);
    }
    // An empty "frames" dictionary leaves nothing to store and still counts as success. The
    // temporary reference returned by frameWithTexture() lives until the end of the statement,
    // which is long enough for the map to retain the frame.
    for (const auto& [name, f] : read)
        addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, f.rect, f.offset, f.originalSize).get(),
                       name);
    return true;
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const std::string& name) {
    CORE_ASSERT(frame != nullptr, "Argument must be non-nil");
    // Replacing an entry releases the cache's hold on the old frame; a sprite that retains it
    // keeps it, but a plain pointer from spriteFrameByName() may no longer be valid.
    spriteFrames_[name] = core::Ref<CCSpriteFrame>(frame);
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = spriteFrames_.find(name);
    return it == spriteFrames_.end() ? nullptr : it->second.get();
}

core::Ref<CCSprite> CCSpriteFrameCache::createSpriteWithFrameName(const std::string& name) const {
    return CCSprite::spriteWithSpriteFrame(spriteFrameByName(name));
}

void CCSpriteFrameCache::removeSpriteFrames() {
    spriteFrames_.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    spriteFrames_.erase(name);
}

// A count of 1 is the map's own reference, so nobody else retains the frame. The loop continues
// from the iterator erase() returns, because the erased one can no longer be advanced.
void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = spriteFrames_.begin(); it != spriteFrames_.end();) {
        if (it->second->retainCount() == 1)
            it = spriteFrames_.erase(it);
        else
            ++it;
    }
}
