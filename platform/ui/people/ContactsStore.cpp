#include "platform/ui/people/ContactsStore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"
#include "platform/core/UserFolders.h"
#include "platform/ui/text/Utf8Text.h"

namespace ui {
namespace {

// Base letters of U+00C0–U+00FF and U+0100–U+017F; '*' where there is none.
constexpr std::string_view kLatin1Letters =
    "aaaaaaaceeeeiiiidnooooo*ouuuuyts"
    "aaaaaaaceeeeiiiidnooooo*ouuuuyty";
constexpr std::string_view kLatinExtendedLetters =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooooorrrrrrssssssss"
    "ttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin1Letters.size() == 64 && kLatinExtendedLetters.size() == 128);

char foldedLetter(char32_t c) {
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    if (c >= 0xC0 && c <= 0xFF) return kLatin1Letters[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F) return kLatinExtendedLetters[c - 0x100];
    return c < 0x80 ? char(c) : '*';
}

// The folded form is never longer than the text (a letter for a code point,
// or its bytes as they are), so it is written into room made at once.
void appendFolded(std::string_view text, std::string& key) {
    const size_t start = key.size();
    key.resize(start + text.size());
    char* out = key.data() + start;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            *out++ = char(byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte);
            ++i;
            continue;
        }
        size_t length = 1;
        const char32_t c = utf8::codePointAt(text, i, &length);
        const char letter = foldedLetter(c);
        if (letter != '*') {
            *out++ = letter;
        } else {
            std::memcpy(out, text.data() + i, length);
            out += length;
        }
        i += length;
    }
    key.resize(size_t(out - key.data()));
}

// How much of each key the sort holds beside its length.
constexpr size_t kSortHeadWords = 2;
constexpr size_t kSortHeadBytes = kSortHeadWords * 8;

bool isLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// Eight bytes of a key from `offset` as a number that orders as the bytes
// do (NULs past a short key's end; such ties are settled on the whole keys).
uint64_t keyWord(std::string_view key, size_t offset) {
    if constexpr (std::endian::native == std::endian::little) {
        if (offset + 8 <= key.size()) {  // the usual case: one load, bytes turned first to highest
            uint64_t word;
            std::memcpy(&word, key.data() + offset, 8);
            return __builtin_bswap64(word);
        }
    }
    uint64_t word = 0;
    for (size_t i = offset; i < offset + 8; ++i)
        word = word << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return word;
}

// Appends the key a person is sorted by to `keys`: "0" and the folded sort
// name when that starts with a letter a–z, else "1" and it (so those come
// last); then \x01 and the folded first name when the sort name is the last
// name. Letters are folded to lower-case ASCII (Latin-1 and Latin
// Extended-A accents dropped); other characters are kept.
void appendSortKey(const Person& person, std::string& keys) {
    const bool hasNames = !person.firstName.empty() || !person.lastName.empty();
    std::string shown;  // only for a person without names
    if (!hasNames) shown = person.displayName();
    const std::string_view primary = !person.lastName.empty() ? person.lastName
                                     : hasNames               ? person.firstName
                                                              : std::string_view(shown);
    const std::string_view secondary = person.lastName.empty() ? std::string_view() : person.firstName;
    const size_t start = keys.size();
    keys += '0';
    appendFolded(primary, keys);
    if (keys.size() < start + 2 || !isLetter(keys[start + 1])) keys[start] = '1';
    keys += '\x01';
    appendFolded(secondary, keys);
}

// The people's sort keys side by side in one buffer, made as each card is
// read: its names are then still in the cache, where a pass over the
// people afterwards would wait on memory for each one.
class SortKeys {
public:
    void add(const Person& person) {
        appendSortKey(person, bytes_);
        ends_.push_back(uint32_t(bytes_.size()));
    }
    // The key of the person read `index`th.
    std::string_view operator[](size_t index) const {
        const uint32_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_).substr(start, ends_[index] - start);
    }

private:
    std::string bytes_;
    std::vector<uint32_t> ends_;
};

// The head of a person's sort key: its first kSortHeadWords words
// (keyWord) and its length.
struct SortHead {
    uint64_t words[kSortHeadWords];
    uint32_t length;
};

// The indexes of `heads` ordered by their first word, heads with the same
// one in index order: one pass of byte counts, then a pass per byte, lowest
// first, skipping a byte that is the same in every head. No comparisons, so
// no branch to guess wrong half the time as a comparison sort does; indexes
// move rather than heads, so the extra room is 4 bytes a person (the heap
// is near glibc's trim threshold, docs/benchmarks.md).
std::vector<uint32_t> indexesByFirstWord(const std::vector<SortHead>& heads) {
    std::vector<uint32_t> order(heads.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    if (heads.size() < 2) return order;
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (const SortHead& head : heads)
        for (size_t byte = 0; byte < 8; ++byte) ++counts[byte][(head.words[0] >> (8 * byte)) & 0xFF];
    std::vector<uint32_t> moved(heads.size());
    for (size_t byte = 0; byte < 8; ++byte) {
        std::array<uint32_t, 256>& starts = counts[byte];
        const size_t shift = 8 * byte;
        if (starts[(heads[0].words[0] >> shift) & 0xFF] == heads.size()) continue;
        uint32_t at = 0;
        for (uint32_t& start : starts) at += std::exchange(start, at);
        for (const uint32_t index : order) moved[starts[(heads[index].words[0] >> shift) & 0xFF]++] = index;
        order.swap(moved);
    }
    return order;
}

// Puts `items` in the order `order` gives (order[i]: the item that goes to
// place i), in place: each cycle of the permutation is walked once. Leaves
// each order[i] as i.
template <class T>
void permute(std::vector<T>& items, std::vector<uint32_t>& order) {
    for (size_t start = 0; start < items.size(); ++start) {
        if (order[start] == start) continue;
        T held = items[start];
        size_t to = start;
        for (;;) {
            const size_t from = order[to];
            order[to] = uint32_t(to);
            if (from == start) {
                items[to] = held;
                break;
            }
            items[to] = items[from];
            to = from;
        }
    }
}

}  // namespace

std::string ContactsStore::defaultPath() {
    return core::gameDataFolder() + "/" + kFileName;
}

core::Ref<ContactsStore> ContactsStore::storeWithContentsOfFile(const std::string& path, size_t maxBytes) {
    core::Ref<ContactsStore> store(new ContactsStore);
    store->source_ = path;
    core::Error error;
    std::optional<std::string> text = core::readFile(path, maxBytes, &error);
    if (!text) {
        if (error.code == core::kFileNotFound) {
            core::log("Contacts: no contacts file at %s", path.c_str());  // each store made says so
            return store;
        }
        store->loadError_ =
            error.code == core::kFileTooLarge
                ? core::format("%s is larger than %zu bytes; no contacts were read", path.c_str(), maxBytes)
                : error.message;
        core::log("Contacts: %s", store->loadError_.c_str());
        return store;
    }
    store->read(std::move(*text), path);
    return store;
}

core::Ref<ContactsStore> ContactsStore::storeWithVCardText(std::string_view text, std::string source) {
    core::Ref<ContactsStore> store(new ContactsStore);
    store->read(std::string(text), source);
    return store;
}

void ContactsStore::read(std::string text, const std::string& source) {
    SortKeys keys;
    VCardReading reading =
        readVCards(std::move(text), {}, [&keys](const Person& person) { keys.add(person); });
    source_ = source;
    problems_ = std::move(reading.problems);
    problemCount_ = reading.problemCount;
    for (size_t i = 0; i < problems_.size() && i < kMaxProblemsLogged; ++i)
        core::log("Contacts: %s line %zu: %s", source.c_str(), problems_[i].line,
                  problems_[i].message.c_str());
    if (problemCount_ > kMaxProblemsLogged)
        core::log("Contacts: %s: %zu more problems", source.c_str(), problemCount_ - kMaxProblemsLogged);

    storage_ = std::move(reading.storage);

    // Sort by key (then file order) the people's indexes, by small heads
    // holding the first sixteen bytes of each key as two numbers and its
    // length: first by their first eight bytes without comparing
    // (indexesByFirstWord), then each run with the same eight bytes by the
    // rest; the rest of a key is read only where its sixteen bytes are
    // equal and a key is longer (a last name and a few letters of the first
    // tell most people apart, and two short keys with the same bytes differ
    // only in length). Then the people (views) are put in that order.
    const size_t count = reading.people.size();
    std::vector<SortHead> heads(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view key = keys[i];
        for (size_t w = 0; w < kSortHeadWords; ++w) heads[i].words[w] = keyWord(key, w * 8);
        heads[i].length = uint32_t(key.size());
    }
    std::vector<uint32_t> order = indexesByFirstWord(heads);
    const auto before = [&keys, &heads](uint32_t a, uint32_t b) {
        const SortHead& x = heads[a];
        const SortHead& y = heads[b];
        for (size_t w = 1; w < kSortHeadWords; ++w)
            if (x.words[w] != y.words[w]) return x.words[w] < y.words[w];
        if (x.length <= kSortHeadBytes && y.length <= kSortHeadBytes) {
            if (x.length != y.length) return x.length < y.length;
        } else if (const int c = keys[a].compare(keys[b]); c != 0) {
            return c < 0;
        }
        return a < b;
    };
    for (size_t first = 0; first < count;) {
        size_t end = first + 1;
        while (end < count && heads[order[end]].words[0] == heads[order[first]].words[0]) ++end;
        if (end - first > 1)
            std::sort(order.begin() + ptrdiff_t(first), order.begin() + ptrdiff_t(end), before);
        first = end;
    }
    for (size_t i = 0; i < count; ++i) {
        const std::string_view key = keys[order[i]];
        const char title = key[0] == '0' ? char(key[1] - 'a' + 'A') : '#';
        if (sections_.empty() || sections_.back().title[0] != title)
            sections_.push_back({std::string(1, title), i, 0});
        ++sections_.back().count;
    }
    people_ = std::move(reading.people);
    permute(people_, order);
}

const Person* ContactsStore::personWithRecordId(int32_t recordId) const {
    for (const Person& person : people_)
        if (person.recordId == recordId) return &person;
    return nullptr;
}

std::string ContactsStore::description() const {
    return core::describe(this, "people = %zu | problems = %zu", people_.size(), problemCount_);
}

}  // namespace ui
