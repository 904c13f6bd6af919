// The contacts store: A–Z order by last name with accents folded and
// everything else under "#", the sections the picker shows, the file's
// place in the data folder, and a file that cannot be used (missing,
// oversize, a folder) giving an empty store with a logged reason; damaged
// cards logged with the file and line, capped; the sample address book the
// benchmark and the fuzz seeds use reads whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/people/ContactsStore.h"
#include "platform/ui/testing/SampleContacts.h"

namespace {

using core::Ref;
using ui::ContactsStore;

std::string namedCard(const std::string& n, const std::string& extra = "") {
    return "BEGIN:VCARD\nVERSION:3.0\nN:" + n + "\n" + extra + "END:VCARD\n";
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ContactsStore, SortsByLastNameFoldingAccentsWithOthersLast) {
    const std::string text = namedCard("Zola;\xC3\x89mile") + namedCard("Lee;Ann") +
                             namedCard("\xC3\x85ngstr\xC3\xB6m;Zo\xC3\xAB") +
                             namedCard(";;;;", "EMAIL:pat@example.org\n") +
                             namedCard("\xE6\x9D\x8E;\xE5\xB0\x8F\xE9\xBE\x99") + namedCard("adams;bob") +
                             namedCard(";Cher") + namedCard("Lee;Aaron") + namedCard("4th Street Garage;");
    const Ref<ContactsStore> store = ContactsStore::storeWithVCardText(text);
    std::vector<std::string> names;
    for (const ui::Person& p : store->people()) names.push_back(p.displayName());
    EXPECT_EQ(names,
              (std::vector<std::string>{"bob adams", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", "Cher", "Aaron Lee",
                                        "Ann Lee", "pat@example.org", "\xC3\x89mile Zola",
                                        "4th Street Garage", "\xE5\xB0\x8F\xE9\xBE\x99 \xE6\x9D\x8E"}));
    std::vector<std::string> sections;
    for (const ContactsStore::Section& s : store->sections())
        sections.push_back(s.title + std::to_string(s.first) + "+" + std::to_string(s.count));
    EXPECT_EQ(sections, (std::vector<std::string>{"A0+2", "C2+1", "L3+2", "P5+1", "Z6+1", "#7+2"}));
    // Record ids stay those of file order.
    ASSERT_NE(store->personWithRecordId(2), nullptr);
    EXPECT_EQ(store->personWithRecordId(2)->firstName, "Ann");
    EXPECT_EQ(store->personWithRecordId(99), nullptr);
}

// Keys that agree in their first eight bytes, in all of the 24 the sort
// holds beside each person, or in every byte (then file order decides).
TEST(ContactsStore, OrdersKeysThatShareTheirFirstBytes) {
    const std::string text = namedCard("Lee;Ann", "EMAIL:first@example.org\n") + namedCard("Kowalczyk;Jan") +
                             namedCard("Abernathy-Whitfield;Anne") +
                             namedCard("Lee;Ann", "EMAIL:second@example.org\n") +
                             namedCard("Kowalczewski;Adam") + namedCard("Kowalcz;Ola") +
                             namedCard("Abernathy-Whitfield;Annabel") + namedCard("Abernathy-Whitfield;Ann");
    const Ref<ContactsStore> store = ContactsStore::storeWithVCardText(text);
    std::vector<std::string> names;
    for (const ui::Person& p : store->people())
        names.push_back(p.displayName() +
                        (p.emails.empty() ? "" : " " + std::string(p.emails.entries()[0].value)));
    EXPECT_EQ(names, (std::vector<std::string>{"Ann Abernathy-Whitfield", "Annabel Abernathy-Whitfield",
                                               "Anne Abernathy-Whitfield", "Ola Kowalcz", "Adam Kowalczewski",
                                               "Jan Kowalczyk", "Ann Lee first@example.org",
                                               "Ann Lee second@example.org"}));
}

TEST(ContactsStore, ReadsTheContactsFileOfTheDataFolder) {
    core::testing::TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(ContactsStore::defaultPath(), dir.path() + "/varnotrek/contacts.vcf");
    std::filesystem::create_directories(dir.file("varnotrek"));
    writeText(ContactsStore::defaultPath(), namedCard("Lee;Ann", "EMAIL:ann@example.org\n"));
    const Ref<ContactsStore> store = ContactsStore::storeWithContentsOfFile(ContactsStore::defaultPath());
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(store->people().size(), 1u);
    EXPECT_EQ(store->source(), dir.path() + "/varnotrek/contacts.vcf");
    EXPECT_EQ(store->loadError(), "");
}

TEST(ContactsStore, AFileThatCannotBeUsedGivesAnEmptyStoreAndSaysWhy) {
    core::testing::TempDir dir;
    core::LogCapture log{"no contacts file at", "larger than 40 bytes", "is not a regular file"};
    EXPECT_TRUE(ContactsStore::storeWithContentsOfFile(dir.file("missing.vcf"))->people().empty());
    EXPECT_EQ(ContactsStore::storeWithContentsOfFile(dir.file("missing.vcf"))->loadError(), "");
    // A missing file is no error, but each store made says where it looked,
    // whatever another store of the process said before.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line.find("no contacts file at") != std::string::npos;
                            }),
              2);

    writeText(dir.file("big.vcf"), namedCard("Lee;Ann") + namedCard("Lee;Aaron"));
    const Ref<ContactsStore> big = ContactsStore::storeWithContentsOfFile(dir.file("big.vcf"), 40);
    EXPECT_TRUE(big->people().empty());
    EXPECT_NE(big->loadError().find("larger than 40 bytes"), std::string::npos) << big->loadError();
    EXPECT_TRUE(log.contains("larger than 40 bytes"));

    const Ref<ContactsStore> folder = ContactsStore::storeWithContentsOfFile(dir.path());
    EXPECT_TRUE(folder->people().empty());
    EXPECT_FALSE(folder->loadError().empty());
    EXPECT_TRUE(log.contains(dir.path() + " is not a regular file"));
}

TEST(ContactsStore, LogsProblemsWithFileAndLineUpToACap) {
    core::LogCapture log{"book.vcf"};
    std::string text = namedCard("Lee;Ann", "EMAIL:nobody\n");
    for (int i = 0; i < 30; ++i) text += "stray\n";
    const Ref<ContactsStore> store = ContactsStore::storeWithVCardText(text, "book.vcf");
    EXPECT_EQ(store->people().size(), 1u);
    EXPECT_EQ(store->problemCount(), 31u);
    EXPECT_TRUE(log.contains("book.vcf line 4: EMAIL: \"nobody\" is not an e-mail address"));
    EXPECT_TRUE(log.contains("book.vcf: 11 more problems"));
    size_t lines = 0;
    for (const std::string& line : log.lines()) lines += line.find("book.vcf") != std::string::npos;
    EXPECT_EQ(lines, ContactsStore::kMaxProblemsLogged + 1);
}

// Every version, folding, quoted-printable and photo of the generator reads
// without a problem, so the benchmark times a clean file and the seeds start
// from deep paths.
TEST(ContactsStore, TheSampleAddressBookReadsWhole) {
    const Ref<ContactsStore> store =
        ContactsStore::storeWithVCardText(ui::testing::sampleVCards(900), "sample");
    ASSERT_EQ(store->people().size(), 900u);
    EXPECT_EQ(store->problemCount(), 0u) << (store->problems().empty() ? "" : store->problems()[0].message);
    size_t photos = 0, emails = 0, phones = 0;
    for (const ui::Person& p : store->people()) {
        photos += p.hasImageData();
        emails += p.emails.count();
        phones += p.phones.count();
        EXPECT_FALSE(p.firstName.empty() || p.lastName.empty()) << p.recordId;
    }
    EXPECT_EQ(photos, 100u);
    EXPECT_EQ(emails, 1800u);  // one to three each
    EXPECT_EQ(phones, 1800u);
    EXPECT_EQ(store->people().front().displayName(), "Bob Adams");
    EXPECT_EQ(store->sections().back().title, "Z");  // Z with a dot above folds to z
}

}  // namespace
