// The XML reader serialiser: files from the bundle, defaults kept for what
// is missing, conversions of each value type, the decoder, and malformed
// files within the limits of Isolated.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "online/kernel/serializer/OFBinarySink.h"
#include "online/kernel/serializer/OFXmlReader.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"

namespace {

// A main bundle over a temporary folder for the test's lifetime.
class BundleFolder {
public:
    BundleFolder() { core::Bundle::setMainBundle(core::Bundle::bundleWithPath(m_dir.path()).get()); }
    // The destructor's body runs before the members are destroyed, so the main bundle is unset
    // while its folder still exists.
    ~BundleFolder() { core::Bundle::setMainBundle(nullptr); }
    void write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a reader opens it. Binary mode keeps the bytes as given.
        std::ofstream(m_dir.file(name), std::ios::binary) << bytes;
    }

private:
    core::testing::TempDir m_dir;
};

// The settings a caller reads, with its defaults.
struct Settings {
    // No default here is zero, false or empty. A value that was left alone can thus be told from
    // one that was converted to nothing, as with seconds: 2.5 if kept, 0 if read from "x".
    bool flag = true;
    int count = -1;
    unsigned int id = 77;
    long long big = -2;
    float ratio = 0.5f;
    double seconds = 2.5;
    std::string key = "default-key";
    OFText url = std::string("https://default");

    void read(OFISerializer* s) {
        // The guard closes "config" on return. The file's root element is a scope of its own, so a
        // caller with a document pushes "settings" before calling this.
        OFISerializer::Scope config(s, "config");
        s->io("flag", flag);
        s->io("count", count);
        s->io("id", id);
        s->io("big", big);
        s->io("ratio", ratio);
        s->io("seconds", seconds);
        s->io("key", key);
        s->io("url", url);
    }
    bool operator==(const Settings&) const = default;
};

std::string repeated(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

using core::testing::require;

}  // namespace

TEST(XmlReader, AMissingFileLeavesEveryDefault) {
    BundleFolder bundle;
    // The reader is given the bare name and looks for it with ".xml" added in the main bundle. A
    // missing file is no error: the document is null, the message stays empty and each io leaves
    // its variable as it was.
    OFPointer<OFXmlReader> reader(new OFXmlReader("zaruzudiv_internal_settings"));
    EXPECT_EQ(reader->getDocument(), nullptr);
    Settings settings;
    settings.read(reader.get());
    EXPECT_EQ(settings, Settings());
    EXPECT_EQ(reader->beginDecodeType(), nullptr);
    EXPECT_EQ(reader->errorMessage(), "");
    EXPECT_TRUE(reader->isReading());
}

TEST(XmlReader, ReadsAndConvertsEachValueTypeFromTheBundle) {
    BundleFolder bundle;
    bundle.write("zaruzudiv_internal_settings.xml",
                 "<settings><config>"
                 "<flag>no</flag><count> 20 Kms</count><id>4000000000</id><big>-9000000000</big>"
                 "<ratio>1.5e1</ratio><seconds>x</seconds><key>k&amp;1</key><url>https://test</url>"
                 "</config></settings>");
    OFPointer<OFXmlReader> reader(new OFXmlReader("zaruzudiv_internal_settings"));
    ASSERT_NE(reader->getDocument(), nullptr);
    reader->pushScope("settings");
    Settings settings;
    settings.read(reader.get());
    Settings expected;
    // The word "no" gives false. In " 20 Kms" the leading blank is skipped and the conversion ends
    // after the digits, giving 20, and "1.5e1" is read with its exponent as 15.
    expected.flag = false;
    expected.count = 20;
    expected.id = 4000000000u;  // beyond a signed int, still exact
    // This number does not fit 32 bits, whose lowest signed value is -2147483648, so it has to be
    // converted in 64.
    expected.big = -9000000000LL;
    expected.ratio = 15.0f;
    expected.seconds = 0;  // no leading number
    expected.key = "k&1";
    expected.url = std::string("https://test");
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(reader->errorMessage(), "");
}

TEST(XmlReader, MissingElementsAndScopesKeepTheirDefaults) {
    OFPointer<OFXmlReader> reader =
        OFXmlReader::readerWithData("<settings><config><count>3</count></config><other/></settings>");
    reader->pushScope("settings");
    Settings settings;
    settings.read(reader.get());
    Settings expected;
    expected.count = 3;
    EXPECT_EQ(settings, expected);
    Settings second;  // the one <config> was taken: a second scope finds nothing
    second.read(reader.get());
    EXPECT_EQ(second, Settings());
    // The vector starts with an element to show the difference from single values: a missing value
    // keeps its default, while a missing series empties the vector.
    std::vector<OFText> tags = {std::string("default")};
    reader->serialize("tags", "tag", tags);  // no series stored: an empty one, not an error
    EXPECT_TRUE(tags.empty());
    EXPECT_EQ(reader->errorMessage(), "");
}

TEST(XmlReader, TheDecoderSeesTextsAndByteStringsButNotNumbers) {
    int calls = 0;
    OFPointer<OFXmlReader> reader = OFXmlReader::readerWithData(
        "<settings><config><count>7</count><key>abc</key><url>def</url></config></settings>",
        [&](const std::string& text) {
            ++calls;
            return "<" + text + ">";
        });
    reader->pushScope("settings");
    Settings settings;
    settings.read(reader.get());
    EXPECT_EQ(settings.count, 7);
    EXPECT_EQ(settings.key, "<abc>");
    EXPECT_EQ(settings.url, "<def>");
    // One call each for key and url. The count is converted from its raw text, and the elements
    // that are absent cause no call.
    EXPECT_EQ(calls, 2);
}

TEST(XmlReader, FindsTypesByElementName) {
    OFPointer<OFXmlReader> reader =
        OFXmlReader::readerWithData("<list><OFBinaryMemorySink/><NoSuchType/></list>");
    reader->pushScope("list");
    // The element's tag is looked up as the name of a type. Each begin takes the next child, so
    // the second one meets NoSuchType, finds no such record and gives null; it is still paired
    // with an end.
    EXPECT_EQ(reader->beginDecodeType(), &OFBinaryMemorySink::s_RTTI);
    reader->endDecodeType();
    EXPECT_EQ(reader->beginDecodeType(), nullptr);
    reader->endDecodeType();
}

TEST(XmlReader, MalformedFilesGiveAClearErrorWithinTheLimits) {
    struct Case {
        const char* what;
        std::string xml;
        const char* message;  // empty: no error
    };
    // Only the unsigned conversion reports a number out of range: 4294967296 is 2^32, one past the
    // greatest value. Signed and floating values beyond their range pass without an error.
    const Case cases[] = {
        {"not XML", "\x01\x02 binary", "does not parse"},
        {"truncated", "<settings><config><count>3</count><key>ab", "does not parse"},
        {"mismatched tags", "<settings><config></settings>", "does not parse"},
        {"an unsigned below zero", "<settings><config><id>-1</id></config></settings>",
         "outside an unsigned"},
        {"an unsigned past 32 bits", "<settings><config><id>4294967296</id></config></settings>",
         "outside an unsigned"},
        {"numbers past every range",
         "<settings><config><count>99999999999999999999</count><big>-99999999999999999999</big>"
         "<ratio>1e999</ratio><seconds>-1e999</seconds></config></settings>",
         ""},
        {"a series counting past its elements",
         "<settings><tags><num_elements>4000000000</num_elements><tag>a</tag></tags></settings>",
         "claims 4000000000 elements"},
        {"10,000 unclosed elements", repeated("<a>", 10000), "does not parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            core::LogCapture log{c.message};
            OFPointer<OFXmlReader> reader = OFXmlReader::readerWithData(c.xml);
            reader->pushScope("settings");
            Settings settings;
            // Reading goes on even after a failed parse, as a caller would do it, so the checks
            // below also cover what a broken file does to the values.
            settings.read(reader.get());
            std::vector<OFText> tags;
            reader->serialize("tags", "tag", tags);
            require(std::string(c.message).empty() == reader->errorMessage().empty(),
                    "error: '" + reader->errorMessage() + "'");
            // An empty text is found in any other, so this line cannot fail for the case without
            // an error. The check above it is the one that demands an empty message there.
            require(reader->errorMessage().find(c.message) != std::string::npos, reader->errorMessage());
            require(std::string(c.message).empty() || log.contains(c.message), "not logged");
            // No case holds a valid id, so 77 must remain in all of them, including the two that
            // report a bad one.
            require(settings.id == 77, "an out-of-range unsigned changed the value");
            // The series claims 4000000000 elements but holds one. The vector must follow the
            // elements present, not the claim.
            require(tags.size() <= 1, "a series larger than its elements");
        }));
    }
}

TEST(XmlReader, AnOversizedFileIsRefusedAndSaysSo) {
    core::testing::LogExpectations log;
    log.expect("big.xml is larger than");
    BundleFolder bundle;
    // The blanks alone reach the limit and the two tags add seven bytes, so the file is just too
    // large. It is otherwise well-formed, which leaves its size as the only reason to refuse it.
    bundle.write("big.xml", "<a>" + std::string(kMaxXmlReaderFileBytes, ' ') + "</a>");
    OFPointer<OFXmlReader> reader(new OFXmlReader("big"));
    EXPECT_EQ(reader->getDocument(), nullptr);
    EXPECT_NE(reader->errorMessage().find("big.xml"), std::string::npos) << reader->errorMessage();
}
