// Pages and style sheets read in the charset they declare: where the
// declaration comes from and which one wins, the charsets read, bytes a
// charset does not define, declarations that are not read; and a Latin-1
// page laid out with its accents.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/TextEncoding.h"
#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

using web::decodePage;
using web::decodeStyleSheet;

// "Café crème" in UTF-8, and its Latin-1 bytes.
constexpr const char* kCafeUtf8 = "Caf\xC3\xA9 cr\xC3\xA8me";
constexpr const char* kCafeLatin1 = "Caf\xE9 cr\xE8me";

std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

TEST(TextEncoding, APageIsReadInTheCharsetItDeclares) {
    const std::string latin1Meta = std::string("<meta charset=\"ISO-8859-1\"><p>") + kCafeLatin1;
    const std::string latin1HttpEquiv =
        std::string("<head><meta http-equiv='Content-Type' content='text/html; charset=latin1'></head>") +
        kCafeLatin1;
    struct Case {
        const char* name;
        std::string bytes;
        const char* transport;
        std::string text;
        const char* charset;
    };
    const Case cases[] = {
        {"nothing declared: UTF-8", kCafeUtf8, "", kCafeUtf8, "utf-8"},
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
        {"the transport before a byte-order mark", std::string("\xEF\xBB\xBF") + kCafeLatin1, "windows-1252",
         std::string("\xC3\xAF\xC2\xBB\xC2\xBF") + kCafeUtf8, "windows-1252"},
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
        {"a meta past the scanned head is passed over",
         std::string(web::kMetaScanBytes, ' ') + "<meta charset=latin1>", "",
         std::string(web::kMetaScanBytes, ' ') + "<meta charset=latin1>", "utf-8"},
        {"invalid UTF-8 replaced", "a\xFF\xC3z", "", "a\xEF\xBF\xBD\xEF\xBF\xBDz", "utf-8"},
        {"undefined Windows-1252 bytes replaced", "a\x81z", "windows-1252", "a\xEF\xBF\xBDz", "windows-1252"},
        {"an odd byte at the end of UTF-16", bytes({0xFF, 0xFE, 'h', 0, 'i'}), "", "h\xEF\xBF\xBD",
         "utf-16le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const web::DecodedText read = decodePage(c.bytes, c.transport);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.charset, c.charset);
        EXPECT_EQ(read.unsupported, "");
    }
}

TEST(TextEncoding, ADeclarationThatIsNotReadGivesWayToTheNext) {
    const web::DecodedText byMeta =
        decodePage(std::string("<meta charset=latin1>") + kCafeLatin1, "x-klingon");
    EXPECT_EQ(byMeta.charset, "windows-1252");
    EXPECT_EQ(byMeta.unsupported, "x-klingon");

    const web::DecodedText fallback = decodePage(std::string("<meta charset=utf-7>") + kCafeLatin1, "");
    EXPECT_EQ(fallback.charset, "utf-8") << "UTF-7 is not read";
    EXPECT_EQ(fallback.unsupported, "utf-7");
    EXPECT_EQ(fallback.text, "<meta charset=utf-7>Caf\xEF\xBF\xBD cr\xEF\xBF\xBDme")
        << "invalid bytes replaced";
}

TEST(TextEncoding, LabelsAndContentTypes) {
    struct Case {
        const char* label;
        const char* charset;
    };
    const Case labels[] = {
        {"UTF-8", "utf-8"},
        {" \"utf8\" ", "utf-8"},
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
    EXPECT_EQ(web::charsetOfContentType("text/html; charset=ISO-8859-1"), "iso-8859-1");
    EXPECT_EQ(web::charsetOfContentType("text/html;Charset=\"utf-8\"; q=1"), "utf-8");
    EXPECT_EQ(web::charsetOfContentType("text/html; format=flowed; charset=latin1"), "latin1");
    EXPECT_EQ(web::charsetOfContentType("text/html"), "");
    EXPECT_EQ(web::charsetOfContentType("text/html; xcharset=latin1"), "");
}

TEST(TextEncoding, AStyleSheetIsReadInItsCharsetOrItsPages) {
    const std::string sheet = std::string("p::after { content: \"") + kCafeLatin1 + "\" }";
    const std::string declared = "@charset \"iso-8859-1\";" + sheet;
    EXPECT_EQ(decodeStyleSheet(sheet, "latin1", "utf-8").charset, "windows-1252") << "its transport first";
    EXPECT_EQ(decodeStyleSheet(declared, "", "utf-8").charset, "windows-1252") << "then its @charset";
    EXPECT_EQ(decodeStyleSheet(declared, "utf-8", "").charset, "utf-8") << "the transport before @charset";
    EXPECT_EQ(decodeStyleSheet(sheet, "", "windows-1252").charset, "windows-1252") << "then the page's";
    EXPECT_EQ(decodeStyleSheet(sheet, "", "").charset, "utf-8");
    EXPECT_EQ(decodeStyleSheet(std::string("\xEF\xBB\xBF") + "p{}", "", "windows-1252").text, "p{}")
        << "a byte-order mark before the page's charset";
    EXPECT_NE(decodeStyleSheet(sheet, "", "windows-1252").text.find(kCafeUtf8), std::string::npos);
}

TEST(TextEncoding, ALatin1PageShowsItsAccents) {
    web::WebDocument::Options byTransport;
    byTransport.charset = "iso-8859-1";
    const std::string paragraph = std::string("<p>") + kCafeLatin1 + "</p>";
    auto fromTransport = webtest::parsed(paragraph, byTransport);
    auto fromMeta = webtest::parsed("<head><meta charset=\"iso-8859-1\"></head>" + paragraph, {});
    for (const auto* page : {fromTransport.get(), fromMeta.get()}) {
        ASSERT_TRUE(page);
        EXPECT_EQ(page->dump(), std::string("| p \"") + kCafeUtf8 + "\"\n");
        EXPECT_EQ(page->charset(), "windows-1252");
    }
}

}  // namespace
