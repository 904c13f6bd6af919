/*
 * Builds a small set of HTML pages in memory and stores them in the model as ready replies, so no
 * files on disk are read. Page text passes through one wrapper that adds the head and style, then
 * through one helper that stores it under the "api" host with an HTML content type. The single
 * entry point makes the fixed pages directly and derives the others from the game catalogue,
 * gathering the featured list while it walks the games. Paths and links are written by hand on
 * both sides, so renaming a page means changing the links that lead to it as well.
 */
#include "tools/testserver/WebPages.h"

#include "tools/testserver/GameCatalogue.h"
#include "tools/testserver/Model.h"

namespace testserver {
namespace {

// Inlined into each page's head, so a page needs no second request for its style. The bodies below
// rely on the "game" and "small" classes defined here.
constexpr const char* kPageStyle =
    "<style>body{margin:0;font-size:15px;color:#20262e;background:#f3f0e8}"
    "h1{margin:0;padding:12px 14px;font-size:21px;color:#fff;background:#2f5f3a}"
    "h2{margin:14px 14px 4px;font-size:16px;color:#2f5f3a}p{margin:6px 14px}"
    "ul{margin:4px 14px 4px 30px}li{margin:4px 0}a[href]{color:#1d62b8}"
    ".game{margin:8px 12px;padding:8px 10px;border:1px solid #c9c3b3;border-radius:6px;background:#fff}"
    ".game b{font-size:16px}.small{font-size:12px;color:#6a6458}</style>";

// All three arguments go in as they are, without escaping, so callers pass text that is already
// HTML, with entities such as &middot; written out. `metas` is either empty or complete meta tags,
// since it lands directly in the head.
std::string page(const std::string& title, const std::string& metas, const std::string& body) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title>" + metas + kPageStyle + "</head><body>" +
           body + "</body></html>\n";
}

// The charset is declared in this content type alone, as the markup carries no charset meta; the
// page text must therefore be UTF-8.
void putHtml(Model& model, const std::string& path, std::string html) {
    model.putFile("api", path, Reply::raw(std::move(html), "text/html; charset=utf-8"));
}

}  // namespace

// `appId` is pasted unchanged into paths and links and also decides which catalogue game is left
// out: with "5", the game's own description is stored under client_applications/5/ and the loop
// passes over game 5.
void putSampleWebPages(Model& model, const std::string& appId) {
    putHtml(
        model, "help.iphone",
        page("Help", "",
             "<h1>Help</h1><p>Drive as far as you can: each kilometre scores, and the best runs go to the "
             "leaderboards.</p><h2>Scores and friends</h2><ul>"
             "<li><a href=\"zaruzudiv:push?Leaderboard\">Leaderboards</a></li>"
             "<li><a href=\"zaruzudiv:push?AchievementList\">Achievements</a></li>"
             "<li><a href=\"https://oauth.zz.test/help/faq.iphone\">Questions and answers</a></li></ul>"
             "<h2>More games</h2><ul>"
             "<li><a href=\"zaruzudiv:push?FeaturedGames\">More games from our studio</a></li>"
             "<li><a href=\"https://store.zz.test/apps/" +
                 appId +
                 "\">Rate Varnotrek in the store</a></li>"
                 "<li><a href=\"https://affiliate.zz.test/click?app=" +
                 appId +
                 "\">Our partners' games</a></li>"
                 "<li><a href=\"https://www.example.org/forum\">The players' forum</a></li></ul>"
                 "<p class=\"small\">Scores made offline wait on the device until you sign in.</p>"));
    // Stored under "api" like the rest although the help page links to it through another host;
    // the path has to equal that link's path.
    putHtml(model, "help/faq.iphone",
            page("Questions", "",
                 "<h1>Questions and answers</h1><h2>Why is my score not on the board?</h2><p>Only a run "
                 "that beats your best is sent.</p>"));
    putHtml(
        model, "client_applications/" + appId + "/application_descriptions.iphone",
        page("Varnotrek", "",
             "<h1>Varnotrek</h1><div class=\"game\"><b>Varnotrek</b> <span class=\"small\">Arcade &middot; "
             "Road</span><p>Race up an endless road that narrows and turns as you go. Dodge or shoot the "
             "traffic in sixteen lanes, and collect six kinds of power-up.</p></div><h2>What's new</h2>"
             "<ul><li>Night roads after 40 kms</li><li>Two leaderboards: distance and points</li>"
             "<li>Five achievements to unlock</li></ul><p><a href=\"https://store.zz.test/apps/" +
                 appId + "\">Get it in the store</a></p>"));
    // The studio's other games, each with its description page.
    std::string featured = "<h1>Featured Games</h1>";
    for (const GameCatalogue::SampleGame& game : GameCatalogue::sampleGames()) {
        if (game.id == appId) continue;
        const std::string id = game.id, name = game.name;
        // Only these two ids can be featured, and the skip above comes first: with `appId` "2",
        // game 2 never gets here and only game 5 can be listed.
        if (id == "2" || id == "5")
            featured += "<div class=\"game\"><b><a href=\"zaruzudiv:ipurchase?" + id + "\">" + name +
                        "</a></b><p>" + game.blurb + "</p></div>";
        // Outside the condition above, so a game that is not featured still gets its description
        // page.
        putHtml(model, "client_applications/" + id + "/application_descriptions.iphone",
                page(name, "",
                     "<h1>" + name + "</h1><div class=\"game\"><b>" + name + "</b> <span class=\"small\">" +
                         game.genre + " &middot; Road</span><p>" + game.blurb +
                         "</p></div><p><a href=\"https://store.zz.test/apps/" + id +
                         "\">Get it in the store</a></p>"));
    }
    // Stored after the loop because the list is complete only then; with no featured game the page
    // is just its heading.
    putHtml(model, "featured_apps_by_dev.iphone", page("Featured Games", "", featured));
    putHtml(model, "game_discovery_news_items/301.iphone",
            page("Coast road open", "",
                 "<h1>Coast road open</h1><p>The coast road has three new stages, with a ferry jump at the "
                 "end.</p>"));
    putHtml(model, "game_discovery_news_items/302.iphone",
            page("Winter tyres", "",
                 "<h1>Winter tyres</h1><p>Studded tyres grip the ice on Snowline from today.</p>"));
    const std::string prefix(kWebNavigationPrefix);
    // The relative link "scores.html" resolves against this page's path, giving
    // webnav/scores.html, so both pages must keep the same prefix. In the alert link, &amp; is
    // HTML for a plain &, which leaves two parameters, title and message, whose spaces stay
    // written as %20.
    putHtml(model, prefix + "index.html",
            page("Ruzez News",
                 "<meta name=\"of:webnav\" content=\"1\"><meta name=\"of:title\" content=\"Ruzez News\">",
                 "<h1>This week</h1><p>Three new roads and a night league.</p><ul>"
                 "<li><a href=\"scores.html\">Top drivers this week</a></li>"
                 "<li><a href=\"zaruzudiv://action/alert?title=Hi%20there&amp;message=Welcome%20back\">Say "
                 "hello</a></li></ul>"));
    // Unlike the index, this page also carries a bar button, given by two metas that belong
    // together: the label "Edit" and the action link it stands for.
    putHtml(model, prefix + "scores.html",
            page("Top Drivers",
                 "<meta name=\"of:webnav\" content=\"1\"><meta name=\"of:title\" content=\"Top Drivers\">"
                 "<meta name=\"of:bar-button\" content=\"Edit\">"
                 "<meta name=\"of:bar-button-href\" content=\"zaruzudiv://action/alert?title=Editing\">",
                 "<h1>Top drivers</h1><ul><li>Ann Mare &mdash; 12,480 kms</li><li>Bo Lindqvist &mdash; 9,215 "
                 "kms</li><li>Chidi Okafor &mdash; 7,960 kms</li></ul>"));
}

}  // namespace testserver
