// The storage people point into: a value the text holds is viewed where it
// lies, anything else is copied into blocks that never move (many pieces,
// large ones, entries at their alignment, all still intact at the end); and
// a store's people stay whole after the text it was made from is gone and
// the reading has moved, photos and decoded values included (a view left
// pointing at freed bytes is what the sanitizer build reports here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/people/ContactsStore.h"
#include "platform/ui/people/PeopleStorage.h"
#include "platform/ui/people/VCardReader.h"

namespace {

using ui::LabeledValue;
using ui::PeopleStorage;

TEST(PeopleStorage, ViewsTheTextAndCopiesEverythingElseIntoBlocksThatStay) {
    PeopleStorage storage("N:Lee;Ann\nEMAIL:ann@example.org\n");
    const std::string_view text = storage.text();
    const std::string_view inText = storage.keep(text.substr(15, 15));
    EXPECT_EQ(inText.data(), text.data() + 15) << "a value of the text is not copied";

    // Pieces of every size, several blocks' worth, some larger than a block.
    std::vector<std::string> originals;
    std::vector<std::string_view> kept;
    for (size_t i = 0; i < 3000; ++i) {
        originals.push_back(std::string(i % 7 == 0 ? 5000 + i : i % 50 + 1, char('a' + i % 26)));
        kept.push_back(storage.keep(originals.back()));
        EXPECT_NE(kept.back().data(), originals.back().data());
    }
    const std::vector<uint8_t> photo(70000, 0xD8);
    const std::span<const uint8_t> keptPhoto = storage.keepBytes(photo);
    const std::vector<LabeledValue> entries = {{0, "home", inText}, {1, "work", kept[3]}};
    const std::span<const LabeledValue> keptEntries = storage.keepEntries(entries);

    for (size_t i = 0; i < originals.size(); ++i) ASSERT_EQ(kept[i], originals[i]) << i;
    EXPECT_TRUE(std::equal(photo.begin(), photo.end(), keptPhoto.begin(), keptPhoto.end()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(keptEntries.data()) % alignof(LabeledValue), 0u);
    ASSERT_EQ(keptEntries.size(), 2u);
    EXPECT_EQ(keptEntries[1].value, kept[3]);
    EXPECT_TRUE(storage.keep("").empty());
}

// A card whose texts come from every place: the file as it is, quoted-
// printable, a folded line, escapes, Latin-1, base64 (the photo).
std::string mixedCards() {
    return "BEGIN:VCARD\r\nVERSION:2.1\r\n"
           "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Jonas\r\n"
           "ORG;CHARSET=ISO-8859-1:Caf\xE9 Nord\r\n"
           "EMAIL;HOME:jonas@example.org\r\nTEL;CELL:+49 30 1234567\r\n"
           "END:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O\\;Brien;Pat\r\nFN:Pat O'Brien\r\n"
           "EMAIL;TYPE=work:pat@exa\r\n mple.org\r\n"
           "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoA\r\n"
           "END:VCARD\r\n";
}

void expectMixedPeople(const std::vector<ui::Person>& people) {
    ASSERT_EQ(people.size(), 2u);
    const ui::Person& jonas = people[0].lastName == "M\xC3\xBCller" ? people[0] : people[1];
    const ui::Person& pat = &jonas == &people[0] ? people[1] : people[0];
    EXPECT_EQ(jonas.firstName, "Jonas");
    EXPECT_EQ(jonas.organization, "Caf\xC3\xA9 Nord");
    EXPECT_EQ(jonas.emails.entries()[0].value, "jonas@example.org");
    EXPECT_EQ(jonas.emails.entries()[0].label, "home");
    EXPECT_EQ(jonas.phones.entries()[0].value, "+49 30 1234567");
    EXPECT_EQ(pat.lastName, "O;Brien");
    EXPECT_EQ(pat.emails.entries()[0].value, "pat@example.org");
    ASSERT_EQ(pat.imageData.size(), 9u);
    EXPECT_EQ(pat.imageData[0], 0x89);
}

TEST(PeopleStorage, PeopleOutliveTheTextTheyWereReadFromAndMovesOfTheReading) {
    auto text = std::make_unique<std::string>(mixedCards());
    ui::VCardReading first = ui::readVCards(*text);
    const core::Ref<ui::ContactsStore> store = ui::ContactsStore::storeWithVCardText(*text);
    text.reset();  // the caller's text is gone: both hold their own
    const ui::VCardReading moved = std::move(first);
    first = ui::VCardReading{};
    SCOPED_TRACE("the reading, moved");
    expectMixedPeople(moved.people);
    SCOPED_TRACE("the store");
    expectMixedPeople(store->people());
}

}  // namespace
