/*
 * Wraps fontconfig for two uses: one best match for a pattern string, and a sorted list of faces
 * with their coverage. Both start the library, build a pattern and run the usual substitutions
 * before asking. File names and coverage bits are copied out before the fontconfig objects that
 * own them are destroyed.
 */
#include "platform/gfx/FontMatching.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace gfx {
namespace {

bool fontConfigStarted() {
    static const bool started = [] {
        if (!FcInit()) return false;
        // Registered only after a successful start, and only once, since the static's initialiser
        // runs a single time.
        std::atexit(FcFini);  // fontconfig's configuration goes with the process
        return true;
    }();
    return started;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The pattern with the configuration's and the defaults' substitutions, as
// fontconfig's own matching sees it.
PatternPtr substituted(PatternPtr pattern) {
    if (!pattern) return nullptr;
    // A null configuration means fontconfig's current one, here and in the match and sort calls.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

bool fileOf(const FcPattern* font, std::string* file, int* index) {
    FcChar8* path = nullptr;
    // The string belongs to the pattern, so it is copied while the pattern is still alive.
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(font, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    return true;
}

}  // namespace

bool matchFontFile(const std::string& pattern, std::string* file, int* index) {
    if (!fontConfigStarted()) return false;
    PatternPtr pat = substituted(PatternPtr(FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))));
    if (!pat) return false;
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pat.get(), &result));
    return match && fileOf(match.get(), file, index);
}

// Splits the code point into page, word and bit. U+0451 looks in page 4, word 2, bit 17, since
// 0x451 = 4 * 256 + 2 * 32 + 17. A page that was never added covers nothing.
bool CoveredFace::covers(uint32_t codePoint) const {
    auto it = pages_.find(codePoint >> 8);
    return it != pages_.end() && (it->second[(codePoint >> 5) & 7] >> (codePoint & 31) & 1) != 0;
}

void CoveredFace::addPage(uint32_t base, const std::array<uint32_t, 8>& bits) {
    pages_[base >> 8] = bits;
}

std::vector<CoveredFace> fallbackFacesFor(const std::string& family, const std::string& style) {
    std::vector<CoveredFace> faces;
    if (!fontConfigStarted()) return faces;
    PatternPtr pat(FcPatternCreate());
    if (!pat) return faces;
    FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!style.empty())
        FcPatternAddString(pat.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    pat = substituted(std::move(pat));
    FcResult result = FcResultNoMatch;
    // FcTrue trims faces that add no coverage beyond those ranked before them.
    FcFontSet* sorted = FcFontSort(nullptr, pat.get(), FcTrue, nullptr, &result);
    if (!sorted) return faces;
    for (int i = 0; i < sorted->nfont; ++i) {
        std::string file;
        int index = 0;
        FcCharSet* charset = nullptr;
        // A face without a file or a character set is left out, as it could be neither loaded nor
        // asked what it covers.
        if (!fileOf(sorted->fonts[i], &file, &index) ||
            FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !charset)
            continue;
        CoveredFace face(std::move(file), index);
        FcChar32 map[FC_CHARSET_MAP_SIZE];
        FcChar32 next = 0;
        // The iteration visits the pages present in the set, filling `map` with one page's 256
        // bits and returning its first code point.
        for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
             base = FcCharSetNextPage(charset, map, &next)) {
            std::array<uint32_t, 8> bits{};
            for (size_t w = 0; w < bits.size() && w < FC_CHARSET_MAP_SIZE; ++w) bits[w] = map[w];
            face.addPage(base, bits);
        }
        faces.push_back(std::move(face));
    }
    // The character sets belong to the patterns in this set, so it goes only after the last page
    // is copied, and they are not destroyed separately.
    FcFontSetDestroy(sorted);
    return faces;
}

}  // namespace gfx
