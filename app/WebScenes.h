#pragma once
// The web view's demonstration scene ("web-view"): a help page given as HTML
// (styles, headings, a list of links, a table of boards, a framed notice)
// laid out and drawn by the web view inside a navigation stack whose title
// is the page's own. No network: the page is text; the view loads it on the
// next turn, as it loads every page. "web-select": a race's settings as a
// form of selects, the track's option list open in its popover.
// "web-pictures": pictures and backgrounds at offsets (a band repeated
// across, images in nested boxes, a GIF, a placed background, tiles
// repeated both ways and down), the page drawn by the web view's page view
// over pictures kept in memory. "web-wrapping": runs without blanks (a
// path, a URL, an option, a save code, CJK notes mixing in Latin) broken
// within the page's column.
//
// The dashboard's web pages, their pages given as text: "web-help" (help in
// the framed stack), "web-offline" (help with no client to reach the
// service: the error page), "web-nav" (a web-navigation stack one link deep,
// title and bar button from the page's metas), "web-application-description"
// (a game's description, "Info") and "dashboard-featured-games" (the
// developer's other games, "Featured Games").
#include "app/SceneRegistry.h"

namespace app {

void registerWebScenes(SceneRegistry& registry);
// The dashboard's web pages (the dashboard group).
void registerWebPageScenes(SceneRegistry& registry);

}  // namespace app
