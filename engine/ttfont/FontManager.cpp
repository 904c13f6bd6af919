/*
 * Caches fonts in two tables behind one mutex: the name asked leads to a path, and the path to a
 * loaded font. A request by name that misses goes through loadFont, which searches the bundle,
 * while a request by URL goes straight to the path table. Both load through loadFontURLLocked, and
 * ZFonts are made after the lock is released.
 */
#include "engine/ttfont/FontManager.h"

#include "engine/support/CCFileUtils.h"
#include "platform/core/SharedInstance.h"

FontManager* FontManager::sharedManager() {
    static core::SharedInstance<FontManager> shared;  // never purged: lives until the process ends
    return shared.get([] { return core::Ref<FontManager>(new FontManager); });
}

std::string FontManager::pathOfURL(const std::string& url) {
    static const std::string kScheme = "file://";
    return url.compare(0, kScheme.size(), kScheme) == 0 ? url.substr(kScheme.size()) : url;
}

// The caller must hold mutex_. A failed load leaves an earlier font for the path in place.
bool FontManager::loadFontURLLocked(const std::string& path) {
    core::Ref<gfx::Font> font = gfx::Font::fontWithFile(path);
    if (!font) return false;
    fonts_[path] = font;
    return true;
}

bool FontManager::loadFontURL(const std::string& url) {
    std::lock_guard<std::mutex> g(mutex_);
    return loadFontURLLocked(pathOfURL(url));
}

bool FontManager::loadFont(const std::string& name) {
    core::Ref<core::Bundle> bundle = ccLoadingBundle();
    if (!bundle) return false;
    std::optional<std::string> path = bundle->pathForResource(name, "ttf");
    if (!path) path = bundle->pathForResource(name);
    if (!path) return false;
    // Taken only now, as the bundle search touches no table. std::mutex is not recursive, so the
    // Locked variant is called below.
    std::lock_guard<std::mutex> g(mutex_);
    if (!loadFontURLLocked(*path)) return false;
    // Recorded only after a successful load, so a name in urls_ has its font in fonts_.
    urls_[name] = *path;
    return true;
}

core::Ref<gfx::Font> FontManager::fontWithName(const std::string& name) {
    {
        // The inner scope releases the mutex before loadFont, which locks it again.
        std::lock_guard<std::mutex> g(mutex_);
        auto it = urls_.find(name);
        if (it != urls_.end()) {
            auto f = fonts_.find(it->second);
            return f == fonts_.end() ? nullptr : f->second;
        }
    }
    if (!loadFont(name)) return nullptr;
    std::lock_guard<std::mutex> g(mutex_);
    auto f = fonts_.find(urls_[name]);
    return f == fonts_.end() ? nullptr : f->second;
}

core::Ref<ZFont> FontManager::zFontWithName(const std::string& name, float pointSize) {
    core::Ref<gfx::Font> font = fontWithName(name);
    return font ? ZFont::fontWithCGFont(font.get(), pointSize) : nullptr;
}

core::Ref<ZFont> FontManager::zFontWithURL(const std::string& url, float pointSize) {
    const std::string path = pathOfURL(url);
    core::Ref<gfx::Font> font;
    {
        // Lookup and load share one lock, so two threads asking for a new path load it once.
        std::lock_guard<std::mutex> g(mutex_);
        auto it = fonts_.find(path);
        if (it == fonts_.end() && loadFontURLLocked(path)) it = fonts_.find(path);
        if (it != fonts_.end()) font = it->second;
    }
    return font ? ZFont::fontWithCGFont(font.get(), pointSize) : nullptr;
}

std::vector<core::Ref<gfx::Font>> FontManager::copyAllFonts() {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<core::Ref<gfx::Font>> all;
    for (const auto& [path, font] : fonts_) all.push_back(font);
    return all;
}
