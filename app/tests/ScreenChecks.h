#pragma once
// Checks of what a player reads on a composed screen, for the scene suites:
// every seen text stands out from what is drawn behind it (its places are
// checked by app/LayoutChecks.h); and, for the checks of what a scene shows,
// the pages and texts it shows.
//
// Contrast is the relative-luminance ratio (L1 + 0.05) / (L2 + 0.05) of
// sRGB colours, from 1 (equal) to 21 (black on white); readable text needs
// kMinimumContrast. The text colour is a label's current colour blended over
// the background by the colour's and the views' alpha; the background is the
// composed frame drawn again with the checked labels hidden (what the player
// sees behind the text: rows, images, overlays), read at the text's own
// pixels (those that change when it is hidden). A text passes when at least
// 80% of its pixels give the ratio.
//
// Failures come back as lines naming the scene's view and what is wrong; an
// empty list passes. Main thread; the driver's frames move its clock on.
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Application.h"

namespace scenechecks {

constexpr double kMinimumContrast = 4.5;

// WCAG relative luminance of an opaque sRGB colour (channels 0–1).
double relativeLuminance(const gfx::Color& colour);
// The ratio of the lighter colour's luminance to the darker's, both + 0.05.
double contrastRatio(const gfx::Color& a, const gfx::Color& b);

// Every seen label with text, in the visible windows, whose text falls below
// kMinimumContrast against the pixels behind it. While a modal sheet (an
// alert, an action sheet) is up only the sheets' texts are read: what lies
// under its dimming is not there to be read. Draws one frame with the
// labels hidden (and shows them again).
std::vector<std::string> unreadableTexts(const ui::Application& application, ui::testing::Driver& driver,
                                         gfx::Size screen);

// Every view controller whose view is seen in the visible windows, back to
// front (containers too), as `CLASS "TITLE"`.
std::vector<std::string> seenPages(const ui::Application& application);
// The text of every seen label with text in the visible windows, back to front.
std::vector<std::string> seenTexts(const ui::Application& application);

// The lines joined, each ended by a newline: "" for none (what the checks
// found, or a screen log, as one text).
std::string oneALine(const std::vector<std::string>& lines);

}  // namespace scenechecks
