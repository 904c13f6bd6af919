#pragma once
// The engine's angle constants, in single precision as every engine class
// turns degrees (the nodes' rotation, sprites, particles, camera actions)
// into radians and back.
namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace engine
