#pragma once
// Sample pages for the web view's benchmark and fuzz seeds: a help page of
// headings, paragraphs, a list of links and a small table, and a long page
// of numbered paragraphs. Each is kept as its blocks (tag and text) too, so
// a baseline can draw the same words without the layout engine.
// Header-only; tests, benchmarks and tools only.
#include <algorithm>
#include <string>
#include <vector>

namespace web::testing {

struct SampleBlock {
    std::string tag;   // "h1", "h2", "p" or "li"
    std::string text;  // plain text, nothing to escape
};

inline std::vector<SampleBlock> helpPageBlocks() {
    return {
        {"h1", "Help"},
        {"p",
         "Drive as far as you can down the endless road: there are no brakes, so dodge the traffic. The "
         "left and right arrow keys steer; every kilometre you cover counts."},
        {"h2", "Scores and friends"},
        {"p",
         "Every finished run posts its distance in km to the leaderboards. Friends who play see your best "
         "run beside theirs, and you see theirs."},
        {"li", "Leaderboards"},
        {"li", "Achievements"},
        {"li", "Find friends"},
        {"h2", "Playing offline"},
        {"p",
         "Without a connection your scores and achievements wait on your computer and are sent the next "
         "time you sign in. Nothing is lost when the game closes."},
        {"h2", "Contact"},
        {"p",
         "Questions about your account go to support. Please name your computer's system and the version "
         "shown on the settings page."},
    };
}

// `paragraphs` paragraphs of 40 to 70 words each, numbered.
inline std::vector<SampleBlock> longPageBlocks(int paragraphs) {
    static const char* const kWords[] = {"road",   "lane",  "distance", "the",    "driver", "turns",
                                         "before", "night", "a",        "bridge", "over",   "river",
                                         "score",  "and",   "friends",  "pass",   "quiet",  "hills"};
    constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);
    std::vector<SampleBlock> blocks{{"h1", "Release notes"}};
    for (int i = 0; i < paragraphs; ++i) {
        std::string text = "Note " + std::to_string(i + 1) + ":";
        const int words = 40 + (i * 7) % 31;
        for (int w = 0; w < words; ++w) text += std::string(" ") + kWords[(i * 5 + w * 3) % kWordCount];
        blocks.push_back({"p", text + "."});
    }
    return blocks;
}

// The blocks as a page: list items grouped into one `ul` of links to the
// dashboard, a table of two rows after the first list.
inline std::string samplePageHtml(const std::string& title, const std::vector<SampleBlock>& blocks) {
    std::string html = "<!DOCTYPE html><html><head><title>" + title +
                       "</title><meta name=\"of:title\" content=\"" + title +
                       "\"><style>h2 { color: #204080 } li { margin: 4px 0 }</style></head><body>\n";
    bool inList = false;
    bool tableShown = false;
    for (const SampleBlock& block : blocks) {
        if (block.tag == "li" && !inList) html += "<ul>\n";
        if (block.tag != "li" && inList) {
            html += "</ul>\n";
            if (!tableShown) {
                html +=
                    "<table border=\"1\"><tr><th>Board</th><th>Best</th></tr>"
                    "<tr><td>Coast road</td><td>124 km</td></tr></table>\n";
                tableShown = true;
            }
        }
        inList = block.tag == "li";
        if (inList) {
            std::string target = block.text;
            target.erase(std::remove(target.begin(), target.end(), ' '), target.end());
            html += "<li><a href=\"zaruzudiv:push?" + target + "\">" + block.text + "</a></li>\n";
        } else {
            html += "<" + block.tag + ">" + block.text + "</" + block.tag + ">\n";
        }
    }
    if (inList) html += "</ul>\n";
    return html + "</body></html>\n";
}

}  // namespace web::testing
