// Percent-encoding as requests, signatures, forms and links use it: the
// unreserved bytes kept, every other byte as upper-case %XX, and decoding
// that undoes it and leaves a stray or short '%' as it is.
#include "platform/core/PercentEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PercentEncoding, EncodesAllButTheUnreservedBytes) {
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a b&c", "a%20b%26c"},
        {"~-._AZaz09", "~-._AZaz09"},
        {"\xC3\xA9", "%C3%A9"},  // é as its UTF-8 bytes
        {"=%+/?#", "%3D%25%2B%2F%3F%23"},
        {"[user_stats]x", "%5Buser_stats%5Dx"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::percentEncoded(c.text), c.encoded) << c.text;
        std::string appended = "x=";
        core::appendPercentEncoded(appended, c.text);
        EXPECT_EQ(appended, std::string("x=") + c.encoded) << c.text;
        EXPECT_EQ(core::percentDecoded(c.encoded), c.text) << c.encoded;
    }
    const std::string everyByte = [] {
        std::string bytes;
        for (int b = 0; b < 256; ++b) bytes += char(b);
        return bytes;
    }();
    EXPECT_EQ(core::percentDecoded(core::percentEncoded(everyByte)), everyByte);
}

// A form's names and values: ASCII letters, digits and * - . _ kept, a blank
// as '+', every other byte escaped (~ ! ' ( ) too, which URLs keep).
TEST(PercentEncoding, FormsKeepOnlyLettersDigitsAndFourMarks) {
    std::string kept;
    for (int b = 0; b < 256; ++b) {
        std::string encoded;
        core::appendFormUrlEncoded(encoded, std::string(1, char(b)));
        if (encoded.size() == 1 && encoded[0] == char(b)) kept += char(b);
    }
    EXPECT_EQ(kept, "*-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    std::string out = "x=";
    core::appendFormUrlEncoded(out, "a b+c~!'()\xE9&#8364;\r\n");
    EXPECT_EQ(out, "x=a+b%2Bc%7E%21%27%28%29%E9%26%238364%3B%0D%0A");
}

TEST(PercentEncoding, DecodingLeavesWhatIsNotAnEscapeAsItIs) {
    struct Case {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"%41%62%7e%7E", "Ab~~"},  // either case
        {"100%", "100%"},          // a '%' at the end
        {"%4", "%4"},              // one digit
        {"%G1%1G", "%G1%1G"},      // not hexadecimal
        {"%%41", "%A"},            // a stray '%' before an escape
        {"a+b", "a+b"},            // '+' is not a space here
    };
    for (const Case& c : cases) EXPECT_EQ(core::percentDecoded(c.text), c.decoded) << c.text;
    EXPECT_EQ(core::percentDecoded("%00x"), std::string("\0x", 2));
}

}  // namespace
