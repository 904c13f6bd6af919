// The line-end finder against a plain search, from every position of texts
// of every length around its 64-byte blocks: line ends at a block's first
// and last byte, none for a whole block, the text ending with and without
// one, and positions asked for in the reader's order, backwards and jumping
// (each rescans from elsewhere). The texts sit in buffers of their exact
// size, so the sanitizer build reports any read past the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/people/LineEnds.h"

namespace {

// `size` bytes with a '\n' where `isEnd(i)` says, letters elsewhere.
template <class IsEnd>
std::unique_ptr<char[]> textOfSize(size_t size, IsEnd isEnd) {
    auto bytes = std::make_unique<char[]>(size == 0 ? 1 : size);
    for (size_t i = 0; i < size; ++i) bytes[i] = isEnd(i) ? '\n' : char('a' + i % 26);
    return bytes;
}

void expectSameAsSearch(std::string_view text, const std::vector<size_t>& positions) {
    ui::LineEnds ends(text);
    for (const size_t from : positions) {
        const size_t expected = std::min(text.find('\n', from), text.size());
        ASSERT_EQ(ends.next(from), expected) << "from " << from << " in " << text.size() << " bytes";
    }
}

TEST(LineEnds, FindsWhatAPlainSearchFindsFromEveryPosition) {
    struct Pattern {
        const char* name;
        bool (*isEnd)(size_t);
    };
    const Pattern patterns[] = {
        {"none", [](size_t) { return false; }},
        {"every byte", [](size_t) { return true; }},
        {"block edges", [](size_t i) { return i % 64 == 0 || i % 64 == 63; }},
        {"one in a hundred", [](size_t i) { return i % 100 == 99; }},
        {"uneven", [](size_t i) { return (i * 2654435761u >> 7) % 23 == 0; }},
    };
    for (const Pattern& pattern : patterns) {
        for (size_t size = 0; size <= 200; ++size) {
            SCOPED_TRACE(std::string(pattern.name) + ", " + std::to_string(size) + " bytes");
            const std::unique_ptr<char[]> bytes = textOfSize(size, pattern.isEnd);
            const std::string_view text(bytes.get(), size);
            std::vector<size_t> forward, backward, jumping;
            for (size_t from = 0; from <= size; ++from) {
                forward.push_back(from);
                backward.push_back(size - from);
                jumping.push_back(from * 37 % (size + 1));
            }
            expectSameAsSearch(text, forward);
            expectSameAsSearch(text, backward);
            expectSameAsSearch(text, jumping);
        }
    }
}

}  // namespace
