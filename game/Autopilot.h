#pragma once
// The autopilot: decides, once a frame, which steering half a finger should
// hold so the car keeps clear of the traffic. It only looks (the layer's
// traffic with its next move, the car and the road's limits); the caller
// presses the half through the real menu path (the app injects pointer
// events). For replays, demonstrations and the CI's long run; it is good
// enough to pass the second road look on the seeds the checks use, not a
// guarantee against every crash.
//
// How it chooses: for every x the car can steer to, it follows the car
// moving there at 2.5 points a frame against the traffic moving on for a
// horizon of frames, and takes the x that stays clear longest (the nearest
// one among equals, the road's middle breaking ties).
// Which traffic reaches the car's rows at each frame ahead is found once a
// decision; each x tried then only compares columns.
//
// Threads: main thread (it reads the layer).
#include "game/HelloWorld.h"

namespace game {

enum class Steer { None, Left, Right };

class Autopilot {
public:
    // Frames looked ahead.
    static constexpr int kHorizon = 90;
    // Extra room kept around the car's crash rectangle, in points.
    static constexpr float kMargin = 4;

    Steer decide(const HelloWorld& run) const;
};

}  // namespace game
