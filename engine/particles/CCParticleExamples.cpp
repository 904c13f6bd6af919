/*
 * Holds one constant table per ready-made emitter and the single routine that turns a table into a
 * configured particle system. Each preset class passes its table to the shared base, which first
 * lets the quad system set itself up for the particle count, then applies the values through the
 * ordinary setters. The tables are positional, so their entries must stay in the field order of
 * the struct.
 */
#include "engine/particles/CCParticleExamples.h"

#include "engine/director/DirectorInterface.h"
#include "engine/support/CGPointExtension.h"
#include "engine/textures/CCTextureCache.h"

// clang-format off
// count, duration, gravity, speed ± var, radial ± var, tangential ± var, angle ± var,
// position (window ×, +), posVar (window ×, +), life ± var, start size ± var, fixed rate,
// start colour, its variance, end colour, its variance, additive.
const CCParticlePresetValues CCParticleFire::kValues{
    250, -1, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10,
    {0.5f, 0}, {0, 60}, {0, 0}, {40, 20}, 3, 0.25f, 54, 10, 0,
    {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, true};
// Launched upwards at about 180 against a gravity of -90, a typical particle peaks after 2
// seconds, 180 above its start, and falls for the rest of its 3.5 second life.
const CCParticlePresetValues CCParticleFireworks::kValues{
    1500, -1, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 3.5f, 1, 8, 2, 0,
    {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, false};
// An angle variance of 360 spreads the particles in every direction.
const CCParticlePresetValues CCParticleSun::kValues{
    350, -1, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 1, 0.5f, 30, 10, 0,
    {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, true};
// Negative radial acceleration pulls particles back to the centre while the tangential part turns
// them, which bends their paths into a swirl.
const CCParticlePresetValues CCParticleGalaxy::kValues{
    200, -1, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 4, 1, 37, 10, 0,
    {0.12f, 0.25f, 0.76f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, true};
const CCParticlePresetValues CCParticleFlower::kValues{
    250, -1, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 4, 1, 30, 10, 0,
    {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 0}, true};
// The gravity is far stronger than the launch speed of 15, so particles sweep to the upper left
// whatever direction they start in.
const CCParticlePresetValues CCParticleMeteor::kValues{
    150, -1, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 2, 1, 60, 10, 0,
    {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, {0, 0, 0, 0}, true};
// Speed, angle, life and size have no variance, so particles follow one another along the same
// curve.
const CCParticlePresetValues CCParticleSpiral::kValues{
    500, -1, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 12, 0, 20, 0, 0,
    {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, false};
// Emission lasts a tenth of a second, while the particles already released live for 5 ± 2 seconds.
const CCParticlePresetValues CCParticleExplosion::kValues{
    700, 0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360,
    {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, 5, 2, 15, 10, 0,
    {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, false};
const CCParticlePresetValues CCParticleSmoke::kValues{
    200, -1, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5,
    {0.5f, 0}, {0, 0}, {0, 0}, {20, 0}, 4, 1, 60, 10, 0,
    {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, false};
// In a 480 × 320 window the emitter sits at (240, 330), just above the top edge, and a horizontal
// variance of 240 covers the full width.
const CCParticlePresetValues CCParticleSnow::kValues{
    700, -1, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5,
    {0.5f, 1}, {0, 10}, {0.5f, 0}, {0, 0}, 45, 15, 10, 5, 10,
    {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, false};
const CCParticlePresetValues CCParticleRain::kValues{
    1000, -1, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5,
    {0.5f, 1}, {0, 0}, {0.5f, 0}, {0, 0}, 4.5f, 0, 4, 2, 20,
    {0.7f, 0.8f, 1, 1}, {0, 0, 0, 0}, {0.7f, 0.8f, 1, 0.5f}, {0, 0, 0, 0}, false};
// clang-format on

bool CCParticlePreset::init() {
    // Goes through the virtual initialiser, so the preset's own count and a caller's count share
    // one setup.
    return initWithTotalParticles(values_.count);
}

bool CCParticlePreset::initWithTotalParticles(int count) {
    // Must come first: the emission rate below reads totalParticles_.
    if (!CCQuadParticleSystem::initWithTotalParticles(count)) return false;
    const CCParticlePresetValues& v = values_;
    gfx::Size win;
    if (engine::DirectorInterface* director = engine::DirectorInterface::shared()) win = director->winSize();
    auto placed = [&](gfx::Point ofWindow, gfx::Point offset) {
        return ccp(win.width * ofWindow.x + offset.x, win.height * ofWindow.y + offset.y);
    };

    setDuration(v.duration);
    // Chosen before gravity, speed and the accelerations, which belong to this mode.
    setEmitterMode(kCCParticleModeGravity);
    setGravity(v.gravity);
    setSpeed(v.speed);
    setSpeedVar(v.speedVar);
    setRadialAccel(v.radialAccel);
    setRadialAccelVar(v.radialAccelVar);
    setTangentialAccel(v.tangentialAccel);
    setTangentialAccelVar(v.tangentialAccelVar);
    setAngle(v.angle);
    setAngleVar(v.angleVar);
    setPosition(placed(v.positionOfWindow, v.positionOffset));
    setPosVar(placed(v.posVarOfWindow, v.posVarOffset));
    setLife(v.life);
    setLifeVar(v.lifeVar);
    setStartSize(v.startSize);
    setStartSizeVar(v.startSizeVar);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    // Emitting count / life per second replaces particles about as fast as they expire: 250 fire
    // particles living 3 seconds give about 83 per second, and 100 give about 33. Snow stays at 10
    // whatever the count.
    setEmissionRate(v.fixedEmissionRate != 0 ? v.fixedEmissionRate : float(totalParticles_) / v.life);
    setStartColor(v.startColor);
    setStartColorVar(v.startColorVar);
    setEndColor(v.endColor);
    setEndColorVar(v.endColorVar);
    // The temporary reference from addImage lasts until the end of this statement, so the raw
    // pointer is valid during the call.
    setTexture(CCTextureCache::sharedTextureCache()->addImage("fire.png").get());
    // Follows the texture so that the preset's blend choice is the last one applied.
    setBlendAdditive(v.additive);
    return true;
}
