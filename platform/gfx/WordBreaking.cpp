/*
 * Finds word pieces and word edges in UTF-8 text with an ICU iterator that each thread keeps and
 * reuses. Each query binds that iterator to its text for the length of the call, then walks the
 * boundaries, reading the rule status at a piece's end to tell words from what lies between them.
 * Since the iterator is shared within a thread, two bindings must not overlap there. Without a
 * usable iterator the queries treat the whole text as one word.
 */
#include "platform/gfx/WordBreaking.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace gfx {
namespace {

// This thread's word break iterator, or null when ICU has no word rules.
icu::BreakIterator* wordIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// The iterator over `text` (UTF-8, its indexes byte offsets) while it lives.
class WordsOf {
public:
    explicit WordsOf(std::string_view text) : iterator_(wordIterator()) {
        UErrorCode status = U_ZERO_ERROR;
        utext_ = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
        if (iterator_ && U_SUCCESS(status)) iterator_->setText(utext_, status);
        if (U_FAILURE(status)) iterator_ = nullptr;
    }
    ~WordsOf() {
        // The iterator outlives the caller's text, so it is moved to an empty string before the
        // text closes; that string is static because ICU refers to it without copying.
        if (iterator_) {
            static const icu::UnicodeString kNoText;
            iterator_->setText(kNoText);
        }
        utext_close(utext_);
    }
    WordsOf(const WordsOf&) = delete;
    WordsOf& operator=(const WordsOf&) = delete;

    icu::BreakIterator* operator->() const { return iterator_; }
    explicit operator bool() const { return iterator_ != nullptr; }
    // Whether the piece that ends at the iterator's place is a word.
    bool endsAWord() const { return iterator_->getRuleStatus() >= UBRK_WORD_NONE_LIMIT; }

private:
    icu::BreakIterator* iterator_;
    UText* utext_ = nullptr;
};

}  // namespace

WordSpan wordSpanAt(std::string_view text, size_t offset) {
    if (text.empty()) return {};
    WordsOf words(text);
    if (!words) return {0, text.size(), true};
    const auto at = int32_t(std::min(offset, text.size() - 1));
    // following() lands on the piece's end; its status is the piece's.
    const int32_t end = words->following(at);
    // Read before isBoundary() and preceding() move the iterator and change its status.
    const bool isWord = words.endsAWord();
    const int32_t begin = words->isBoundary(at) ? at : words->preceding(at);
    return {size_t(std::max(begin, 0)), end == icu::BreakIterator::DONE ? text.size() : size_t(end), isWord};
}

size_t nextWordEnd(std::string_view text, size_t offset) {
    WordsOf words(text);
    if (!words || offset >= text.size()) return text.size();
    for (int32_t at = words->following(int32_t(offset)); at != icu::BreakIterator::DONE; at = words->next())
        if (words.endsAWord()) return size_t(at);
    return text.size();
}

size_t previousWordStart(std::string_view text, size_t offset) {
    WordsOf words(text);
    if (!words || offset == 0) return 0;
    for (int32_t start = words->preceding(int32_t(std::min(offset, text.size())));
         start != icu::BreakIterator::DONE && start >= 0;) {
        // The status belongs to a piece's end, so step forward to read it, then back from `start`.
        // In "ab, cd" from 4, the starts tried are 3, 2 and 0, where "ab" is found.
        words->following(start);
        if (words.endsAWord()) return size_t(start);
        start = words->preceding(start);
    }
    return 0;
}

}  // namespace gfx
