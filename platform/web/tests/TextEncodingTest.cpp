// Pages and style sheets read in the charset they declare: where the
// declaration comes from and which one wins (a byte-order mark first), every
// label browsers know, each encoding's own characters and the bytes it does
// not define, the meta prescan, declarations that are not read, memory
// running out; and Latin-1 and Japanese pages laid out.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/testing/AllocFailure.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebDocument.h"
#include "platform/web/testing/HostileHtml.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

using web::decodePage;
using web::decodeStyleSheet;

// "Café crème" in UTF-8, and its Latin-1 bytes.
constexpr const char* kCafeUtf8 = "Caf\xC3\xA9 cr\xC3\xA8me";
// One byte for each letter here, against two for each accent above. E9 and E8 open multi-byte
// sequences in UTF-8, but a blank and an "m" follow them instead of continuation bytes, so this
// text can't pass for UTF-8. The hex escapes end in time because neither a blank nor "m" is a hex
// digit.
constexpr const char* kCafeLatin1 = "Caf\xE9 cr\xE8me";

// Takes the length from the list, so zero bytes stay in. A string made from a plain literal would
// end at its first zero, which in UTF-16 comes right beside the first ASCII letter.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

// Every row goes through decodePage and is compared on four results: the text, the encoding used,
// the label that could not be read, and whether windows-1252 was merely assumed. The text is
// checked beside the name because the right name could still go with wrongly converted bytes.
TEST(TextEncoding, APageIsReadInTheCharsetItDeclares) {
    // The meta says ISO-8859-1, yet the expected name is windows-1252: browsers take the first as
    // a label of the second. The two differ in 80 to 9F, where windows-1252 has the euro and the
    // curly quotes.
    const std::string latin1Meta = std::string("<meta charset=\"ISO-8859-1\"><p>") + kCafeLatin1;
    const std::string latin1HttpEquiv =
        std::string("<head><meta http-equiv='Content-Type' content='text/html; charset=latin1'></head>") +
        kCafeLatin1;
    // U+FFFD, the replacement character, as its three UTF-8 bytes. Expected texts are UTF-8
    // whatever the page came in.
    const std::string fffd = "\xEF\xBF\xBD";
    // Twice the scanned length, so the one byte that isn't UTF-8 lies far behind the head. The
    // whole page has to be looked at before UTF-8 is settled on. Once E9 turns up, the earlier
    // accents are read as windows-1252 too: C3 A9 becomes two letters, C3 83 and C2 A9.
    const std::string spaces(2 * web::kMetaScanBytes, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        // The charset from outside the page, such as an HTTP header's. An empty string means that
        // nothing was declared there.
        const char* transport;
        std::string text;
        const char* charset;
        // True in the three rows where nothing is declared and the bytes are not UTF-8. It stays
        // false where windows-1252 was asked for, so that a declared encoding and an assumed one
        // can be told apart.
        bool unlabelledLegacy = false;  // nothing declared, not UTF-8
    };
    // Two rows show how damage is counted. In "a\xFF\xC3z" FF can't begin a sequence and C3 lacks
    // its second byte, which makes two replacements, and the z is kept. UTF-8 ending in E2 82 is
    // merely cut short: that gives one replacement and doesn't turn the page into windows-1252.
    const Case cases[] = {
        {"nothing declared: UTF-8", kCafeUtf8, "", kCafeUtf8, "utf-8"},
        {"nothing declared, ASCII: UTF-8", "<p>plain</p>", "", "<p>plain</p>", "utf-8"},
        {"nothing declared, UTF-8 cut short mid-letter by its end", std::string(kCafeUtf8) + "\xE2\x82", "",
         kCafeUtf8 + fffd, "utf-8"},
        // An unlabelled page that is not UTF-8 is read as browsers in most
        // locales read it; a declared UTF-8 stays UTF-8 whatever the bytes.
        {"nothing declared, Latin-1 accents: windows-1252", kCafeLatin1, "", kCafeUtf8, "windows-1252", true},
        {"nothing declared, Windows-1252's euro and quotes", "\x80 \x93q\x94", "",
         "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", "windows-1252", true},
        {"nothing declared, one Latin-1 letter after long UTF-8", spaces + kCafeUtf8 + " caf\xE9.", "",
         spaces + "Caf\xC3\x83\xC2\xA9 cr\xC3\x83\xC2\xA8me caf\xC3\xA9.", "windows-1252", true},
        {"UTF-8 declared by the transport", kCafeLatin1, "utf-8", "Caf" + fffd + " cr" + fffd + "me",
         "utf-8"},
        {"UTF-8 declared by a meta", std::string("<meta charset=utf-8>") + kCafeLatin1, "",
         "<meta charset=utf-8>Caf" + fffd + " cr" + fffd + "me", "utf-8"},
        {"the transport's Latin-1", kCafeLatin1, "iso-8859-1", kCafeUtf8, "windows-1252"},
        {"a meta charset", latin1Meta, "", std::string("<meta charset=\"ISO-8859-1\"><p>") + kCafeUtf8,
         "windows-1252"},
        {"a meta http-equiv", latin1HttpEquiv, "",
         std::string("<head><meta http-equiv='Content-Type' content='text/html; charset=latin1'></head>") +
             kCafeUtf8,
         "windows-1252"},
        {"the transport before the meta", std::string("<meta charset=utf-8>") + kCafeLatin1, "latin1",
         std::string("<meta charset=utf-8>") + kCafeUtf8, "windows-1252"},
        {"a byte-order mark before the meta", std::string("\xEF\xBB\xBF<meta charset=latin1>") + kCafeUtf8,
         "", std::string("<meta charset=latin1>") + kCafeUtf8, "utf-8"},
        {"UTF-16 little-endian by its mark", bytes({0xFF, 0xFE, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0}), "",
         "Caf\xC3\xA9", "utf-16le"},
        {"UTF-16 big-endian by its mark", bytes({0xFE, 0xFF, 0, 'C', 0, 'a', 0, 'f', 0, 0xE9}), "",
         "Caf\xC3\xA9", "utf-16be"},
        {"UTF-16 by the transport, its mark big-endian", bytes({0xFE, 0xFF, 0, 'h', 0, 'i'}), "utf-16", "hi",
         "utf-16be"},
        {"Windows-1252's euro and quotes", "\x80 \x93q\x94", "windows-1252",
         "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", "windows-1252"},
        {"a Latin-2 page", "\xB9", "iso-8859-2", "\xC5\xA1", "iso-8859-2"},
        {"a meta naming UTF-16 means UTF-8", std::string("<meta charset=utf-16>") + kCafeUtf8, "",
         std::string("<meta charset=utf-16>") + kCafeUtf8, "utf-8"},
        {"a meta inside a comment is passed over", std::string("<!-- <meta charset=latin1> -->") + kCafeUtf8,
         "", std::string("<!-- <meta charset=latin1> -->") + kCafeUtf8, "utf-8"},
        {"a meta past the scanned head, met by the parser: the page read again in it",
         std::string(web::kMetaScanBytes, ' ') + "<meta charset=latin1>" + kCafeLatin1, "",
         std::string(web::kMetaScanBytes, ' ') + "<meta charset=latin1>" + kCafeUtf8, "windows-1252"},
        {"invalid UTF-8 replaced", "a\xFF\xC3z", "utf-8", "a\xEF\xBF\xBD\xEF\xBF\xBDz", "utf-8"},
        {"undefined Windows-1253 bytes replaced", "a\xAAz", "windows-1253", "a\xEF\xBF\xBDz", "windows-1253"},
        {"an odd byte at the end of UTF-16", bytes({0xFF, 0xFE, 'h', 0, 'i'}), "", "h\xEF\xBF\xBD",
         "utf-16le"},
    };
    for (const Case& c : cases) {
        // Puts the row's name into the message of a failure below; without it the one loop would
        // not tell which row failed.
        SCOPED_TRACE(c.name);
        const web::DecodedText read = decodePage(c.bytes, c.transport);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.charset, c.charset);
        // Holds for the meta that names UTF-16 as well: reading it as UTF-8 is a rule for metas,
        // not a label that went unread.
        EXPECT_EQ(read.unsupported, "");
        EXPECT_EQ(read.unlabelledLegacy, c.unlabelledLegacy);
    }
}

// Two results are kept apart here: charset is what the text was read in, unsupported is the label
// that was passed over. A caller can thus report the second although the page was read.
TEST(TextEncoding, ADeclarationThatIsNotReadGivesWayToTheNext) {
    // The transport normally comes first. Its label is unknown here, so the meta below it decides,
    // and the bytes are read as windows-1252.
    const web::DecodedText byMeta =
        decodePage(std::string("<meta charset=latin1>") + kCafeLatin1, "x-klingon");
    EXPECT_EQ(byMeta.charset, "windows-1252");
    EXPECT_EQ(byMeta.unsupported, "x-klingon");

    // No declaration is left after the meta is passed over, so the bytes decide. These are valid
    // UTF-8.
    const web::DecodedText fallback = decodePage(std::string("<meta charset=utf-7>") + kCafeUtf8, "");
    EXPECT_EQ(fallback.charset, "utf-8") << "UTF-7 is not read";
    EXPECT_EQ(fallback.unsupported, "utf-7");
    EXPECT_EQ(fallback.text, std::string("<meta charset=utf-7>") + kCafeUtf8);

    // The same meta with bytes that are not UTF-8: the choice falls to windows-1252, just as for a
    // page with no meta. The two cases together show that an unread label doesn't stand for UTF-8.
    const web::DecodedText legacy = decodePage(std::string("<meta charset=utf-7>") + kCafeLatin1, "");
    EXPECT_EQ(legacy.charset, "windows-1252") << "as if nothing were declared";
    EXPECT_EQ(legacy.unsupported, "utf-7");
    EXPECT_EQ(legacy.text, std::string("<meta charset=utf-7>") + kCafeUtf8);
}

// An unlabelled page that is not UTF-8, read as windows-1252, says so in
// the log and shows its accents.
TEST(TextEncoding, AnUnlabelledPageThatIsNotUtf8IsReadAsWindows1252AndLogged) {
    // Made before the page is parsed, so that a line logged on the way is caught.
    core::LogCapture log({"declares no charset"});
    // The address is given because the message has to name the page it is about.
    auto page = webtest::parsed(std::string("<p>") + kCafeLatin1 + "</p>", {}, "https://zz.test/old.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->dump(), std::string("| p \"") + kCafeUtf8 + "\"\n");
    EXPECT_EQ(page->charset(), "windows-1252");
    // The whole list is compared, so a second copy of the line would fail the test as surely as a
    // missing one.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"WebView: https://zz.test/old.html declares no charset and is "
                                       "not UTF-8; it is read as windows-1252"});
}

// Two steps that work one after the other: charsetOfContentType cuts the label out of a header's
// value, and canonicalCharset turns a label into the name of its encoding, or into an empty string
// when it knows none.
TEST(TextEncoding, LabelsAndContentTypes) {
    struct Case {
        const char* label;
        const char* charset;
    };
    // Blanks around a label are dropped and its case is ignored, but nothing else is forgiven:
    // quotes make it unknown, and "iso-8859-00001" is not taken for ISO-8859-1. A number that
    // looks plausible, such as 12 or 17 in the 8859 row, must not be let through by its pattern.
    const Case labels[] = {
        {"UTF-8", "utf-8"},
        {" utf8\t", "utf-8"},
        {"\"utf8\"", ""},
        {"ISO-8859-1", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"iso_8859-15", "iso-8859-15"},
        {"ISO-8859-12", ""},
        {"iso-8859-17", ""},
        {"cp1251", "windows-1251"},
        {"windows-1259", ""},
        {"Shift_JIS", "shift_jis"},
        {"gb2312", "gbk"},
        {"utf-7", ""},
        {"", ""},
        {"iso-8859-00001", ""},
    };
    for (const Case& c : labels) EXPECT_EQ(web::canonicalCharset(c.label), c.charset) << c.label;
    // The label comes back in lower case and otherwise as written, not as windows-1252. Finding
    // the encoding is left to canonicalCharset.
    EXPECT_EQ(web::charsetOfContentType("text/html; charset=ISO-8859-1"), "iso-8859-1");
    // Quotes are taken off here, unlike in canonicalCharset, the parameter's name is matched in
    // any case, and the value ends before the next parameter.
    EXPECT_EQ(web::charsetOfContentType("text/html;Charset=\"utf-8\"; q=1"), "utf-8");
    EXPECT_EQ(web::charsetOfContentType("text/html; format=flowed; charset=latin1"), "latin1");
    EXPECT_EQ(web::charsetOfContentType("text/html"), "");
    // The name has to match whole. A plain search for "charset=" would find it inside "xcharset="
    // and return latin1.
    EXPECT_EQ(web::charsetOfContentType("text/html; xcharset=latin1"), "");
}

// The order tried is the byte-order mark, the transport, the sheet's own @charset, the charset of
// the page, then UTF-8. The second argument of decodeStyleSheet is the transport's and the third
// is the page's.
TEST(TextEncoding, AStyleSheetIsReadInItsCharsetOrItsPages) {
    // Its accents are single bytes that are not UTF-8, so the encoding chosen shows in the text as
    // well as in the name.
    const std::string sheet = std::string("p::after { content: \"") + kCafeLatin1 + "\" }";
    const std::string declared = "@charset \"iso-8859-1\";" + sheet;
    EXPECT_EQ(decodeStyleSheet(sheet, "latin1", "utf-8").charset, "windows-1252") << "its transport first";
    EXPECT_EQ(decodeStyleSheet(declared, "", "utf-8").charset, "windows-1252") << "then its @charset";
    EXPECT_EQ(decodeStyleSheet(declared, "utf-8", "").charset, "utf-8") << "the transport before @charset";
    EXPECT_EQ(decodeStyleSheet(sheet, "", "windows-1252").charset, "windows-1252") << "then the page's";
    // A sheet differs from a page here: these bytes are not UTF-8 either, but with nothing
    // declared the sheet is still read as UTF-8 and there is no falling back to windows-1252.
    EXPECT_EQ(decodeStyleSheet(sheet, "", "").charset, "utf-8");
    // The mark both decides the encoding and is left out of the text. Were it kept, it would
    // become part of the first selector.
    EXPECT_EQ(decodeStyleSheet(std::string("\xEF\xBB\xBF") + "p{}", "", "windows-1252").text, "p{}")
        << "a byte-order mark before the page's charset";
    // Looks for the converted accents themselves. The checks above it would pass if the name were
    // right and the bytes had been left as they came.
    EXPECT_NE(decodeStyleSheet(sheet, "", "windows-1252").text.find(kCafeUtf8), std::string::npos);
}

// The same paragraph is declared once through the options and once by a meta. Both ways must reach
// the layout with the same text.
TEST(TextEncoding, ALatin1PageShowsItsAccents) {
    web::WebDocument::Options byTransport;
    byTransport.charset = "iso-8859-1";
    const std::string paragraph = std::string("<p>") + kCafeLatin1 + "</p>";
    auto fromTransport = webtest::parsed(paragraph, byTransport);
    auto fromMeta = webtest::parsed("<head><meta charset=\"iso-8859-1\"></head>" + paragraph, {});
    // Plain pointers, so that one loop serves both pages; the two variables above still own them.
    // A page that failed to parse is null and ends the test at the assertion, before it is used.
    for (const auto* page : {fromTransport.get(), fromMeta.get()}) {
        ASSERT_TRUE(page);
        EXPECT_EQ(page->dump(), std::string("| p \"") + kCafeUtf8 + "\"\n");
        // The page reports the encoding it was read in, not the label iso-8859-1 that both
        // declarations used.
        EXPECT_EQ(page->charset(), "windows-1252");
    }
}

// Every label of every encoding, in any case and with blanks around it.
TEST(TextEncoding, EveryLabelNamesItsEncoding) {
    // A label belongs to one encoding, and several sit where one would not look for them:
    // iso-8859-9 is under windows-1254, iso-8859-11 under windows-874 and gb2312 under gbk. The
    // labels stand in lower case; the loop below makes the other spelling.
    const struct {
        const char* encoding;
        std::vector<const char*> labels;
    } encodings[] = {
        {"utf-8",
         {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
        {"ibm866", {"866", "cp866", "csibm866", "ibm866"}},
        {"iso-8859-2",
         {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987",
          "l2", "latin2"}},
        {"iso-8859-3",
         {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988",
          "l3", "latin3"}},
        {"iso-8859-4",
         {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988",
          "l4", "latin4"}},
        {"iso-8859-5",
         {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
          "iso_8859-5:1988"}},
        {"iso-8859-6",
         {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6",
          "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6",
          "iso_8859-6:1987"}},
        {"iso-8859-7",
         {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
          "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
        {"iso-8859-8",
         {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
          "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
        {"iso-8859-8-i", {"csiso88598i", "iso-8859-8-i", "logical"}},
        {"iso-8859-10",
         {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
        {"iso-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
        {"iso-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
        {"iso-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
        {"iso-8859-16", {"iso-8859-16"}},
        {"koi8-r", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
        {"koi8-u", {"koi8-ru", "koi8-u"}},
        {"macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
        {"windows-874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
        {"windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
        {"windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
        {"windows-1252",
         {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
          "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii",
          "windows-1252", "x-cp1252"}},
        {"windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
        {"windows-1254",
         {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
          "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
        {"windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
        {"windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
        {"windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
        {"windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
        {"x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
        {"gbk",
         {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58",
          "x-gbk"}},
        {"gb18030", {"gb18030"}},
        {"big5", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
        {"euc-jp", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
        {"iso-2022-jp", {"csiso2022jp", "iso-2022-jp"}},
        {"shift_jis",
         {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
        {"euc-kr",
         {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989",
          "ksc5601", "ksc_5601", "windows-949"}},
        {"replacement",
         {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
        {"utf-16be", {"unicodefffe", "utf-16be"}},
        {"utf-16le",
         {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
        {"x-user-defined", {"x-user-defined"}},
    };
    for (const auto& e : encodings) {
        for (const char* label : e.labels) {
            SCOPED_TRACE(label);
            std::string shouted = label;
            // Converted to unsigned char first because toupper is undefined for negative values,
            // which a plain char can hold.
            for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(web::canonicalCharset(label), e.encoding);
            // A blank in front and a tab and a line feed behind, with the letters in capitals: one
            // call tries the trimming and the case together.
            EXPECT_EQ(web::canonicalCharset(" " + shouted + "\t\n"), e.encoding);
            // Sent as the transport's label, so the name must come back unchanged. Declared by a
            // meta, utf-16le would be read as UTF-8 and x-user-defined as windows-1252. The one
            // byte is half a unit in UTF-16, which doesn't matter since the text isn't compared.
            const web::DecodedText read = decodePage("a", label);
            EXPECT_EQ(read.charset, e.encoding) << "declared by the transport";
            EXPECT_EQ(read.unsupported, "");
        }
    }
    // Near misses. A blank within a label is neither removed nor taken for a hyphen, and the
    // no-break space, C2 A0 in UTF-8, does not count as a blank at all.
    for (const char* notALabel :
         {"reverse", "utf-7", "iso-8859-12", "x-klingon", "shift jis", "utf\xC2\xA0-8"})
        EXPECT_EQ(web::canonicalCharset(notALabel), "") << notALabel;
}

// Every label of the web's list of encodings (encodings.json, kept with the
// index files) names the encoding the list gives it.
TEST(TextEncoding, EveryLabelOfTheWebsListNamesItsEncoding) {
    // With the variable unset or empty the list is looked for below the current directory, so the
    // test then has to be started from the root of the sources.
    const char* root = std::getenv("VT_SOURCE_DIR");
    const std::filesystem::path list =
        (root && *root ? std::filesystem::path(root) : std::filesystem::current_path()) /
        "platform/encoding/indexes/encodings.json";
    std::ifstream file(list);
    // A list that can't be opened fails the test here. Going on would leave an empty text and no
    // label to check.
    ASSERT_TRUE(file) << list;
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    // Each encoding: its labels, then its name.
    static const std::regex kEncoding(R"re("labels": \[([^\]]*)\],\s*"name": "([^"]+)")re");
    // Group 1 is the label without its quotes, and that is what goes to canonicalCharset.
    static const std::regex kLabel(R"re("([^"]+)")re");
    size_t labels = 0, encodings = 0;
    for (auto e = std::sregex_iterator(json.begin(), json.end(), kEncoding); e != std::sregex_iterator();
         ++e) {
        std::string name = (*e)[2];
        // Names in the list may have capitals, while canonicalCharset answers in lower case.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        ++encodings;
        // A copy with a name of its own, because a regex iterator keeps pointing into the string
        // it searches. Handed a temporary, the inner loop would read freed memory. The same holds
        // for json in the outer loop.
        const std::string labelList = (*e)[1];
        for (auto l = std::sregex_iterator(labelList.begin(), labelList.end(), kLabel);
             l != std::sregex_iterator(); ++l, ++labels)
            EXPECT_EQ(web::canonicalCharset((*l)[1].str()), name) << (*l)[1];
    }
    // If the pattern stopped fitting the file, the loops would run over nothing and report
    // success. The two totals catch that, and also a list that was cut short. They have to be
    // changed together with the file.
    EXPECT_EQ(encodings, 40u) << "the list read whole";
    EXPECT_EQ(labels, 228u);
}

// Each encoding's own characters and the bytes it does not define, decoded
// as browsers decode them.
TEST(TextEncoding, EachEncodingReadsItsOwnCharacters) {
    // A byte or pair the encoding doesn't define becomes U+FFFD, and decoding goes on behind it.
    // An ASCII byte found where a trail byte should be is given back: Shift_JIS 81 20 becomes one
    // replacement and a blank, so a broken pair can't swallow a quote or an angle bracket.
    const std::string fffd = "\xEF\xBF\xBD";
    const struct Case {
        const char* name;
        const char* label;
        // A string, not a pointer, because the UTF-16 rows hold zero bytes and give their length.
        // In the first of them 3D D8 3D DE is the pair D83D DE3D, which makes U+1F63D; then comes
        // "=", and the lone D800 at the end is replaced.
        std::string bytes;
        // One pair of bytes may give two characters: Big5 88 62 is a letter followed by a
        // combining mark. The number of replacements counts too. UTF-8 E2 82 before a "z" is a
        // proper beginning and gives one, whereas in ED A0 80 the A0 can't follow ED, so the three
        // bytes give three.
        std::string text;
    } cases[] = {
        // Shift_JIS as Windows writes it: ASCII kept, NEC and IBM rows, private use.
        {"Shift_JIS keeps ~ and \\ in a link", "shift_jis", "http://example.test/~tanaka/a\\b",
         "http://example.test/~tanaka/a\\b"},
        {"Shift_JIS kana, kanji and half-width kana", "x-sjis", "\x82\xA0\x93\x63\x92\x86\xB1",
         "\xE3\x81\x82\xE7\x94\xB0\xE4\xB8\xAD\xEF\xBD\xB1"},
        {"Shift_JIS circled and Roman numerals (NEC's row 13)", "shift_jis", "\x87\x40\x87\x54",
         "\xE2\x91\xA0\xE2\x85\xA0"},
        {"Shift_JIS full-width tilde, minus and not sign", "shift_jis", "\x81\x60\x81\x7C\x81\xCA",
         "\xEF\xBD\x9E\xEF\xBC\x8D\xEF\xBF\xA2"},
        {"Shift_JIS IBM kanji, in both of their rows", "ms932", "\xED\x40\xFA\x5C\xFA\x40",
         "\xE7\xBA\x8A\xE7\xBA\x8A\xE2\x85\xB0"},
        {"Shift_JIS user-defined rows are private use", "sjis", "\xF0\x40\xF9\xFC",
         "\xEE\x80\x80\xEE\x9D\x97"},
        {"Shift_JIS 0x80 is itself; A0 and FD–FF are not defined", "sjis", "\x80\xA0\xFD",
         "\xC2\x80" + fffd + fffd},
        {"Shift_JIS: a bad trail byte that is ASCII is read again", "sjis", "\x81\x20x\x81",
         fffd + " x" + fffd},
        // EUC-KR read as Windows' code page 949.
        {"EUC-KR Hangul of KS X 1001", "ks_c_5601-1987", "\xC7\xD1\xB1\xB9", "\xED\x95\x9C\xEA\xB5\xAD"},
        {"EUC-KR's extended Hangul syllables", "euc-kr", "\x8C\x63\x81\x41\xC6\x52",
         "\xEB\x98\xA0\xEA\xB0\x82\xED\x9E\xA3"},
        {"EUC-KR euro and registered sign; A2E8 is not defined", "korean", "\xA2\xE6\xA2\xE7\xA2\xE8",
         "\xE2\x82\xAC\xC2\xAE" + fffd},
        {"EUC-KR bytes it does not define", "euc-kr", "\xC9\xA1\x80\x81\x0A", fffd + fffd + fffd + "\n"},
        // Big5 with the Hong Kong supplement.
        {"Big5 Hong Kong characters", "big5", "\x9D\xEF\x9D\xF7\x95\xDA",
         "\xE5\x98\x85\xE5\x92\x97\xE5\x95\xB1"},
        {"Big5 trail byte 5C is not a backslash", "big5-hkscs", "\xCA\x5C\xA4\xA4",
         "\xE4\xBD\xA2\xE4\xB8\xAD"},
        {"Big5 letters with two marks", "big5", "\x88\x62\x88\xA5", "\xC3\x8A\xCC\x84\xC3\xAA\xCC\x8C"},
        {"Big5 symbols as browsers read them", "big5", "\xA1\x45\xA1\xC3\xA3\xE1\xF9\xFE",
         "\xE2\x80\xA7\xEF\xBF\xA3\xE2\x82\xAC\xEF\xBF\xAD"},
        {"Big5 circled numbers", "big5", "\xC6\xA1", "\xE2\x91\xA0"},
        {"Big5 bytes it does not define", "big5", "\x80\x81\x40\xFF", fffd + fffd + "@" + fffd},
        // GBK and GB18030 share GB18030's decoder.
        {"GBK Chinese, and 0x80 the euro", "gb2312", "\xD6\xD0\xCE\xC4\x80",
         "\xE4\xB8\xAD\xE6\x96\x87\xE2\x82\xAC"},
        {"GB18030 four-byte characters", "gb18030", "\x81\x30\x81\x30\x90\x30\x81\x30\x81\x35\xF4\x37",
         "\xC2\x80\xF0\x90\x80\x80\xEE\x9F\x87"},
        {"GB18030 four bytes past Unicode, and a cut sequence", "gbk", "\xFE\x39\xFE\x39\x81\x30\x41",
         fffd + fffd + "0A"},
        // EUC-JP with JIS X 0212 and Windows' rows.
        {"EUC-JP kana, circled one and full-width tilde", "euc-jp", "\xA4\xA2\xAD\xA1\xA1\xC1",
         "\xE3\x81\x82\xE2\x91\xA0\xEF\xBD\x9E"},
        {"EUC-JP half-width kana and JIS X 0212", "x-euc-jp", "\x8E\xB1\x8F\xB0\xA1",
         "\xEF\xBD\xB1\xE4\xB8\x82"},
        {"EUC-JP bytes it does not define", "euc-jp", "\x8E\xE0\x8F\xA1\x41\xFF", fffd + fffd + "A" + fffd},
        // ISO-2022-JP's escapes.
        {"ISO-2022-JP kanji between escapes", "iso-2022-jp", "a\x1B$B\x24\x22\x1B(Bb",
         "a\xE3\x81\x82"
         "b"},
        {"ISO-2022-JP Roman reads \\ and ~ as yen and overline", "csiso2022jp", "\x1B(J\\~\x1B(B\\~",
         "\xC2\xA5\xE2\x80\xBE\\~"},
        {"ISO-2022-JP half-width katakana", "iso-2022-jp", "\x1B(I\x31\x1B(B", "\xEF\xBD\xB1"},
        {"ISO-2022-JP two escapes in a row, shift bytes, an unknown escape", "iso-2022-jp",
         "\x1B$B\x1B(Bx\x0E\x1B$(D", fffd + "x" + fffd + fffd + "$(D"},
        // Single-byte encodings: the web's tables.
        {"windows-1252 holes are C1 controls", "latin1", "\x80\x81\x9D", "\xE2\x82\xAC\xC2\x81\xC2\x9D"},
        {"windows-1258 combining marks stay apart", "cp1258", "A\xCC", "A\xCC\x80"},
        {"windows-1255 holam haser", "windows-1255", "\xCA", "\xD6\xBA"},
        {"windows-874 (TIS-620) Thai", "tis-620", "\xA1\xDB\x81", "\xE0\xB8\x81" + fffd + "\xC2\x81"},
        {"ISO-8859-8-I Hebrew", "logical", "\xE0\xFD", "\xD7\x90\xE2\x80\x8E"},
        {"ISO-8859-2 Czech", "latin2", "\xE8\xB9", "\xC4\x8D\xC5\xA1"},
        {"ISO-8859-3 holes", "latin3", "\xA5", fffd},
        {"KOI8-U Belarusian short u", "koi8-ru", "\xAE\xBE\xA4", "\xD1\x9E\xD0\x8E\xD1\x94"},
        {"KOI8-R Russian", "koi8", "\xF0\xD2", "\xD0\x9F\xD1\x80"},
        {"IBM866 Cyrillic", "866", "\x80\xFF", "\xD0\x90\xC2\xA0"},
        {"Mac Roman's euro and Apple logo", "mac", "\xDB\xF0\xC6", "\xE2\x82\xAC\xEF\xA3\xBF\xE2\x88\x86"},
        {"Mac Cyrillic's euro", "x-mac-ukrainian", "\xFF\xA2", "\xE2\x82\xAC\xD2\x90"},
        {"x-user-defined upper bytes", "x-user-defined", "a\x80\xFF", "a\xEF\x9E\x80\xEF\x9F\xBF"},
        // The rest.
        {"replacement: any bytes are one U+FFFD", "iso-2022-kr", "\x1B$)Cabc", fffd},
        {"replacement: no bytes, no text", "hz-gb-2312", "", ""},
        {"UTF-16LE pairs and lone surrogates", "utf-16le", std::string("=\xD8=\xDE=\0\x00\xD8", 8),
         "\xF0\x9F\x98\xBD" + std::string("=") + fffd},
        {"UTF-16BE", "unicodefffe", std::string("\0a\xDC\x00", 4), "a" + fffd},
        {"UTF-8: a sequence cut short is one U+FFFD", "utf-8", "\xE2\x82z\xF0\x9F\x98", fffd + "z" + fffd},
        {"UTF-8: surrogates and overlong forms", "utf8", "\xED\xA0\x80\xC0\xAF",
         fffd + fffd + fffd + fffd + fffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label goes in as the transport's, which outranks a meta, so the row's encoding is
        // the one tried.
        const web::DecodedText read = decodePage(c.bytes, c.label);
        EXPECT_EQ(read.text, c.text);
        // Taken from canonicalCharset instead of being written in the table: both functions must
        // agree on the name. The names themselves are checked by the label tests.
        EXPECT_EQ(read.charset, web::canonicalCharset(c.label));
    }
}

// A byte-order mark decides before anything declared.
TEST(TextEncoding, AByteOrderMarkWinsOverTheHeaderAndTheMeta) {
    // U+FEFF in UTF-8. The row with two of them shows that the first is a mark and is dropped,
    // while the second is a character of the text and stays.
    const std::string utf8Mark = "\xEF\xBB\xBF";
    // Each row with a mark has the transport or a meta name another encoding, or repeats the mark.
    // The row without one shows the other side: the label utf-16 alone means little-endian, so
    // 'h', 0 is read as "h".
    const struct Case {
        const char* name;
        std::string bytes;
        const char* transport;
        std::string text;
        const char* charset;
    } cases[] = {
        {"a UTF-8 page on a Latin-1 server", utf8Mark + kCafeUtf8, "iso-8859-1", kCafeUtf8, "utf-8"},
        {"a UTF-16LE mark over a UTF-8 header", bytes({0xFF, 0xFE, 'h', 0, 'i', 0}), "utf-8", "hi",
         "utf-16le"},
        {"a UTF-16BE mark over a Shift_JIS header", bytes({0xFE, 0xFF, 0, 'h', 0, 'i'}), "shift_jis", "hi",
         "utf-16be"},
        {"a UTF-8 mark over a header and a meta", utf8Mark + "<meta charset=koi8-r>" + kCafeUtf8, "latin1",
         std::string("<meta charset=koi8-r>") + kCafeUtf8, "utf-8"},
        {"UTF-16 declared without a mark is little-endian", bytes({'h', 0, 'i', 0}), "utf-16", "hi",
         "utf-16le"},
        {"only the first mark is dropped", utf8Mark + utf8Mark + "x", "", "\xEF\xBB\xBFx", "utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const web::DecodedText read = decodePage(c.bytes, c.transport);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.charset, c.charset);
    }
    // Both charsets handed in disagree with the mark. Read in either of them, each accent would
    // come out as two letters.
    const web::DecodedText sheet =
        decodeStyleSheet(utf8Mark + "p::after{content:\"" + kCafeUtf8 + "\"}", "latin1", "windows-1252");
    EXPECT_EQ(sheet.charset, "utf-8") << "a style sheet's mark wins too";
    EXPECT_EQ(sheet.text, std::string("p::after{content:\"") + kCafeUtf8 + "\"}");
}

// The meta prescan: what counts as a declaration within the first 1,024
// bytes, and what is stepped over.
TEST(TextEncoding, TheMetaPrescanReadsOnlyRealDeclarations) {
    // Makes every page longer than the scan, which therefore stops at its own limit and not at the
    // end of the page. Blanks are valid UTF-8, so a row whose meta doesn't count ends up as utf-8.
    const std::string tail(web::kMetaScanBytes, ' ');
    // Two rows sit on the scan's edge. The meta is 21 bytes long, so beginning 21 bytes before the
    // limit it ends on the last byte scanned. Beginning 10 before it, the scan sees "<meta char"
    // and must not guess; the parser, which reads on, finds the whole tag.
    const struct Case {
        const char* name;
        std::string head;
        const char* charset;
        // Filled in by the one row that names an unknown charset before a good one: the unknown
        // label is still reported although the second meta decided.
        const char* unsupported = "";
    } cases[] = {
        {"a meta charset", "<meta charset=\"Shift_JIS\">", "shift_jis"},
        {"a meta after a slash", "<meta/charset=koi8-r>", "koi8-r"},
        {"a pragma", "<META HTTP-EQUIV=Content-Type CONTENT='text/html; Charset = \"euc-kr\"'>", "euc-kr"},
        {"a content without its pragma", "<meta content='text/html; charset=euc-kr'>", "utf-8"},
        {"a content charset that is not the first word",
         "<meta http-equiv=content-type content=\"charsetx; "
         "charset=big5\">",
         "big5"},
        {"charset before content in one meta",
         "<meta charset=koi8-r http-equiv=content-type "
         "content='charset=big5'>",
         "koi8-r"},
        {"an attribute's second appearance", "<meta charset=koi8-r charset=big5>", "koi8-r"},
        {"inside a comment", "<!-- <meta charset=koi8-r> -->", "utf-8"},
        {"after a comment closed at once", "<!--><meta charset=koi8-r>", "koi8-r"},
        {"after a comment of three dashes", "<!---><meta charset=big5>", "big5"},
        {"inside another element's attribute", "<div title=\"<meta charset=koi8-r>\">", "utf-8"},
        {"inside a script element's attribute", "<script data-x='<meta charset=koi8-r>'></script>", "utf-8"},
        {"inside an unquoted attribute", "<p a=<meta charset=koi8-r>", "utf-8"},
        {"after an end tag's attribute", "</p x='<meta charset=big5>'><meta charset=koi8-r>", "koi8-r"},
        {"inside a processing instruction", "<?php '<meta charset=koi8-r>' ?>", "utf-8"},
        {"in a script's text (the prescan reads no element's content apart)",
         "<script>document.write('<meta charset=koi8-r>')</script>", "koi8-r"},
        {"not a meta", "<metadata charset=koi8-r>", "utf-8"},
        {"UTF-16 named by a meta means UTF-8", "<meta charset=utf-16be>", "utf-8"},
        {"x-user-defined named by a meta means windows-1252", "<meta charset=x-user-defined>",
         "windows-1252"},
        {"replacement named by a meta", "<meta charset=iso-2022-kr>", "replacement"},
        {"an unknown charset gives way to the next meta", "<meta charset=klingon><meta charset=koi8-r>",
         "koi8-r", "klingon"},
        {"a meta cut off by the scan's end, met later by the parser",
         std::string(web::kMetaScanBytes - 10, ' ') + "<meta charset=koi8-r>", "koi8-r"},
        {"a meta ending on the scan's last byte",
         std::string(web::kMetaScanBytes - 21, ' ') + "<meta charset=koi8-r>", "koi8-r"},
        {"a UTF-16LE XML declaration", std::string("<\0?\0x\0m\0l\0", 10), "utf-16le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No transport charset is given, since one would be obeyed before the head was looked at.
        const web::DecodedText read = decodePage(c.head + tail, "");
        EXPECT_EQ(read.charset, c.charset);
        EXPECT_EQ(read.unsupported, c.unsupported);
    }
}

// A declaration the parser meets past the prescan's bytes changes the
// encoding: the page is read again in it. The text of elements whose content
// is text is not markup to the parser.
TEST(TextEncoding, ALateMetaChangesTheEncoding) {
    // The blanks alone are as long as the scan, so what a row adds lies beyond it and is left to
    // the parser. They sit in a closed style element, so the parser is back to reading markup when
    // it gets there.
    const std::string padding =
        "<title>Notes</title><style>" + std::string(web::kMetaScanBytes, ' ') + "</style>";
    // The parser is stricter than the scan: a meta in a script's text counts within the scanned
    // head but not here. For that it has to find the script's real end: "</scripts>" is not one,
    // "</SCRIPT >" is. A label it doesn't know is passed over, so klingon, big5, koi8-r gives
    // big5.
    const struct Case {
        const char* name;
        std::string page;
        const char* charset;
        // Empty means that the text is not compared. Where it is given, the whole page is
        // expected, padding included, which shows that rereading begins at the first byte and not
        // behind the meta.
        std::string text = "";  // when given: the page's text as read
    } cases[] = {
        {"windows-1252 by a late meta charset",
         padding + "<meta charset=\"windows-1252\"><p>Caf\xE9 \x80 5</p>", "windows-1252",
         padding + "<meta charset=\"windows-1252\"><p>Caf\xC3\xA9 \xE2\x82\xAC 5</p>"},
        {"ISO-8859-2 by a late pragma",
         padding +
             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\"><p>\xE8\xB9</p>",
         "iso-8859-2"},
        {"a late meta in the body", padding + "<body><p>x</p><meta charset=koi8-r>", "koi8-r"},
        {"the first usable late meta",
         padding + "<meta charset=klingon><meta charset=big5><meta charset=koi8-r>", "big5"},
        {"one in a script's text is not a declaration",
         padding + "<script>document.write('<meta charset=koi8-r>')</script>", "utf-8"},
        {"one after the script's end is",
         padding + "<script>var a = '</scripts>';</SCRIPT ><meta charset=koi8-r>", "koi8-r"},
        {"one in a textarea is text", padding + "<textarea><meta charset=koi8-r></textarea>", "utf-8"},
        {"one after plaintext is text", padding + "<plaintext><meta charset=koi8-r>", "utf-8"},
        {"one in a comment is not", padding + "<!-- <meta charset=koi8-r> -->", "utf-8"},
        {"UTF-16 named late means UTF-8", padding + "<meta charset=utf-16le>", "utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const web::DecodedText read = decodePage(c.page, "");
        EXPECT_EQ(read.charset, c.charset);
        if (!c.text.empty()) {
            EXPECT_EQ(read.text, c.text);
        }
    }
    // The transport's charset and a byte-order mark are certain: no meta changes them.
    EXPECT_EQ(decodePage(padding + "<meta charset=koi8-r>", "iso-8859-2").charset, "iso-8859-2");
    // The bytes here are plain ASCII, so nothing but the mark can keep the late meta from being
    // obeyed.
    EXPECT_EQ(decodePage("\xEF\xBB\xBF" + padding + "<meta charset=koi8-r>", "").charset, "utf-8");
    // Laid out: the accents of an ISO-8859-2 page whose meta comes late.
    auto page = webtest::parsed(padding +
                                    "<meta charset=iso-8859-2><p>\xC8"
                                    "esk\xFD</p>",
                                {});
    ASSERT_TRUE(page);
    // C8 is the byte that tells: it is È in windows-1252 and Č, here C4 8C, in ISO-8859-2, while
    // FD is ý in both. The literal is broken before "esk" because "e" is a hex digit and would be
    // drawn into the escape in front of it.
    EXPECT_EQ(page->dump(),
              "| p \"\xC4\x8C"
              "esk\xC3\xBD\"\n");
    EXPECT_EQ(page->charset(), "iso-8859-2");
}

// Memory running out at each allocation of a decoder in turn: std::bad_alloc
// comes out, or the whole text; nothing leaks. Each page is its sample
// sixteen times over: a text that short decodes into a string's own
// storage, with no allocation to fail.
TEST(TextEncoding, RunningOutOfMemoryAnywhereIsReported) {
    // One sample for each decoder, with sequences that take its less common paths. The last row
    // has no label and is decided by its meta, which brings the search for a declaration into the
    // test. The UTF-16 sample is six bytes, an even number, so repeating it keeps the units
    // aligned.
    const struct {
        const char* label;
        std::string bytes;
    } pages[] = {
        {"utf-8", "ok \xE2\x82 cut"},
        {"utf-16le", std::string("h\0i\0\x00\xD8", 6)},
        {"windows-1252", kCafeLatin1},
        {"iso-8859-5", "\xB0\xB1"},
        {"shift_jis", "~\x87\x40\x82\xA0"},
        {"euc-jp", "\xA4\xA2\x8F\xB0\xA1"},
        {"iso-2022-jp", "\x1B$B\x24\x22\x1B(B"},
        {"euc-kr", "\x8C\x63\xC7\xD1"},
        {"big5", "\x9D\xEF\x88\x62"},
        {"gbk", "\xD6\xD0\x81\x30\x81\x30"},
        {"replacement", "x"},
        {"x-user-defined", "\x80"},
        {"", "<meta charset=koi8-r>\xF0"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.label);
        std::string bytes;
        for (int i = 0; i < 16; ++i) bytes += page.bytes;
        // The expected results are made before the sweep, while no allocation is made to fail.
        const web::DecodedText whole = decodePage(bytes, page.label);
        // Told that its page is koi8-r, which decides for the last row, where the sheet has no
        // label of its own.
        const web::DecodedText sheet = decodeStyleSheet(bytes, page.label, "koi8-r");
        // Declared outside the first function below, so that the second one can look at what the
        // run left in them.
        web::DecodedText read, readSheet;
        const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
            [&] {
                // Emptied at the start of each run; otherwise the text of an earlier run could
                // pass for the result of this one.
                read = {};
                readSheet = {};
                read = decodePage(bytes, page.label);
                // In the same run as the page, so the failing allocation moves on from the page's
                // decoding into the sheet's.
                readSheet = decodeStyleSheet(bytes, page.label, "koi8-r");
            },
            [&](const core::testing::FailedAllocationRun& run) {
                // An exception of another kind would mean that the lack of memory had been turned
                // into some other error on its way out.
                EXPECT_TRUE(run.otherError.empty()) << run.otherError;
                // A run that threw has no text to compare: the page may have been read and the
                // sheet not. The value returned becomes false once a check has failed.
                if (run.threwBadAlloc) return !::testing::Test::HasFailure();
                // Reached when nothing was thrown. A text cut short without an exception would
                // otherwise look like a page that simply ends there.
                EXPECT_EQ(read.text, whole.text) << "allocation " << run.nth;
                EXPECT_EQ(read.charset, whole.charset) << "allocation " << run.nth;
                EXPECT_EQ(readSheet.text, sheet.text) << "allocation " << run.nth;
                return !::testing::Test::HasFailure();
            });
        // The replacement encoding reads any page as one U+FFFD, which fits
        // a string's own storage: nothing is allocated, so nothing fails.
        if (std::string_view(page.label) == "replacement")
            EXPECT_TRUE(sweep.finished && sweep.failed == 0 && read.text == "\xEF\xBF\xBD");
        else
            EXPECT_TRUE(sweep) << sweep.fault();
    }
}

// A Japanese page sent as "shift-jis": its text and its links as written.
TEST(TextEncoding, AJapanesePageKeepsItsLinksAndNumbers) {
    web::WebDocument::Options byTransport;
    // Spelled with a hyphen, as some servers do; the page must still report shift_jis below.
    byTransport.charset = "shift-jis";
    // The tilde in the link is the byte to watch. Older tables for this encoding read 7E as an
    // overline and 5C as a yen sign, which would break the address. 87 40 is the circled one, from
    // a row that Windows adds.
    auto page = webtest::parsed(
        "<p><a href=\"http://example.test/~tanaka/\">\x93\x63\x92\x86 \x87\x40</a></p>", byTransport);
    ASSERT_TRUE(page);
    // The text appears twice, in the paragraph and again with its link, and both must have been
    // converted alike.
    EXPECT_EQ(page->dump(),
              "| p \"\xE7\x94\xB0\xE4\xB8\xAD \xE2\x91\xA0\"\n"
              "|   a href=\"http://example.test/~tanaka/\" \"\xE7\x94\xB0\xE4\xB8\xAD \xE2\x91\xA0\"\n");
    EXPECT_EQ(page->charset(), "shift_jis");
}

// The byte limit counts a page's bytes as received, in its charset, not its
// UTF-8 (half as long again for Japanese): a page within it is read whole,
// built in part and further, and parsed again from its UTF-8 with the count
// it arrived with; one past it is refused, the message naming that count.
TEST(TextEncoding, APageIsHeldToTheLimitInTheBytesItArrivedIn) {
    std::string page;
    // A paragraph is 3 + 40 + 4 = 47 bytes in Shift_JIS and 67 in UTF-8, where the letter takes
    // three bytes instead of two. Forty of them make 1,880 bytes as received and 2,680 once
    // converted.
    for (int i = 0; i < 40; ++i) page += "<p>" + web::testing::repeated("\x82\xA0", 20) + "</p>";  // あ
    web::WebDocument::Options options;
    options.charset = "shift_jis";
    // Exactly the size of the page: a page that reaches the limit is still accepted.
    options.limits.maxBytes = page.size();
    // Makes sure that the test can tell the two counts apart. If the UTF-8 were no longer than the
    // limit, counting the wrong one would go unnoticed.
    ASSERT_GT(decodePage(page, "shift_jis").text.size(), page.size());
    // The count must be the same whether or not building starts with a part of the page.
    for (const int shownHeight : {0, 20}) {
        SCOPED_TRACE(shownHeight);
        options.shownHeight = shownHeight;
        std::string why;
        auto read = web::WebDocument::parse(page, "https://api.zz.test/jp", options, &why);
        ASSERT_TRUE(read) << why;
        // A height far beyond what forty short paragraphs need, so that a page begun in part is
        // built to its end before it is dumped.
        read->layout(320, 100000);
        EXPECT_EQ(read->receivedBytes(), page.size());
        EXPECT_NE(read->dump().rfind("| p \"" + web::testing::repeated("\xE3\x81\x82", 20) + "\"\n"),
                  std::string::npos);
        web::WebDocument::Options again = options;
        // What source() returns has already been converted. Left at shift_jis, the options would
        // have it decoded a second time.
        again.charset = "utf-8";
        // Carries the 1,880 over. The 2,680 bytes handed to parse are then not held against the
        // limit.
        again.receivedBytes = read->receivedBytes();
        EXPECT_TRUE(web::WebDocument::parse(read->source(), read->url(), again, &why)) << why;
        // Zero stands for no count given, so the bytes handed in are counted themselves: 2,680
        // against a limit of 1,880, and the page is refused.
        again.receivedBytes = 0;
        EXPECT_FALSE(web::WebDocument::parse(read->source(), read->url(), again, &why))
            << "its UTF-8 counted";
    }
    // The loop leaves 20 here; the refusal is tried on a page built without that setting.
    options.shownHeight = 0;
    std::string why;
    // One blank more makes 1,881 bytes, one past the limit.
    EXPECT_FALSE(web::WebDocument::parse(page + " ", "https://api.zz.test/jp", options, &why));
    // Both numbers are in received bytes. Had the converted text been measured, the message would
    // give a size that the sender of the page could not find anywhere.
    EXPECT_EQ(why, core::format("The page is larger than %zu bytes as received (%zu bytes).", page.size(),
                                page.size() + 1));
}

}  // namespace
