/*
 * Generates vCard text in which everything follows from a person's index, so equal counts give
 * equal text and a larger count only adds cards at the end. The index selects the name, the number
 * of addresses and phones, and the version; one of three writers then appends a whole card to the
 * shared string. Each writer keeps its own version's line ends, escaping and type syntax.
 */
#include "platform/ui/testing/SampleContacts.h"

#include <string>

namespace ui::testing {
namespace {

struct SampleName {
    const char* last;
    const char* first;
    const char* lastQuotedPrintable;  // the last name as 2.1 writes it (UTF-8)
};

// Some with accents, to exercise the charset and the accent-blind sort.
constexpr SampleName kSampleNames[] = {
    {"Adams", "Bob", "Adams"},
    {"Bauer", "Ingrid", "Bauer"},
    {"\xC3\x89tienne", "Claire", "=C3=89tienne"},
    {"Delgado", "Rosa", "Delgado"},
    {"Fitzgerald", "Nora", "Fitzgerald"},
    {"Goldberg", "Maya", "Goldberg"},
    {"Haddad", "Farah", "Haddad"},
    {"Iyer", "Kavya", "Iyer"},
    {"Laurent", "Quentin", "Laurent"},
    {"M\xC3\xBCller", "Jonas", "M=C3=BCller"},
    {"O'Connor", "Liam", "O'Connor"},
    {"Okonkwo", "Chidi", "Okonkwo"},
    {"\xC3\x96zt\xC3\xBCrk", "Elif", "=C3=96zt=C3=BCrk"},
    {"Price", "Owen", "Price"},
    {"Raman", "Priya", "Raman"},
    {"S\xC3\xA1nchez", "Luc\u00EDa", "S=C3=A1nchez"},
    {"Tanaka", "Hiroshi", "Tanaka"},
    {"Whitfield", "Dana", "Whitfield"},
    {"Wu", "Sam", "Wu"},
    {"\u017Bak", "Tomasz", "=C5=BBak"},
};
constexpr size_t kSampleNameCount = sizeof kSampleNames / sizeof kSampleNames[0];

// A 1 × 1 PNG, base64.
constexpr const char* kTinyPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The ASCII spelling of a name for addresses ("Müller" → "mller" is fine:
// only its shape matters here).
std::string addressPart(const char* name, size_t serial) {
    // Bytes outside A to Z and a to z are dropped and the rest lowercased by setting bit 0x20, so
    // "O'Connor" with serial 10 gives "oconnor10". The serial tells apart people who share a name.
    std::string part;
    for (const char* c = name; *c; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) part += char(*c | 0x20);
    return part + std::to_string(serial);
}

std::string phoneNumber(size_t serial, size_t which) {
    // The remainder keeps the last group at four digits, 1000 to 9999: serial 2 with which 1 gives
    // 1017.
    return "+44 20 7946 " + std::to_string(1000 + (serial * 7 + which * 3) % 9000);
}

void appendVersion21(std::string& out, const SampleName& name, const std::string& suffix, size_t serial,
                     size_t values) {
    out += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    out += std::string("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:") + name.lastQuotedPrintable + suffix +
           ";" + name.first + "\r\n";
    for (size_t v = 0; v < values; ++v) {
        out += std::string("EMAIL;INTERNET") + (v == 0 ? ";HOME:" : ";WORK:") +
               addressPart(name.first, serial) + "." + std::to_string(v) + "@example.org\r\n";
        out += std::string("TEL") + (v == 0 ? ";CELL:" : ";HOME;VOICE:") + phoneNumber(serial, v) + "\r\n";
    }
    // =0D=0A is a line break within the note, while the = at the line's end is a soft break that
    // vanishes on decoding. The space after it belongs to the text.
    out += "NOTE;ENCODING=QUOTED-PRINTABLE:Met at the club=0D=0Aplays on Sundays=\r\n and holidays\r\n";
    out += "END:VCARD\r\n";
}

void appendVersion30(std::string& out, const SampleName& name, const std::string& suffix, size_t serial,
                     size_t values, bool photo) {
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out += std::string("N:") + name.last + suffix + ";" + name.first + ";;;\r\n";
    out += std::string("FN:") + name.first + " " + name.last + suffix + "\r\n";
    out += "ORG:Harbour Design\r\n";
    for (size_t v = 0; v < values; ++v) {
        out += std::string("item") + std::to_string(v + 1) + ".EMAIL;TYPE=INTERNET" +
               (v ? ",WORK" : ",HOME") + ":" + addressPart(name.last, serial) + "@mail" + std::to_string(v) +
               ".example.com\r\n";
        out += std::string("TEL;TYPE=") + (v ? "WORK" : "CELL") + ":" + phoneNumber(serial, v) + "\r\n";
    }
    // Unfolding removes the line break and one space, so the second space is what separates "the"
    // from "coast". The comma and semicolon carry the backslash that 3.0 text needs.
    out += "NOTE:Lent me the blue car\\, still owes a rematch\\; best lap 1:02.4 on the\r\n  coast road\r\n";
    if (photo) {
        const std::string png = kTinyPngBase64;
        // Folded after 40 characters; the single space marks the continuation and is not part of
        // the base64.
        out += "PHOTO;ENCODING=b;TYPE=PNG:" + png.substr(0, 40) + "\r\n " + png.substr(40) + "\r\n";
    }
    out += "END:VCARD\r\n";
}

void appendVersion40(std::string& out, const SampleName& name, const std::string& suffix, size_t serial,
                     size_t values) {
    // Lines end in a bare LF here, unlike the CRLF of the other two writers.
    out += "BEGIN:VCARD\nVERSION:4.0\n";
    out += std::string("FN:") + name.first + " " + name.last + suffix + "\n";
    out += std::string("N:") + name.last + suffix + ";" + name.first + ";;;\n";
    for (size_t v = 0; v < values; ++v) {
        out += std::string("EMAIL;TYPE=") + (v ? "work" : "home") + ";PREF=" + std::to_string(v + 1) +
               ":mailto:" + addressPart(name.first, serial) + "@example.net\n";
        out += "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:" + phoneNumber(serial, v) + "\n";
    }
    out += "END:VCARD\n";
}

}  // namespace

std::string sampleVCards(size_t people) {
    std::string out;
    out.reserve(people * 400);
    for (size_t i = 0; i < people; ++i) {
        // 7 and 20 share no factor, so any 20 people in a row get 20 different names: 0, 7, 14, 1,
        // 8 and so on.
        const SampleName& name = kSampleNames[(i * 7) % kSampleNameCount];
        const std::string suffix = i < 400 ? "" : " " + std::to_string(i / 400);
        // Dividing by 3 first gives three neighbours, one of each version, the same count: 1 for
        // people 0 to 2, 2 for 3 to 5, 3 for 6 to 8. Using i % 3 alone would tie each version to
        // one count.
        const size_t values = 1 + (i / 3) % 3;
        switch (i % 3) {
            case 0:
                appendVersion21(out, name, suffix, i, values);
                break;
            case 1:
                // People 1, 10, 19 and so on get the photo; they all fall in this case, since 9 is
                // a multiple of 3.
                appendVersion30(out, name, suffix, i, values, i % 9 == 1);
                break;
            default:
                appendVersion40(out, name, suffix, i, values);
                break;
        }
    }
    return out;
}

}  // namespace ui::testing
