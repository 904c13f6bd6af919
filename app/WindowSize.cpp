/*
 * Sizes the window by arithmetic alone and keeps the player's size in the settings.
 * storedWindowSize drops numbers no window could have; chooseWindowSize then weighs a stored size
 * against the desktop's room, falling back to largestWholeMultiple. Only storeWindowSize writes.
 */
#include "app/WindowSize.h"

#include <algorithm>
#include <cstdint>

namespace app {

namespace {

// A side of the stored size that cannot be a window's: 0, negative or past
// what a desktop shows.
constexpr int64_t kLargestSide = 1 << 16;

bool fits(WindowExtent size, WindowExtent room) {
    return size.width <= room.width && size.height <= room.height;
}

}  // namespace

WindowExtent largestWholeMultiple(WindowExtent game, WindowExtent room) {
    if (game.width <= 0 || game.height <= 0) return game;
    // The smaller quotient fits both ways: a 320 × 480 game in 1440 × 900 gives min(4, 1) = 1. The
    // guard above keeps zero out of the divisions.
    const int times = std::max(1, std::min(room.width / game.width, room.height / game.height));
    return {game.width * times, game.height * times};
}

WindowExtent chooseWindowSize(WindowExtent game, std::optional<WindowExtent> workArea, WindowExtent frame,
                              std::optional<WindowExtent> stored) {
    if (!workArea) return game;
    const WindowExtent room{std::max(0, workArea->width - std::max(0, frame.width)),
                            std::max(0, workArea->height - std::max(0, frame.height))};
    // Halves round up: a side of 321 needs at least 161.
    const WindowExtent smallest{(game.width + 1) / 2, (game.height + 1) / 2};
    if (stored && fits(*stored, room) && fits(smallest, *stored)) return *stored;
    return largestWholeMultiple(game, room);
}

std::optional<WindowExtent> storedWindowSize(const core::UserDefaults& settings) {
    if (!settings.hasStoredValue(kWindowWidthKey) || !settings.hasStoredValue(kWindowHeightKey))
        return std::nullopt;
    const int64_t width = settings.integerForKey(kWindowWidthKey);
    const int64_t height = settings.integerForKey(kWindowHeightKey);
    // Checked while still 64-bit, since narrowing first could turn a huge number into a plausible
    // side.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return std::nullopt;
    return WindowExtent{static_cast<int>(width), static_cast<int>(height)};
}

void storeWindowSize(core::UserDefaults& settings, WindowExtent size) {
    settings.setInteger(kWindowWidthKey, size.width);
    settings.setInteger(kWindowHeightKey, size.height);
}

}  // namespace app
