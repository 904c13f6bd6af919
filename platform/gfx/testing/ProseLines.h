#pragma once
// Real prose in the scripts whose lines break without blanks or between
// letters (Khmer, Burmese and Thai from dictionaries, Chinese and Japanese
// between letters), and a check of one layout of it: every character on
// exactly one line, in order; a line that ends inside a word only when the
// word (the piece up to its next break opportunity) is wider than a whole
// line, and then between graphemes; no line that could have taken its next
// piece. For the tests of every path that fills lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Format.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/LineBreaking.h"

namespace gfx::testing {

struct ProseSample {
    const char* script;
    const char* text;
};

// A few sentences each about the road game.
inline constexpr ProseSample kProse[] = {
    {"Khmer",
     "ហ្គេមនេះគឺជាការប្រណាំងរថយន្តលើផ្លូវវែងឆ្ងាយ។ អ្នកលេងត្រូវបើកបរឆ្លងកាត់ស្ពាន និងភូមិតូចៗ "
     "ដើម្បីប្រមូលពិន្ទុ។ នៅពេលយប់ ផ្លូវកាន់តែពិបាក ព្រោះភ្លើងមានតិច ហើយអ្នកត្រូវប្រយ័ត្នឡានធំៗនៅលើផ្លូវ។"},
    {"Burmese",
     "ဒီဂိမ်းမှာ ကစားသူဟာ ကားကို လမ်းရှည်ကြီးပေါ်မှာ မောင်းရပါတယ်။ တံတားတွေ ရွာလေးတွေကို ဖြတ်ပြီး "
     "အမှတ်တွေ စုဆောင်းရပါတယ်။ ညဘက်မှာ လမ်းက ပိုမှောင်ပြီး မောင်းရတာ ပိုခက်ပါတယ်။"},
    {"Thai",
     "เกมนี้เป็นเกมขับรถบนถนนยาวที่ผ่านสะพานและหมู่บ้านเล็กๆ ผู้เล่นต้องเก็บคะแนนให้ได้มากที่สุดก่อนหมดเวลา "
     "ตอนกลางคืนถนนจะมืดและขับยากขึ้น ระวังรถบรรทุกคันใหญ่ที่วิ่งสวนมาด้วย"},
    {"Chinese",
     "这是一款在漫长公路上驾驶的游戏。玩家要穿过桥梁和小村庄，一路收集分数。\n"
     "到了夜晚，道路变暗，驾驶也更加困难，还要小心迎面而来的大卡车。"},
    {"Japanese",
     "このゲームでは、長い道路を車で走ります。橋や小さな村を通り抜けながら、できるだけ多くの点数を集めましょ"
     "う。"
     "夜になると道は暗くなり、運転が難しくなります。"},
};

// One line of a layout: the characters [begin, end) it shows.
struct FilledLine {
    size_t begin = 0, end = 0;
};

// What is wrong with `lines`, a layout of `text` (each character's advance
// in `advances`) filled to `width`; empty when nothing is.
inline std::string lineFillingFault(std::u32string_view text, const std::vector<float>& advances,
                                    const std::vector<FilledLine>& lines, float width) {
    std::vector<uint8_t> breaks(text.size() + 1, 0);  // opportunities, each paragraph's own
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = begin;
        while (end < text.size() && !isLineEnd(text[end])) ++end;
        const std::vector<uint8_t> own = lineBreakOpportunities(text.substr(begin, end - begin));
        std::copy(own.begin(), own.end(), breaks.begin() + long(begin));
        breaks[end] = 1;
        begin = end + 1;
    }
    auto widthOf = [&](size_t begin, size_t end) {
        float sum = 0;
        for (size_t k = begin; k < end; ++k) sum += advances[k];
        return sum;
    };
    // The end of the piece that starts at `at`, its trailing blanks left out.
    auto pieceEnd = [&](size_t at) {
        size_t end = at + 1;
        while (end < text.size() && !breaks[end]) ++end;
        while (end > at + 1 && isHangingBlank(text[end - 1])) --end;
        return end;
    };
    size_t at = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const FilledLine& line = lines[l];
        if (line.begin != at || line.end < line.begin)
            return core::format("line %zu starts at %zu, not %zu where the one before left off", l,
                                line.begin, at);
        size_t next = line.end;
        while (next < text.size() && isHangingBlank(text[next])) ++next;
        const bool lineBreak = next < text.size() && isLineEnd(text[next]);
        if (lineBreak) next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        at = next;
        if (lineBreak || next >= text.size()) continue;
        const float filled = widthOf(line.begin, line.end);
        if (breaks[next]) {
            if (filled + widthOf(line.end, pieceEnd(next)) <= width)
                return core::format("line %zu [%zu, %zu) could take its next piece", l, line.begin, line.end);
            continue;
        }
        for (size_t k = line.begin + 1; k < next; ++k)
            if (breaks[k])
                return core::format("line %zu [%zu, %zu) ends inside a word after an opportunity at %zu", l,
                                    line.begin, line.end, k);
        if (widthOf(line.begin, pieceEnd(line.begin)) <= width)
            return core::format("line %zu [%zu, %zu) cuts a piece that fits a line", l, line.begin, line.end);
        if (attachesToCluster(text[next]))
            return core::format("line %zu [%zu, %zu) splits a grapheme", l, line.begin, line.end);
        size_t grapheme = next + 1;
        while (grapheme < text.size() && attachesToCluster(text[grapheme])) ++grapheme;
        if (filled + widthOf(next, grapheme) <= width)
            return core::format("line %zu [%zu, %zu) could take one more grapheme", l, line.begin, line.end);
    }
    if (at < text.size()) return core::format("the characters from %zu are on no line", at);
    return {};
}

}  // namespace gfx::testing
