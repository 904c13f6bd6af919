#pragma once
// The font manager: finds TrueType font files in the engine's loading bundle
// by name, loads each file once and hands out ZFonts (a loaded font at a
// point size). Fonts are never unloaded; a name that is not found is searched
// again on the next request.
//
// Thread-safe: the singleton is made under a lock and its tables are locked.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ttfont/ZFont.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class FontManager : public core::Object {
public:
    static FontManager* sharedManager();

    // Finds `name` + ".ttf", else `name` itself, in the loading bundle and loads it.
    bool loadFont(const std::string& name);
    // Loads the font file at `path` (a file path or a file:// URL), replacing
    // an earlier load of the same file.
    bool loadFontURL(const std::string& url);
    core::Ref<ZFont> zFontWithName(const std::string& name, float pointSize);
    core::Ref<ZFont> zFontWithURL(const std::string& url, float pointSize);
    // The loaded font for a name (loading it when needed), or null.
    core::Ref<gfx::Font> fontWithName(const std::string& name);
    // Every loaded font, in the order of their files' paths.
    std::vector<core::Ref<gfx::Font>> copyAllFonts();

protected:
    FontManager() = default;

private:
    static std::string pathOfURL(const std::string& url);
    bool loadFontURLLocked(const std::string& path);

    std::mutex mutex_;
    std::map<std::string, core::Ref<gfx::Font>> fonts_;  // file path → font
    std::map<std::string, std::string> urls_;            // name asked → file path
};
