#pragma once
// The web view's demonstration scene ("web-view"): a help page given as HTML
// (styles, headings, a list of links, a table of boards, a framed notice)
// laid out and drawn by the web view inside a navigation stack whose title
// is the page's own. No network: the page is text; the view loads it on the
// next turn, as it loads every page.
#include "app/SceneRegistry.h"

namespace app {

void registerWebScenes(SceneRegistry& registry);

}  // namespace app
