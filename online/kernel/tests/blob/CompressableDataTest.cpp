// The "OFZLHDR0" container: its byte layout, when blobs stay raw, the round
// trip, the class-wide disable switch, and every damaged input the reader
// must refuse with its reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "online/kernel/storage/OFCompressableData.h"

namespace {

using namespace std::string_literals;

// The repetition matters: several tests need this text to shrink by more than the 12-byte header,
// or it would stay raw and never exercise the container.
const std::string kSample =
    "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog again, "
    "and once more the quick brown fox jumps over the lazy dog, because a sample that repeats itself "
    "is a sample that compresses well, and a sample that compresses well is stored in a container.";

// Builds the 12-byte container header by hand, so a test can state any size, true or false, in
// front of a stream.
std::string header(uint32_t size) {
    std::string h = "OFZLHDR0";
    // Low byte first: 10000 is 0x2710 and becomes 10 27 00 00.
    for (int shift = 0; shift < 32; shift += 8) h.push_back(char((size >> shift) & 0xff));
    return h;
}

std::string zlibOf(const std::string& bytes) {
    return *deflateBareZlib(bytes);
}

// Restores the class-wide switch whatever a test does.
class Container : public ::testing::Test {
protected:
    // The switch outlives the test object, so leaving it on would make later tests in the same
    // process see raw bytes. TearDown also runs after a failed ASSERT.
    void TearDown() override { OFCompressableData::setDisableCompression(false); }
};

TEST_F(Container, TenThousandZerosGiveTheMagicTheLittleEndianSizeAndAZlibStream) {
    const std::string zeros(10000, '\0');
    const std::string packed = OFCompressableData::serializedDataFromData(zeros);
    // Twelve header bytes and two zlib bytes must be there before they are cut out below, so a
    // shorter result ends the test here.
    ASSERT_GT(packed.size(), 14u);
    EXPECT_EQ(packed.substr(0, 12), "OFZLHDR0\x10\x27\x00\x00"s);
    EXPECT_EQ(packed.substr(12, 2), "\x78\x9c"s);  // zlib header at the default level
    EXPECT_LT(packed.size(), 100u);
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(packed), zeros);
}

TEST_F(Container, BlobsThatDoNotSaveMoreThanTheHeaderStayRaw) {
    // Twenty bytes or fewer can never gain 12 bytes; incompressible bytes neither.
    std::string noise;
    // 7919 is 239 modulo 256, so the first product alone would repeat after 256 bytes; the second
    // term shifts every group of eight and keeps the 300 bytes from repeating.
    for (int i = 0; i < 300; ++i) noise.push_back(char((i * 7919 + (i >> 3) * 104729) & 0xff));
    // "OFZLHDR" is one character short of the magic, so it must not be taken for a container.
    for (const std::string& blob : {"ABC"s, std::string(20, 'a'), "OFZLHDR"s, noise, ""s}) {
        SCOPED_TRACE(blob.size());
        const std::string packed = OFCompressableData::serializedDataFromData(blob);
        // The form is asserted only up to 20 bytes; for the noise just the round trip counts.
        if (blob.size() <= 20) {
            EXPECT_EQ(packed, blob);
        }
        EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(packed), blob);
    }
    // Forty equal bytes deflate to fewer than the 28 that remain after the header, so wrapping
    // pays.
    EXPECT_EQ(OFCompressableData::serializedDataFromData(std::string(40, 'a')).substr(0, 8), "OFZLHDR0");
}

TEST_F(Container, ObjectsRoundTripThroughEveryRoad) {
    OFCompressableData packed = OFCompressableData::dataWithBytes(kSample, true);
    ASSERT_TRUE(packed.isCompressed());
    EXPECT_EQ(packed.length(), kSample.size());
    EXPECT_EQ(packed.uncompressedData(), kSample);
    EXPECT_EQ(OFCompressableData::dataWithSerializedData(packed.serializedData()).uncompressedData(),
              kSample);
    // Inflates the object in place, so the checks on its packed form have to come first.
    ASSERT_TRUE(packed.uncompress());
    EXPECT_EQ(packed.data(), kSample);
    EXPECT_FALSE(packed.isCompressed());

    const OFCompressableData plain = OFCompressableData::dataWithBytes(kSample, false);
    EXPECT_EQ(plain.serializedData(), kSample);
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(plain.serializedData()), kSample);
}

TEST_F(Container, ARawBlobThatBeginsWithTheMagicIsAlwaysWrapped) {
    // Kept raw, it would be read back as a (damaged) container.
    for (const std::string& blob : {"OFZLHDR0"s, "OFZLHDR0\x05\x00\x00\x00xyz"s, header(3) + "abc"}) {
        const std::string packed = OFCompressableData::serializedDataFromData(blob);
        // The stated size counts the whole blob, including its own magic: 8 for the first, 15 for
        // the other two. Wrapping makes these short blobs longer, yet it cannot be skipped.
        EXPECT_EQ(packed.substr(0, 12), header(uint32_t(blob.size())));
        EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(packed), blob);
    }
}

TEST_F(Container, WithCompressionDisabledBothDirectionsPassTheBytesThrough) {
    // Packed while compression is still on; afterwards no container could be made to show that
    // reading passes it through.
    const std::string packed = OFCompressableData::serializedDataFromData(kSample);
    OFCompressableData::setDisableCompression(true);
    EXPECT_EQ(OFCompressableData::serializedDataFromData(kSample), kSample);
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(packed), packed);  // still packed
    OFCompressableData data = OFCompressableData::dataWithBytes(kSample, true);
    // The switch overrides the explicit request to compress.
    EXPECT_FALSE(data.isCompressed());
}

TEST_F(Container, DamagedContainersAreRefusedWithTheirReason) {
    const std::string stream = zlibOf(kSample);
    const uint32_t size = uint32_t(kSample.size());
    std::string flipped = stream;
    // A zlib stream ends with its Adler-32, so the deflate data stays intact and only the final
    // check fails.
    flipped.back() ^= 0x55;  // the checksum no longer matches
    struct Case {
        const char* what;
        std::string block;
        ContainerError error;
    };
    // Each block is sound up to the one check it aims at. The bomb states 62914560 bytes from 20,
    // over three million to one, where deflate reaches about 1032 to one; it is refused for the
    // ratio, not the cap.
    const Case cases[] = {
        {"magic and two size bytes", "OFZLHDR0\x01\x02"s, ContainerError::ShortHeader},
        {"magic alone", "OFZLHDR0"s, ContainerError::ShortHeader},
        {"stated size smaller than the stream", header(size - 1) + stream, ContainerError::SizeMismatch},
        {"stated size larger than the stream", header(size + 1) + stream, ContainerError::SizeMismatch},
        {"stated size zero", header(0) + stream, ContainerError::SizeMismatch},
        {"stated size over the cap", header(OFCompressableData::kMaxUncompressedSize + 1) + stream,
         ContainerError::SizeOverCap},
        {"stated size of 4 GiB", header(0xffffffffu) + stream, ContainerError::SizeOverCap},
        {"a bomb: 60 MiB from 20 bytes", header(60u << 20) + stream.substr(0, 20),
         ContainerError::ImpossibleRatio},
        {"stream cut short", header(size) + stream.substr(0, stream.size() - 8),
         ContainerError::DamagedStream},
        {"stream with a wrong checksum", header(size) + flipped, ContainerError::DamagedStream},
        {"no stream at all", header(size), ContainerError::DamagedStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so a reason left by the previous one cannot pass.
        ContainerError error = ContainerError::None;
        EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(c.block, &error), std::nullopt);
        EXPECT_EQ(error, c.error) << describeContainerError(error);
        EXPECT_STRNE(describeContainerError(error), "");
    }
}

TEST_F(Container, AFailedInflateLeavesTheObjectAsItWas) {
    // The stream is whole but the header states one byte too many, so the fault shows only on
    // inflating.
    const std::string block = header(uint32_t(kSample.size()) + 1) + zlibOf(kSample);
    OFCompressableData data = OFCompressableData::dataWithSerializedData(block);
    ContainerError error = ContainerError::None;
    EXPECT_FALSE(data.uncompress(&error));
    EXPECT_EQ(error, ContainerError::SizeMismatch);
    // The same block comes back, wrong size included: no partial output has replaced it.
    EXPECT_EQ(data.serializedData(), block);
}

TEST_F(Container, BareZlibInflatesUpToItsCapAndRefusesBombsAndCuts) {
    const std::string big(200000, 'z');
    const std::string stream = zlibOf(big);
    // The cap is inclusive: 200000 bytes pass at 200000 and fail at 199999.
    EXPECT_EQ(inflateBareZlib(stream, big.size()), big);  // exactly at the cap
    ContainerError error = ContainerError::None;
    EXPECT_EQ(inflateBareZlib(stream, big.size() - 1, &error), std::nullopt);
    EXPECT_EQ(error, ContainerError::SizeOverCap);
    // The 1 MiB cap is far above 200000, so only the cut can be the reason.
    EXPECT_EQ(inflateBareZlib(stream.substr(0, stream.size() / 2), 1 << 20, &error), std::nullopt);
    EXPECT_EQ(error, ContainerError::DamagedStream);
    // The bare routine does not skip a container magic: 'O' is 0x4F, whose low four bits are 15,
    // while zlib requires method 8.
    EXPECT_EQ(inflateBareZlib("OFZLHDR0" + stream, 1 << 20, &error), std::nullopt);
    EXPECT_EQ(error, ContainerError::DamagedStream);
    // An empty text still has a valid stream, and gives an empty string rather than nullopt.
    EXPECT_EQ(inflateBareZlib(zlibOf(""), 16), "");
}

}  // namespace
