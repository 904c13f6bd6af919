#include "platform/ui/people/ContactsStore.h"

#include <algorithm>
#include <cstdint>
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

void appendFolded(std::string_view text, std::string& key) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            key += foldedLetter(char32_t(static_cast<unsigned char>(text[i])));
            ++i;
            continue;
        }
        size_t length = 1;
        const char32_t c = utf8::codePointAt(text, i, &length);
        const char letter = foldedLetter(c);
        if (letter != '*')
            key += letter;
        else
            key.append(text.substr(i, length));
        i += length;
    }
}

bool isLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// A key's first eight bytes as a number that orders as the bytes do (NULs
// past a short key's end; such ties are settled on the whole keys).
uint64_t keyPrefix(std::string_view key) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

}  // namespace

std::string contactSortKey(const Person& person) {
    const bool hasNames = !person.firstName.empty() || !person.lastName.empty();
    std::string shown;  // only for a person without names
    if (!hasNames) shown = person.displayName();
    const std::string_view primary = !person.lastName.empty() ? std::string_view(person.lastName)
                                     : hasNames               ? std::string_view(person.firstName)
                                                              : std::string_view(shown);
    const std::string_view secondary = person.lastName.empty() ? std::string_view() : person.firstName;
    std::string key = "0";
    key.reserve(primary.size() + secondary.size() + 2);
    appendFolded(primary, key);
    if (key.size() < 2 || !isLetter(key[1])) key[0] = '1';
    key += '\x01';
    appendFolded(secondary, key);
    return key;
}

std::string ContactsStore::defaultPath() {
    return core::gameDataFolder() + "/" + kFileName;
}

core::Ref<ContactsStore> ContactsStore::storeWithContentsOfFile(const std::string& path, size_t maxBytes) {
    core::Ref<ContactsStore> store(new ContactsStore);
    store->source_ = path;
    core::Error error;
    const std::optional<std::string> text = core::readFile(path, maxBytes, &error);
    if (!text) {
        if (error.code == core::kFileNotFound) {
            static bool toldOnce = false;
            if (!toldOnce) core::log("Contacts: no contacts file at %s", path.c_str());
            toldOnce = true;
            return store;
        }
        store->loadError_ =
            error.code == core::kFileTooLarge
                ? core::format("%s is larger than %zu bytes; no contacts were read", path.c_str(), maxBytes)
                : error.message;
        core::log("Contacts: %s", store->loadError_.c_str());
        return store;
    }
    store->take(readVCards(*text), path);
    return store;
}

core::Ref<ContactsStore> ContactsStore::storeWithVCardText(std::string_view text, std::string source) {
    core::Ref<ContactsStore> store(new ContactsStore);
    store->take(readVCards(text), source);
    return store;
}

void ContactsStore::take(VCardReading reading, const std::string& source) {
    source_ = source;
    problems_ = std::move(reading.problems);
    problemCount_ = reading.problemCount;
    for (size_t i = 0; i < problems_.size() && i < kMaxProblemsLogged; ++i)
        core::log("Contacts: %s line %zu: %s", source.c_str(), problems_[i].line,
                  problems_[i].message.c_str());
    if (problemCount_ > kMaxProblemsLogged)
        core::log("Contacts: %s: %zu more problems", source.c_str(), problemCount_ - kMaxProblemsLogged);

    // Sort by key (then file order), moving each person once. Each key is
    // made once; the sort compares the keys' first eight bytes as one number
    // and reads the rest only where those are equal.
    const size_t count = reading.people.size();
    std::vector<std::string> keys(count);
    struct Place {
        uint64_t prefix;
        uint32_t index;
    };
    std::vector<Place> order(count);
    for (size_t i = 0; i < count; ++i) {
        keys[i] = contactSortKey(reading.people[i]);
        order[i] = {keyPrefix(keys[i]), uint32_t(i)};
    }
    std::sort(order.begin(), order.end(), [&keys](const Place& a, const Place& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (const int c = keys[a.index].compare(keys[b.index]); c != 0) return c < 0;
        return a.index < b.index;
    });
    people_.reserve(count);
    for (const Place& place : order) {
        const std::string& key = keys[place.index];
        const char title = key[0] == '0' ? char(key[1] - 'a' + 'A') : '#';
        if (sections_.empty() || sections_.back().title[0] != title)
            sections_.push_back({std::string(1, title), people_.size(), 0});
        ++sections_.back().count;
        people_.push_back(std::move(reading.people[place.index]));
    }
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
