#pragma once
// The leaderboards the services' tests post to and read on the test server:
// the game's distance board and a board that aggregates it.
namespace servicestesting {

inline constexpr const char* kDistanceBoard = "623114";
inline constexpr const char* kTotalBoard = "7";  // the aggregate of kDistanceBoard

}  // namespace servicestesting
