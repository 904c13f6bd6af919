/*
 * Supplies, as one constant string, the CSS that applies beneath a page's own styles. The engine
 * context in WebDocument.cpp loads it as its master style sheet when a thread first needs one, so
 * it is parsed once per thread and shared by that thread's documents. A change here also reaches
 * code that reads the resulting display values, such as the dump, which passes over elements with
 * display: none.
 */
#include "platform/web/UserAgentStyle.h"

namespace web {

// Returns a pointer to a string literal: it stays valid for the whole run and is not the caller's
// to free.
const char* userAgentStyleSheet() {
    // Order matters between rules of equal specificity. The margin shorthands zero the side
    // margins, so the 40px indents of blockquote and lists must come after them, and frame, listed
    // as block first, ends up hidden by the second rule. Hidden inputs stay hidden despite the
    // later input rule because their attribute selector is more specific. An h1 under the 16px
    // body is 32px high in type, its .67em margin about 21px.
    return R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre,
header, footer, nav, section, article, aside, main, figure, figcaption, legend { display: block }
head, style, script, title, meta, link, base, template, noscript, area, param, datalist,
iframe, frame, object, embed, video, audio, option, optgroup, input[type="hidden"] { display: none }
li { display: list-item }
input, textarea, button, select { display: inline-block; vertical-align: middle }
select { width: 180px; height: 28px }
input { width: 180px; height: 24px }
input[type="checkbox"], input[type="radio"] { width: 18px; height: 18px }
input[type="submit"], input[type="button"] { width: 96px; height: 30px }
textarea { width: 220px; height: 64px; overflow: hidden }
button { padding: 6px 12px }
table { display: table; border-spacing: 2px; border-collapse: separate; box-sizing: border-box; text-indent: 0 }
caption { display: table-caption; text-align: center }
thead, tbody, tfoot { display: table-row-group; vertical-align: middle }
colgroup { display: table-column-group }
col { display: table-column }
tr { display: table-row; vertical-align: inherit }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
th { font-weight: bold; text-align: center }
body { margin: 8px; line-height: 1.2; color: black; font-family: Helvetica, sans-serif; font-size: 16px }
h1 { font-size: 2em; margin: .67em 0 }
h2 { font-size: 1.5em; margin: .75em 0 }
h3 { font-size: 1.17em; margin: .83em 0 }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0 }
h5 { font-size: .83em; margin: 1.5em 0 }
h6 { font-size: .75em; margin: 1.67em 0 }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold }
blockquote { margin-left: 40px; margin-right: 40px }
i, cite, em, var, address { font-style: italic }
pre, tt, code, kbd, samp { font-family: monospace }
pre { white-space: pre }
big { font-size: 1.17em }
small, sub, sup { font-size: .83em }
sub { vertical-align: sub }
sup { vertical-align: super }
s, strike, del { text-decoration: line-through }
u, ins { text-decoration: underline }
hr { border: 1px inset #808080; margin: .5em 0 }
ol, ul, dir, menu, dd { margin-left: 40px }
ol { list-style-type: decimal }
ul { list-style-type: disc }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0 }
ul ul, ol ul { list-style-type: circle }
center { text-align: center }
[dir="rtl"], [dir="RTL"] { text-align: right }
[dir="ltr"], [dir="LTR"] { text-align: left }
[dir="rtl"] ol, [dir="rtl"] ul, [dir="rtl"] dir, [dir="rtl"] menu, [dir="rtl"] dd, ol[dir="rtl"], ul[dir="rtl"],
[dir="RTL"] ol, [dir="RTL"] ul, [dir="RTL"] dir, [dir="RTL"] menu, [dir="RTL"] dd, ol[dir="RTL"], ul[dir="RTL"]
{ margin-left: 0; margin-right: 40px }
a[href] { color: #0000ee; text-decoration: underline }
img { display: inline-block }
br { display: block }
)css";
}

}  // namespace web
