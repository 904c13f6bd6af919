#pragma once
// Fitting one piece of a composed line to the room the rest leaves it.
// Main thread (the platform's string measuring, StringDrawing.h).
#include <string>

#include "platform/gfx/SystemFont.h"

namespace gfx {

// `text` as one line no wider than `width`: the text itself when it fits,
// else its longest start that fits with "…" after it (cut before a letter,
// never between a letter and its combining marks; "…" alone when nothing
// fits). One layout of the text. For a piece of a composed line, such as
// the name before " is ONLINE", that gives way so the rest stays whole.
std::string tailTruncatedToWidth(const std::string& text, const SystemFont* font, float width);

}  // namespace gfx
