#pragma once
// The player's contacts, read from a vCard file they keep themselves:
// $XDG_DATA_HOME/varnotrek/contacts.vcf (defaultPath(); the path can be given
// instead). Nothing else is read and nothing is ever written or sent: only
// what the player then picks leaves the machine, and that is the caller's.
//
// The people are sorted A–Z by last name, then first name (a person without
// names by what displayName() shows), comparing letters without case or
// Latin accents; people whose sort name does not start with a letter A–Z
// come last, under "#". sections() groups them by that first letter.
//
// Failures never throw: a missing file is an empty store (one line for each
// store made, saying where it looked: a picker opened once makes one); an
// unreadable file or one over
// kMaxFileBytes is an empty store with loadError() set and logged; damaged
// cards and values are skipped as VCardReader.h says, each problem logged
// (the first kMaxProblemsLogged, then one line with the count).
//
// Ownership: a reference-counted value; immutable after it is made. It owns
// the storage its people point into (the file's bytes, and copies of only
// the values decoding changed): a Person from people() or
// personWithRecordId() is valid while the store lives, so whoever keeps one
// keeps the store (the people picker and its pages retain it). Main thread
// (it logs); the reading itself touches no shared state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/people/Person.h"
#include "platform/ui/people/VCardReader.h"

namespace ui {

class ContactsStore : public core::Object {
public:
    static constexpr size_t kMaxFileBytes = size_t(32) << 20;
    static constexpr size_t kMaxProblemsLogged = 20;
    static constexpr const char* kFileName = "contacts.vcf";

    // The game data folder's contacts.vcf (core::gameDataFolder()).
    static std::string defaultPath();
    // Never null (an empty store when the file cannot be used).
    static core::Ref<ContactsStore> storeWithContentsOfFile(const std::string& path,
                                                            size_t maxBytes = kMaxFileBytes);
    // `source` names the text in the log lines. The store keeps a copy of `text`.
    static core::Ref<ContactsStore> storeWithVCardText(std::string_view text,
                                                       std::string source = "contacts");

    struct Section {
        std::string title;  // "A" … "Z", or "#"
        size_t first = 0;   // index into people()
        size_t count = 0;
    };

    // Sorted A–Z.
    const std::vector<Person>& people() const { return people_; }
    const std::vector<Section>& sections() const { return sections_; }
    // The person with that record id, or null.
    const Person* personWithRecordId(int32_t recordId) const;
    // The file read (or the name given with the text).
    const std::string& source() const { return source_; }
    // Why the file was not read; empty when it was (or did not exist).
    const std::string& loadError() const { return loadError_; }
    // The cards' and values' problems (the first VCardLimits::maxProblemsKept).
    const std::vector<VCardProblem>& problems() const { return problems_; }
    size_t problemCount() const { return problemCount_; }

    std::string description() const override;

protected:
    ContactsStore() = default;

private:
    // Reads `text` into this store, sorted; logs the problems under `source`.
    void read(std::string text, const std::string& source);

    std::unique_ptr<PeopleStorage> storage_;  // what people_ point into
    std::vector<Person> people_;
    std::vector<Section> sections_;
    std::vector<VCardProblem> problems_;
    size_t problemCount_ = 0;
    std::string loadError_;
    std::string source_;
};

}  // namespace ui
