/*
 * Turns a font name and a point size into a SystemFont backed by a shared Font. The name becomes a
 * fontconfig pattern, the pattern a file and face index, and that pair a loaded Font; two
 * process-wide maps under one mutex remember the results by name and by file. Different names that
 * match the same face therefore share one Font, while a SystemFont adds its own name and size.
 */
#include "platform/gfx/SystemFont.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/FontMatching.h"

namespace gfx {
namespace {

constexpr const char* kSystemFontName = ".SystemFont";
constexpr const char* kBoldSystemFontName = ".SystemFont-Bold";
constexpr const char* kItalicSystemFontName = ".SystemFont-Italic";

// The name is compared whole and case-sensitively; the pattern is returned unescaped, so its ':'
// does introduce a style.
struct Substitute {
    const char* name;
    const char* pattern;
};

// The platform's font names the game's code uses, and their stand-ins.
constexpr Substitute kSubstitutes[] = {
    {kSystemFontName, "DejaVu Sans:style=Book"},
    {kBoldSystemFontName, "DejaVu Sans:style=Bold"},
    {kItalicSystemFontName, "DejaVu Sans:style=Oblique"},
    {"Marker Felt", "Comic Neue:style=Regular"},
    {"MarkerFelt-Thin", "Comic Neue:style=Regular"},
    {"MarkerFelt-Wide", "Comic Neue:style=Bold"},
    {"Helvetica", "DejaVu Sans:style=Book"},
    {"Helvetica-Bold", "DejaVu Sans:style=Bold"},
    {"Helvetica-Oblique", "DejaVu Sans:style=Oblique"},
    {"Helvetica-BoldOblique", "DejaVu Sans:style=Bold Oblique"},
    {"Arial", "DejaVu Sans:style=Book"},
    {"Arial-BoldMT", "DejaVu Sans:style=Bold"},
    {"Courier", "DejaVu Sans Mono:style=Book"},
    {"Courier-Bold", "DejaVu Sans Mono:style=Bold"},
};

std::mutex gMutex;
std::map<std::string, core::Ref<Font>> gByName;                  // name asked → font
std::map<std::pair<std::string, int>, core::Ref<Font>> gByFile;  // file, index → font

// The font of a file, loaded once for the process (null when it cannot be
// loaded; tried again next time). Called with gMutex held.
core::Ref<Font> loadedFile(const std::string& file, int index) {
    auto it = gByFile.find({file, index});
    if (it != gByFile.end()) return it->second;
    core::Ref<Font> font = Font::fontWithFile(file, index);
    if (font) gByFile.emplace(std::make_pair(file, index), font);
    return font;
}

}  // namespace

std::string SystemFont::patternForName(const std::string& name) {
    for (const Substitute& s : kSubstitutes)
        if (name == s.name) return s.pattern;
    // fontconfig reads '-' and ':' as separators; keep the name whole.
    std::string escaped;
    for (char c : name) {
        // "Foo-Bar" becomes "Foo\-Bar"; unescaped, fontconfig would read what follows the '-' as a
        // point size.
        if (c == '-' || c == ':' || c == '\\' || c == ',') escaped += '\\';
        escaped += c;
    }
    // An empty name takes the first table entry, so the system font must stay at the top of
    // kSubstitutes.
    return escaped.empty() ? kSubstitutes[0].pattern : escaped;
}

core::Ref<Font> SystemFont::fontForName(const std::string& name) {
    // Held through matching and loading, so two threads asking for one name cannot both load its
    // file. The code below calls loadedFile, not fontForFile, which would lock this non-recursive
    // mutex again.
    std::lock_guard<std::mutex> g(gMutex);
    auto it = gByName.find(name);
    if (it != gByName.end()) return it->second;
    std::string file;
    int index = 0;
    if (!matchFontFile(patternForName(name), &file, &index)) {
        core::log("SystemFont: no font file found for \"%s\"", name.c_str());
        return nullptr;
    }
    core::Ref<Font> font = loadedFile(file, index);
    if (!font) {
        core::log("SystemFont: cannot load %s for \"%s\"", file.c_str(), name.c_str());
        return nullptr;
    }
    // Reached on success only: a name that failed is matched anew on the next request.
    gByName[name] = font;
    return font;
}

core::Ref<Font> SystemFont::fontForFile(const std::string& file, int index) {
    std::lock_guard<std::mutex> g(gMutex);
    return loadedFile(file, index);
}

core::Ref<SystemFont> SystemFont::fontWithName(const std::string& name, float pointSize) {
    // The negated test refuses NaN along with zero and negative sizes.
    if (!(pointSize > 0)) return nullptr;
    core::Ref<Font> font = fontForName(name);
    if (!font) return nullptr;
    core::Ref<SystemFont> f(new SystemFont);
    f->name_ = name;
    f->pointSize_ = pointSize;
    f->font_ = font;
    return f;
}

core::Ref<SystemFont> SystemFont::systemFontOfSize(float pointSize) {
    return fontWithName(kSystemFontName, pointSize);
}
core::Ref<SystemFont> SystemFont::boldSystemFontOfSize(float pointSize) {
    return fontWithName(kBoldSystemFontName, pointSize);
}
core::Ref<SystemFont> SystemFont::italicSystemFontOfSize(float pointSize) {
    return fontWithName(kItalicSystemFontName, pointSize);
}

core::Ref<SystemFont> SystemFont::fontWithSize(float pointSize) const {
    return fontWithName(name_, pointSize);
}

// An ascent of 1900 in an em of 2048 units at 12 points is 11.13, rounded up to 12.
float SystemFont::ascender() const {
    return std::ceil(pointSize_ * float(font_->ascent()) / float(font_->unitsPerEm()));
}

// The descent is negative, so floor moves away from the baseline: -480 of 2048 units at 12 points
// is -2.81, giving -3.
float SystemFont::descender() const {
    return std::floor(pointSize_ * float(font_->descent()) / float(font_->unitsPerEm()));
}

std::string SystemFont::description() const {
    return core::describe(this, "Name = %s | Size = %g", name_.c_str(), double(pointSize_));
}

}  // namespace gfx
