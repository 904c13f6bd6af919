// Property lists: every value type through both formats, order, files written
// whole or not at all, and malformed or hostile input refused with a clear
// error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/PropertyList.h"
#include "platform/core/testing/TempDir.h"

using core::PropertyListFormat;
using core::Value;

namespace {

// A file in the binary's own scratch folder, removed when the process ends.
std::string tempPath(const std::string& name) {
    static core::testing::TempDir dir;
    return dir.file(name);
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A binary property list made of raw objects (2-byte references and offsets).
std::string binaryPlist(const std::vector<std::string>& objects, uint16_t top = 0) {
    std::string out = "bplist00";
    std::vector<uint16_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(uint16_t(out.size()));
        out += o;
    }
    const uint64_t table = out.size();
    for (uint16_t off : offsets) out += char(off >> 8), out += char(off & 0xFF);
    std::string trailer(32, '\0');
    trailer[6] = 2;  // offset size
    trailer[7] = 2;  // reference size
    auto put64 = [&](int at, uint64_t v) {
        for (int i = 7; i >= 0; --i, v >>= 8) trailer[at + i] = char(v & 0xFF);
    };
    put64(8, objects.size());
    put64(16, top);
    put64(24, table);
    return out + trailer;
}

std::string ref(uint16_t r) {
    return std::string{char(r >> 8), char(r & 0xFF)};
}

// An array object holding the given references (fewer than 15).
std::string arrayObject(std::vector<uint16_t> refs) {
    std::string o(1, char(0xA0 | refs.size()));
    for (uint16_t r : refs) o += ref(r);
    return o;
}

Value sample() {
    return Value(Value::Dictionary{
        {"zeta", Value("last key first")},
        {"text", Value("héllo <&> \"world\"")},
        {"empty", Value("")},
        {"int", Value(int64_t{42})},
        {"negative", Value(int64_t{-40})},
        {"min", Value(INT64_MIN)},
        {"max", Value(INT64_MAX)},
        {"real", Value(2.5)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"when", Value(Value::Date{1234567890})},
        {"bytes", Value(Value::Data{0, 1, 2, 0xFF})},
        {"list",
         Value(Value::Array{Value(1), Value("two"), Value(Value::Array{}), Value(Value::Dictionary{})})},
        {"nested", Value(Value::Dictionary{{"frame", Value("{{2,4},{30,30}}")}, {"b", Value(1)}})},
    });
}

class RoundTrip : public ::testing::TestWithParam<PropertyListFormat> {};

TEST_P(RoundTrip, EveryTypeAndTheKeyOrderSurvive) {
    std::string bytes;
    core::Error error;
    ASSERT_TRUE(core::writePropertyList(sample(), GetParam(), &bytes, &error)) << error.message;
    std::optional<Value> back = core::readPropertyList(bytes, &error);
    ASSERT_TRUE(back) << error.message;
    EXPECT_EQ(*back, sample());
    std::vector<std::string> keys;
    for (const auto& [key, value] : back->asDictionary()) keys.push_back(key);
    std::vector<std::string> expected;
    const Value original = sample();
    for (const auto& [key, value] : original.asDictionary()) expected.push_back(key);
    EXPECT_EQ(keys, expected);
}

TEST(PropertyList, DatesKeepWholeSecondsInXmlAndMicrosecondsInBinary) {
    const Value when(Value::Array{Value(Value::Date{1234567890.25}), Value(Value::Date{-86400.5})});
    for (auto [format, expected] :
         {std::pair{PropertyListFormat::XML, std::pair{1234567890.0, -86400.0}},
          std::pair{PropertyListFormat::Binary, std::pair{1234567890.25, -86400.5}}}) {
        std::string bytes;
        ASSERT_TRUE(core::writePropertyList(when, format, &bytes));
        std::optional<Value> back = core::readPropertyList(bytes);
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(back->asArray()[0].asDate().secondsSince1970, expected.first);
        EXPECT_DOUBLE_EQ(back->asArray()[1].asDate().secondsSince1970, expected.second);
    }
}

TEST_P(RoundTrip, FilesAreReplacedWholeAndBadValuesLeaveTheOldFile) {
    const std::string path = tempPath(GetParam() == PropertyListFormat::XML ? "scores.xml" : "scores.bin");
    core::Error error;
    ASSERT_TRUE(core::writePropertyListFile(sample(), path, GetParam(), &error)) << error.message;
    EXPECT_EQ(core::dictionaryWithContentsOfFile(path), sample().asDictionary());

    const std::string before = readBytes(path);
    Value bad(Value::Dictionary{{"ok", Value(1)}, {"hole", Value()}});
    EXPECT_FALSE(core::writePropertyListFile(bad, path, GetParam(), &error));
    EXPECT_EQ(error.code, core::kPropertyListUnsupported);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp" + std::to_string(::getpid())));

    EXPECT_FALSE(core::writePropertyListFile(sample(), tempPath("no/such/dir/f.plist"), GetParam(), &error));
    EXPECT_EQ(error.code, core::kPropertyListFileError);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(PropertyListFormat::XML, PropertyListFormat::Binary),
                         [](const auto& info) {
                             return info.param == PropertyListFormat::XML ? "XML" : "Binary";
                         });

TEST(PropertyList, ReadsHandWrittenXmlWithNegativeAndUidValues) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>"
        "<key>frames</key><dict><key>a.png</key><dict><key>originalWidth</key><integer>-40</integer>"
        "<key>x</key><real>2.5</real></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>"
        "</dict></plist>";
    core::Error error;
    std::optional<Value> v = core::readPropertyList(xml, &error);
    ASSERT_TRUE(v) << error.message;
    const Value* frame = v->find("frames")->find("a.png");
    EXPECT_EQ(frame->find("originalWidth")->asInteger(), -40);
    EXPECT_EQ(frame->find("x")->asReal(), 2.5);
    EXPECT_EQ(v->find("metadata")->find("format")->asInteger(), 1);

    // A keyed-archive reference: marker 0x80 with one byte.
    std::optional<Value> uid =
        core::readPropertyList(binaryPlist({std::string{char(0x80), char(7)}}), &error);
    ASSERT_TRUE(uid) << error.message;
    EXPECT_EQ(*uid, Value(Value::Dictionary{{"UID", Value(7)}}));
}

struct MalformedCase {
    const char* name;
    std::string bytes;
    int code;
    const char* says;  // part of the message
};

std::vector<MalformedCase> malformedCases() {
    std::string deepXml;
    for (int i = 0; i < 600; ++i) deepXml += "<array>";
    for (int i = 0; i < 600; ++i) deepXml += "</array>";
    std::vector<std::string> deepBinary;
    for (uint16_t i = 0; i < 3000; ++i) deepBinary.push_back(arrayObject({uint16_t(i + 1)}));
    deepBinary.push_back(arrayObject({}));
    std::vector<std::string> laughs;  // each array holds the next one twice
    for (uint16_t i = 0; i < 40; ++i) laughs.push_back(arrayObject({uint16_t(i + 1), uint16_t(i + 1)}));
    laughs.push_back(std::string(1, char(0x08)));
    std::string truncated;
    core::writePropertyList(sample(), PropertyListFormat::Binary, &truncated);
    truncated.resize(truncated.size() / 2);
    std::string badRef = binaryPlist({arrayObject({9})});
    const std::string bigInteger =
        "<plist version=\"1.0\"><array><integer>18446744073709551615</integer></array></plist>";
    return {
        {"Empty", "", core::kPropertyListMalformed, "empty"},
        {"NotAPlist", "hello, world", core::kPropertyListMalformed, "malformed XML"},
        {"UnclosedXml", "<plist version=\"1.0\"><dict><key>a</key>", core::kPropertyListMalformed,
         "malformed XML"},
        {"ValueWithoutKey", "<plist><dict><string>x</string></dict></plist>", core::kPropertyListMalformed,
         "malformed XML"},
        {"XmlTooDeep", "<plist>" + deepXml + "</plist>", core::kPropertyListTooDeep, "deeper than 512"},
        {"BinaryHeaderOnly", "bplist00", core::kPropertyListMalformed, "too short"},
        {"BinaryTruncated", truncated, core::kPropertyListMalformed, "binary"},
        {"BinaryBadReference", badRef, core::kPropertyListMalformed, "bad object"},
        {"BinaryContainsItself", binaryPlist({arrayObject({0})}), core::kPropertyListMalformed,
         "contains itself"},
        {"BinaryTooDeep", binaryPlist(deepBinary), core::kPropertyListTooDeep, "deeper than 512"},
        {"BinarySharedExpansion", binaryPlist(laughs), core::kPropertyListMalformed, "expand"},
        {"IntegerBeyondInt64", bigInteger, core::kPropertyListUnsupported, "18446744073709551615"},
    };
}

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsRefusedWithAClearError) {
    core::Error error;
    EXPECT_FALSE(core::readPropertyList(GetParam().bytes, &error));
    EXPECT_EQ(error.domain, core::kPropertyListErrorDomain);
    EXPECT_EQ(error.code, GetParam().code) << error.message;
    EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;

    const std::string path = tempPath(std::string(GetParam().name) + ".plist");
    writeBytes(path, GetParam().bytes);
    EXPECT_TRUE(core::dictionaryWithContentsOfFile(path, &error).empty());
    EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Malformed, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyList, FilesThatAreMissingOrNotDictionariesGiveAnEmptyDictionary) {
    core::Error error;
    EXPECT_TRUE(core::dictionaryWithContentsOfFile(tempPath("missing.plist"), &error).empty());
    EXPECT_EQ(error.code, core::kPropertyListFileError);
    EXPECT_NE(error.message.find("missing.plist"), std::string::npos);

    const std::string path = tempPath("array.plist");
    ASSERT_TRUE(core::writePropertyListFile(Value(Value::Array{Value(1)}), path, PropertyListFormat::XML));
    EXPECT_TRUE(core::dictionaryWithContentsOfFile(path, &error).empty());
    EXPECT_NE(error.message.find("not a dictionary"), std::string::npos) << error.message;
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused) {
    Value deep = Value(Value::Array{});
    for (int i = 0; i < 600; ++i) deep = Value(Value::Array{std::move(deep)});
    struct Case {
        Value value;
        int code;
    } cases[] = {
        {Value(), core::kPropertyListUnsupported},
        {Value(Value::Array{Value(1), Value()}), core::kPropertyListUnsupported},
        {Value(std::string("a\0b", 3)), core::kPropertyListUnsupported},
        {Value(Value::Dictionary{{std::string("k\0", 2), Value(1)}}), core::kPropertyListUnsupported},
        {Value(Value::Date{1e12}), core::kPropertyListUnsupported},
        {deep, core::kPropertyListTooDeep},
    };
    for (const Case& c : cases) {
        for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
            std::string out = "untouched";
            core::Error error;
            EXPECT_FALSE(core::writePropertyList(c.value, format, &out, &error)) << c.value.description();
            EXPECT_EQ(error.code, c.code) << error.message;
            EXPECT_EQ(out, "untouched");
        }
    }
}

}  // namespace
