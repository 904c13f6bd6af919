// The vCard reader over a table of cards as address books write them (2.1
// with quoted-printable and bare types, 3.0 with folded lines, 4.0 with
// links) and as they go wrong: each case says which people come out, what
// they hold, and which problems are reported (by line and words).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/testing/AllocFailure.h"
#include "platform/ui/people/VCardReader.h"

namespace {

using ui::PersonProperty;
using ui::VCardReading;

// "a,b" for the labels or values of a multi-value.
std::string joined(const ui::MultiValue& values, bool labels) {
    // Entries are joined in stored order. The comma goes in once out already holds something, so
    // no entries give "" and a single entry gives just its text, which lets one comparison check
    // values, count and order together.
    std::string out;
    for (const ui::LabeledValue& entry : values.entries()) {
        if (!out.empty()) out += ",";
        out += labels ? entry.label : entry.value;
    }
    return out;
}

// The smallest valid PNG signature plus a byte, and the same as base64.
const std::string kPngBase64 = "iVBORw0KGgoA";  // 89 50 4E 47 0D 0A 1A 0A 00

// One row of the table. It is filled as an aggregate, so a row that needs no special limits simply
// ends after its problems. TableOfCards demands the exact number of people and of problems, so a
// new row has to list every problem its text causes.
struct Case {
    const char* name;
    std::string text;
    size_t people;
    // May be null when the counts and problems say enough. It runs after the number of people has
    // been asserted, so it may index r.people up to that number.
    std::function<void(const VCardReading&)> check;
    std::vector<std::pair<size_t, std::string>> problems;  // line, words in the message
    ui::VCardLimits limits = {};
};

std::string versionedCard(const std::string& body, const char* version = "3.0") {
    return std::string("BEGIN:VCARD\r\nVERSION:") + version + "\r\n" + body + "END:VCARD\r\n";
}

// Starts from the default limits and lets the row change just the ones it is about, so a row stays
// readable and the other limits keep their normal values.
ui::VCardLimits limitsWith(std::function<void(ui::VCardLimits&)> change) {
    ui::VCardLimits limits;
    change(limits);
    return limits;
}

// The table is built the first time a test asks for it and then shared by reference. By then
// kPngBase64, a namespace-scope string that several rows add to their text, has been constructed.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"several e-mails and phones with labels and identifiers",
         versionedCard("N:Lee;Ann;;;\r\nFN:Ann Lee\r\nEMAIL;TYPE=home:ann@example.org\r\n"
                       "EMAIL;TYPE=work,pref:ann.lee@work.example\r\nTEL;TYPE=cell:+44 20 7946 0958\r\n"
                       "TEL;TYPE=work;TYPE=fax:020 7946 0000\r\nTEL:555-0100\r\n"),
         1,
         [](const VCardReading& r) {
             // The count of people was asserted before this runs, so the first person exists.
             const ui::Person& p = r.people[0];
             EXPECT_EQ(p.recordId, 1);
             EXPECT_EQ(p.firstName, "Ann");
             EXPECT_EQ(p.lastName, "Lee");
             EXPECT_EQ(joined(p.emails, false), "ann@example.org,ann.lee@work.example");
             // Of the types "work,pref" just work shows as a label; pref adds nothing to it.
             EXPECT_EQ(joined(p.emails, true), "home,work");
             // Types are turned into the store's own labels: cell becomes "mobile", work and fax
             // given as two TYPE parameters combine to "work fax", and a number without any type
             // is "other".
             EXPECT_EQ(joined(p.phones, true), "mobile,work fax,other");
             // Identifiers count from 0 in the order of the lines, so the third phone has 2 and 3
             // finds nothing. The assertion comes first because the next line dereferences the
             // entry.
             ASSERT_NE(p.phones.entryWithIdentifier(2), nullptr);
             EXPECT_EQ(p.phones.entryWithIdentifier(2)->value, "555-0100");
             EXPECT_EQ(p.phones.entryWithIdentifier(3), nullptr);
         },
         {}},
        {"folded lines, LF or CRLF, a space or a tab",
         "BEGIN:VCARD\nVERSION:3.0\nN:Okonkwo-Bramwell;Chi\r\n\tdi;;;\nEMAIL:chidi.okonkwo@exam\n ple.org\n"
         "TEL;TYPE=\n home:+1 555\n  0101\nEND:VCARD\n",
         1,
         [](const VCardReading& r) {
             // Unfolding removes the line break and the one blank after it, a tab here, so "Chi"
             // and "di" join without a gap.
             EXPECT_EQ(r.people[0].firstName, "Chidi");
             EXPECT_EQ(r.people[0].emails.entries()[0].value, "chidi.okonkwo@example.org");
             // Of the two spaces that begin the continuation line just the first belongs to the
             // fold. The second is part of the number, which is why "+1 555" and "0101" stay
             // apart.
             EXPECT_EQ(r.people[0].phones.entries()[0].value, "+1 555 0101");
             // This fold sits inside a parameter, right after "TYPE=", so the label is right only
             // if lines are unfolded before parameters are read.
             EXPECT_EQ(r.people[0].phones.entries()[0].label, "home");
         },
         {}},
        {"2.1: quoted-printable in Latin-1 and UTF-8 with a soft break, bare types",
         versionedCard("N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
                       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen =\r\nM=C3=BCller\r\n"
                       "ORG;CHARSET=UTF-8;QUOTED-PRINTABLE:Stra=C3=9Fenbau =3D Gmb=\r\nH\r\n"
                       "TEL;HOME;VOICE:555-0100\r\nTEL;WORK;FAX:555-0199\r\nEMAIL;INTERNET:jm@example.de\r\n",
                       "2.1"),
         1,
         [](const VCardReading& r) {
             const ui::Person& p = r.people[0];
             // =FC is the byte 0xFC, which is ü in Latin-1 and comes out as the two UTF-8 bytes C3
             // BC. The charset is applied after the quoted-printable decoding, and the value is
             // split at ';' into family and given name.
             EXPECT_EQ(p.lastName, "M\xC3\xBCller");
             EXPECT_EQ(p.firstName, "J\xC3\xBCrgen");
             // QUOTED-PRINTABLE stands here without "ENCODING=", as 2.1 cards may write it. =3D
             // gives a plain '=', and the '=' at the end of the line is a soft break that joins
             // "Gmb" and "H". The literal is in two pieces because the 'e' after \x9F would
             // otherwise be read as another hex digit.
             EXPECT_EQ(p.organization,
                       "Stra\xC3\x9F"
                       "enbau = GmbH");
             EXPECT_EQ(joined(p.phones, true), "home,work fax");
             // INTERNET says what kind of address it is, not whose, so it gives no label and the
             // entry falls back to "other".
             EXPECT_EQ(joined(p.emails, true), "other");
         },
         {}},
        {"Windows-1252 text and a byte that code page lacks",
         versionedCard("N;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:=80uro=96Shop;Eve\r\n"
                       "ORG;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Bad=81Byte\r\n"),
         1,
         [](const VCardReading& r) {
             // In Windows-1252 the byte 0x80 is the euro sign and 0x96 an en dash, while in
             // Latin-1 both are control codes. The expected bytes are their three-byte UTF-8
             // forms.
             EXPECT_EQ(r.people[0].lastName,
                       "\xE2\x82\xAC"
                       "uro\xE2\x80\x93Shop");
             // 0x81 has no character in Windows-1252. The whole organisation is dropped, not just
             // the byte, while the person and the name stay.
             EXPECT_EQ(r.people[0].organization, "");
         },
         {{4, "ORG: bytes that are not WINDOWS-1252"}}},
        {"4.0: links for e-mail and phone, a photo as a data link, FN alone names the person",
         versionedCard("FN:Dana Whitfield\r\nEMAIL;TYPE=\"work,voice\":mailto:dana@example.com\r\n"
                       "TEL;VALUE=uri;TYPE=cell:tel:+1-555-555-0100;ext=12\r\n"
                       "PHOTO:data:image/png;base64," +
                           kPngBase64 + "\r\n",
                       "4.0"),
         1,
         [](const VCardReading& r) {
             const ui::Person& p = r.people[0];
             // Without an N property the full name is not split: all of it becomes the first name
             // and the last name stays empty.
             EXPECT_EQ(p.firstName, "Dana Whitfield");
             EXPECT_EQ(p.lastName, "");
             EXPECT_EQ(p.emails.entries()[0].value, "dana@example.com");
             // The quotes around "work,voice" are removed and the list is split at the comma, so
             // work is found in it.
             EXPECT_EQ(p.emails.entries()[0].label, "work");
             // The "tel:" scheme goes but the extension stays, since without it the number would
             // reach a different phone.
             EXPECT_EQ(p.phones.entries()[0].value, "+1-555-555-0100;ext=12");
             // Twelve base64 characters without padding decode to nine bytes: the eight of the PNG
             // signature and one more.
             EXPECT_EQ(p.imageData.size(), 9u);
         },
         {}},
        {"lines ending in CR CR LF, as a phone's export writes them, folded and with a soft break",
         "BEGIN:VCARD\r\r\nVERSION:2.1\r\r\nN:Tanaka;Hiro\r\r\n shi\r\r\nTEL;CELL:+81 90 5550 1234\r\r\n"
         "ORG;ENCODING=QUOTED-PRINTABLE:Harbour =\r\r\nDesign\r\r\nEND:VCARD\r\r\n"
         "BEGIN:VCARD\r\r\r\nVERSION:3.0\r\r\nN:Wu;Sam\r\r\nEND:VCARD\r\r\n",
         2,
         [](const VCardReading& r) {
             // However many CRs stand before the LF, they belong to the line's end. If one were
             // left over, "Hiro" and "shi" would be joined with a control character between them.
             EXPECT_EQ(r.people[0].firstName, "Hiroshi");
             // The soft break has to be recognised before CR CR LF too. The space in front of the
             // '=' is part of the value and keeps the two words apart.
             EXPECT_EQ(r.people[0].organization, "Harbour Design");
             EXPECT_EQ(joined(r.people[0].phones, false), "+81 90 5550 1234");
             EXPECT_EQ(r.people[1].lastName, "Wu");
         },
         {}},
        {"a UTF-8 byte-order mark before the first card",
         "\xEF\xBB\xBF" + versionedCard("N:Lee;Ann\r\n") + versionedCard("N:Kim;Lee\r\n"),
         2,
         [](const VCardReading& r) { EXPECT_EQ(r.people[0].lastName, "Lee"); },
         {}},
        {"a blank FN: N, else the organisation, else the first e-mail or phone names the person",
         versionedCard("FN: \r\nN:Lee;Ann;;;\r\n") + versionedCard("FN: \r\nN:;;;;\r\nORG:Harbour\r\n") +
             versionedCard("N:;;;;\r\nFN:  \r\nEMAIL:kim@example.org\r\nTEL:555-0100\r\n") +
             versionedCard("FN;ENCODING=QUOTED-PRINTABLE:=20=20\r\nTEL:555-0199\r\n", "2.1"),
         4,
         [](const VCardReading& r) {
             // Each card reaches one step further down: the name from N, the organisation, the
             // e-mail, the phone. The third card has both an e-mail and a phone, which shows that
             // the e-mail goes first. The last one's FN is blank only after decoding, as =20=20 is
             // two spaces.
             const char* const shown[] = {"Ann Lee", "Harbour", "kim@example.org", "555-0199"};
             for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.people[i].displayName(), shown[i]) << i;
             // The e-mail stands in for display alone; it does not become part of the person's
             // name.
             EXPECT_EQ(r.people[2].fullName(), "");
         },
         {}},
        {"escapes, groups, quoted parameters, unknown properties",
         versionedCard("N:O\\;Brien;Pat;;;\r\nORG:Acme\\, "
                       "Inc.;Sales\r\nitem1.EMAIL;type=INTERNET;type=pref:pat@example.org\r\n"
                       "item1.X-ABLabel:_$!<Other>!$_\r\nNOTE;X-PARAM=\"a;b:c\":line\\none\r\nADR;TYPE=home:;"
                       ";1 Road;;;;\r\n"),
         1,
         [](const VCardReading& r) {
             // The backslash keeps this ';' from ending the family name, so splitting has to come
             // before the escapes are removed.
             EXPECT_EQ(r.people[0].lastName, "O;Brien");
             // The organisation is the first component of ORG, so ";Sales" is left out, while the
             // escaped comma becomes a plain one.
             EXPECT_EQ(r.people[0].organization, "Acme, Inc.");
             // The group "item1." in front of EMAIL is passed over to find the name, and parameter
             // names are matched in lower case too.
             EXPECT_EQ(r.people[0].emails.entries()[0].value, "pat@example.org");
         },
         {}},
        {"family and given names both escaped; a refused given name keeps neither part",
         versionedCard("N:O\\;Brien;Pat\\,Jo;;;\r\n") +
             versionedCard("FN:Stand In\r\nN:Short;Tab\\nbed;;;\r\n"),
         2,
         [](const VCardReading& r) {
             EXPECT_EQ(r.people[0].lastName, "O;Brien");
             EXPECT_EQ(r.people[0].firstName, "Pat,Jo");
             // "Short" is fine by itself, but the given name "Tab\nbed" decodes to text with a
             // newline. N is taken whole or not at all, so the full name fills the first name; a
             // family name from N beside a first name from FN would be a mixture.
             EXPECT_EQ(r.people[1].lastName, "");
             EXPECT_EQ(r.people[1].firstName, "Stand In");
         },
         {{8, "N: holds a control character"}}},
        {"UTF-8 checked past long plain runs: a letter across an eight-byte step, a stray byte after nine",
         versionedCard("N:Abcdefg\xC3\xA9hijklmnop;Zo\xC3\xAB\r\nEMAIL:abcdefghi\xFFjk@example.org\r\n"
                       "EMAIL:abcdefghijklmnopqrstuvw@example.org\xC3\r\n"),
         1,
         [](const VCardReading& r) {
             // The seven letters "Abcdefg" put C3 at place 7 and A9 at place 8 of the value, so a
             // check that looked at each eight-byte step by itself would see half a letter in
             // both.
             EXPECT_EQ(r.people[0].lastName, "Abcdefg\xC3\xA9hijklmnop");
             EXPECT_EQ(r.people[0].firstName, "Zo\xC3\xAB");
             // The first address has FF at place 9, a byte UTF-8 does not use at all. The second
             // ends in C3, which promises another byte that does not come. Both are refused.
             EXPECT_TRUE(r.people[0].emails.empty());
         },
         {{4, "bytes that are not UTF-8"}, {5, "bytes that are not UTF-8"}}},
        {"bad photos: not base64, a link, not a picture; the person stays",
         versionedCard("N:One;Photo\r\nPHOTO;ENCODING=b;TYPE=JPEG:!!!notbase64\r\n") +
             versionedCard("N:Two;Photo\r\nPHOTO;VALUE=uri:http://example.org/me.jpg\r\n") +
             versionedCard("N:Three;Photo\r\nPHOTO;ENCODING=BASE64;TYPE=GIF:R0lGODlhAQABAAAAACw=\r\n") +
             versionedCard("N:Four;Photo\r\nPHOTO;ENCODING=b:" + kPngBase64 + "\r\nPHOTO;ENCODING=b:!!!\r\n"),
         4,
         [](const VCardReading& r) {
             // A refused photo costs the picture and one problem, not the card. The http link is
             // reported and not followed, and the GIF decodes properly but is not one of the two
             // accepted formats.
             for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.people[size_t(i)].hasImageData()) << i;
             EXPECT_TRUE(r.people[3].hasImageData());  // the first photo counts, the second is not read
         },
         {{4, "PHOTO: bad base64"}, {9, "never fetched"}, {14, "not a PNG or JPEG"}}},
        {"an oversize photo and an oversize name",
         versionedCard("N:Aaaaaaaaaaaa;Bo\r\nFN:Bo\r\nPHOTO;ENCODING=b:" + kPngBase64 + kPngBase64 + "\r\n"),
         1,
         [](const VCardReading& r) {
             // The name is 15 bytes long, the ';' included, against a limit of 10, so it is
             // refused and not cut short.
             EXPECT_EQ(r.people[0].lastName, "");
             EXPECT_EQ(r.people[0].firstName, "Bo");
             // Two copies of the nine-byte picture, 24 base64 characters, decode to 18 bytes, over
             // the limit of 12 set for this row.
             EXPECT_FALSE(r.people[0].hasImageData());
         },
         {{3, "N: longer than 10 bytes"}, {5, "PHOTO: larger than 12 bytes"}},
         limitsWith([](ui::VCardLimits& l) {
             l.maxTextBytes = 10;
             l.maxPhotoBytes = 12;
         })},
        {"a refused full name or organisation is not kept (the full name then stands in for no name)",
         versionedCard("FN:Bartholomew\r\nORG:Tab\\nCo\r\nEMAIL:b@x.org\r\n") +
             versionedCard("FN:Bo\r\nFN:Bartholomew\r\n"),
         2,
         [](const VCardReading& r) {
             // "Bartholomew" is 11 bytes, one over the limit. With no N in the card there is
             // nothing else to fill the name, so displayName() goes on past the organisation,
             // refused as well, to the e-mail.
             EXPECT_EQ(r.people[0].firstName, "");
             EXPECT_EQ(r.people[0].organization, "");
             EXPECT_EQ(r.people[0].displayName(), "b@x.org");
             // The refused second FN does not wipe out the first, which was already accepted.
             EXPECT_EQ(r.people[1].firstName, "Bo");
         },
         {{3, "FN: longer than 10 bytes"},
          {4, "ORG: holds a control character"},
          {10, "FN: longer than 10 bytes"}},
         limitsWith([](ui::VCardLimits& l) { l.maxTextBytes = 10; })},
        {"values refused one by one: not an address, not a number, a control character, a charset",
         versionedCard(
             "N:Kim;Lee\r\nEMAIL:not-an-address\r\nEMAIL:a\\nb@example.org\r\nEMAIL:ok@example.org\r\n"
             "TEL:call me\r\nTEL:+82 2 555\xC2\xA0"
             "0100\r\nFN;CHARSET=SHIFT_JIS:x\r\nTEL:010-555-0100\r\n"
             "EMAIL:\xC3(@example.org\r\n"),
         1,
         [](const VCardReading& r) {
             // Each bad value is dropped and reported alone. The last one has C3 followed by '(',
             // which cannot continue a UTF-8 letter, so it fails as text before anyone asks
             // whether it is an address.
             EXPECT_EQ(joined(r.people[0].emails, false), "ok@example.org");
             // The second number holds a no-break space, C2 A0, which is not accepted as a
             // separator the way a plain space is.
             EXPECT_EQ(joined(r.people[0].phones, false), "010-555-0100");
             // This is the third EMAIL line, yet its identifier is 0: refused values use up no
             // identifiers.
             EXPECT_EQ(r.people[0].emails.entries()[0].identifier, 0);
         },
         {{4, "not an e-mail address"},
          {5, "control character"},
          {7, "not a phone number"},
          {8, "not a phone number"},
          {9, "charset SHIFT_JIS is not supported"},
          {11, "bytes that are not UTF-8"}}},
        {"too many values",
         versionedCard("N:Many;Mo\r\nEMAIL:a@x.org\r\nEMAIL:b@x.org\r\nEMAIL:c@x.org\r\n"),
         1,
         [](const VCardReading& r) { EXPECT_EQ(joined(r.people[0].emails, false), "a@x.org,b@x.org"); },
         {{6, "more than 2 values"}},
         limitsWith([](ui::VCardLimits& l) { l.maxValuesPerProperty = 2; })},
        {"a malformed line skips its card, the next card is read with its own record id",
         versionedCard("N:Bad;Card\r\nthis line has no colon\r\nEMAIL:bad@example.org\r\n") +
             versionedCard("N:Good;Card\r\nEMAIL:good@example.org\r\n"),
         1,
         [](const VCardReading& r) {
             // The malformed line discards the card from its beginning, the name already read
             // included, and the rest of that card is skipped without further problems.
             EXPECT_EQ(r.people[0].lastName, "Good");
             // Record ids are given to people who are kept, so the discarded card leaves no gap.
             EXPECT_EQ(r.people[0].recordId, 1);
         },
         {{4, "not a property line"}}},
        {"unsupported version, BEGIN inside a card, END of something else, the text ends in a card",
         versionedCard("N:Future;Card\r\n", "5.0") +
             "BEGIN:VCARD\r\nN:Open;Card\r\nBEGIN:VCARD\r\nN:Inner;Card\r\n" + "END:VCARD\r\n" +
             versionedCard("N:Odd;End\r\nEND:VCALENDAR\r\n") + "BEGIN:VCARD\r\nN:Never;Closed\r\n",
         1,
         [](const VCardReading& r) { EXPECT_EQ(r.people[0].lastName, "Inner"); },
         {{2, "version 5.0 is not supported"},
          {5, "no END:VCARD"},
          {13, "END:VCALENDAR inside a card"},
          {15, "ends inside the card"}}},
        {"text outside cards; blank lines are fine",
         "\r\n\r\nhello\r\n" + versionedCard("N:After;Text\r\n") + "\r\n",
         1,
         nullptr,
         {{3, "text outside a card"}}},
        {"the people cap",
         versionedCard("N:A;One\r\n") + versionedCard("N:B;Two\r\n") + versionedCard("N:C;Three\r\n"),
         2,
         [](const VCardReading& r) { EXPECT_EQ(r.people[1].lastName, "B"); },
         {{9, "more than 2 people"}},
         limitsWith([](ui::VCardLimits& l) { l.maxPeople = 2; })},
        {"empty text", "", 0, nullptr, {}},
        {"a folded quoted-printable line that goes on over a long soft break",
         versionedCard("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BC\r\n ller;Jo=\r\n" +
                           std::string(300, 'n') + "as\r\nEMAIL:j@example.de\r\n",
                       "2.1"),
         1,
         [](const VCardReading& r) {
             // Here the quoted-printable value is folded in the ordinary way, so the break and the
             // blank go, and =C3=BC followed by "ller" gives the name.
             EXPECT_EQ(r.people[0].lastName, "M\xC3\xBCller");
             // The '=' after "Jo" is a soft break, and the next line, which has no leading blank,
             // still belongs to the value. Its 302 characters have to arrive complete.
             EXPECT_EQ(r.people[0].firstName, "Jo" + std::string(300, 'n') + "as");
             EXPECT_EQ(joined(r.people[0].emails, false), "j@example.de");
         },
         {}},
        {"a name and an organisation ending in a lone backslash",
         versionedCard("N:Lee\\\r\nORG:Harbour\\\r\n") + versionedCard("N:Kim;Lee\\\r\n"),
         2,
         [](const VCardReading& r) {
             // A backslash with nothing after it escapes nothing and is kept as it is. Taking the
             // byte behind it would run past the value's end.
             EXPECT_EQ(r.people[0].lastName, "Lee\\");
             EXPECT_EQ(r.people[0].organization, "Harbour\\");
             EXPECT_EQ(r.people[1].firstName, "Lee\\");
         },
         {}},
        {"a quoted-printable value cut short and a soft break at the very end",
         versionedCard("N;ENCODING=QUOTED-PRINTABLE:Half=4\r\nFN:Half\r\n") +
             "BEGIN:VCARD\r\nN;ENCODING=QUOTED-PRINTABLE:Soft=",
         1,
         [](const VCardReading& r) { EXPECT_EQ(r.people[0].firstName, "Half"); },
         {{3, "bad quoted-printable"}, {7, "bad quoted-printable"}, {6, "ends inside the card"}}},
        {"lines folded anywhere: in a name, in quoted parameters before the colon, in BEGIN and END",
         "BEG\n IN:VCARD\nVERSION:3.0\nN:Fold;Ed\nEMA\n IL;TYPE=ho\n me:ed@exam\n ple.org\n"
         "NOTE;X-Q=\"a\n :b\":c\nX-NOTE\n :text\nEN\n D:VCARD\n",
         1,
         [](const VCardReading& r) {
             // This card is found only if "BEG" and "IN:VCARD" are joined before BEGIN is looked
             // for. END is folded too; if it were missed, the text would end inside the card.
             EXPECT_EQ(r.people[0].lastName, "Fold");
             EXPECT_EQ(joined(r.people[0].emails, false), "ed@example.org");
             // The label comes from "TYPE=ho" and "me", so the end of the parameters must be
             // sought across the fold.
             EXPECT_EQ(joined(r.people[0].emails, true), "home");
         },
         {}},
        {"a skipped property's quoted-printable soft break, after a fold, takes the next line with it",
         versionedCard("N:Soft;Sam\r\nNOTE;ENCODING=QUOTED-PRINTABLE:one=\r\n two=\r\n"
                       "EMAIL:hidden@example.org\r\nEMAIL:seen@example.org\r\n",
                       "2.1"),
         1,
         [](const VCardReading& r) { EXPECT_EQ(joined(r.people[0].emails, false), "seen@example.org"); },
         {}},
    };
    return table;
}

// Reads each row's text under the row's limits and compares what came out in a fixed order: the
// number of people first, then the row's own check, then the problems one by one.
TEST(VCardReader, TableOfCards) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const VCardReading reading = ui::readVCards(c.text, c.limits);
        // Has to be fatal and come before the check, because the checks index people without
        // testing. A failure here ends the whole test, so the rows after it are not tried.
        ASSERT_EQ(reading.people.size(), c.people);
        if (c.check) c.check(reading);
        // Fatal for the same reason: the loop below indexes both lists by the row's length. As
        // problemCount must equal that length too, a row cannot cause more problems than the
        // limits let the reader keep.
        ASSERT_EQ(reading.problems.size(), c.problems.size());
        EXPECT_EQ(reading.problemCount, c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(reading.problems[i].line, c.problems[i].first) << reading.problems[i].message;
            // Only some words of the message are asked for, so the rest of its wording may change
            // without touching the table.
            EXPECT_NE(reading.problems[i].message.find(c.problems[i].second), std::string::npos)
                << reading.problems[i].message;
        }
    }
}

// A byte put into a family name, and what reading it gives.
struct ByteCase {
    // Put into the card as written, so a case can be an escape: "\\n" is a backslash and an n,
    // which becomes a newline only when the reader decodes it. As a C string it cannot hold a NUL.
    const char* bytes;
    const char* problem;  // words of the problem; null: the name is kept with `kept` in it
    const char* kept;
};

// A refused byte is found wherever it sits in a value (each place of an
// eight-byte step, and the short end), and an allowed one never refuses it.
TEST(VCardReader, ChecksEveryByteOfAValueWhereverItSits) {
    // The '=' is allowed because these cards declare no quoted-printable encoding, so it starts
    // nothing and is an ordinary character.
    const ByteCase byteCases[] = {
        {"\t", "control character", nullptr},
        {"\x01", "control character", nullptr},
        {"\x7F", "control character", nullptr},
        {"\\n", "control character", nullptr},
        {"\xFF", "bytes that are not UTF-8", nullptr},
        {"\xC3", "bytes that are not UTF-8", nullptr},
        {"\xC3\xA9", nullptr, "\xC3\xA9"},
        {"\\,", nullptr, ","},
        {" ", nullptr, " "},
        {"=", nullptr, "="},
    };
    for (const ByteCase& c : byteCases) {
        // Eighteen places: each one of two eight-byte steps and two beyond them.
        for (size_t offset = 0; offset <= 17; ++offset) {
            SCOPED_TRACE(std::string(c.bytes) + " at " + std::to_string(offset));
            // The letters around the bytes add up to 17 at each offset, so the value keeps its
            // length while the bytes move through it. Offset 3, for example, gives three a's, the
            // bytes and fourteen b's.
            const std::string family = std::string(offset, 'a') + c.bytes + std::string(17 - offset, 'b');
            // The full name gives the card a name to fall back on. When N is refused there is
            // still one person, and "Stand In" as first name shows that "Given" went with the rest
            // of N.
            const VCardReading r = ui::readVCards(versionedCard("FN:Stand In\r\nN:" + family + ";Given\r\n"));
            ASSERT_EQ(r.people.size(), 1u);
            if (c.problem) {
                EXPECT_EQ(r.people[0].lastName, "");
                EXPECT_EQ(r.people[0].firstName, "Stand In");
                ASSERT_EQ(r.problems.size(), 1u);
                EXPECT_NE(r.problems[0].message.find(c.problem), std::string::npos) << r.problems[0].message;
            } else {
                // kept may differ from bytes: the escape "\\," comes back as a bare comma.
                EXPECT_EQ(r.people[0].lastName,
                          std::string(offset, 'a') + c.kept + std::string(17 - offset, 'b'));
                EXPECT_TRUE(r.problems.empty());
            }
        }
    }
    // An e-mail address with a blank inside, wherever it is.
    for (size_t offset = 1; offset <= 17; ++offset) {
        SCOPED_TRACE(offset);
        // The offset starts at 1 since a blank in front of the address would be trimmed and the
        // address accepted. At 17 the blank stands right before the '@', which is still inside.
        const std::string address = std::string(offset, 'a') + " " + std::string(17 - offset, 'b') + "@x.org";
        const VCardReading r = ui::readVCards(versionedCard("N:Mail;Ann\r\nEMAIL:" + address + "\r\n"));
        ASSERT_EQ(r.people.size(), 1u);
        EXPECT_TRUE(r.people[0].emails.empty());
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].message.find("not an e-mail address"), std::string::npos);
    }
}

// The same for values of every length, the byte at every place: short
// values are summarised a byte at a time, longer ones sixteen bytes at a
// time with the last piece overlapping the one before (or, under sixteen,
// the first and last eight bytes overlapping).
TEST(VCardReader, ChecksEveryByteOfValuesOfEveryLength) {
    const ByteCase byteCases[] = {
        {"\t", "control character", nullptr},
        {"\x1F", "control character", nullptr},
        {"\x7F", "control character", nullptr},
        {"\xFF", "bytes that are not UTF-8", nullptr},
        {"\xC3\xA9", nullptr, "\xC3\xA9"},
        {"\\,", nullptr, ","},
        {" ", nullptr, " "},
        {"~", nullptr, "~"},
    };
    for (const ByteCase& c : byteCases) {
        // The length counts the bytes under test as one place, so a two-byte case makes a value
        // one longer. Going up to 40 covers values of more than two sixteen-byte pieces along with
        // the short ones.
        for (size_t length = 1; length <= 40; ++length) {
            for (size_t offset = 0; offset < length; ++offset) {
                SCOPED_TRACE(std::string(c.bytes) + " at " + std::to_string(offset) + " of " +
                             std::to_string(length));
                const std::string before(offset, 'a'), after(length - 1 - offset, 'b');
                const VCardReading r =
                    ui::readVCards(versionedCard("FN:Stand In\r\nN:" + before + c.bytes + after + "\r\n"));
                ASSERT_EQ(r.people.size(), 1u);
                if (c.problem) {
                    EXPECT_EQ(r.people[0].lastName, "");
                    ASSERT_EQ(r.problems.size(), 1u);
                    EXPECT_NE(r.problems[0].message.find(c.problem), std::string::npos)
                        << r.problems[0].message;
                } else {
                    // This also holds for a blank at either end: a name keeps its outer blanks,
                    // unlike an address or a number, whose blanks are trimmed.
                    EXPECT_EQ(r.people[0].lastName, before + c.kept + after);
                    EXPECT_TRUE(r.problems.empty());
                }
            }
        }
    }
    // Addresses of every length: an '@' or a blank is seen wherever it is.
    for (size_t length = 3; length <= 40; ++length) {
        // The '@' is put neither first nor last, since an address needs something on both sides of
        // it.
        for (size_t offset = 1; offset + 1 < length; ++offset) {
            SCOPED_TRACE(std::to_string(offset) + " of " + std::to_string(length));
            std::string address(length, 'a');
            address[offset] = '@';
            std::string blank = address;
            // The blank goes to place 1, or to place 2 if the '@' is already there, so that it
            // does not overwrite the '@'. In the shortest case "a@a" becomes "a@ ", which trims to
            // "a@" and is refused for having nothing after the '@'.
            blank[offset == 1 ? 2 : 1] = ' ';
            const std::string noAt(length, 'a');
            const VCardReading r = ui::readVCards(versionedCard(
                "N:Mail;Ann\r\nEMAIL:" + address + "\r\nEMAIL:" + blank + "\r\nEMAIL:" + noAt + "\r\n"));
            ASSERT_EQ(r.people.size(), 1u);
            EXPECT_EQ(joined(r.people[0].emails, false), address);
            // One problem for the address with the blank and one for the text without an '@'; the
            // good address adds none.
            EXPECT_EQ(r.problems.size(), 2u);
        }
    }
}

// A property's name is found wherever its end falls in the eight-byte
// steps the reader takes: after groups of every length (with dots that are
// not the last), before parameters or the value, in lines shorter than a
// step, and a long unknown name skipped the same way.
TEST(VCardReader, FindsANameWhereverItEnds) {
    for (size_t group = 0; group <= 17; ++group) {
        for (const char* prefix : {"", "a.b."}) {
            // With group 3 and the prefix, each property starts with "a.b.ggg.", and the name
            // begins after the last dot. With group 0 there is no prefix either, so both passes
            // read ungrouped lines.
            const std::string grouped = group == 0 ? "" : prefix + std::string(group, 'g') + ".";
            SCOPED_TRACE("group \"" + grouped + "\"");
            // The long unknown property carries a value that looks like an address, so if its name
            // were misread it would show up among the e-mails. Without a group, "TEL:5" is a line
            // of five bytes, shorter than one step.
            const VCardReading r = ui::readVCards(versionedCard(
                grouped + "N:L;F\r\n" + grouped + "X-A-LONG-NAME-OF-NO-USE;TYPE=HOME:x@y.org\r\n" + grouped +
                "EMAIL;TYPE=WORK:w@x.org\r\n" + grouped + "EMAIL:a@b\r\n" + grouped + "TEL:5\r\n"));
            ASSERT_EQ(r.people.size(), 1u);
            EXPECT_EQ(r.people[0].lastName, "L");
            EXPECT_EQ(joined(r.people[0].emails, false), "w@x.org,a@b");
            EXPECT_EQ(joined(r.people[0].emails, true), "work,other");
            EXPECT_EQ(joined(r.people[0].phones, false), "5");
            EXPECT_TRUE(r.problems.empty());
        }
    }
}

// A structured name split wherever its ';' sits within and after the
// eight-byte steps of the search, with and without a backslash elsewhere in
// the value (which takes the byte-by-byte walk), and an organisation's
// first component likewise; a name without ';' is all family name.
TEST(VCardReader, SplitsANameWhereverItsSemicolonSits) {
    // Length 0 is an empty family name with the ';' first, and 20 puts the ';' beyond two
    // eight-byte steps.
    for (size_t length = 0; length <= 20; ++length) {
        const std::string family(length, 'f');
        for (const bool escaped : {false, true}) {
            const std::string given = escaped ? "Gi\\,ven" : "Given";
            SCOPED_TRACE(std::to_string(length) + (escaped ? " bytes, escape after" : " bytes"));
            // The first card has all separators and the second none. Both have a full name, which
            // must show up only where N gives no name at all.
            const VCardReading r = ui::readVCards(
                versionedCard("N:" + family + ";" + given + ";;;\r\nORG:" + family + ";Dept\r\nFN:Full\r\n") +
                versionedCard("N:" + family + "\r\nFN:Full\r\n"));
            ASSERT_EQ(r.people.size(), 2u);
            EXPECT_EQ(r.people[0].lastName, family);
            EXPECT_EQ(r.people[0].firstName, escaped ? "Gi,ven" : "Given");
            // With length 0 the organisation stays empty; "Dept", the second component, does not
            // move up into its place.
            EXPECT_EQ(r.people[0].organization, family);
            EXPECT_EQ(r.people[1].lastName, family);
            // Without a ';' there is no given name, so the first name is empty. When N is empty
            // altogether, the full name takes over.
            EXPECT_EQ(r.people[1].firstName, length == 0 ? "Full" : "");
            EXPECT_TRUE(r.problems.empty());
        }
    }
}

// An address or a number is judged by its own bytes only: not by a link's
// scheme, a tel: link's parameters or the blanks trimmed around it, though
// the reader summarises the whole value. A tel: link's number keeps its
// extension (when that is a number) and drops its other parameters.
TEST(VCardReader, JudgesAddressesAndNumbersByTheirOwnBytes) {
    struct ValueCase {
        const char* line;
        const char* kept;  // null: refused as not an address or not a number
    };
    // The rows come in near pairs. "EMAIL:\\@ann" is judged after its escape is removed, as "@ann"
    // with nothing before the '@'. "tel:5;EXT=x" loses an extension that is no number and keeps
    // the 5. In "a tel:5" the scheme is not at the start, so it is not taken off and the value
    // stays whole.
    const ValueCase valueCases[] = {
        {"EMAIL:ann@x.org", "ann@x.org"},
        {"EMAIL:@x.org", nullptr},
        {"EMAIL:ann@", nullptr},
        {"EMAIL:ann@@x", "ann@@x"},
        {"EMAIL:mailto:@x.org", nullptr},
        {"EMAIL:MAILTO:ann@x.org", "ann@x.org"},
        {"EMAIL: ann@x.org ", "ann@x.org"},
        {"EMAIL:ann @x.org", nullptr},
        {"EMAIL:ann.x.org", nullptr},
        {"EMAIL:\\@ann", nullptr},
        {"EMAIL:ann\\@x.org", "ann@x.org"},
        {"EMAIL:Ã©@x.org", "Ã©@x.org"},
        {"TEL:+1 555 0100", "+1 555 0100"},
        {"TEL:tel:+1-555-0100;ext=2", "+1-555-0100;ext=2"},
        {"TEL;VALUE=uri;TYPE=work:tel:+1-418-656-9254;ext=102", "+1-418-656-9254;ext=102"},
        {"TEL:tel:+1-555-0100;phone-context=example.com;ext=7;isub=1", "+1-555-0100;ext=7"},
        {"TEL:tel:+1-555-0100;ext=", "+1-555-0100"},
        {"TEL:tel:5;EXT=x;ext=Ã©", "5"},
        {"TEL:tel:call;ext=2", nullptr},
        {"TEL:tel:5;Ã©", "5"},
        {"TEL:555Ã©", nullptr},
        {"TEL:Ã©"
         "555",
         nullptr},
        {"TEL:none", nullptr},
        {"TEL:a tel:5", "a tel:5"},
    };
    for (const ValueCase& c : valueCases) {
        SCOPED_TRACE(c.line);
        const VCardReading r = ui::readVCards(versionedCard(std::string("N:Val;Ue\r\n") + c.line + "\r\n"));
        ASSERT_EQ(r.people.size(), 1u);
        // The first letter is enough to tell the two, as each row starts with EMAIL or TEL.
        const bool email = c.line[0] == 'E';
        const ui::MultiValue& values = email ? r.people[0].emails : r.people[0].phones;
        if (c.kept) {
            // The message after << is evaluated only when the expectation fails, and then there is
            // a first problem to index.
            EXPECT_TRUE(r.problems.empty()) << r.problems[0].message;
            EXPECT_EQ(joined(values, false), c.kept);
        } else {
            EXPECT_TRUE(values.empty());
            ASSERT_EQ(r.problems.size(), 1u);
            EXPECT_NE(r.problems[0].message.find(email ? "not an e-mail address" : "not a phone number"),
                      std::string::npos)
                << r.problems[0].message;
        }
    }
}

// A short plain value is taken as it is, anything else is decoded and
// checked: each value reads the same given plainly and given as
// quoted-printable (which is always decoded), right up to the length limit.
TEST(VCardReader, APlainValueReadsAsItsDecodedForm) {
    const std::string sixteen = "abcdefghij@x.org";
    // None of these holds an '='. The second read gives the same raw bytes under quoted-printable,
    // where an '=' would start an escape and the two readings would differ for a reason that is
    // not under test.
    const char* const values[] = {
        "ann@x.org",     " ann@x.org\t", "mailto:ann@x.org", "ann@x.org\\",
        "ann\\,b@x.org", "ann\t@x.org",  "ann\x7F@x.org",    "\xC3\xA9@x.org",
        "\xC3@x.org",    "ann x@x.org",  "+1 555 0100",      "tel:+1-5550;x",
        "555\\",         "\xC3\xA9 555", "call me",
    };
    std::vector<std::string> rows(std::begin(values), std::end(values));
    rows.push_back(sixteen);        // at the limit
    rows.push_back(sixteen + "x");  // one over
    rows.push_back(" " + sixteen);  // over only with the blank that is trimmed
    ui::VCardLimits limits;
    limits.maxTextBytes = sixteen.size();
    for (const std::string& value : rows) {
        // Each value is read under both names, so what is good for one is mostly refused for the
        // other, and the refusals are compared as well as the values kept.
        for (const char* name : {"EMAIL", "TEL"}) {
            SCOPED_TRACE(std::string(name) + ":" + value);
            // Gives the kept values and the first problem's message in one string, so both ways of
            // writing must agree on acceptance, on the cleaned value and on the reason for a
            // refusal.
            const auto read = [&](const std::string& parameters) {
                const VCardReading r = ui::readVCards(
                    versionedCard("N:Val;Ue\r\n" + std::string(name) + parameters + ":" + value + "\r\n"),
                    limits);
                // Not an ASSERT, because that returns without a value and this lambda has to
                // return a string.
                EXPECT_EQ(r.people.size(), 1u);
                const ui::MultiValue& kept = name[0] == 'E' ? r.people[0].emails : r.people[0].phones;
                return joined(kept, false) + "|" + (r.problems.empty() ? "" : r.problems[0].message);
            };
            EXPECT_EQ(read(""), read(";ENCODING=QUOTED-PRINTABLE"));
        }
    }
}

// Parameter sections come back card after card and are read once, and are
// known again where a line's parameters start: a section read again, after
// many others, beside longer ones, ones it begins or with a quoted ':',
// gives the same labels and the same problems, naming its own line.
TEST(VCardReader, ARepeatedParameterSectionReadsAsTheFirstTime) {
    // Several sections begin alike: "TYPE=CELL" starts "TYPE=CELL,FAX", which starts
    // "TYPE=CELL,FAX;X-A=1". Recognising one by its beginning alone would give the wrong label.
    // The folded one has a line break in it, and the one with "x:y" has a ':' that does not end
    // the parameters.
    const char* const sections[] = {
        "TYPE=HOME",
        "TYPE=\"work,cell\"",
        "HOME;VOICE",
        "TYPE=WORK;TYPE=FAX",
        "ENCODING=X-ZIP",
        "CHARSET=KOI8-R",
        "TYPE=PAGER;X-LONG=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "X-LONG=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;TYPE=MAIN",
        "TYPE=\n OTHER",
        "TYPE=\"x:y\",HOME",
        "TYPE=CELL",
        "TYPE=CELL,FAX",
        "TYPE=CELL,FAX;X-A=1",
    };
    std::string text;
    // The number of lines written so far, which after a property is added is the line it ends on.
    size_t line = 0;
    std::vector<std::vector<size_t>> problemLines(3);
    for (size_t round = 0; round < 3; ++round) {
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Round;" + std::to_string(round) + "\r\n";
        line += 3;
        for (const char* section : sections) {
            text += std::string("TEL;") + section + ":555-0100\r\n";
            line += 1 + size_t(std::count(section, section + std::strlen(section), '\n'));
            if (std::strstr(section, "X-ZIP") || std::strstr(section, "KOI8"))
                problemLines[round].push_back(line);
        }
        text += "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Filler;" + std::to_string(round) + "\r\n";
        line += 4;
        // The number makes each of the 450 filler sections different, so the repeated sections
        // come back only after 150 new ones have been read in between.
        for (int filler = 0; filler < 150; ++filler)
            text += "X-FILLER;TYPE=X-" + std::to_string(round * 1000 + size_t(filler)) + "=:x\r\n";
        line += 150;
        text += "END:VCARD\r\n";
        line += 1;
    }
    const VCardReading r = ui::readVCards(text);
    ASSERT_EQ(r.people.size(), 6u);
    for (size_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Eleven labels for thirteen sections, since the unsupported encoding and charset lose
        // their numbers. Where several types are given, "work,cell" counts as mobile, and a fax
        // without work is a home fax.
        EXPECT_EQ(joined(r.people[round * 2].phones, true),
                  "home,mobile,home,work fax,pager,main,other,home,mobile,home fax,home fax");
        ASSERT_EQ(r.problems.size(), 6u);
        // A round adds two people, the filler card second, and two problems, so both lists are
        // indexed in twos. The line must be this round's own, even though the same section was
        // reported before.
        EXPECT_EQ(r.problems[round * 2].line, problemLines[round][0]);
        EXPECT_NE(r.problems[round * 2].message.find("encoding X-ZIP"), std::string::npos)
            << r.problems[round * 2].message;
        EXPECT_EQ(r.problems[round * 2 + 1].line, problemLines[round][1]);
        EXPECT_NE(r.problems[round * 2 + 1].message.find("charset KOI8-R"), std::string::npos)
            << r.problems[round * 2 + 1].message;
    }
}

// A section one byte longer than the longest the cache keeps, first of its
// kind (every place of its set still empty), is read, not taken for an
// empty place: an empty place once matched any line long enough, and its
// unset bytes were compared past their end.
TEST(VCardReader, ASectionLongerThanTheCacheKeepsIsReadFirstTime) {
    // NULs after the first eight bytes, as an empty place's unset bytes
    // may be: then only the place's emptiness tells it from the section.
    for (const char pad : {'p', '\0'}) {
        // The fixed part is 8 bytes, so the sections run from 52 to 62 bytes, stepping over the
        // longest kept length one byte at a time.
        for (size_t padding = 44; padding <= 54; ++padding) {
            const std::string section = "FAX;HOME" + std::string(padding, pad);
            SCOPED_TRACE(std::to_string(section.size()) + (pad ? " bytes" : " bytes, NULs"));
            const VCardReading r =
                ui::readVCards(versionedCard("N:Long;Section\r\nTEL;" + section + ":555\r\n"));
            ASSERT_EQ(r.people.size(), 1u);
            // The padding runs on from HOME without a separator, so that type reads as an unknown
            // "HOMEppp…". The label comes from FAX, which without work is a home fax.
            EXPECT_EQ(joined(r.people[0].phones, true), "home fax");
            EXPECT_TRUE(r.problems.empty());
        }
    }
}

// The three versions read, however blank-padded, and nothing near them:
// each byte of each wrong in turn, one byte more or fewer.
TEST(VCardReader, ReadsVersionsTwoOneThreeAndFourAndNoOther) {
    const struct {
        const char* version;
        bool read;
    } cases[] = {
        {"2.1", true},   {"3.0", true},  {"4.0", true},  {" 4.0\t", true}, {"2.0", false},
        {"3.1", false},  {"4.1", false}, {"1.0", false}, {"5.0", false},   {"3,0", false},
        {"3.00", false}, {"30", false},  {"", false},    {"4.0.", false},  {"2.1\x01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.version + "\"");
        const VCardReading r = ui::readVCards(versionedCard("N:Lee;Ann\r\n", c.version));
        EXPECT_EQ(r.people.size(), c.read ? 1u : 0u);
        // An unsupported version costs the card exactly one problem; the lines after it are
        // skipped without being reported.
        EXPECT_EQ(r.problemCount, c.read ? 0u : 1u);
        // The count above is checked without stopping the test, so the list may be empty here and
        // is tested before it is indexed.
        if (!c.read && !r.problems.empty()) {
            EXPECT_NE(r.problems[0].message.find("is not supported"), std::string::npos)
                << r.problems[0].message;
        }
    }
}

TEST(VCardReader, KeepsTheFirstProblemsAndCountsTheRest) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "stray line\n";
    ui::VCardLimits limits;
    // Limits the list of problems, not their count: each of the thirty lines stands outside a card
    // and is a problem of its own.
    limits.maxProblemsKept = 5;
    const VCardReading reading = ui::readVCards(text, limits);
    EXPECT_EQ(reading.problems.size(), 5u);
    EXPECT_EQ(reading.problemCount, 30u);
    EXPECT_EQ(reading.problems[4].line, 5u);
}

}  // namespace

namespace {

// Memory running out at each allocation of a read in turn: the read lets
// std::bad_alloc out, or returns what a read with memory enough returns
// (every person, value and problem); never a file read in part, nothing
// leaked.
TEST(VCardReader, RunningOutOfMemoryAnywhereIsReported) {
    // The two cards take the reader through many kinds of work: folds, a long address, a photo,
    // quoted-printable in Latin-1, and a problem. "BAD LINE" makes the second card fail after its
    // name and organisation were read, so it is missing from the people.
    const std::string text =
        versionedCard(
            "N:Lee;Ann;;;\r\nFN:Ann Lee\r\nEMAIL;TYPE=home:ann@example.org\r\n"
            "EMAIL;TYPE=work:ann.lee.with.a.long.address@work.example\r\nTEL;TYPE=cell:+44 20 7946 0958\r\n"
            "PHOTO;ENCODING=b;TYPE=PNG:" +
            kPngBase64 + "\r\n") +
        "BEGIN:VCARD\nVERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:M=FCller;J=\n =F6rg\n"
        "ORG:A company with a name long enough\n to fold\nBAD LINE\nEND:VCARD\n";
    // Flattens a reading into one string, so that a value lost on the way shows as a difference.
    // The first person gives "Ann|Lee||" followed by the two addresses, the number and a 1 for the
    // photo.
    const auto summary = [](const VCardReading& r) {
        std::string out = std::to_string(r.problemCount) + " problems;";
        for (const ui::Person& p : r.people)
            out += std::string(p.firstName) + "|" + std::string(p.lastName) + "|" +
                   std::string(p.organization) + "|" + joined(p.emails, false) + "|" +
                   joined(p.phones, false) + "|" + std::to_string(p.hasImageData()) + ";";
        return out;
    };
    // Taken before any allocation is made to fail, as the measure for the runs below.
    const std::string whole = summary(ui::readVCards(text));
    // If this reading were empty, an equally empty one would pass as whole in the comparison
    // below.
    ASSERT_NE(whole.find("Ann|Lee"), std::string::npos) << whole;
    std::string read;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            // Emptied first, so that a result left from the run before cannot pass for this one's.
            // The summary is built inside the run as well, so its own allocations may be the ones
            // that fail.
            read.clear();
            read = summary(ui::readVCards(text));
        },
        [&](const core::testing::FailedAllocationRun& run) {
            // Throwing std::bad_alloc is an accepted outcome and leaves nothing to compare. A run
            // that returned must have read everything.
            if (!run.threwBadAlloc) {
                EXPECT_EQ(read, whole) << "allocation " << run.nth;
            }
            EXPECT_TRUE(run.otherError.empty()) << run.otherError;
            // Gives false as soon as an expectation of this test has failed, in this run or an
            // earlier one.
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
}

}  // namespace
