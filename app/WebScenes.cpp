// The web view's scenes (WebScenes.h).
//
// Sections: pages · the dashboard's pages · the demonstration scenes ·
//   registration
#include "app/WebScenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFHelpController.h"
#include "online/pages/web/OFWebNavController.h"
#include "online/pages/web/OFWebViewController.h"
#include "platform/core/Object.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/web/PageView.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebView.h"

namespace app {
namespace {

// --- pages --------------------------------------------------------------------------------

// The help site's look, which its pages share (as a site's pages share one
// sheet): put before each page's own rules, which come after it and win.
constexpr const char* kHelpSiteStyle = R"css(
body { margin: 0; font-size: 15px; color: #202830; background: #f4f1ea }
h1 { margin: 0; padding: 12px 14px 10px; font-size: 22px; color: white; background: #2a5d8c }
h2 { margin: 14px 14px 6px; font-size: 17px; color: #2a5d8c }
p { margin: 6px 14px }
a[href] { color: #1c6fd1 }
.note { margin: 12px 14px; padding: 8px 10px; border: 1px solid #d9a43a; border-radius: 6px; background: #fff4d6;
        font-size: 13px }
)css";

// `page` with the help site's look before the rules of its first style element.
std::string helpSitePage(const char* page) {
    // The literal is copied into a string of its own because the insert below changes it; the
    // constant stays as it was and the caller owns the result.
    std::string html = page;
    // This matches the bare tag exactly, so a style element with attributes would not be found.
    // The Japanese page has a style element with no rules in it, and that is enough to give the
    // shared sheet its place.
    const size_t style = html.find("<style>");
    // 7 is the length of "<style>", so the shared rules land just inside the element, ahead of the
    // page's own. With rules of equal weight CSS lets the later one win: the greetings page's h1
    // of 20px beats the shared 22px. A page without the tag comes back unchanged.
    return style == std::string::npos ? html : html.insert(style + 7, kHelpSiteStyle);
}

// Shown twice, through the dashboard's controller by showWebHelp and in a bare web view by
// showHelpPage. It has no rules for h1, h2, p or .note, so it has to go through helpSitePage to
// get them. The table's 292px and its two 14px margins fill a page 320px wide.
constexpr const char* kHelpPage = R"html(<!DOCTYPE html>
<html><head><title>Help</title>
<style>
ul { margin: 4px 14px 4px 34px }
li { margin: 3px 0 }
table { margin: 8px 14px; border-collapse: collapse; width: 292px }
th { background: #dfe6ee; text-align: left; padding: 3px 6px; font-size: 13px }
td { border-top: 1px solid #c8ccd2; padding: 3px 6px; font-size: 13px }
td.best { text-align: right; font-weight: bold }
</style></head>
<body>
<h1>How to play</h1>
<p>Drive as far as you can down the endless road: there are no brakes, so dodge the traffic. Steer with the left and right arrow keys, or hold the left or right half of the screen.</p>
<h2>Scores and friends</h2>
<ul>
<li><a href="zaruzudiv:push?Leaderboard">Leaderboards</a></li>
<li><a href="zaruzudiv:push?AchievementList">Achievements</a></li>
<li><a href="zaruzudiv:push?FindFriends">Find friends</a></li>
</ul>
<table>
<tr><th>Board</th><th>Leader</th><th>Best</th></tr>
<tr><td>All time</td><td>Ann Mare</td><td class="best">124 km</td></tr>
<tr><td>This week</td><td>Bo Lindqvist</td><td class="best">92 km</td></tr>
<tr><td>Today</td><td>Chidi Okafor</td><td class="best">79 km</td></tr>
</table>
<h2>Playing offline</h2>
<p>Scores wait on the device until you sign in.</p>
<div class="note"><b>Tip:</b> the traffic thickens every kilometre; keep to the open lane.</div>
</body></html>
)html";

// The season's trophies: outlines of each style and offset around cards,
// and a layout chosen by media queries of the page's width and shape.
constexpr const char* kTrophiesPage = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Trophies</title>
<style>
body { margin: 0; font-size: 14px; color: #202830; background: #f4f1ea }
h1 { margin: 0; padding: 12px 14px 10px; font-size: 22px; color: white; background: #2a5d8c }
p { margin: 8px 14px }
.cards { margin: 6px 8px }
.card { display: inline-block; width: 112px; margin: 8px 10px; padding: 4px 8px; background: white;
        font-size: 11px; outline: 4px #4a86c5 }
.card b { display: block; font-size: 13px }
.solid { outline-style: solid } .dotted { outline-style: dotted } .dashed { outline-style: dashed }
.double { outline-style: double; outline-width: 6px } .groove { outline-style: groove; outline-width: 6px }
.ridge { outline-style: ridge; outline-width: 6px } .inset { outline-style: inset }
.outset { outline-style: outset }
.play { display: block; margin: 10px 60px; padding: 8px; text-align: center; color: white; background: #3a8f3e;
        border-radius: 6px; font-weight: bold; outline: 2px solid #d9a43a; outline-offset: 3px }
.layout { margin: 4px 14px; padding: 4px 10px; font-size: 12px; background: #dfe6ee }
.wide, .landscape, .print { display: none }
@media (min-width: 30em) { .narrow { display: none } .wide { display: block } }
@media (orientation: landscape) { .landscape { display: block } }
@media print, (prefers-color-scheme: dark), not (unknown-feature) { .print { display: block } }
@media (width <= 480px) and (hover: hover) { .mouse { color: #3a8f3e; font-weight: bold } }
</style></head>
<body>
<h1>Season trophies</h1>
<div class="cards">
<div class="card solid"><b>Road Runner</b>100 km in one run</div><div class="card dotted"><b>Night Owl</b>A run at midnight</div>
<div class="card dashed"><b>Weaver</b>50 lane changes</div><div class="card double"><b>Champion</b>First of the week</div>
<div class="card groove"><b>Veteran</b>500 runs played</div><div class="card ridge"><b>Collector</b>Every bonus in a run</div>
<div class="card inset"><b>Close Call</b>A hair from a car</div><div class="card outset"><b>Marathon</b>1,000 km in all</div>
</div>
<a class="play" href="zaruzudiv:push?Play">Play now</a>
<div class="layout narrow">Narrow screen: two trophies a row.</div>
<div class="layout wide">Wide screen: four trophies a row.</div>
<div class="layout landscape">Landscape: the board shows beside the trophies.</div>
<div class="layout print">Printed list (never on a screen).</div>
<div class="layout mouse">Point at a trophy with the mouse to see when you won it.</div>
</body></html>
)html";

// Shows the page's title in the navigation bar once it has loaded, then
// runs `loaded` (if any).
class TitleFromPage : public core::Object, public web::WebViewDelegate {
public:
    // The controller is held as a plain pointer, so it has to outlive the delegate. showWebPage
    // sees to this by giving the host both the stack the controller is in and the delegate itself.
    // Leaving out `loaded` gives an empty function, which the load handler skips.
    static core::Ref<TitleFromPage> make(ui::ViewController* controller,
                                         std::function<void(web::WebView&)> loaded = {}) {
        core::Ref<TitleFromPage> d(new TitleFromPage);
        d->controller_ = controller;
        d->loaded_ = std::move(loaded);
        return d;
    }
    // The title is set first, so `loaded` runs with the bar already showing it. If the view has no
    // document the old title stays, but `loaded` still runs, so a callback can't take a document
    // for granted.
    void webViewDidFinishLoad(web::WebView* view) override {
        if (view->document()) controller_->setTitle(view->document()->title());
        // The exchange empties the member before the call, so the callback runs once however often
        // the view loads. A second load would set the title again but would not open the select's
        // list or move the scroll position again. It also means a load started from inside the
        // callback can't call it a second time.
        if (loaded_) std::exchange(loaded_, {})(*view);
    }

private:
    ui::ViewController* controller_ = nullptr;  // kept by the scene's host with this delegate
    // Empty when no callback was given, and again once it has run.
    std::function<void(web::WebView&)> loaded_;
};

// A game's description as the service serves it.
constexpr const char* kDescriptionPage = R"html(<!DOCTYPE html>
<html><head><title>Harbour Hop</title>
<style>
body { margin: 0; font-size: 14px; color: #1e242b; background: #eef2f5 }
.banner { padding: 14px; color: white; background: #1f4e79 }
.banner b { font-size: 22px } .banner span { display: block; font-size: 12px; color: #bcd3ea }
p { margin: 8px 14px }
h2 { margin: 14px 14px 4px; font-size: 15px; color: #1f4e79 }
ul { margin: 4px 14px 4px 30px } li { margin: 3px 0 }
.rating { margin: 8px 14px; padding: 6px 10px; border: 1px solid #b8c4cf; border-radius: 6px; background: white }
a.buy { display: block; margin: 14px 40px; padding: 9px; text-align: center; color: white; background: #3a8f3e;
        border-radius: 8px; font-weight: bold; text-decoration: none }
</style></head>
<body>
<div class="banner"><b>Harbour Hop</b><span>Arcade &middot; 4 players online now</span></div>
<p>Jump from ferry to ferry across a busy harbour before the horns sound. Each crossing is faster than the
last.</p>
<div class="rating">&#9733;&#9733;&#9733;&#9733;&#9734; 4.2 from 1,318 players</div>
<h2>In this version</h2>
<ul><li>A night harbour with lit ferries</li><li>Three leaderboards and twelve achievements</li>
<li>Challenges between friends</li></ul>
<a class="buy" href="https://store.zz.test/apps/2">Get Harbour Hop</a>
</body></html>
)html";

// The developer's featured games as the service serves them.
constexpr const char* kFeaturedGamesPage = R"html(<!DOCTYPE html>
<html><head><title>Featured Games</title>
<style>
body { margin: 0; font-size: 14px; color: #1e242b; background: #eef2f5 }
h1 { margin: 0; padding: 12px 14px 10px; font-size: 19px; color: white; background: #1f4e79 }
p { margin: 8px 14px; font-size: 13px; color: #4a5866 }
table { margin: 4px 8px; border-collapse: collapse; width: 304px }
td { padding: 8px 6px; border-bottom: 1px solid #c8d2dc; vertical-align: middle }
td.icon { width: 44px; text-align: center; font-size: 18px; font-weight: bold; color: white }
td.name b { display: block; font-size: 15px } td.name span { font-size: 12px; color: #5a6a7a }
td.get { width: 52px; text-align: right } td.get a { color: #3a8f3e; font-weight: bold; text-decoration: none }
</style></head>
<body>
<h1>More from the makers of Varnotrek</h1>
<p>Four more games from the same studio, each with leaderboards and challenges.</p>
<table>
<tr><td class="icon" style="background: #2a6f97">HH</td>
<td class="name"><b>Harbour Hop</b><span>Arcade &middot; 4.2 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/2">Get</a></td></tr>
<tr><td class="icon" style="background: #5b7f95">SL</td>
<td class="name"><b>Snowline</b><span>Racing &middot; 4.5 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/3">Get</a></td></tr>
<tr><td class="icon" style="background: #8a3b5a">NR</td>
<td class="name"><b>Night Rally</b><span>Racing &middot; 4.0 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/4">Get</a></td></tr>
<tr><td class="icon" style="background: #b7791f">BB</td>
<td class="name"><b>Bridge Builder</b><span>Puzzle &middot; 4.3 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/5">Get</a></td></tr>
</table>
</body></html>
)html";

// Two pages of a web-navigation site: the news, then the drivers' table
// with its title and bar button from its metas.
constexpr const char* kNewsPage = R"html(<!DOCTYPE html>
<html><head><title>Ruzez News</title><meta name="of:webnav" content="1">
<meta name="of:title" content="Ruzez News"></head>
<body><h1>This week</h1><p><a href="drivers.html">Top drivers</a></p></body></html>
)html";

// This page is shown without helpSitePage, so its sheet sets the body, heading and paragraph rules
// itself. The bar's title comes from the metas, while the h1 in the page says something else, so
// changing one does not change the other.
constexpr const char* kDriversPage = R"html(<!DOCTYPE html>
<html><head><title>Top Drivers</title>
<meta name="of:webnav" content="1"><meta name="of:title" content="Top Drivers">
<meta name="of:bar-button" content="Edit">
<style>
body { margin: 0; font-size: 15px; background: #f7f5ef; color: #24221e }
h1 { margin: 0; padding: 10px 14px; font-size: 18px; background: #e2dccb }
table { width: 100%; border-collapse: collapse }
td { padding: 7px 12px; border-bottom: 1px solid #d8d2c2 }
td.rank { width: 22px; color: #8a826d; font-weight: bold } td.kms { text-align: right; font-weight: bold }
p { margin: 10px 14px; font-size: 12px; color: #7a7360 }
</style></head>
<body><h1>This week's best runs</h1>
<table>
<tr><td class="rank">1</td><td>Ann Mare</td><td class="kms">12,480 kms</td></tr>
<tr><td class="rank">2</td><td>Bo Lindqvist</td><td class="kms">9,215 kms</td></tr>
<tr><td class="rank">3</td><td>Chidi Okafor</td><td class="kms">7,960 kms</td></tr>
<tr><td class="rank">4</td><td>Dana Whitfield</td><td class="kms">6,402 kms</td></tr>
<tr><td class="rank">5</td><td>Emil Sarkany</td><td class="kms">5,871 kms</td></tr>
<tr><td class="rank">6</td><td>Fatima Idrissi</td><td class="kms">4,330 kms</td></tr>
</table>
<p>Runs count from Monday 00:00 to Sunday 23:59.</p>
</body></html>
)html";

// The help page as a player reading right to left gets it: Arabic prose
// and headings, a table of best distances with names in three scripts, a
// Hebrew note with numbers, an English line kept left to right, a list of
// controls indented and bulleted on the right.
constexpr const char* kRightToLeftHelpPage = R"html(<!DOCTYPE html>
<html dir="rtl"><head><meta charset="utf-8"><title>مساعدة</title>
<style>
table { margin: 8px 14px; border-collapse: collapse; width: 292px }
th { background: #dfe6ee; padding: 3px 6px; font-size: 13px }
td { border-top: 1px solid #c8ccd2; padding: 3px 6px; font-size: 13px }
</style></head>
<body>
<h1>كيف تلعب</h1>
<p>قد سيارتك على الطريق وتجنب السيارات الأخرى. اجمع المكافآت لتطلق النار على الزحام، واقرأ <a href="/faq">الأسئلة الشائعة</a> لتعرف المزيد.</p>
<h2>أفضل المسافات</h2>
<table>
<tr><th>اللاعب</th><th>المسافة</th></tr>
<tr><td>سارة حداد</td><td>12.4 كم</td></tr>
<tr><td>Ann Mare</td><td>9.8 كم</td></tr>
<tr><td>שרה לוי</td><td>7.1 كم</td></tr>
</table>
<div class="note">הנתונים נשמרים לתמיד. שחקו שוב כדי לשפר את המרחק שלכם ב־3 קילומטרים.</div>
<p dir="ltr">Scores are kept for ever, in every language.</p>
<ul><li>المس الشاشة للإسراع</li><li>اسحب لتغيير المسار</li></ul>
</body></html>)html";

// The help page in Japanese, with a note in Chinese: text written without
// blanks, wrapped between its letters within the portrait width.
constexpr const char* kJapaneseHelpPage = R"html(<!DOCTYPE html>
<html lang="ja"><head><meta charset="utf-8"><title>ヘルプ</title>
<style>
</style></head>
<body>
<h1>あそびかた</h1>
<p>くるまをうんてんして、ほかのくるまをよけながら、できるだけとおくまではしりましょう。ボーナスをあつめると、じゅうたいをふきとばせます。くわしくは<a href="/faq">よくあるしつもん</a>をよんでください。</p>
<h2>ランキング</h2>
<p>毎週日曜日の正午に、その週の最長距離を走ったプレイヤーが発表されます。友達と競争して、上位を目指しましょう。</p>
<div class="note">成绩会永久保存。再玩一次，把你的最远距离提高三公里吧！</div>
</body></html>)html";

// Greetings to send a rival, in the scripts of South and Southeast Asia,
// Ethiopia and the Caucasus: each from the installed face that has it.
constexpr const char* kGreetingsPage = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Greetings</title>
<style>
h1 { margin: 0; padding: 12px 14px 10px; font-size: 20px; color: white; background: #2a5d8c }
table { margin: 0 8px; border-collapse: collapse; width: 304px }
td { padding: 2px 4px 3px; border-bottom: 1px solid #ddd6c8; font-size: 16px; width: 33%; vertical-align: top }
.lang { font-size: 11px; color: #6a727c }
</style></head>
<body>
<h1>Say hello</h1>
<p>Greet your rivals in their own letters:</p>
<table>
<tr><td><span class="lang">Khmer</span><br>សួស្តី</td><td><span class="lang">Burmese</span><br>မင်္ဂလာပါ</td><td><span class="lang">Lao</span><br>ສະບາຍດີ</td></tr>
<tr><td><span class="lang">Thai</span><br>สวัสดีครับ</td><td><span class="lang">Hindi</span><br>नमस्ते</td><td><span class="lang">Bengali</span><br>নমস্কার</td></tr>
<tr><td><span class="lang">Punjabi</span><br>ਸਤ ਸ੍ਰੀ ਅਕਾਲ</td><td><span class="lang">Gujarati</span><br>નમસ્તે</td><td><span class="lang">Odia</span><br>ନମସ୍କାର</td></tr>
<tr><td><span class="lang">Tamil</span><br>வணக்கம்</td><td><span class="lang">Telugu</span><br>నమస్కారం</td><td><span class="lang">Kannada</span><br>ನಮಸ್ಕಾರ</td></tr>
<tr><td><span class="lang">Malayalam</span><br>നമസ്കാരം</td><td><span class="lang">Sinhala</span><br>ආයුබෝවන්</td><td><span class="lang">Tibetan</span><br>བཀྲ་ཤིས་བདེ་ལེགས།</td></tr>
<tr><td><span class="lang">Amharic</span><br>ሰላም</td><td><span class="lang">Georgian</span><br>გამარჯობა</td><td><span class="lang">Armenian</span><br>Բարև</td></tr>
</table>
<p>ខ្ញុំចូលចិត្តបើកឡានលឿនតាមឆ្នេរសមុទ្រ។</p>
<p>ကျွန်တော်ကမ်းခြေလမ်းမှာကားမောင်းရတာကြိုက်တယ်။</p>
</body></html>)html";

// Installing the game: a path, a URL, an option and a save code in the
// text, with notes in Chinese and Japanese that mix in Latin and paths;
// each run without blanks breaks within the page's column.
constexpr const char* kInstallHelpPage = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Installing</title>
<style>
h1 { margin: 0; padding: 12px 14px 10px; font-size: 20px; color: white; background: #2a5d8c }
p { margin: 8px 14px }
code { font-family: monospace; font-size: 14px; color: #7a3b12 }
.note { margin: 10px 14px; padding: 8px 10px; border: 1px solid #d9a43a; border-radius: 6px; background: #fff4d6;
        font-size: 13px }
.code { overflow-wrap: break-word; font-family: monospace; font-size: 14px; color: #7a3b12 }
</style></head>
<body>
<h1>Installing Varnotrek</h1>
<p>The game's desktop entry goes to <code>/usr/share/applications/varnotrek-road-racing.desktop</code> and its saved races to <code>~/.local/share/varnotrek/races/</code>.</p>
<p>Release notes: <a href="https://zz.test/varnotrek/releases/2026/december/notes.html">https://zz.test/varnotrek/releases/2026/december/notes.html</a></p>
<p>Start it windowed with <code>--window-size=1280x720</code>.</p>
<p></p>
<p>Your save code:</p>
<p class="code">VT7QK2M9XR4PLW8ZD3NB6HJ5FC1GS0YEK8M2P4Q6R1T3W5Y7Z9</p>
<div class="note">更新資訊。AppStream中繼資料已更新。詳見/usr/share/metainfo/varnotrek.metainfo.xml。</div>
<div class="note">ゲームの設定は~/.config/varnotrek/settings.jsonに保存されます。Flatpak版でも同じです。</div>
</body></html>)html";

// A race's settings as a form of selects, a pair of radio buttons, a field
// and a text area; the track's list is opened.
constexpr const char* kRaceSettingsPage = R"html(<!DOCTYPE html>
<html><head><title>Race Settings</title>
<style>
h1 { margin: 0; padding: 10px 14px 8px; font-size: 20px; color: white; background: #2a5d8c }
form { margin: 6px 14px }
label { display: block; margin: 8px 0 3px; font-size: 13px; font-weight: bold; color: #2a5d8c }
select, input[type="text"] { width: 292px; height: 28px }
textarea { width: 292px; height: 54px }
label.choice { display: inline; margin: 0 18px 0 6px; font-size: 14px; font-weight: normal; color: #202830 }
input[type="submit"] { margin-top: 10px; width: 120px; height: 32px }
p { margin: 14px; font-size: 12px; color: #6a727c }
</style></head>
<body>
<h1>Next race</h1>
<form action="https://api.zz.test/race" method="post">
<label for="track">Track</label>
<select id="track" name="track"><option value="coast">Coast road</option><option value="pass" selected>Mountain pass</option>
<option value="night">Night run</option><option value="harbour">Harbour loop</option><option value="dunes">Desert dunes</option></select>
<label for="car">Car</label>
<select id="car" name="car"><optgroup label="Light"><option>Roadster</option><option>Hatchback</option></optgroup>
<optgroup label="Heavy"><option selected>Pickup</option><option>Rally van</option></optgroup></select>
<label>Gearbox</label>
<input type="radio" id="manual" name="gearbox" value="manual"><label class="choice" for="manual">Manual</label>
<input type="radio" id="automatic" name="gearbox" value="automatic" checked><label class="choice" for="automatic">Automatic</label>
<label for="laps">Laps</label>
<select id="laps" name="laps"><option>1</option><option selected>3</option><option>5</option></select>
<label for="name">Name on the board</label>
<input type="text" id="name" name="name" value="Ann Mare">
<label for="notes">Notes for the crew</label>
<textarea id="notes" name="notes">
Soft tyres, then medium.

  Pit on lap 2.</textarea>
<input type="submit" value="Save">
</form>
<p>Settings are kept on this device.</p>
</body></html>
)html";

// Pictures and backgrounds away from the page's corner: a striped band
// repeated across, images in nested boxes, a GIF, a background placed at a
// card's right edge, a tile repeated both ways and a stripe repeated down.
constexpr const char* kPicturesPage = R"html(<!DOCTYPE html>
<html><head><title>Pictures</title>
<style>
body { margin: 0; font-size: 14px; color: #202830; background: #f4f1ea }
.band { height: 40px; padding-left: 14px; line-height: 40px; font-size: 18px; font-weight: bold; color: white;
        background: #2a5d8c url(stripe.png) repeat-x; background-position: 0 32px }
.cards { margin: 10px 8px 0 }
.card { display: inline-block; width: 128px; margin: 0 4px; padding: 7px; vertical-align: top; background: white;
        border: 1px solid #c8ccd2; border-radius: 6px; font-size: 12px; text-align: center }
.inner { padding: 6px; background: #e6edf4; border-radius: 4px }
.inner img { display: block; margin: 0 auto 4px }
.placed { margin: 10px 14px 0; padding: 8px 84px 8px 10px; min-height: 60px; background: white url(badge.png) no-repeat;
          background-position: 100% 50%; border: 1px solid #c8ccd2; border-radius: 6px }
.tiled { margin: 10px 14px 0; padding: 10px; background: url(tile.png); border-radius: 6px; font-weight: bold;
         text-align: center }
.column { margin: 10px 14px; padding: 2px 0 2px 34px; font-size: 13px; background: white url(stripe.png) repeat-y; background-position: 10px 0;
          border: 1px solid #c8ccd2 }
.column p { margin: 2px 0 }
</style></head>
<body>
<div class="band">Pictures on a page</div>
<div class="cards"><div class="card"><div class="inner"><img src="badge.png" width="56" height="56">Nested boxes</div>
Two boxes deep</div><div class="card"><div class="inner"><img src="flag.gif" width="64" height="56">A GIF</div>
Clear around the flag</div></div>
<div class="placed"><b>Placed at the right</b><br>A background picture at the card's right edge, centred down
its side.</div>
<div class="tiled">A tile repeated both ways</div>
<div class="column"><p>A stripe repeated down</p><p>beside these lines</p></div>
</body></html>
)html";

// A 32 × 28 GIF: a chequered flag on its pole, transparent around it.
constexpr std::string_view kFlagGif(
    "\x47\x49\x46\x38\x39\x61\x20\x00\x1C\x00\xF1\x00\x00\x00\x00\x00\xFA\xFA\xFA\x18"
    "\x18\x1C\x96\x60\x30\x21\xF9\x04\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x20\x00"
    "\x1C\x00\x00\x02\x83\x04\x36\xA6\xCB\xED\x8A\x9E\x9C\x70\x84\xD0\xEE\x15\xA2\x71"
    "\x7E\x2D\x88\x16\x7C\x02\x69\xA2\x5F\x58\xA9\xA0\x96\xC2\x2B\xD6\xCA\xEF\x36\xE3"
    "\xAF\x38\xBC\x66\x7C\x23\x95\x3A\x95\x98\xEE\x64\x43\xE2\x78\xC6\x61\xB0\xC9\x61"
    "\xE6\x9C\x4A\xAA\x8A\x87\x13\xCA\x8E\x31\x6C\xD2\x55\xED\xD6\x8E\xE0\x32\xCD\x30"
    "\xFA\xAA\xC9\xE7\x43\x0F\xF9\x9B\x05\xAF\xC5\x29\xD4\x4E\x44\xBF\x9F\x78\x3E\xCF"
    "\x10\x94\x41\x35\x11\x41\x61\xD8\x50\x78\xA8\xE8\xB6\xB8\x98\xD8\x48\xF1\x08\x29"
    "\x21\x39\xE9\x50\x69\xC9\x80\x99\x59\xC1\x49\x99\xE0\xC9\x50\x00\x00\x3B",
    178);

// A picture of `size` drawn by `colourAt(x, y)` (RGBA).
template <class ColourAt>
core::Ref<gfx::Image> drawnPicture(int width, int height, ColourAt colourAt) {
    // Four bytes a pixel, all zero to begin with. The sizes are widened to size_t before they are
    // multiplied, so the product isn't worked out in int. The 56 × 56 badge takes 12,544 bytes.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // Rows are laid one after another with no padding between them, which is the layout the offset
    // below counts on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // `colourAt` is called once for each pixel, with x and y counted from 0, and has to
            // return its four bytes in the order red, green, blue, alpha.
            const std::array<uint8_t, 4> c = colourAt(x, y);
            // The pixel's index is y × width + x, and its bytes start at four times that. In the
            // 20-wide tile, x = 3 and y = 2 give pixel 43, bytes 172 to 175. ptrdiff_t keeps the
            // sum in the iterator's own signed type.
            std::copy(c.begin(), c.end(), rgba.begin() + (ptrdiff_t(y) * width + x) * 4);
        }
    return gfx::Image::imageWithRGBA(rgba.data(), width, height);
}

// The pictures page's pictures, kept in memory: the page is drawn without the network.
class ScenePictures : public core::Object, public web::WebResources {
public:
    // All the pictures are made here, before any document is parsed, so image() can answer at the
    // first request. The keys are the bare file names the page uses in its src attributes and
    // url() values; renaming one means changing both places.
    ScenePictures() {
        // Diagonal stripes four pixels wide. The pattern repeats every 8 pixels in x and in y, the
        // same as the picture's size, so the slant runs on unbroken where the page repeats it.
        pictures_["stripe.png"] = drawnPicture(8, 8, [](int x, int y) -> std::array<uint8_t, 4> {
            // x + y is the same along a diagonal. (0, 0) gives 0, the amber; (3, 1) gives 4, the
            // dark; (7, 1) gives 8, which wraps to 0 and is amber again.
            return (x + y) % 8 < 4 ? std::array<uint8_t, 4>{242, 178, 51, 255}
                                   : std::array<uint8_t, 4>{34, 40, 49, 255};
        });
        // A tile of four 10-pixel squares. Both tests agree in the top left and bottom right
        // squares, which take the darker shade, and differ in the other two. Set side by side, the
        // copies go on alternating across their edges, so the page shows an even chequer.
        pictures_["tile.png"] = drawnPicture(20, 20, [](int x, int y) -> std::array<uint8_t, 4> {
            return (x < 10) == (y < 10) ? std::array<uint8_t, 4>{214, 226, 238, 255}
                                        : std::array<uint8_t, 4>{240, 244, 248, 255};
        });
        // A round badge with a ring, clear outside the circle, so the background of whatever box
        // it lies in shows at its corners.
        pictures_["badge.png"] = drawnPicture(56, 56, [](int x, int y) -> std::array<uint8_t, 4> {
            // The pixels run from 0 to 55, so the middle lies at 27.5, between two pixels, and the
            // disc comes out symmetrical.
            const float dx = float(x) - 27.5f, dy = float(y) - 27.5f, r = std::sqrt(dx * dx + dy * dy);
            // Pixel (0, 27) is just over 27.5 from the middle and stays clear; (1, 27) is about
            // 26.5 away and belongs to the ring. The corners, nearly 39 away, are clear too.
            if (r > 27) return {0, 0, 0, 0};
            if (r > 23) return {42, 93, 140, 255};
            // The fill darkens from the middle outwards: red goes from 250 down to 204 and green
            // from 200 down to 131 at r = 23. The test above keeps r at 23 or less, so neither
            // falls below zero. The casts are needed because braces don't allow an int to narrow
            // to uint8_t by itself.
            return {uint8_t(250 - int(r) * 2), uint8_t(200 - int(r) * 3), 60, 255};
        });
        // The GIF's bytes include zeros, so its length has to come from the view, which was given
        // it outright; measuring it as a C string would stop at the first zero.
        pictures_["flag.gif"] = gfx::Image::imageWithData(kFlagGif.data(), kFlagGif.size());
    }
    // Looks a picture up by the last part of its address and ignores the folders before it. The
    // pointer belongs to the map, so it is good for as long as this object is; a name that isn't
    // in the map gives null.
    const gfx::Image* image(const std::string& url) override {
        // For "a/b/badge.png" this searches for "badge.png". With no slash, rfind gives npos, and
        // adding 1 wraps round to 0, so the whole name is used. A query after the name would stay
        // in the key and match nothing.
        const auto it = pictures_.find(url.substr(url.rfind('/') + 1));
        return it == pictures_.end() ? nullptr : it->second.get();
    }
    // The pictures page carries its rules in its own style element, so there is no outside sheet
    // to hand over.
    const std::string* styleSheet(const std::string&) override { return nullptr; }
    // There is nothing to fetch: what image() can give was made in the constructor, and a name
    // missing then stays missing.
    void want(const std::string&, Kind) override {}

    std::unique_ptr<web::WebDocument> document;  // drawn over these pictures; goes first

private:
    // Keyed by bare file name, without a path. Each Ref holds its image for as long as the entry
    // is here, and image() lends out plain pointers to them.
    std::map<std::string, core::Ref<gfx::Image>> pictures_;
};

// --- the dashboard's pages ----------------------------------------------------------------

// The dashboard's pages for the loader, as the running client registers
// them, in a dashboard state of the scene's own.
void registerDashboardPages(UiHost& host) {
    // This has to run before a page is made, so both ways of making one start with it:
    // loadWebPage, and showWebApplicationDescription, which calls it directly. The state goes in
    // first, then the classes, then the prefix the loader uses for their names.
    useDashboardState(host);
    OFPages::registerClasses();
    OFControllerLoader::setClassNamePrefix("OF");
}

// The web page P (OFPages::load), the dashboard's pages registered first.
template <OFPages::NamedPage P>
core::Ref<P> loadWebPage(UiHost& host) {
    // Registration comes first because the load on the next line relies on it. P has to satisfy
    // OFPages::NamedPage, so a class that doesn't is turned away when the code is compiled.
    registerDashboardPages(host);
    return OFPages::load<P>();
}

// `page` inside the dashboard's framed stack filling the window.
void showFramed(UiHost& host, ui::Window* window, ui::ViewController* page) {
    // The page becomes the root of the stack, so there is no earlier page to go back to.
    core::Ref<OFFramedNavigationController> nav =
        OFFramedNavigationController::controllerWithRootViewController(page);
    // The frame is taken from the window before the view goes in, so the stack covers it from the
    // start.
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    // `nav` is a local Ref that ends with this function. The host's hold on the stack is what lets
    // it live on with the scene.
    host.keeps(nav.get());
    host.shows(nav->view());
}

// Help as the service serves it (the page given as text: no network).
void showWebHelp(UiHost& host, ui::Window* window) {
    // The controller is made as an OFHelpController but held as its base, which has all that is
    // needed here.
    core::Ref<OFWebViewController> help = loadWebPage<OFHelpController>(host);
    // The text is given before the page goes into the framed stack. Without this call the
    // controller would have to ask the service for its page, which is the case showWebOffline
    // shows.
    help->showPageText(helpSitePage(kHelpPage), "");
    showFramed(host, window, help.get());
}

// Help while the service cannot be reached: the page's error page.
void showWebOffline(UiHost& host, ui::Window* window) {
    // The same controller as in showWebHelp, but it is given no text, and that is the whole
    // difference between the two scenes.
    core::Ref<OFWebViewController> help = loadWebPage<OFHelpController>(host);
    showFramed(host, window, help.get());  // no client to ask: the offline error
}

// This page comes from a factory of its own and not from loadWebPage, so the registration that
// loadWebPage would have done is called here by hand.
void showWebApplicationDescription(UiHost& host, ui::Window* window) {
    registerDashboardPages(host);
    // The id is that of the game in kDescriptionPage, whose buy link ends in the same number. The
    // text shown is the constant's, so a new id alone would not change what the scene shows.
    core::Ref<OFApplicationDescriptionController> page =
        OFApplicationDescriptionController::applicationDescriptionForId("2", std::nullopt);
    // This page has a full sheet of its own, so it isn't passed through helpSitePage, whose rules
    // belong to the help site's look.
    page->showPageText(kDescriptionPage, "");
    showFramed(host, window, page.get());
}

// The developer's featured games (the page given as text: no network).
void showFeaturedGames(UiHost& host, ui::Window* window) {
    // loadWebPage sets up the dashboard's state and classes before it makes the controller, so
    // nothing has to be registered here.
    core::Ref<OFFeaturedGamesController> featured = loadWebPage<OFFeaturedGamesController>(host);
    featured->showPageText(kFeaturedGamesPage, "");
    showFramed(host, window, featured.get());
}

// The web-navigation stack one link deep: the drivers' page titled from its
// metas, its "Edit" button beside the way back.
void showWebNavigation(UiHost& host, ui::Window* window) {
    // This controller is a navigation stack in itself, so it goes straight into the window and not
    // through showFramed.
    core::Ref<OFWebNavController> nav = OFWebNavController::controllerWithTitle("", "", false);
    // The news goes in first and becomes the page the way back leads to.
    nav->showPageText(kNewsPage, "");
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    // The second page goes on top of the news, just as if the news page's link had been followed.
    // Swapping the two calls would leave the news on top, which has no bar-button meta, and the
    // scene would lose its "Edit" button.
    nav->showPageText(kDriversPage, "");
    host.keeps(nav.get());
    host.shows(nav->view());
}

// --- the demonstration scenes ---------------------------------------------------------------

// A page in a navigation stack filling the window, with `content` filling the page.
ui::ViewController* pageInStack(UiHost& host, ui::Window* window, ui::View* content) {
    // Returns the page so that its caller can set a title. The pointer is plain and the local Ref
    // ends here; the page lives on as the root of the stack, which the host keeps. Don't use it
    // after the scene has ended.
    core::Ref<ui::ViewController> page = ui::ViewController::viewController();
    core::Ref<ui::NavigationController> nav =
        ui::NavigationController::navigationControllerWithRootViewController(page.get());
    // The stack gets its size before the content's frame is read from the page's view on the next
    // line.
    nav->view()->setFrame(window->bounds());
    content->setFrame(page->view()->bounds());
    // The frame set above holds for this moment only. With both masks the content grows and
    // shrinks with the page's view when that is resized later.
    content->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    page->view()->addSubview(content);
    window->addSubview(nav->view());
    // Holds the stack, and through it the page, after the local Refs end.
    host.keeps(nav.get());
    host.shows(nav->view());
    return page.get();
}

// A web view in a stack titled from its page, loading `html`; `loaded` runs
// once the page is in.
void showWebPage(UiHost& host, ui::Window* window, const char* html,
                 std::function<void(web::WebView&)> loaded) {
    // The window's bounds are only a first size, since pageInStack sets the frame again to fit the
    // page.
    core::Ref<web::WebView> web = web::WebView::webViewWithFrame(window->bounds());
    // The page has to exist before the delegate is made, because the delegate takes the controller
    // whose title it will set.
    ui::ViewController* page = pageInStack(host, window, web.get());
    core::Ref<TitleFromPage> title = TitleFromPage::make(page, std::move(loaded));
    // The delegate is set before the load starts. If the page finished loading inside the call
    // below, a delegate set afterwards would miss it, and neither the title nor `loaded` would
    // come through.
    web->setDelegate(title.get());
    // The address is the base for the page's relative links, such as "/faq" in the Arabic and
    // Japanese pages. `html` points into text owned by the caller, often a temporary, so nothing
    // here, a callback included, should hold on to it after this function returns.
    web->loadHTMLString(html, "https://api.zz.test/help.iphone");
    // The delegate's local Ref ends here, so the host holds it until the scene is over.
    host.keeps(title.get());
}

// The same HTML as showWebHelp, but in a plain navigation stack with no dashboard state or classes
// registered.
void showHelpPage(UiHost& host, ui::Window* window) {
    // The string helpSitePage returns is a temporary. It lives to the end of this whole statement,
    // so the pointer from c_str() is good for as long as showWebPage runs. The other calls of this
    // form rest on the same rule.
    showWebPage(host, window, helpSitePage(kHelpPage).c_str(), {});
}

// The direction comes from dir="rtl" on the html element, and the one English paragraph turns it
// back for itself with dir="ltr". The shared sheet gives left and right margins alike, so it suits
// both directions.
void showRightToLeftHelpPage(UiHost& host, ui::Window* window) {
    showWebPage(host, window, helpSitePage(kRightToLeftHelpPage).c_str(), {});
}

// All of this page's look comes from the shared sheet, since its own style element is empty.
void showJapaneseHelpPage(UiHost& host, ui::Window* window) {
    showWebPage(host, window, helpSitePage(kJapaneseHelpPage).c_str(), {});
}

// The page sets its own h1 and table rules, while its paragraphs take the shared 14px side
// margins.
void showGreetingsPage(UiHost& host, ui::Window* window) {
    showWebPage(host, window, helpSitePage(kGreetingsPage).c_str(), {});
}

// The page's own .note rule comes after the shared one and wins, with 10px above and below where
// the shared sheet has 12px.
void showInstallHelpPage(UiHost& host, ui::Window* window) {
    showWebPage(host, window, helpSitePage(kInstallHelpPage).c_str(), {});
}

// The page has its own sheet. In a media query 30em counts from the initial font size, normally
// 16px, and not from the body's 14px, so the wide layout starts at 480px. A card takes 112 + 16 +
// 20 = 148px with its padding and margins; a 320px page leaves 304px for a row, which holds two.
void showTrophiesPage(UiHost& host, ui::Window* window) {
    showWebPage(host, window, kTrophiesPage, {});
}

// The race settings with the track's option list open.
void showRaceSettings(UiHost& host, ui::Window* window) {
    // No callback is passed, so the form stays as its HTML sets it: the second track, the third
    // car, the automatic gearbox and 3 laps, with the lists closed.
    showWebPage(host, window, helpSitePage(kRaceSettingsPage).c_str(), {});
}

// The same page as showRaceSettings; what differs is the callback, which opens the track's list
// once the page is in.
void showSelectList(UiHost& host, ui::Window* window) {
    // The form's controls can be looked up only after the page has loaded, so this is done in the
    // callback and not straight after showWebPage.
    showWebPage(host, window, helpSitePage(kRaceSettingsPage).c_str(), [](web::WebView& view) {
        // "track" is the select's name attribute in the page. If no control has that name, or it
        // isn't a Button, the cast gives null and the scene simply shows the form with its list
        // closed.
        if (auto* track = dynamic_cast<ui::Button*>(view.formControlNamed("track")))
            track->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    });
}

// A season's entries: a row of seven controls for each of 60 rounds (the
// driver, the car, the three days raced, the entry code, a button), more
// near the part shown than FormControls keeps live, so the rows past the cap
// are drawn as stand-ins; a notes box and Send at the foot.
std::string seasonEntriesPage() {
    // The names are picked by the round's remainder, so they repeat every six rounds: round 1
    // takes index 1, and round 6 comes back to index 0. The page is the same on every run.
    static constexpr std::array<const char*, 6> kDrivers = {"Ana", "Bo", "Chidi", "Dana", "Emre", "Femi"};
    static constexpr std::array<const char*, 3> kCars = {"Kart", "Rally", "GT"};
    std::string page = R"html(<!DOCTYPE html>
<html><head><title>Season Entries</title>
<style>
body { margin: 0; font-size: 12px; color: #202830; background: #f4f1ea }
h1 { margin: 0; padding: 10px 12px 8px; font-size: 18px; color: white; background: #2a5d8c }
p { margin: 8px 12px; color: #6a727c }
table { margin: 0 4px; border-collapse: collapse }
td { padding: 1px 1px; height: 24px }
.round { width: 18px; text-align: right; color: #2a5d8c; font-weight: bold }
.driver { width: 74px; height: 22px }
select { width: 62px; height: 22px }
.day { width: 18px; height: 18px; margin: 0 1px }
.code { width: 44px; height: 22px }
.go { width: 34px; height: 22px }
textarea { margin: 10px 12px; width: 290px; height: 54px }
.send { margin: 0 12px 14px; width: 120px; height: 30px }
</style></head>
<body>
<h1>Season entries</h1>
<p>Each round: the driver, the car, the days raced (Fri, Sat, Sun) and the entry code.</p>
<form action="https://api.zz.test/entries" method="post"><table>
)html";
    // The rounds count from 1, as the page shows them. Seven controls in 60 rows make 420, and the
    // notes box and the last button bring the form to 422.
    for (int round = 1; round <= 60; ++round) {
        // The number goes into the name of each control in the row, so that no two rows share a
        // name and each control can be told apart.
        const std::string n = std::to_string(round);
        // Attribute values without blanks, such as the classes and names, may go without quotes in
        // HTML; the driver's value is quoted, so a name with a blank in it would still work.
        page += "<tr><td class=round>" + n + "</td><td><input class=driver name=driver" + n + " value=\"" +
                kDrivers[size_t(round) % kDrivers.size()] + "\"></td><td><select name=car" + n + ">";
        // Just one car matches the remainder, so each select has one chosen option. Round 1 takes
        // index 1, round 2 index 2 and round 3 goes back to index 0.
        for (size_t car = 0; car < kCars.size(); ++car)
            page += std::string(car == size_t(round) % kCars.size() ? "<option selected>" : "<option>") +
                    kCars[car] + "</option>";
        page += "</select></td><td>";
        // Of three days in a row just one makes round + day divisible by 3, so each row has two
        // boxes ticked and one empty: the last day in round 1, the middle one in round 2, the
        // first in round 3. The box's name joins the round and the day with a dash, so round 1 and
        // day 2 make "day1-2".
        for (int day = 0; day < 3; ++day)
            page += "<input type=checkbox class=day name=day" + n + "-" + std::to_string(day) +
                    ((round + day) % 3 ? " checked>" : ">");
        // The code begins with the round's number, so it differs from row to row, though a
        // password field hides what it holds. The row's closing tag goes here too, so each pass
        // adds one whole row.
        page += "</td><td><input type=password class=code name=code" + n + " value=\"" + n +
                "77\"></td><td><input type=submit class=go name=go" + n + " value=Go></td></tr>\n";
    }
    // Closes the table and the form opened before the loop. The line break inside the textarea is
    // part of its text, so the notes show on two lines.
    return page + R"html(</table>
<textarea name=notes>Round 30 runs at night.
Bring lights.</textarea>
<input type=submit class=send name=send value="Send all">
</form></body></html>)html";
}

// The season's entries scrolled to rounds 11 to 27: the rows above the cap
// live, those below drawn as stand-ins, alike to the eye.
void showSeasonEntries(UiHost& host, ui::Window* window) {
    // The string is named and not a temporary, and lives until this function ends, so its
    // characters outlast the call that loads them.
    const std::string page = seasonEntriesPage();
    showWebPage(host, window, page.c_str(), [](web::WebView& view) {
        // The position is set in the callback because there is nothing to scroll through until the
        // page has been laid out. It counts down from the top of the page, so a change to the
        // heading or to the row height alters which rounds are in view.
        view.scrollView()->setContentOffset({0, 800});
    });
}

// The pictures page drawn by the web view's page view, its pictures from memory.
void showPictures(UiHost& host, ui::Window* window) {
    // This one object holds both the pictures and the document that draws them, so a single hold
    // by the host keeps the two together.
    core::Ref<ScenePictures> pictures(new ScenePictures);
    web::WebDocument::Options options;
    options.viewport = {window->bounds().size.width, window->bounds().size.height - 64};
    // The document is given a plain pointer to the pictures, so they have to be there for as long
    // as it draws.
    options.resources = pictures.get();
    std::string refusal;
    // The document goes straight into `pictures` and not into a local, because the page view goes
    // on drawing from it after this function returns.
    pictures->document =
        web::WebDocument::parse(kPicturesPage, "https://api.zz.test/pictures.html", options, &refusal);
    // parse gives null when it won't take the page. Nothing has been put into the window at this
    // point, so returning leaves no half-built view behind.
    if (!pictures->document) return;
    // The layout has to come before contentSize() is read below, since the page's height depends
    // on how its lines and cards wrap at this width.
    pictures->document->layout(int(options.viewport.width));
    core::Ref<ui::ScrollView> scroll = ui::ScrollView::scrollViewWithFrame(window->bounds());
    core::Ref<web::PageView> view = web::PageView::make();
    // The view takes the document as a plain pointer, and the block given to atEnd below takes it
    // away again.
    view->show(pictures->document.get(), 1, pictures->document->contentSize());
    scroll->addSubview(view.get());
    // The scroll view needs the full size of the page to know how far it can move; its own frame
    // is just the part shown.
    scroll->setContentSize(pictures->document->contentSize());
    // These are the bytes 244, 241 and 234 of the page's #f4f1ea over 255. The colour shows where
    // the scroll view reaches past the page, so a change to the body's background needs one here
    // as well.
    scroll->setBackgroundColor(ui::Color(gfx::Color{0.957f, 0.945f, 0.918f, 1}));  // the page's own
    // Gives the scroll view its final frame, in place of the window's bounds it was made with.
    ui::ViewController* page = pageInStack(host, window, scroll.get());
    // There is no web view here and so no load to wait for: the document is already parsed, and
    // its title can be read at once, without TitleFromPage.
    page->setTitle(pictures->document->title());
    // Keeps the pictures and, through them, the document after the local Ref ends.
    host.keeps(pictures.get());
    // When the scene ends the page view lets go of the document, so it isn't left with a pointer
    // to one that has been freed. The Ref is captured by value, which keeps the view alive until
    // this has run.
    host.atEnd([view] { view->show(nullptr, 1, {}); });
}

}  // namespace

// --- registration -------------------------------------------------------------------------

void registerWebScenes(SceneRegistry& registry) {
    // The scenes added below belong to this group, so the call has to come before them.
    registry.startGroup(kDemosGroup);
    // Each scene is added with its name, a description and a function that makes it. The function
    // runs when the scene is asked for, so registering them builds no views and parses no pages.
    registry.add("web-view",
                 "a help page laid out from HTML by the web view: styles, a list of links, a table of boards",
                 [] { return sceneWithUi(showHelpPage); });
    registry.add(
        "web-right-to-left",
        "the help page in Arabic, right to left: prose with a link, a table of best distances with "
        "Arabic, Hebrew and Latin names, a Hebrew note with a number, an English line, a list with its "
        "bullets on the right",
        [] { return sceneWithUi(showRightToLeftHelpPage); });
    registry.add("web-japanese",
                 "the help page in Japanese, with a note in Chinese: lines written without blanks wrapped "
                 "between their letters within the page, a link inside the kana, no line starting with "
                 "\"。\"",
                 [] { return sceneWithUi(showJapaneseHelpPage); });
    registry.add("web-wrapping",
                 "installing the game: a path, a URL, an option and a save code broken within the page's "
                 "column, notes in Chinese and Japanese mixing in Latin and paths, no line running past "
                 "the page",
                 [] { return sceneWithUi(showInstallHelpPage); });
    // The count in the text comes from the page's table, six rows of three cells, of which nine
    // hold the Indian scripts. Adding or dropping a greeting there means changing the number here.
    registry.add(
        "web-greetings",
        "greetings to send a rival in eighteen scripts (Khmer, Burmese, Lao, Thai, nine of India's, "
        "Sinhala, Tibetan, Ethiopic, Georgian, Armenian), each from the installed face that has it, then a "
        "sentence in Khmer and one in Burmese, wrapped between its words",
        [] { return sceneWithUi(showGreetingsPage); });
    // Which of the page's layout lines show depends on the window's size and pointer. The ones
    // named here are those of an upright, narrow page with a mouse.
    registry.add(
        "web-outlines",
        "the season's trophies: cards outlined in each style (solid, dotted, dashed, double, groove, "
        "ridge, inset, outset), a button's outline set off from it, and lines shown or not by the "
        "page's media queries (narrow, portrait, a mouse)",
        [] { return sceneWithUi(showTrophiesPage); });
    // Shares its HTML with "web-select" below, so a change to the form shows in both scenes.
    registry.add("web-form",
                 "a race's settings as they open: two selects, a gearbox's two radio buttons (Automatic "
                 "checked), a third select, the name on the board, notes for the crew in a framed text area "
                 "(its blank line and indented line kept) and Save",
                 [] { return sceneWithUi(showRaceSettings); });
    registry.add("web-select",
                 "a race's settings as a form of selects, a gearbox's two radio buttons and a text area, the "
                 "track's options open in a popover list with the chosen one ticked",
                 [] { return sceneWithUi(showSelectList); });
    registry.add(
        "web-many-controls",
        "a season's entries: 60 rows of seven form controls each (a driver's name, a car, three days "
        "ticked or not, an entry code, a button), more near the part shown than live at once, so the "
        "lower rows are drawn from their values as stand-ins that look as the live rows do",
        [] { return sceneWithUi(showSeasonEntries); });
    // Unlike the scenes above, this one parses and lays out its document itself and shows it in a
    // page view, so no web view's load or delegate is involved.
    registry.add(
        "web-pictures",
        "pictures and backgrounds away from the page's corner: a striped band, images in nested boxes, "
        "a GIF, a background at a card's right edge, tiles repeated both ways and down",
        [] { return sceneWithUi(showPictures); });
}

// These scenes have a function and a group of their own because they show the dashboard's
// controllers, and not a bare web view in a plain stack.
void registerWebPageScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("web-help", "the dashboard's help page inside the framed stack, titled \"Help\"",
                 [] { return sceneWithUi(showWebHelp); });
    // Differs from "web-help" only in that the controller is given no text to show.
    registry.add("web-offline",
                 "the help page with the service out of reach: its error page, black with centred white text",
                 [] { return sceneWithUi(showWebOffline); });
    // The one scene of this group that neither registers the dashboard's pages nor uses the framed
    // stack, as its controller is already a stack.
    registry.add(
        "web-nav",
        "a web-navigation stack one link deep: the page's title and its \"Edit\" bar button from its "
        "metas",
        [] { return sceneWithUi(showWebNavigation); });
    registry.add("web-application-description",
                 "a game's description page (\"Info\") inside the framed stack",
                 [] { return sceneWithUi(showWebApplicationDescription); });
    registry.add("dashboard-featured-games",
                 "the developer's featured games inside the framed stack: four games, each with its badge "
                 "and a Get link",
                 [] { return sceneWithUi(showFeaturedGames); });
}

}  // namespace app
