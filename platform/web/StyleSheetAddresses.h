#pragma once
// Where a page's style sheets are, known before its document is built: the
// web view fetches them first (the layout engine reads style sheets only
// while it builds a document, so a sheet that comes later costs a second
// build), and a sheet's own imports as soon as it arrives (PageResources.h).
//
//   importedSheets("@import url(\"a.css\"); @import 'b.css';")   // {"a.css", "b.css"}
//   styleSheetsToFetch(references, "https://h/p/", {320, 480})   // {"https://h/p/site.css", …}
//
// Pure functions; any thread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/web/HtmlLimits.h"

namespace web {

// The addresses of a style sheet's @import rules, as written ("a.css",
// url(a.css), url("a.css")), in order. Comments are skipped.
std::vector<std::string> importedSheets(std::string_view sheet);

// The absolute addresses of the sheets a page's style references name
// (HtmlLimits.h), in document order, each once: linked sheets whose media
// list holds on a device of `viewport` (MediaQueries.h), and the imports of
// its `style` elements whose media holds; each resolved against the page's
// `pageUrl` or the `base` in effect where it stands. `looks` (when given)
// counts every look at an address found (read, hashed, compared, handed
// out), by whatever code: a few an address, whatever their number (they
// are kept in a set).
std::vector<std::string> styleSheetsToFetch(const std::vector<StyleReference>& references,
                                            const std::string& pageUrl, gfx::Size viewport,
                                            size_t* looks = nullptr);

}  // namespace web
