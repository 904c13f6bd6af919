// Property lists: every value type through both formats, order, files written
// whole or not at all, and malformed or hostile input refused with a clear
// error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/PropertyList.h"
#include "platform/core/ReadFile.h"
#include "platform/core/testing/HostileInputs.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/ReaderUnderFailingAllocations.h"
#include "platform/core/testing/TempDir.h"

using core::PropertyListFormat;
using core::Value;

namespace {

// A file in the binary's own scratch folder, removed when the process ends.
std::string tempPath(const std::string& name) {
    // The folder is created on the first call and shared by every test in the process, so asking
    // twice for one name gives the same path. Tests must therefore choose names that do not
    // collide.
    static core::testing::TempDir dir;
    return dir.file(name);
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller reads it. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path) {
    // A failed read is not told apart here: the caller simply gets the fallback value.
    return core::readFile(path).value_or("");
}

using core::testing::binaryArrayObject;
using core::testing::binaryPropertyList;

// The keys are deliberately not in alphabetical order ("zeta" comes first), so code that sorts
// them fails the order check. The values cover text that XML has to escape, characters outside
// ASCII, both ends of the int64 range, both booleans and empty containers inside a list. Several
// tests compare against a fresh copy, so it must give the same value on each call.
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

// Each TEST_P of this suite runs once per format, with GetParam() choosing the one to write. The
// reader is never told the format and has to recognise it from the bytes.
class RoundTrip : public ::testing::TestWithParam<PropertyListFormat> {};

TEST_P(RoundTrip, EveryTypeAndTheKeyOrderSurvive) {
    std::string bytes;
    core::Error error;
    ASSERT_TRUE(core::writePropertyList(sample(), GetParam(), &bytes, &error)) << error.message;
    std::optional<Value> back = core::readPropertyList(bytes, &error);
    ASSERT_TRUE(back) << error.message;
    EXPECT_EQ(*back, sample());
    // The order of the keys is compared on its own, so the test does not depend on whether
    // equality of two dictionaries takes order into account.
    std::vector<std::string> keys;
    for (const auto& [key, value] : back->asDictionary()) keys.push_back(key.str());
    std::vector<std::string> expected;
    // Kept in a variable because a temporary Value inside the range-for header would, before
    // C++23, be destroyed before the first pass of the loop.
    const Value original = sample();
    for (const auto& [key, value] : original.asDictionary()) expected.push_back(key.str());
    EXPECT_EQ(keys, expected);
}

// Memory running out at each allocation of a read in turn: the list is
// refused with its error or std::bad_alloc is let out, never a value in
// part, and nothing the reader made is left behind.
TEST_P(RoundTrip, RunningOutOfMemoryAnywhereInAReadIsReported) {
    // Written once, outside the lambda, so that the allocations made to failure are not those of
    // the writer.
    std::string bytes;
    ASSERT_TRUE(core::writePropertyList(sample(), GetParam(), &bytes));
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        core::Error error;
        const std::optional<Value> read = core::readPropertyList(bytes, &error);
        // A refusal only counts when it comes with a message; one without any explanation is
        // reported as wrong.
        if (!read)
            return error.message.empty() ? core::testing::ReadOutcome::Wrong
                                         : core::testing::ReadOutcome::Refused;
        return *read == sample() ? core::testing::ReadOutcome::Whole : core::testing::ReadOutcome::Wrong;
    }));
}

TEST(PropertyList, DatesKeepWholeSecondsInXmlAndMicrosecondsInBinary) {
    // The fractions .25 and .5 are exact in binary floating point, so any difference after reading
    // back comes from the format. In XML -86400.5 becomes -86400, not -86401: the fraction is not
    // rounded down for dates before 1970.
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
    // Both formats share one scratch folder, so each gets its own file name and neither run sees
    // what the other left.
    const std::string path = tempPath(GetParam() == PropertyListFormat::XML ? "scores.xml" : "scores.bin");
    core::Error error;
    ASSERT_TRUE(core::writePropertyListFile(sample(), path, GetParam(), &error)) << error.message;
    EXPECT_EQ(core::dictionaryWithContentsOfFile(path), sample().asDictionary());

    // A snapshot of the good file, against which the failed write below is checked byte for byte.
    const std::string before = readBytes(path);
    // The valid entry comes before the one that cannot be stored. A writer that sent output
    // straight to the file would already have overwritten the old content by the time it met the
    // hole.
    Value bad(Value::Dictionary{{"ok", Value(1)}, {"hole", Value()}});
    EXPECT_FALSE(core::writePropertyListFile(bad, path, GetParam(), &error));
    EXPECT_EQ(error.code, core::kPropertyListUnsupported);
    EXPECT_EQ(readBytes(path), before);
    // No temporary of the writer is left beside the file.
    const std::string base = std::filesystem::path(path).filename().string();
    // The search with rfind starts at position 0, so it can only match at the very start of a
    // name; npos means the entry does not begin with the prefix. Matching on this file's own name
    // keeps other tests' files in the shared folder out of the check.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(base + ".partial", 0), std::string::npos)
            << entry.path();

    // The value is fine and only the parent folder is missing. The writer must report a file error
    // and not create the folders itself.
    EXPECT_FALSE(core::writePropertyListFile(sample(), tempPath("no/such/dir/f.plist"), GetParam(), &error));
    EXPECT_EQ(error.code, core::kPropertyListFileError);
}

// The suite's generator also covers the TEST_P defined further down, since gtest combines tests
// and parameters only when it starts up. The lambda gives readable test names in place of 0 and 1.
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
        core::readPropertyList(binaryPropertyList({std::string{char(0x80), char(7)}}), &error);
    ASSERT_TRUE(uid) << error.message;
    // The reference has no value type of its own: it is read as a dictionary with the single key
    // "UID", so the bytes 0x80 0x07 become {"UID": 7}.
    EXPECT_EQ(*uid, Value(Value::Dictionary{{"UID", Value(7)}}));
}

// What each malformed input must give: the error code and part of the message.
struct Refusal {
    int code;
    // A fragment to be found anywhere in the message, so wording around it may change without
    // breaking the table.
    const char* says;
};

std::map<std::string, std::string> makeMalformedInputs() {
    std::vector<std::string> deepBinary;
    // Object i is an array whose only element is object i + 1, so the nesting grows by one level
    // per object, far past the limit of 512.
    for (uint16_t i = 0; i < 3000; ++i) deepBinary.push_back(binaryArrayObject({uint16_t(i + 1)}));
    // Object 3000 ends the chain. Without it object 2999 would refer to nothing, and the input
    // could be refused for a bad reference instead of its depth.
    deepBinary.push_back(binaryArrayObject({}));
    std::vector<std::string> laughs;  // each array holds the next one twice
    // Forty arrays that double each time give 2^40, about 1.1 million million, paths to the last
    // object, from a list of only 41 small objects. At 41 levels it stays well below the depth
    // limit, so the refusal has to come from a check on expansion.
    for (uint16_t i = 0; i < 40; ++i) laughs.push_back(binaryArrayObject({uint16_t(i + 1), uint16_t(i + 1)}));
    laughs.push_back(std::string(1, char(0x08)));
    std::string truncated;
    core::writePropertyList(sample(), PropertyListFormat::Binary, &truncated);
    // Half the list still starts like a binary one, but the format keeps its trailer in the last
    // 32 bytes, and those now come from the middle of the data.
    truncated.resize(truncated.size() / 2);
    // BinaryBadReference names object 9 in a list that has one object, and BinaryContainsItself is
    // an array whose element is object 0, itself. The integer is 2^64 - 1, well formed but above
    // INT64_MAX.
    std::map<std::string, std::string> inputs = {
        {"Empty", ""},
        {"NotAPlist", "hello, world"},
        {"UnclosedXml", "<plist version=\"1.0\"><dict><key>a</key>"},
        {"ValueWithoutKey", "<plist><dict><string>x</string></dict></plist>"},
        {"XmlTooDeep", core::testing::nestedXmlArrays(600)},
        {"BinaryHeaderOnly", "bplist00"},
        {"BinaryTruncated", truncated},
        {"BinaryBadReference", binaryPropertyList({binaryArrayObject({9})})},
        {"BinaryContainsItself", binaryPropertyList({binaryArrayObject({0})})},
        {"BinaryTooDeep", binaryPropertyList(deepBinary)},
        {"BinarySharedExpansion", binaryPropertyList(laughs)},
        {"IntegerBeyondInt64",
         "<plist version=\"1.0\"><array><integer>18446744073709551615</integer></array></plist>"},
    };
    // Inserting into a map keeps an entry that already has the name, so a shared input must not
    // reuse a name from above. Each name added also needs a row in refusals().
    for (auto& input : core::testing::hostilePropertyLists()) inputs.insert(std::move(input));
    return inputs;
}

// Every malformed input by name (the table's rows are the names: some inputs
// are megabytes long).
const std::map<std::string, std::string>& malformedInputs() {
    // Built on first use, which is when gtest asks for the parameter names, before any test body
    // runs. Later calls return the same map, so references into it stay valid.
    static const std::map<std::string, std::string> inputs = makeMalformedInputs();
    return inputs;
}

std::vector<std::string> malformedNames() {
    std::vector<std::string> names;
    for (const auto& input : malformedInputs()) names.push_back(input.first);
    return names;
}

const std::map<std::string, Refusal>& refusals() {
    // Too much nesting has a code of its own, and a well-formed integer that does not fit is
    // "unsupported"; the other rows are "malformed". A row whose name matches no input is never
    // looked up and goes unnoticed.
    static const std::map<std::string, Refusal> table = {
        {"Empty", {core::kPropertyListMalformed, "empty"}},
        {"NotAPlist", {core::kPropertyListMalformed, "malformed XML"}},
        {"UnclosedXml", {core::kPropertyListMalformed, "malformed XML"}},
        {"ValueWithoutKey", {core::kPropertyListMalformed, "malformed XML"}},
        {"XmlTooDeep", {core::kPropertyListTooDeep, "deeper than 512"}},
        {"BinaryHeaderOnly", {core::kPropertyListMalformed, "too short"}},
        {"BinaryTruncated", {core::kPropertyListMalformed, "binary"}},
        {"BinaryBadReference", {core::kPropertyListMalformed, "bad object"}},
        {"BinaryContainsItself", {core::kPropertyListMalformed, "contains itself"}},
        {"BinaryTooDeep", {core::kPropertyListTooDeep, "deeper than 512"}},
        {"BinarySharedExpansion", {core::kPropertyListMalformed, "expand"}},
        {"IntegerBeyondInt64", {core::kPropertyListUnsupported, "18446744073709551615"}},
        {"BinaryOffsetTableInTrailer", {core::kPropertyListMalformed, "bad trailer: the offset table"}},
        {"BinaryOffsetTableInTrailerOf40Bytes",
         {core::kPropertyListMalformed, "bad trailer: the offset table"}},
        {"BinaryOffsetTableInTrailerHugeCount",
         {core::kPropertyListMalformed, "bad trailer: the offset table"}},
        {"BinaryOffsetTableInHeader", {core::kPropertyListMalformed, "bad trailer: the offset table"}},
        {"BinaryKeyWithNul",
         {core::kPropertyListMalformed, "bad object: a dictionary key holds a zero character"}},
        {"BinaryKeyWithZeroByte",
         {core::kPropertyListMalformed, "bad object: a dictionary key holds a zero character"}},
        {"BinaryKeyNotAString",
         {core::kPropertyListMalformed, "bad object: a dictionary key is not a string"}},
        {"BinaryKeyBeyondItsObject", {core::kPropertyListMalformed, "binary"}},
        {"XmlNestedFarTooDeep", {core::kPropertyListTooDeep, "deeper than 512"}},
        {"XmlOpenedFarTooDeep", {core::kPropertyListTooDeep, "deeper than 512"}},
    };
    return table;
}

class Malformed : public ::testing::TestWithParam<std::string> {};

// In a child process: no crash, no hang, bounded memory, and the expected
// error from the bytes and from a file holding them.
TEST_P(Malformed, IsRefusedWithAClearError) {
    const std::string& name = GetParam();
    const std::string& bytes = malformedInputs().at(name);
    const auto refusal = refusals().find(name);
    // Stops here when an input has no row, because the lambda below dereferences this iterator.
    ASSERT_NE(refusal, refusals().end()) << "no expected refusal for " << name;
    const std::string path = tempPath(name + ".plist");
    writeBytes(path, bytes);
    EXPECT_TRUE(core::testing::runsWithinLimits([&] {
        auto check = [&](bool refused, const core::Error& error, const std::string& mustSay) {
            // All parts must hold together: refused, the right domain, the right code, the
            // expected fragment and, for files, the path.
            const bool clear = refused && error.domain == core::kPropertyListErrorDomain &&
                               error.code == refusal->second.code &&
                               error.message.find(refusal->second.says) != std::string::npos &&
                               error.message.find(mustSay) != std::string::npos;
            if (!clear) {
                std::fprintf(stderr, "%s: refused %d, code %d, message \"%s\"\n", name.c_str(), refused,
                             error.code, error.message.c_str());
                // A failed EXPECT in a child process would not reach the parent's gtest results,
                // so a mismatch is printed to stderr and thrown out of the lambda.
                throw std::runtime_error("not refused as expected");
            }
        };
        core::Error error;
        check(!core::readPropertyList(bytes, &error), error, "");
        core::Error fileError;
        // This function returns a dictionary, not an optional, so an empty one stands for refusal
        // and only the error tells why. The message must also name the file.
        check(core::dictionaryWithContentsOfFile(path, &fileError).empty(), fileError, path);
    }));
}

// The input's name becomes part of the test name, so it may hold only letters, digits and
// underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(Inputs, Malformed, ::testing::ValuesIn(malformedNames()),
                         [](const auto& info) { return info.param; });

TEST(PropertyList, FilesThatAreMissingOrNotDictionariesGiveAnEmptyDictionary) {
    core::Error error;
    EXPECT_TRUE(core::dictionaryWithContentsOfFile(tempPath("missing.plist"), &error).empty());
    EXPECT_EQ(error.code, core::kPropertyListFileError);
    EXPECT_NE(error.message.find("missing.plist"), std::string::npos);

    const std::string path = tempPath("array.plist");
    ASSERT_TRUE(core::writePropertyListFile(Value(Value::Array{Value(1)}), path, PropertyListFormat::XML));
    // The file is a valid list, but its root is an array. The error object still holds the text
    // about the missing file, so the next check passes only if this call replaces it.
    EXPECT_TRUE(core::dictionaryWithContentsOfFile(path, &error).empty());
    EXPECT_NE(error.message.find("not a dictionary"), std::string::npos) << error.message;
}

// The deepest value allowed (its leaf at level kPropertyListMaxDepth) reads
// back from both formats: the XML nesting check counts <plist> and the leaf.
TEST_P(RoundTrip, TheDeepestAllowedValueReadsBack) {
    // The dictionary and its leaf already make two levels, and the loop adds one for each depth
    // from 2 to the limit less one. With a limit of 4 it would run for 2 and 3, putting the leaf
    // at level 4.
    Value deep = Value(Value::Dictionary{{"leaf", Value("at the bottom")}});
    // Odd depths wrap the value alone and even ones place it after a 1, so the deep branch is not
    // always the first element.
    for (int depth = 2; depth < core::kPropertyListMaxDepth; ++depth)
        deep = Value(depth % 2 ? Value::Array{std::move(deep)} : Value::Array{Value(1), std::move(deep)});
    std::string bytes;
    core::Error error;
    ASSERT_TRUE(core::writePropertyList(deep, GetParam(), &bytes, &error)) << error.message;
    std::optional<Value> back = core::readPropertyList(bytes, &error);
    ASSERT_TRUE(back) << error.message;
    EXPECT_EQ(*back, deep);
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused) {
    Value deep = Value(Value::Array{});
    // 600 arrays around an empty one make 601 levels, over the limit of 512.
    for (int i = 0; i < 600; ++i) deep = Value(Value::Array{std::move(deep)});
    // Strings with a zero character are built with an explicit length, since a plain literal would
    // end at the zero. The date 1e12 lies some 31,700 years after 1970. Both formats must refuse
    // the same values with the same code.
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
            // The output starts with known text to show that a failed write leaves the caller's
            // string alone, with no partial list in it.
            std::string out = "untouched";
            core::Error error;
            EXPECT_FALSE(core::writePropertyList(c.value, format, &out, &error)) << c.value.description();
            EXPECT_EQ(error.code, c.code) << error.message;
            EXPECT_EQ(out, "untouched");
        }
    }
}

}  // namespace
