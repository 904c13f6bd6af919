// Sections: creation · loading a dictionary · emission control · a particle's birth · the update · texture
//     and blending · mode properties · renderer support

#include "engine/particles/CCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/support/Angles.h"
#include "engine/support/CCFileUtils.h"
#include "engine/support/CGPointExtension.h"
#include "engine/support/ZipUtils.h"
#include "engine/support/base64.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/gfx/Image.h"

namespace {

using engine::kDegreesToRadians;

// A fresh draw in [-1, 1).
inline float randomMinus1To1() {
    // random() yields 0 to 2^31 - 1, and the divisor is 2^30, so a draw of 0 maps to -1 and a draw
    // of 1073741824 maps to 0.
    return float(random()) / 1073741824.0f - 1.0f;
}

// A zero variance still consumes one draw, so setting a variance to zero does not shift the random
// sequence that later properties see under a fixed seed.
inline float vary(float value, float variance) {
    return value + variance * randomMinus1To1();
}

inline float clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

// The value as a number, the way a property-list reader converts it:
// numbers as they are, booleans 0/1, strings by their leading number, else 0.
double numberValue(const core::Value::Dictionary& d, std::string_view key) {
    const core::Value* v = d.find(key);
    // An absent key reads as 0, not as a property's default or sentinel: a file without
    // "finishParticleSize" shrinks its particles to nothing instead of keeping the start size.
    if (!v) return 0;
    if (std::optional<double> n = v->number()) return *n;
    if (v->isBool()) return v->asBool() ? 1 : 0;
    if (const core::CompactString* s = v->getString()) return std::strtod(s->c_str(), nullptr);
    return 0;
}

float floatValue(const core::Value::Dictionary& d, std::string_view key) {
    return float(numberValue(d, key));
}

// Truncates towards zero, so 3.9 gives 3. NaN and out-of-range values are dealt with before the
// cast, because converting them to int is undefined behaviour; 1e12 becomes INT32_MAX.
int intValue(const core::Value::Dictionary& d, std::string_view key) {
    const double n = numberValue(d, key);
    if (!(n == n)) return 0;
    return int(std::clamp(n, double(INT32_MIN), double(INT32_MAX)));
}

// Gives an empty string for a missing key and for a value of another type; a number is not turned
// into text.
std::string stringValue(const core::Value::Dictionary& d, std::string_view key) {
    const core::Value* v = d.find(key);
    const core::CompactString* s = v ? v->getString() : nullptr;
    return s ? s->str() : std::string();
}

// The decoding helpers hand their buffers back through raw pointers. Owning them here with free()
// releases them on every way out of loadTexture(), including a throw.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

}  // namespace

// --- creation ----------------------------------------------------------------

core::Ref<CCParticleSystem> CCParticleSystem::particleWithFile(const std::string& file) {
    return makeWithFile<CCParticleSystem>(file);
}

bool CCParticleSystem::init() {
    throw core::Exception("Particle.init",
                          "Particle.init shall not be called. Use initWithTotalParticles instead.");
}

bool CCParticleSystem::initWithTotalParticles(int count) {
    // Named with its class because this class's own init() throws.
    if (!CCNode::init()) return false;
    // The sign is tested first, since a negative count converted to size_t would ask for a huge
    // array. The trailing parentheses zero the records. A count of 0 still gives a non-null pool,
    // so it succeeds but can never hold a particle.
    sCCParticle* pool = count >= 0 ? new (std::nothrow) sCCParticle[size_t(count)]() : nullptr;
    if (!pool) {
        core::log("Particle system: not enough memory");
        return false;
    }
    particles_.reset(pool);
    // The capacity and the cap start equal; only the cap can be changed later, by
    // setTotalParticles().
    allocatedParticles_ = totalParticles_ = count;
    particleCount_ = 0;
    active_ = true;
    duration_ = 0;
    elapsed_ = 0;
    emissionRate_ = 0;
    emitCounter_ = 0;
    blendFunc_ = kCCBlendFuncDefault;
    positionType_ = kCCPositionTypeFree;
    emitterMode_ = kCCParticleModeGravity;
    autoRemoveOnFinish_ = false;
    particleIdx_ = 0;
    // Done last, so the scheduler never sees a system without a pool and the failures above have
    // nothing to undo.
    scheduleUpdateWithPriority(1);
    return true;
}

CCParticleSystem::~CCParticleSystem() = default;

bool CCParticleSystem::initWithFile(const std::string& file) {
    const std::string path = CCFileUtils::fullPathFromRelativePath(file);
    core::Error error;
    std::optional<core::Value> plist = core::readPropertyListFile(path, &error);
    // Points into plist, which must therefore outlive the initialisation below. It is null both
    // for an unreadable file and for one whose root is not a dictionary, so the assertion covers
    // both.
    const core::Value::Dictionary* dictionary = plist ? plist->getDictionary() : nullptr;
    CORE_ASSERT(dictionary != nullptr, "Particles: file not found");
    return initWithDictionary(*dictionary, path);
}

bool CCParticleSystem::initWithDictionary(const core::Value::Dictionary& d) {
    // A file in the bundle's root names its texture the same way.
    core::Ref<core::Bundle> bundle = ccLoadingBundle();
    // The trailing slash makes the bundle's folder itself the one that texture names are resolved
    // against, as if the dictionary came from a file directly inside it.
    return initWithDictionary(d, (bundle ? bundle->bundlePath() : std::string(".")) + "/");
}

bool CCParticleSystem::initWithDictionary(const core::Value::Dictionary& d,
                                          const std::string& referringFile) {
    // Must come before loading: it resets the blend function, emitter mode and duration that the
    // dictionary then overwrites, and it sets totalParticles_, from which the emission rate is
    // derived.
    if (!initWithTotalParticles(intValue(d, "maxParticles"))) return false;
    try {
        loadDictionary(d);
        loadTexture(d, referringFile);
    } catch (...) {
        // A rejected file leaves nothing scheduled behind.
        unscheduleUpdate();
        throw;
    }
    return true;
}

// --- loading a dictionary ----------------------------------------------------

void CCParticleSystem::loadDictionary(const core::Value::Dictionary& d) {
    angle_ = floatValue(d, "angle");
    angleVar_ = floatValue(d, "angleVariance");
    duration_ = floatValue(d, "duration");
    // The file holds the numeric GL constants. They must be in place before loadTexture() runs,
    // because setTexture() compares the blend function with the default and may change its source.
    blendFunc_.src = GLenum(intValue(d, "blendFuncSource"));
    blendFunc_.dst = GLenum(intValue(d, "blendFuncDestination"));
    // Builds four keys from one prefix: "startColor" reads "startColorRed", "startColorGreen",
    // "startColorBlue" and "startColorAlpha".
    auto color = [&](const char* prefix) {
        return ccc4f(
            floatValue(d, core::format("%sRed", prefix)), floatValue(d, core::format("%sGreen", prefix)),
            floatValue(d, core::format("%sBlue", prefix)), floatValue(d, core::format("%sAlpha", prefix)));
    };
    startColor_ = color("startColor");
    startColorVar_ = color("startColorVariance");
    endColor_ = color("finishColor");
    endColorVar_ = color("finishColorVariance");
    startSize_ = floatValue(d, "startParticleSize");
    startSizeVar_ = floatValue(d, "startParticleSizeVariance");
    endSize_ = floatValue(d, "finishParticleSize");
    endSizeVar_ = floatValue(d, "finishParticleSizeVariance");
    // The source position moves the node itself. Particles are born around centerOfGravity_, an
    // offset inside the node that the file does not set.
    setPosition(ccp(floatValue(d, "sourcePositionx"), floatValue(d, "sourcePositiony")));
    posVar_ = ccp(floatValue(d, "sourcePositionVariancex"), floatValue(d, "sourcePositionVariancey"));
    // A file without this key gets 0, which is gravity mode. Only the chosen mode's settings are
    // read; they are written straight to the fields, not through the asserting setters.
    emitterMode_ = intValue(d, "emitterType");
    if (emitterMode_ == kCCParticleModeGravity) {
        modeA_.gravity = ccp(floatValue(d, "gravityx"), floatValue(d, "gravityy"));
        modeA_.speed = floatValue(d, "speed");
        modeA_.speedVar = floatValue(d, "speedVariance");
        modeA_.radialAccel = floatValue(d, "radialAcceleration");
        modeA_.radialAccelVar = floatValue(d, "radialAccelVariance");
        modeA_.tangentialAccel = floatValue(d, "tangentialAcceleration");
        modeA_.tangentialAccelVar = floatValue(d, "tangentialAccelVariance");
    } else if (emitterMode_ == kCCParticleModeRadius) {
        // The file's maximum radius is where a particle starts and its minimum is where it ends,
        // so particles normally travel inwards.
        modeB_.startRadius = floatValue(d, "maxRadius");
        modeB_.startRadiusVar = floatValue(d, "maxRadiusVariance");
        modeB_.endRadius = floatValue(d, "minRadius");
        modeB_.endRadiusVar = 0;
        modeB_.rotatePerSecond = floatValue(d, "rotatePerSecond");
        modeB_.rotatePerSecondVar = floatValue(d, "rotatePerSecondVariance");
    } else {
        CORE_ASSERT(false, "Invalid emitterType in config file");
    }
    life_ = floatValue(d, "particleLifespan");
    lifeVar_ = floatValue(d, "particleLifespanVariance");
    // Emits one full pool per average lifespan, which keeps the system about full: 200 particles
    // living 4 seconds give 50 per second. Needs life_ from just above; later changes to the life
    // or the cap do not update the rate.
    emissionRate_ = float(totalParticles_) / life_;
}

// Tries the named texture file first and the embedded image only if that left no texture. Failure
// of both ends in the assertion at the bottom.
void CCParticleSystem::loadTexture(const core::Value::Dictionary& d, const std::string& referringFile) {
    const std::string name = stringValue(d, "textureFileName");
    // A file without a texture name (or with a refused one) may still embed its image.
    if (!name.empty())
        if (std::optional<std::string> path = CCFileUtils::resolveReferenced(referringFile, name)) {
            // Cached under the name itself when that is the same file in the
            // bundle (a particle file at the bundle's root), as it always was.
            const bool sameAsName = CCFileUtils::fullPathFromRelativePath(name) == *path;
            // The temporary reference lives until the end of this statement, long enough for
            // setTexture() to take its own.
            setTexture(CCTextureCache::sharedTextureCache()->addImage(sameAsName ? name : *path).get());
        }
    const core::Value* data = d.find("textureImageData");
    const core::CompactString* encoded = data ? data->getString() : nullptr;
    if (!texture_ && encoded) {
        unsigned char* decodedBytes = nullptr;
        // The embedded image is wrapped twice: base64 text around compressed data around an image
        // file. Each stage is checked before its result feeds the next.
        const int32_t decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(encoded->data()),
                                                   uint32_t(encoded->size()), &decodedBytes);
        MallocBuffer decoded(decodedBytes);
        CORE_ASSERT(decodedLength > 0 && decoded, "CCParticleSystem: error decoding textureImageData");
        unsigned char* inflatedBytes = nullptr;
        const uint32_t inflatedLength = inflateMemory(decoded.get(), uint32_t(decodedLength), &inflatedBytes);
        MallocBuffer inflated(inflatedBytes);
        decoded.reset();
        CORE_ASSERT(inflatedLength > 0 && inflated, "CCParticleSystem: error ungzipping textureImageData");
        core::Ref<gfx::Image> image = gfx::Image::imageWithData(inflated.get(), inflatedLength);
        inflated.reset();
        if (image) setTexture(CCTextureCache::sharedTextureCache()->addCGImage(image.get(), name).get());
    }
    CORE_ASSERT(texture_ != nullptr, "CCParticleSystem: error loading the texture");
}

// --- emission control --------------------------------------------------------

void CCParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    // Drops the time saved towards the next particle, so a later restart does not begin with it.
    emitCounter_ = 0;
}

void CCParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    // Records are only marked here. update() frees the slots after its emission step, so a system
    // that is full now emits nothing new in that first update.
    for (particleIdx_ = 0; particleIdx_ < particleCount_; ++particleIdx_)
        particles_[particleIdx_].timeToLive = 0;
}

void CCParticleSystem::setTotalParticles(int count) {
    // With a pool of 100, a request for 250 gives 100 and one for -5 gives 0. Live particles above
    // a lowered cap are not killed.
    totalParticles_ = std::clamp(count, 0, allocatedParticles_);
}

bool CCParticleSystem::addParticle() {
    // The cap never exceeds the pool, and a lowered cap may sit below the
    // live count until particles die.
    if (particleCount_ >= totalParticles_) return false;
    // The live particles fill the slots below particleCount_, so that index is the first free one;
    // it is counted only once its record is filled.
    initParticle(&particles_[particleCount_]);
    ++particleCount_;
    return true;
}

// --- a particle's birth ------------------------------------------------------

void CCParticleSystem::initParticle(sCCParticle* p) {
    // A life of 0 is allowed. The divisions by ttl below then give infinities or NaN, but update()
    // removes such a particle before it applies any of them. With 0.0f as the first argument,
    // std::max also turns a NaN into 0.
    p->timeToLive = std::max(0.0f, vary(life_, lifeVar_));
    // The spawn position matters only in gravity mode; in radius mode the first update overwrites
    // it from the angle and radius.
    p->pos.x = vary(centerOfGravity_.x, posVar_.x);
    p->pos.y = vary(centerOfGravity_.y, posVar_.y);

    // Each channel gets its own draw, so a variance shifts the hue as well as the brightness.
    auto drawColor = [](ccColor4F c, ccColor4F var) {
        ccColor4F out;
        out.r = clamp01(vary(c.r, var.r));
        out.g = clamp01(vary(c.g, var.g));
        out.b = clamp01(vary(c.b, var.b));
        out.a = clamp01(vary(c.a, var.a));
        return out;
    };
    const ccColor4F start = drawColor(startColor_, startColorVar_);
    const ccColor4F end = drawColor(endColor_, endColorVar_);
    const float ttl = p->timeToLive;
    p->color = start;
    // Rates are per second, so the colour reaches its end value just as the life runs out: red
    // going from 1 to 0 over 2 seconds changes by -0.5 per second.
    p->deltaColor = ccc4f((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                          (end.a - start.a) / ttl);

    const float startSize = std::max(0.0f, vary(startSize_, startSizeVar_));
    p->size = startSize;
    // The sentinel is compared with the configured value, not the varied one, and in this case no
    // end-size draw is taken.
    if (endSize_ == kCCParticleStartSizeEqualToEndSize) {
        p->deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, vary(endSize_, endSizeVar_));
        p->deltaSize = (endSize - startSize) / ttl;
    }

    const float startSpin = vary(startSpin_, startSpinVar_);
    const float endSpin = vary(endSpin_, endSpinVar_);
    p->rotation = startSpin;
    p->deltaRotation = (endSpin - startSpin) / ttl;

    // Remembers where the emitter stood at birth, so that update() can cancel its later movement.
    // The other position types never read this field.
    if (positionType_ == kCCPositionTypeFree) p->startPos = convertToWorldSpace(gfx::Point{});

    const float a = vary(angle_, angleVar_) * kDegreesToRadians;
    if (emitterMode_ == kCCParticleModeGravity) {
        const float s = vary(modeA_.speed, modeA_.speedVar);
        // The angle runs anticlockwise from the x axis: 90 degrees at speed 100 gives a velocity
        // of about (0, 100).
        p->mode.A.dir = ccp(std::cos(a) * s, std::sin(a) * s);
        p->mode.A.radialAccel = vary(modeA_.radialAccel, modeA_.radialAccelVar);
        p->mode.A.tangentialAccel = vary(modeA_.tangentialAccel, modeA_.tangentialAccelVar);
    } else {
        const float startRadius = vary(modeB_.startRadius, modeB_.startRadiusVar);
        const float endRadius = vary(modeB_.endRadius, modeB_.endRadiusVar);
        p->mode.B.radius = startRadius;
        // Unlike the end size, the end radius has already taken its draw when the sentinel is
        // tested.
        p->mode.B.deltaRadius =
            modeB_.endRadius == kCCParticleStartRadiusEqualToEndRadius ? 0 : (endRadius - startRadius) / ttl;
        p->mode.B.angle = a;
        p->mode.B.degreesPerSecond =
            vary(modeB_.rotatePerSecond, modeB_.rotatePerSecondVar) * kDegreesToRadians;
    }
}

// --- the update --------------------------------------------------------------

void CCParticleSystem::update(float dt) {
    if (active_ && emissionRate_ != 0) {
        // Seconds between two births.
        const float rate = 1.0f / emissionRate_;
        emitCounter_ += dt;
        // Time not yet spent stays in the counter, so the rate holds whatever the frame length. At
        // 50 per second the interval is 0.02; a frame of 0.05 emits two particles and carries
        // about 0.01 over.
        while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // Infinity is tested first because its value, -1, is less than any elapsed time. A
        // duration of 0 still emits in the first update, as the check follows the emission.
        if (duration_ != kCCParticleDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    particleIdx_ = 0;
    // The emitter does not move during the loop, so its world position is worked out once for all
    // particles.
    const gfx::Point current =
        positionType_ == kCCPositionTypeFree ? convertToWorldSpace(gfx::Point{}) : gfx::Point{};

    while (particleIdx_ < particleCount_) {
        sCCParticle* p = &particles_[particleIdx_];
        // Particles born above are aged by the whole of dt in this same call.
        p->timeToLive -= dt;
        // Written as a negation so that a NaN life also counts as dead.
        if (!(p->timeToLive > 0)) {
            // Fills the gap with the last live record, and the loop then continues without
            // advancing so that the moved record gets its own turn. With 5 alive and slot 1 dying,
            // slot 4 is copied to slot 1, the count drops to 4 and slot 1 is handled again.
            if (particleIdx_ != particleCount_ - 1) *p = particles_[particleCount_ - 1];
            --particleCount_;
            if (particleCount_ == 0 && autoRemoveOnFinish_) {
                // The parent's removal may release the last owner: stay alive to return.
                const auto self = core::keepAlive(this);
                unscheduleUpdate();
                if (CCNode* parent = parent_) parent->removeChild(this, true);
                // Leaves at once, skipping postStep(), because the node has been unscheduled and
                // may no longer have a parent.
                return;
            }
            continue;
        }

        if (emitterMode_ == kCCParticleModeGravity) {
            gfx::Point radial;
            // The direction stays zero for a particle exactly on the origin, where normalising
            // would divide by zero; it then feels gravity alone.
            if (p->pos.x != 0 || p->pos.y != 0) radial = ccpNormalize(p->pos);
            // The radial direction turned a quarter anticlockwise: (1, 0) becomes (0, 1).
            const gfx::Point tangential = ccp(-radial.y, radial.x);
            const gfx::Point accel = ccpAdd(ccpAdd(ccpMult(radial, p->mode.A.radialAccel),
                                                   ccpMult(tangential, p->mode.A.tangentialAccel)),
                                            modeA_.gravity);
            // Velocity changes before position, so the new velocity already counts in this step:
            // (0, 100) under gravity (0, -50) for 0.1 seconds becomes (0, 95) and moves the
            // particle by 9.5. Gravity is read from the emitter, so changing it affects live
            // particles, while the other two accelerations were fixed at birth.
            p->mode.A.dir = ccpAdd(p->mode.A.dir, ccpMult(accel, dt));
            p->pos = ccpAdd(p->pos, ccpMult(p->mode.A.dir, dt));
        } else {
            p->mode.B.angle += p->mode.B.degreesPerSecond * dt;
            p->mode.B.radius += p->mode.B.deltaRadius * dt;
            // The minus signs put the particle opposite its angle: angle 0 with radius 10 lies at
            // (-10, 0).
            p->pos = ccp(-std::cos(p->mode.B.angle) * p->mode.B.radius,
                         -std::sin(p->mode.B.angle) * p->mode.B.radius);
        }

        p->color.r += p->deltaColor.r * dt;
        p->color.g += p->deltaColor.g * dt;
        p->color.b += p->deltaColor.b * dt;
        p->color.a += p->deltaColor.a * dt;
        p->size = std::max(0.0f, p->size + p->deltaSize * dt);
        p->rotation += p->deltaRotation * dt;

        // Subtracting the emitter's travel since birth keeps a free particle still in the world.
        // Born at x 100 with offset 5, it is drawn at -25 once the emitter reaches 130, which is
        // again 105 in the world.
        const gfx::Point drawPosition =
            positionType_ == kCCPositionTypeFree ? ccpSub(p->pos, ccpSub(current, p->startPos)) : p->pos;
        updateQuadWithParticle(p, drawPosition);
        ++particleIdx_;
    }
    // Runs even when no particle is alive. particleIdx_ now equals particleCount_, which tells a
    // renderer how many particles it was given.
    postStep();
}

void CCParticleSystem::updateQuadWithParticle(sCCParticle*, gfx::Point) {}

void CCParticleSystem::postStep() {}

// --- texture and blending ----------------------------------------------------

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    texture_.reset(texture);
    // Only the untouched default is adapted; a blend function chosen by the file or the caller is
    // kept. The destination factor does not change.
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc_ == kCCBlendFuncDefault)
        blendFunc_.src = GL_SRC_ALPHA;
}

bool CCParticleSystem::blendAdditive() const {
    // Recognises just this pair; another adding blend such as {GL_ONE, GL_ONE} answers false.
    return blendFunc_.src == GL_SRC_ALPHA && blendFunc_.dst == GL_ONE;
}

// Switching off does not bring back an earlier custom blend function; it picks the normal one for
// the texture's alpha. Having no texture counts as premultiplied.
void CCParticleSystem::setBlendAdditive(bool additive) {
    if (additive)
        blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE};
    else if (!texture_ || texture_->hasPremultipliedAlpha())
        blendFunc_ = kCCBlendFuncDefault;
    else
        blendFunc_ = kCCBlendFuncStraightAlpha;
}

std::string CCParticleSystem::description() const {
    return core::describe(this, "Tag = %i", tag_);
}

// --- mode properties

#define CC_GRAVITY_PROPERTY(Type, getter, setter, field)                                        \
    Type CCParticleSystem::getter() const {                                                     \
        CORE_ASSERT(emitterMode_ == kCCParticleModeGravity, "Particle Mode should be Gravity"); \
        return modeA_.field;                                                                    \
    }                                                                                           \
    void CCParticleSystem::setter(Type v) {                                                     \
        CORE_ASSERT(emitterMode_ == kCCParticleModeGravity, "Particle Mode should be Gravity"); \
        modeA_.field = v;                                                                       \
    }
// The two modes keep their values in separate structs, so switching the emitter mode loses neither
// set. The mode must be set before its properties are used.
#define CC_RADIUS_PROPERTY(getter, setter, field)                                             \
    float CCParticleSystem::getter() const {                                                  \
        CORE_ASSERT(emitterMode_ == kCCParticleModeRadius, "Particle Mode should be Radius"); \
        return modeB_.field;                                                                  \
    }                                                                                         \
    void CCParticleSystem::setter(float v) {                                                  \
        CORE_ASSERT(emitterMode_ == kCCParticleModeRadius, "Particle Mode should be Radius"); \
        modeB_.field = v;                                                                     \
    }

// Each line defines one getter and setter pair, which must also be declared in the class.
CC_GRAVITY_PROPERTY(gfx::Point, gravity, setGravity, gravity)
CC_GRAVITY_PROPERTY(float, speed, setSpeed, speed)
CC_GRAVITY_PROPERTY(float, speedVar, setSpeedVar, speedVar)
CC_GRAVITY_PROPERTY(float, tangentialAccel, setTangentialAccel, tangentialAccel)
CC_GRAVITY_PROPERTY(float, tangentialAccelVar, setTangentialAccelVar, tangentialAccelVar)
CC_GRAVITY_PROPERTY(float, radialAccel, setRadialAccel, radialAccel)
CC_GRAVITY_PROPERTY(float, radialAccelVar, setRadialAccelVar, radialAccelVar)
CC_RADIUS_PROPERTY(startRadius, setStartRadius, startRadius)
CC_RADIUS_PROPERTY(startRadiusVar, setStartRadiusVar, startRadiusVar)
CC_RADIUS_PROPERTY(endRadius, setEndRadius, endRadius)
CC_RADIUS_PROPERTY(endRadiusVar, setEndRadiusVar, endRadiusVar)
CC_RADIUS_PROPERTY(rotatePerSecond, setRotatePerSecond, rotatePerSecond)
CC_RADIUS_PROPERTY(rotatePerSecondVar, setRotatePerSecondVar, rotatePerSecondVar)

#undef CC_GRAVITY_PROPERTY
#undef CC_RADIUS_PROPERTY

// --- renderer support

CCParticleBuffer::~CCParticleBuffer() {
    // The name is 0 if create() was never called. The held reference keeps the context alive until
    // here, and the delete is skipped when the scope could not make its share group active, since
    // GL would act on whatever context is current.
    if (name_ && context_) {
        gl::ShareGroupScope scope(context_.get());
        if (scope.active()) glDeleteBuffers(1, &name_);
    }
}

// Call once per object with a GL context current: a second call would overwrite the name of the
// first buffer. The size given here is the limit for every later upload().
void CCParticleBuffer::create(const void* data, size_t bytes) {
    context_ = core::Ref<gl::Context>(gl::Context::currentContext());
    glGenBuffers(1, &name_);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
    // Unbinds so that later vertex pointer calls elsewhere are not taken as offsets into this
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CCParticleBuffer::upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    // Anything beyond the given bytes keeps its old contents, so a draw must stop at the live
    // count.
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// For the default blend function no GL call is made, which relies on the default being in force
// already.
CCParticleBlendScope::CCParticleBlendScope(ccBlendFunc blend) : changed_(!(blend == kCCBlendFuncDefault)) {
    if (changed_) glBlendFunc(blend.src, blend.dst);
}

CCParticleBlendScope::~CCParticleBlendScope() {
    // Restores the default, not whatever was set before, so an inner scope's end would also undo
    // an outer one's blend function.
    if (changed_) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);
}
