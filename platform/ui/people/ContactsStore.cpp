#include "platform/ui/people/ContactsStore.h"

#include <algorithm>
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

}  // namespace

std::string contactSortKey(const Person& person) {
    const bool hasNames = !person.firstName.empty() || !person.lastName.empty();
    const std::string primary = !person.lastName.empty() ? person.lastName
                                : hasNames               ? person.firstName
                                                         : person.displayName();
    const std::string_view secondary = person.lastName.empty() ? std::string_view() : person.firstName;
    std::string key = "0";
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

    // Sort by key (then file order), moving each person once.
    std::vector<std::pair<std::string, size_t>> order;
    order.reserve(reading.people.size());
    for (size_t i = 0; i < reading.people.size(); ++i)
        order.emplace_back(contactSortKey(reading.people[i]), i);
    std::sort(order.begin(), order.end());
    people_.reserve(order.size());
    for (const auto& [key, index] : order) {
        const std::string title = key[0] == '0' ? std::string(1, char(key[1] - 'a' + 'A')) : "#";
        if (sections_.empty() || sections_.back().title != title)
            sections_.push_back({title, people_.size(), 0});
        ++sections_.back().count;
        people_.push_back(std::move(reading.people[index]));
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
