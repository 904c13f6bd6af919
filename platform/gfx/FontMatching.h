#pragma once
// The platform's questions to fontconfig: the best font file for a pattern
// (SystemFont's names), and the ranked list of installed faces that a
// face's text falls back to, each with the code points it covers
// (FontFallback).
//
// fontconfig is initialised on first use and finished at process exit.
// Answers are copied out of fontconfig: nothing returned refers to its
// memory. Thread-safe.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gfx {

// Asks fontconfig for the best file for `pattern` (its pattern syntax,
// "DejaVu Sans:style=Book"); false when none.
bool matchFontFile(const std::string& pattern, std::string* file, int* index);

// An installed face and the code points its charmap covers.
class CoveredFace {
public:
    CoveredFace(std::string file, int index) : file_(std::move(file)), index_(index) {}

    const std::string& file() const { return file_; }
    int index() const { return index_; }
    bool covers(uint32_t codePoint) const;
    // Marks the 256 code points from `base` (a multiple of 256) by bits,
    // bit b of word w being code point base + 32 w + b.
    void addPage(uint32_t base, const std::array<uint32_t, 8>& bits);

private:
    std::string file_;
    int index_ = 0;
    std::unordered_map<uint32_t, std::array<uint32_t, 8>> pages_;  // base / 256 → bits
};

// The faces fontconfig ranks for a family and style (FcFontSort, trimmed to
// the faces that add coverage), best first; the face itself usually leads.
// Empty when fontconfig cannot start or nothing is installed. Costs
// milliseconds: callers keep the answer.
std::vector<CoveredFace> fallbackFacesFor(const std::string& family, const std::string& style);

}  // namespace gfx
