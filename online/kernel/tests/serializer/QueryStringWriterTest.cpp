// The nested query-string writer: parameter names from scopes and series,
// the text of each value type, binary and nested-stream parameters, the
// multipart part texts, and the escaping functions.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "online/kernel/serializer/OFStringUtility.h"
#include "platform/core/Log.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the writer's own order and its repeated names, so one comparison checks names, values,
// order and the absence of extra parameters. A map would merge the several "tags[]" or "same"
// entries that the tests below expect to stay apart.
Pairs pairsOf(const OFHttpNestedQueryStringWriter& writer) {
    Pairs pairs;
    for (const auto& parameter : writer.getQueryParameters())
        pairs.emplace_back(parameter->getName(), parameter->getValueAsString());
    return pairs;
}

// A record that names its own fields. The order of the io() calls is the order in which its
// parameters appear in the expected lists.
struct HighScore {
    std::string leaderboardId;
    long long score;
    bool hasBlob;
    void serialize(OFISerializer* s) {
        s->io("leaderboard_id", leaderboardId);
        s->io("score", score);
        s->io("has_blob", hasBlob);
    }
};

}  // namespace

TEST(QueryStringWriter, NamesFollowTheScopes) {
    struct Case {
        const char* what;
        // The flag is handed to pushScope() as its second argument. The outermost name stands bare
        // and later ones go in brackets. A series adds "[]", and neither a value written straight
        // into it nor a scope opened straight inside it shows its own name: "scores" as a series,
        // then "entry", then "score" gives "scores[][score]".
        std::vector<std::pair<const char*, bool>> scopes;  // name, is a series
        const char* expected;
    };
    const Case cases[] = {
        {"no scope", {}, "score"},
        {"one scope", {{"high_score", false}}, "high_score[score]"},
        {"a series", {{"scores", true}}, "scores[]"},
        {"an element of a series", {{"scores", true}, {"entry", false}}, "scores[][score]"},
        {"two scopes", {{"a", false}, {"b", false}}, "a[b][score]"},
        {"three scopes", {{"a", false}, {"b", false}, {"c", false}}, "a[b][c][score]"},
        {"a series in a scope", {{"a", false}, {"list", true}}, "a[list][]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new writer for each case, because the scopes pushed below are never popped and would
        // otherwise prefix the next case's name.
        OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
        for (const auto& [name, series] : c.scopes) w->pushScope(name, series);
        int score = 5;
        w->io("score", score);
        EXPECT_EQ(pairsOf(*w), (Pairs{{c.expected, "5"}}));
    }
}

TEST(QueryStringWriter, AHighScoreBatchGivesOneParameterPerFieldAndNoCount) {
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    std::vector<HighScore> batch = {{"623114", 2, false}, {"623124", 20, true}};
    {
        // The third argument marks the scope as a series, which is what puts "[]" after
        // "high_scores".
        OFISerializer::Scope series(w.get(), "high_scores", true);
        unsigned int count = static_cast<unsigned int>(batch.size());
        // The count leaves no parameter behind: two records of three fields give exactly the six
        // pairs expected below. The element name "entry" does not show up either.
        w->serializeNumElementsInScopeSeries(count);
        for (HighScore& entry : batch) w->serialize("entry", entry);
    }
    EXPECT_EQ(pairsOf(*w), (Pairs{{"high_scores[][leaderboard_id]", "623114"},
                                  {"high_scores[][score]", "2"},
                                  {"high_scores[][has_blob]", "0"},
                                  {"high_scores[][leaderboard_id]", "623124"},
                                  {"high_scores[][score]", "20"},
                                  {"high_scores[][has_blob]", "1"}}));
}

TEST(QueryStringWriter, SeriesOfTextsRepeatedNamesAndNoCalls) {
    OFPointer<OFHttpNestedQueryStringWriter> empty(new OFHttpNestedQueryStringWriter);
    EXPECT_TRUE(empty->getQueryParameters().empty());

    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    std::vector<OFText> tags = {std::string("a"), std::string("b"), std::string("c")};
    // This overload opens the series by itself, so no Scope is needed around it. The element name
    // "tag" is dropped just as "entry" is for records.
    w->serialize("tags", "tag", tags);
    int one = 1, two = 2;
    // Writing a name twice adds a second parameter and does not replace the first.
    w->io("same", one);
    w->io("same", two);
    EXPECT_EQ(pairsOf(*w),
              (Pairs{{"tags[]", "a"}, {"tags[]", "b"}, {"tags[]", "c"}, {"same", "1"}, {"same", "2"}}));
    EXPECT_FALSE(w->serializeResourcesExternally());
}

TEST(QueryStringWriter, WritesEachValueTypeAsText) {
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    bool no = false;
    int negative = INT_MIN;
    // Above INT_MAX (2147483647): formatted as a signed 32-bit int it would come out as
    // -1294967296.
    unsigned int big = 3000000000u;  // never written as a negative number
    long long huge = LLONG_MAX;
    float third = 1.0f / 3;
    // Floating-point values get six decimals and no exponent, so this one is rounded down to
    // "0.000000" and not written as 4e-07.
    double tiny = 0.0000004;
    std::string utf8 = "caf\xC3\xA9";
    // The byte 0xFF never occurs in UTF-8. The parameter is still added, with an empty value, and
    // the log tells of it.
    std::string notUtf8 = "\xFF\xFE";
    OFText text = std::string("a&b=c d");  // kept as given: escaping is the sender's job
    OFText nil;
    w->io("bool", no);
    w->io("int", negative);
    w->io("unsigned", big);
    w->io("long", huge);
    w->io("float", third);
    w->io("double", tiny);
    w->io("bytes", utf8);
    // Set up before the write it watches, since the message is logged during that io() call.
    core::LogCapture log{"not UTF-8"};
    w->io("not_utf8", notUtf8);
    w->io("text", text);
    // An unset text still yields a parameter, with an empty value.
    w->io("nil", nil);
    EXPECT_EQ(pairsOf(*w), (Pairs{{"bool", "0"},
                                  {"int", "-2147483648"},
                                  {"unsigned", "3000000000"},
                                  {"long", "9223372036854775807"},
                                  {"float", "0.333333"},
                                  {"double", "0.000000"},
                                  {"bytes", "caf\xC3\xA9"},
                                  {"not_utf8", ""},
                                  {"text", "a&b=c d"},
                                  {"nil", ""}}));
    EXPECT_TRUE(log.contains("not UTF-8"));
}

TEST(QueryStringWriter, BinaryValuesAndNestedStreamsBecomeBinaryParameters) {
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    OFISerializer::Scope outer(w.get(), "high_score");
    OFData blob = {0, 1, 0xFF};
    w->io("blob", blob);  // named by its own name, without the scope
    {
        // Supplies the nested stream's name: storeInnerStreamOfType() takes no name, and the
        // parameter ends up as "high_score[payload]".
        OFISerializer::Scope inner(w.get(), "payload");
        OFPointer<OFISerializer> stream = w->createSerializerForInnerStreamOfType(nullptr);
        ASSERT_TRUE(stream->IsKindOf(&OFBinarySdbmKeyedWriter::s_RTTI));
        int score = 9;
        stream->io("score", score);
        // Stored while its writer is still alive. The keyed writer gathers records and hands over
        // the rest when it is destroyed, so the bytes are examined only after this block has
        // ended.
        w->storeInnerStreamOfType(stream.get(), nullptr);
        OFPointer<OFISerializer> notBinary(new OFHttpNestedQueryStringWriter);
        w->storeInnerStreamOfType(notBinary.get(), nullptr);  // ignored
    }
    const auto& parameters = w->getQueryParameters();
    // Stops the test before the indexing below if a parameter is missing. Two also proves that the
    // query-string writer passed as a stream added nothing.
    ASSERT_EQ(parameters.size(), 2u);
    auto* data = static_cast<OFHttpBinaryParameter*>(parameters[0].get());
    ASSERT_TRUE(data->isBinary());
    EXPECT_EQ(data->getName(), "blob");
    EXPECT_EQ(data->getDataType(), "blob");
    EXPECT_EQ(data->getData()->getData(), blob);
    // A binary parameter has no URL form; its bytes appear in the multipart text instead.
    EXPECT_EQ(data->getAsUrlParameter(), "");

    auto* nested = static_cast<OFHttpBinaryParameter*>(parameters[1].get());
    EXPECT_EQ(nested->getName(), "high_score[payload]");
    EXPECT_EQ(nested->getDataType(), "OFBinarySdbmKeyedWriter");
    // The inner writer is gone, so its stream is whole and reads back.
    const std::string bytes(reinterpret_cast<const char*>(nested->getData()->getDataBuffer()),
                            nested->getData()->getDataSize());
    // Must be the hashed-name reader, since the byte-name one cannot read this variant.
    OFPointer<OFBinaryKeyedReader> reader(new OFBinarySdbmKeyedReader(new OFBinaryMemorySource(bytes)));
    ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
    int score = 0;
    // Read at the root: the scopes open on the outer writer are not part of the inner stream.
    reader->io("score", score);
    EXPECT_EQ(score, 9);
}

TEST(QueryStringWriter, MultipartPartTexts) {
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    w->addAsciiParameter("high_score[score]", std::string("20"));
    w->addAsciiParameter("nil", std::nullopt);
    // The zero byte in the middle shows that the part is copied by length and not as a C string.
    // Its file name joins the parameter's name and its data type: "data.blob".
    w->addBlobParameter("data", OFData{'A', 0, 'B'});
    std::string body;
    for (const auto& parameter : w->getQueryParameters()) parameter->appendToMultipartFormData(body);
    // Holds only the part texts, with no boundary lines between them. The tail is built with an
    // explicit length of 5 (A, NUL, B, CR, LF), as a plain literal would end at the NUL.
    EXPECT_EQ(body, std::string("Content-Disposition: form-data; name=\"high_score[score]\"\r\n"
                                "\r\n"
                                "20\r\n"
                                "Content-Disposition: form-data; name=\"nil\"\r\n"
                                "\r\n"
                                "\r\n"
                                "Content-Disposition: form-data; name=\"data\"; filename=\"data.blob\"\r\n"
                                "Content-Type: blob\r\n"
                                "Content-Transfer-Encoding: binary\r\n"
                                "\r\n") +
                        std::string("A\0B\r\n", 5));
}

TEST(QueryStringWriter, UrlParametersAreEscaped) {
    // Name and value are escaped separately, so the "=" that joins them stays bare while the one
    // inside the value becomes %3D.
    OFHttpAsciiParameter parameter("a[b]", std::string("x&y=z"));
    EXPECT_EQ(parameter.getAsUrlParameter(), "a%5Bb%5D=x%26y%3Dz");
}

TEST(StringUtility, EscapesAllButLettersDigitsDashAndUnderscore) {
    // Includes "." and "~", which many URL encoders leave alone, and a space, which becomes %20
    // and not "+".
    const std::string special = "!@#$%^&*()+=\\[]{}|';:\"/.,<>?`~ ";
    std::string expected;
    for (char c : special) {
        // Room for the percent sign, two hex digits and the terminator.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        expected += hex;
    }
    EXPECT_EQ(OFStringUtility::convertToValidParameter(special), expected);
    EXPECT_EQ(OFStringUtility::convertToValidParameter("Az09-_"), "Az09-_");
    // Each byte of a multi-byte character is escaped by itself, and small values keep their
    // leading zero, as in %0A.
    EXPECT_EQ(OFStringUtility::convertToValidParameter("\xC3\xA9\n"), "%C3%A9%0A");

    struct Case {
        const char* escaped;
        // No value means that the decoded bytes are not UTF-8. A malformed escape is no failure:
        // its characters are kept and decoding goes on after them, so "%zz%41" gives "%zzA".
        std::optional<std::string> plain;
    };
    const Case cases[] = {
        {"%C3%A9%20x", std::string("\xC3\xA9 x")},
        {"%c3%a9", std::string("\xC3\xA9")},
        {"100%", std::string("100%")},    // a lone percent stays
        {"%4", std::string("%4")},        // too short
        {"%zz%41", std::string("%zzA")},  // not hex, then hex
        {"%FF", std::nullopt},            // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(OFStringUtility::convertFromValidParameter(c.escaped), c.plain);
    }
    // Mixes reserved characters with a two-byte and a three-byte UTF-8 character, so the round
    // trip has to join several escapes into one character again.
    const std::string text = "a b&c=d/\xC3\xA9\xE2\x82\xAC";
    EXPECT_EQ(OFStringUtility::convertFromValidParameter(OFStringUtility::convertToValidParameter(text)),
              text);
}
