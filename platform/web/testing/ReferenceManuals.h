/*
 * Builds an HTML manual as one string, for callers that need a long page of ordinary markup. The
 * generator runs a small pseudo-random sequence from the seed and spends its draws on words,
 * sentences, paragraphs and the kind of each block in a section. Sections are added to a body and,
 * in step with it, to a contents list, until the body alone has reached the size asked; the style
 * sheet and the frame of the page are then put around them. All draws share one state, so a draw
 * added, dropped or moved changes the text that follows it.
 */
#pragma once
// Ordinary long pages, the controls of the web view's limits: reference
// manuals of some hundreds of kilobytes with their own ordinary style sheet
// (a contents list of links, numbered sections of prose, notes, code
// blocks, tables of options, definition lists), as a manual's generator
// writes them. Whatever bounds a hostile page, these must be accepted
// whole. Each manual is made anew from a seed (the same text for the same
// seed), of about the size asked.
// Header-only; tests, benchmarks and tools only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace web::testing {

// The manual's own sheet: the sort a documentation generator ships.
inline std::string referenceManualStyleSheet() {
    // The text begins right after the opening delimiter, so it has no blank first line. It goes
    // into a style element as it stands: it must hold neither that element's end tag nor a closing
    // parenthesis followed by a double quote, which would end the literal.
    return R"(body { font-family: sans-serif; margin: 0 auto; max-width: 60em; padding: 0 1em; color: #222;
  line-height: 1.45; background: #fff; }
h1, h2, h3, h4 { font-weight: bold; line-height: 1.2; margin: 1.2em 0 0.5em; }
h1 { font-size: 2em; border-bottom: 1px solid #ccc; }
h2 { font-size: 1.5em; border-bottom: 1px solid #eee; }
h3 { font-size: 1.2em; }
h2 a.anchor, h3 a.anchor { color: #999; text-decoration: none; margin-left: 0.3em; }
p { margin: 0.6em 0; }
a { color: #0645ad; text-decoration: none; }
a:hover { text-decoration: underline; }
a:visited { color: #0b0080; }
code, pre, kbd, tt { font-family: monospace; font-size: 0.95em; }
code { background: #f4f4f4; padding: 0 0.2em; border-radius: 3px; }
pre { background: #f6f8fa; border: 1px solid #ddd; padding: 0.6em 0.8em; overflow: auto; line-height: 1.3; }
pre.example { border-left: 4px solid #88a; }
kbd { border: 1px solid #aaa; border-radius: 3px; padding: 0 0.3em; background: #fafafa; }
div.note, div.warning { margin: 1em 0; padding: 0.5em 1em; border-left: 4px solid #5a8; background: #f0f8f4; }
div.warning { border-left-color: #d80; background: #fff8ee; }
div.note p.title, div.warning p.title { font-weight: bold; margin-top: 0; }
table.options { border-collapse: collapse; width: 100%; margin: 1em 0; }
table.options th, table.options td { border: 1px solid #ccc; padding: 0.3em 0.5em; vertical-align: top;
  text-align: left; }
table.options th { background: #eee; }
table.options tr:nth-child(even) td { background: #fafafa; }
dl.reference dt { font-weight: bold; margin-top: 0.8em; }
dl.reference dd { margin: 0.2em 0 0 2em; }
ul.toc, ul.toc ul { list-style: none; padding-left: 1.2em; }
ul.toc li { margin: 0.15em 0; }
nav.top { font-size: 0.9em; padding: 0.5em 0; border-bottom: 1px solid #ddd; }
nav.top a { margin-right: 1em; }
div.footer { margin-top: 3em; font-size: 0.85em; color: #666; border-top: 1px solid #ddd; }
.section-number { color: #666; margin-right: 0.4em; }
span.option { font-family: monospace; white-space: nowrap; }
em.parameter { font-style: italic; color: #444; }
@media (max-width: 40em) { body { padding: 0 0.5em; } pre { font-size: 0.85em; } }
@media print { nav.top, div.footer { display: none; } }
)";
}

// A reference manual of about `bytes` bytes (UTF-8, ASCII only), made from `seed`.
inline std::string referenceManual(size_t bytes, uint32_t seed = 1) {
    // Plain lower-case ASCII words only. They are put into text, code and option names unescaped,
    // and the first letter of a sentence is raised by arithmetic that holds for a to z alone.
    // Adding or reordering words changes the manuals made from the same seeds.
    static const char* const kWords[] = {
        "the",       "a",         "of",        "to",        "and",      "is",        "in",        "for",
        "that",      "this",      "value",     "option",    "file",     "when",      "be",        "with",
        "are",       "it",        "or",        "by",        "as",       "on",        "set",       "each",
        "default",   "returns",   "function",  "string",    "number",   "argument",  "called",    "used",
        "buffer",    "stream",    "error",     "handler",   "request",  "response",  "directory", "path",
        "not",       "if",        "can",       "which",     "from",     "an",        "must",      "should",
        "otherwise", "behaviour", "described", "following", "section",  "example",   "instead",   "before",
        "after",     "process",   "signal",    "timeout",   "encoding", "character", "length",    "offset",
        "size",      "bytes",     "object",    "property",  "method",   "event",     "emitted",   "listener",
        "callback",  "promise",   "resolved",  "rejected",  "only",     "also",      "may",       "will",
    };
    constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
    // Unsigned arithmetic wraps modulo 2 to the 32nd, and the multiplier is odd, so different
    // seeds start from different states; seed 0 starts at 1.
    uint32_t state = seed * 2654435761u + 1;
    // Gives a number from 0 to `below` - 1; `below` must not be 0, as it is a divisor. The low
    // eight bits are dropped because in a sequence of this kind they repeat after short cycles:
    // with an odd multiplier and an odd increment the lowest bit just alternates.
    const auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const auto sentence = [&](std::string& out) {
        // 6 to 23 words, drawn before the loop so that the last word is known when commas are
        // placed.
        const uint32_t words = 6 + next(18);
        for (uint32_t i = 0; i < words; ++i) {
            std::string word = kWords[next(kWordCount)];
            if (i == 0) word[0] = char(word[0] - 'a' + 'A');
            if (i > 0) out += ' ';
            // One word in 14 becomes code and, of the others, one in 30 a link. The link's number
            // runs from 0 to 199 whatever the manual's length, while sections count from 1, so a
            // link may name an id that no section has.
            if (next(14) == 0) {
                out += "<code>" + word + "()</code>";
            } else if (next(30) == 0) {
                out += "<a href=\"#s" + std::to_string(next(200)) + "\">" + word + "</a>";
            } else {
                out += word;
            }
            // No comma comes before the full stop; for the last word the draw itself is skipped,
            // too.
            if (i + 1 < words && next(9) == 0) out += ',';
        }
        out += ". ";
    };
    const auto paragraph = [&](std::string& out) {
        out += "<p>";
        for (uint32_t s = 2 + next(5); s > 0; --s) sentence(out);
        out += "</p>\n";
    };

    std::string body;
    std::string toc = "<ul class=\"toc\">\n";
    // Only the body is measured, and only between sections, so the last section is finished past
    // the mark, and the contents list, style sheet and frame come on top: 300000 asked for gives
    // somewhat more. With 0 bytes the loop doesn't run and the manual has no sections.
    for (int section = 1; body.size() < bytes; ++section) {
        const std::string id = "s" + std::to_string(section);
        const std::string title = std::string(kWords[next(kWordCount)]) + " " + kWords[next(kWordCount)];
        // Written in the same pass as the heading, so that the contents link and the id it leads
        // to come from one number.
        toc += "<li><a href=\"#" + id + "\"><span class=\"section-number\">" + std::to_string(section) +
               "</span>" + title + "</a></li>\n";
        body += "<h2 id=\"" + id + "\"><span class=\"section-number\">" + std::to_string(section) +
                "</span>" + title + "<a class=\"anchor\" href=\"#" + id + "\">#</a></h2>\n";
        // 2 to 5 blocks; `parts` is set beside the counter so that it is drawn once and not at
        // each test of the loop.
        for (uint32_t part = 0, parts = 2 + next(4); part < parts; ++part) {
            // Six outcomes for four written cases: 4 and 5 both fall to the default, which makes
            // plain prose about a third of the blocks.
            switch (next(6)) {
                case 0: {
                    body += "<pre class=\"example\">";
                    for (uint32_t line = 0, lines = 3 + next(10); line < lines; ++line)
                        body += "const " + std::string(kWords[next(kWordCount)]) + " = require('" +
                                kWords[next(kWordCount)] + "').create({ size: " + std::to_string(next(4096)) +
                                " });\n";
                    body += "</pre>\n";
                    break;
                }
                case 1: {
                    body +=
                        "<table class=\"options\">\n<tr><th>Option</th><th>Type</th><th>Default</th>"
                        "<th>Description</th></tr>\n";
                    for (uint32_t row = 0, rows = 3 + next(6); row < rows; ++row) {
                        body += "<tr><td><span class=\"option\">--" + std::string(kWords[next(kWordCount)]) +
                                "-" + kWords[next(kWordCount)] + "</span></td><td><code>" +
                                (next(2) ? "string" : "number") + "</code></td><td><code>" +
                                std::to_string(next(100)) + "</code></td><td>";
                        sentence(body);
                        body += "</td></tr>\n";
                    }
                    body += "</table>\n";
                    break;
                }
                case 2: {
                    body += "<dl class=\"reference\">\n";
                    for (uint32_t item = 0, items = 2 + next(5); item < items; ++item) {
                        body += "<dt><code>" + std::string(kWords[next(kWordCount)]) + "." +
                                kWords[next(kWordCount)] + "(<em class=\"parameter\">" +
                                kWords[next(kWordCount)] + "</em>)</code></dt>\n<dd>";
                        sentence(body);
                        sentence(body);
                        body += "</dd>\n";
                    }
                    body += "</dl>\n";
                    break;
                }
                case 3: {
                    // Either string leaves its div open; the end tag after the paragraph closes it
                    // for both.
                    body += next(2) ? "<div class=\"note\"><p class=\"title\">Note</p>"
                                    : "<div class=\"warning\"><p class=\"title\">Warning</p>";
                    paragraph(body);
                    body += "</div>\n";
                    break;
                }
                default:
                    paragraph(body);
                    // One time in three a list of 2 to 6 items stands between the two paragraphs.
                    if (next(3) == 0) {
                        body += "<ul>\n";
                        for (uint32_t item = 0, items = 2 + next(5); item < items; ++item) {
                            body += "<li>";
                            sentence(body);
                            body += "</li>\n";
                        }
                        body += "</ul>\n";
                    }
                    paragraph(body);
            }
        }
    }
    toc += "</ul>\n";
    // The contents list can be put before the body only now, since its entries were gathered while
    // the body grew.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Reference "
           "manual</title>\n"
           "<style>\n" +
           referenceManualStyleSheet() +
           "</style></head><body>\n<nav class=\"top\"><a href=\"#\">Index</a><a href=\"#s1\">Start</a>"
           "<a href=\"#s2\">Next</a></nav>\n<h1>Reference manual</h1>\n" +
           toc + body + "<div class=\"footer\">Generated from the manual's sources.</div>\n</body></html>\n";
}

}  // namespace web::testing
