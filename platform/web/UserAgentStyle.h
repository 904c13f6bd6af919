#pragma once
// The web view's default style sheet: how HTML elements look before a
// page's own styles (the layout engine ships none). Block and table
// display, headings, lists, emphasis, links and the hidden head elements,
// after the default style sheet of the CSS 2.1 specification, with the
// body's margin and the link colour of the platform's pages. `thead` and
// `tfoot` are row groups as `tbody` is: the engine lays out no row of a
// header or footer group (their rows were lost), so a footer stays where
// the markup puts it.
//
// Pure data; any thread.
namespace web {

const char* userAgentStyleSheet();

}  // namespace web
