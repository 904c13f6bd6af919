#pragma once
// The view tree as text, for tests: one line per view, two spaces of
// indent per depth,
//
//   class [name] [#tag] (x,y,w,h) flags* props* [text]
//
// with the frame in the superview's coordinates (or the window's), model
// values (or presentation values), numbers with at most two decimals and
// never "-0". Flags: hidden noinput clip first key, the class's own
// (highlighted selected disabled), multi. Props: alpha= bounds=
// transform=[a b c d tx ty] bg=#rrggbbaa, then the class's own. The text
// is C-escaped in quotes; a secure field shows "secure len=N" instead.
// Defaults are left out, so lines stay stable as attributes are added.
//
// Threads: main thread only.
#include <string>

#include "platform/ui/views/View.h"

namespace ui::testing {

struct DumpOptions {
    // Frames in the root's (window's) coordinates instead of the superview's.
    bool windowCoordinates = false;
    // What frames show now instead of the model.
    bool presentation = false;
    // Leave out hidden, transparent and fully clipped subtrees.
    bool visibleOnly = false;
};

std::string dump(const View* root, const DumpOptions& options = {});
// One number as the dump writes it.
std::string dumpNumber(float value);

}  // namespace ui::testing
