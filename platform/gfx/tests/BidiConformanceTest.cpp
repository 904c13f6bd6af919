// Right-to-left ordering against Unicode's own conformance data
// (BidiCharacterTest.txt and BidiTest.txt of the unicode-data package):
// every line of both is ordered character by character, and their lines
// word by word as the web view orders the words of a laid out line, and
// must come out in the order the data gives. Embeddings, overrides,
// isolates around words and Arabic-Indic digits among left-to-right letters
// are among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/FontShaping.h"

namespace {

using gfx::TextDirection;

constexpr const char* kCharacterTests = "/usr/share/unicode/BidiCharacterTest.txt";
constexpr const char* kTypeTests = "/usr/share/unicode/BidiTest.txt";
constexpr uint8_t kRemoved = 0xFF;  // "x": a character the ordering drops

struct CharacterCase {
    int line = 0;
    std::u32string text;
    int direction = 0;  // 0 left to right, 1 right to left, 2 from the text
    int paragraphLevel = 0;
    std::vector<uint8_t> levels;  // kRemoved for "x"
    std::vector<size_t> visual;   // the shown characters, left to right
};

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    for (size_t from = 0;;) {
        const size_t at = s.find(by, from);
        out.push_back(s.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// The numbers (in `base`) of a field, apart by blanks; "x" as kRemoved.
std::vector<size_t> numbersOf(const std::string& field, int base) {
    std::vector<size_t> out;
    for (const char* p = field.c_str(); *p;) {
        if (*p == ' ' || *p == '\t') {
            ++p;
        } else if (*p == 'x') {
            out.push_back(kRemoved);
            ++p;
        } else {
            char* end = nullptr;
            out.push_back(size_t(std::strtoul(p, &end, base)));
            if (end == p) break;
            p = end;
        }
    }
    return out;
}

std::vector<CharacterCase> readCharacterCases() {
    std::vector<CharacterCase> out;
    std::ifstream in(kCharacterTests);
    std::string row;
    for (int number = 1; std::getline(in, row); ++number) {
        if (row.empty() || row[0] == '#') continue;
        const std::vector<std::string> fields = split(row, ';');
        if (fields.size() < 5) continue;
        CharacterCase c;
        c.line = number;
        for (const size_t point : numbersOf(fields[0], 16)) c.text.push_back(char32_t(point));
        c.direction = std::stoi(fields[1]);
        c.paragraphLevel = std::stoi(fields[2]);
        for (const size_t level : numbersOf(fields[3], 10)) c.levels.push_back(uint8_t(level));
        c.visual = numbersOf(fields[4], 10);
        out.push_back(std::move(c));
    }
    return out;
}

const std::vector<CharacterCase>& characterCases() {
    static const std::vector<CharacterCase> cases = readCharacterCases();
    return cases;
}

TextDirection baseOf(const CharacterCase& c) {
    if (c.direction == 2) return gfx::paragraphDirection(c.text);
    return c.direction == 1 ? TextDirection::RightToLeft : TextDirection::LeftToRight;
}

std::string describe(const CharacterCase& c) {
    std::ostringstream out;
    out << "line " << c.line << ":" << std::hex;
    for (const char32_t ch : c.text) out << ' ' << uint32_t(ch);
    return out.str();
}

// The pieces' order left to right, leaving out those that show nothing.
std::vector<size_t> shownOrder(const std::vector<size_t>& order, const std::vector<bool>& shows) {
    std::vector<size_t> out;
    for (const size_t k : order)
        if (shows[k]) out.push_back(k);
    return out;
}

// True when `text`, each character a piece of its own, ordered under `base`
// has the data's `levels` (kRemoved for a character left out) and shows its
// characters in the data's `visual` order.
bool charactersOrderedAsData(const std::u32string& text, const std::vector<uint8_t>& expectedLevels,
                             const std::vector<size_t>& visual, TextDirection base) {
    std::vector<size_t> starts(text.size());
    std::iota(starts.begin(), starts.end(), 0);
    const gfx::PieceOrder order = gfx::orderPieces(text, starts, base);
    std::vector<bool> shows(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        shows[i] = expectedLevels[i] != kRemoved;
        if (shows[i] && order.levels[i] != expectedLevels[i]) return false;
    }
    return shownOrder(order.order, shows) == visual;
}

TEST(BidiConformance, EveryCharacterTestLineIsOrderedAsUnicodeSays) {
    const std::vector<CharacterCase>& cases = characterCases();
    ASSERT_GT(cases.size(), 90000u) << kCharacterTests
                                    << " (the unicode-data package) is missing or cut short";
    int wrong = 0;
    for (const CharacterCase& c : cases) {
        const TextDirection base = baseOf(c);
        const bool paragraphRight = (base == TextDirection::RightToLeft) == (c.paragraphLevel == 1);
        if (!paragraphRight || !charactersOrderedAsData(c.text, c.levels, c.visual, base)) {
            if (++wrong <= 10) ADD_FAILURE() << describe(c);
        }
    }
    EXPECT_EQ(wrong, 0) << "lines ordered otherwise than the data says";
}

// The data's order of a line's words and blanks (split as the layout engine
// splits a line: each blank a piece of its own), ordered by orderPieces.
struct WordOrder {
    std::vector<size_t> expected, ours;
    bool comparable = true;  // each piece's shown characters stand together in the data
};

WordOrder wordOrder(const std::u32string& text, const std::vector<uint8_t>& levels,
                    const std::vector<size_t>& visual, TextDirection base) {
    WordOrder out;
    std::vector<size_t> starts;
    std::vector<size_t> pieceOf(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || text[i] == U' ' || text[i - 1] == U' ') starts.push_back(i);
        pieceOf[i] = starts.size() - 1;
    }
    std::vector<bool> seen(starts.size(), false), shows(starts.size(), false);
    for (size_t i = 0; i < text.size(); ++i)
        if (levels[i] != kRemoved) shows[pieceOf[i]] = true;
    for (const size_t i : visual) {
        const size_t piece = pieceOf[i];
        if (!seen[piece])
            out.expected.push_back(piece);
        else if (out.expected.back() != piece)
            out.comparable = false;
        seen[piece] = true;
    }
    if (out.comparable) out.ours = shownOrder(gfx::orderPieces(text, starts, base).order, shows);
    return out;
}

// The web view draws each word whole and orders a line's words and blanks
// by one level each. Wherever the data shows each word's characters side
// by side, the words must come out in the order it shows them.
TEST(BidiConformance, WordsOfEveryCharacterTestLineAreOrderedAsUnicodeSays) {
    int wrong = 0, compared = 0;
    for (const CharacterCase& c : characterCases()) {
        const WordOrder order = wordOrder(c.text, c.levels, c.visual, baseOf(c));
        if (!order.comparable) continue;
        ++compared;
        if (order.ours != order.expected && ++wrong <= 10) ADD_FAILURE() << describe(c);
    }
    EXPECT_GT(compared, 10000) << "most lines keep their words together";
    EXPECT_EQ(wrong, 0) << "lines whose words are ordered otherwise than the data says";
}

// A character of each bidirectional type, for the type sequences of
// BidiTest.txt.
char32_t characterOfType(std::string_view type) {
    static const std::pair<std::string_view, char32_t> kTypes[] = {
        {"L", U'a'},     {"R", 0x05D0},   {"AL", 0x0627},  {"EN", U'1'},    {"ES", U'+'},    {"ET", U'%'},
        {"AN", 0x0661},  {"CS", U','},    {"NSM", 0x0300}, {"BN", 0x00AD},  {"B", 0x2029},   {"S", U'\t'},
        {"WS", U' '},    {"ON", U'!'},    {"LRE", 0x202A}, {"RLE", 0x202B}, {"PDF", 0x202C}, {"LRO", 0x202D},
        {"RLO", 0x202E}, {"LRI", 0x2066}, {"RLI", 0x2067}, {"FSI", 0x2068}, {"PDI", 0x2069},
    };
    for (const auto& [name, character] : kTypes)
        if (name == type) return character;
    return 0;
}

// Every line of BidiTest.txt (type sequences under each paragraph direction
// its bit set names, some 770,000 cases), each as characters: ordered
// character by character, levels and order as the data gives them; and
// word by word where it has words on one line (a blank and no paragraph
// separator: a laid out line never holds one): isolates, embeddings and
// overrides around words, Arabic-Indic digits between left-to-right letters.
TEST(BidiConformance, EveryTypeTestLineIsOrderedAsUnicodeSaysByCharacterAndByWord) {
    std::ifstream in(kTypeTests);
    ASSERT_TRUE(in) << kTypeTests << " (the unicode-data package) is missing";
    std::vector<uint8_t> levels;
    std::vector<size_t> visual;
    int wrong = 0, compared = 0, charactersCompared = 0;
    std::string row;
    for (int number = 1; std::getline(in, row); ++number) {
        if (row.empty() || row[0] == '#') continue;
        if (row.rfind("@Levels:", 0) == 0) {
            levels.clear();
            for (const size_t level : numbersOf(row.substr(8), 10)) levels.push_back(uint8_t(level));
            continue;
        }
        if (row.rfind("@Reorder:", 0) == 0) {
            visual = numbersOf(row.substr(9), 10);
            continue;
        }
        const size_t semicolon = row.find(';');
        if (semicolon == std::string::npos) continue;
        std::u32string text;
        std::istringstream types(row.substr(0, semicolon));
        for (std::string type; types >> type;) text.push_back(characterOfType(type));
        ASSERT_EQ(text.find(char32_t(0)), std::u32string::npos) << "line " << number << ": an unknown type";
        ASSERT_EQ(text.size(), levels.size()) << "line " << number;
        const int directions = std::stoi(row.substr(semicolon + 1));
        const std::pair<int, TextDirection> kDirections[] = {
            {1, gfx::paragraphDirection(text)},
            {2, TextDirection::LeftToRight},
            {4, TextDirection::RightToLeft},
        };
        const bool wordsOnALine =
            text.find(char32_t(0x2029)) == std::u32string::npos && text.find(U' ') != std::u32string::npos;
        for (const auto& [bit, base] : kDirections) {
            if (!(directions & bit)) continue;
            ++charactersCompared;
            if (!charactersOrderedAsData(text, levels, visual, base) && ++wrong <= 10)
                ADD_FAILURE() << "line " << number << ": " << row << " (bit " << bit << "), by character";
            if (!wordsOnALine) continue;
            const WordOrder order = wordOrder(text, levels, visual, base);
            if (!order.comparable) continue;
            ++compared;
            if (order.ours != order.expected && ++wrong <= 10)
                ADD_FAILURE() << "line " << number << ": " << row << " (bit " << bit << ")";
        }
    }
    EXPECT_GT(charactersCompared, 700000) << kTypeTests << " is cut short";
    EXPECT_GT(compared, 10000) << "most lines keep their words together";
    EXPECT_EQ(wrong, 0) << "lines ordered otherwise than the data says";
}

}  // namespace
