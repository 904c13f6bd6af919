// Malformed keyed binary streams: each is refused with a clear error, in a
// child process within the limits of Isolated.h (no signal, no hang, bounded
// memory), and an invalid reader reads nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/testing/HostileKeyedBinary.h"
#include "platform/core/testing/Isolated.h"

namespace {

using core::testing::require;

// Refused with a message; reads leave values alone.
void requireRefused(bool sdbm, const std::string& bytes) {
    // The pointer is handed to the reader, and this function doesn't delete it.
    OFBinarySource* source = new OFBinaryMemorySource(bytes);
    OFPointer<OFBinaryKeyedReader> reader =
        sdbm ? new OFBinarySdbmKeyedReader(source) : new OFBinaryKeyedReader(source);
    require(!reader->isValid(), "accepted");
    require(!reader->errorMessage().empty(), "no message");
    // A starting value that shows whether io wrote anything: a refused read has to leave it at 11.
    // Opening a scope on the invalid reader must do no harm either, as that happens before the
    // read.
    int value = 11;
    OFISerializer::Scope scope(reader.get(), "s");
    reader->io("a", value);
    require(value == 11, "an invalid reader read a value");
}

}  // namespace

TEST(KeyedBinaryHostileInput, EveryStreamIsRefusedWithinTheLimits) {
    for (const auto& [name, bytes] : kernel::testing::hostileKeyedBinaryStreams()) {
        SCOPED_TRACE(name);
        // Each stream gets its own run, so a crash or a hang is reported under that stream's name.
        // The capture bytes = bytes makes a copy, since C++17 doesn't let a lambda capture a
        // structured binding directly. Both readers get the stream, whichever key form it was
        // written for.
        EXPECT_TRUE(core::testing::runsWithinLimits([bytes = bytes] {
            requireRefused(false, bytes);
            requireRefused(true, bytes);
        }));
    }
}

TEST(KeyedBinaryHostileInput, EveryTruncationOfAValidStreamIsRefused) {
    for (bool sdbm : {false, true}) {
        SCOPED_TRACE(sdbm ? "hashed names" : "byte names");
        const std::string stream = kernel::testing::sampleKeyedBinaryStream(sdbm);
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            // Goes from the empty stream to one byte short of the whole, so the cut falls once at
            // each byte position.
            for (size_t length = 0; length < stream.size(); ++length)
                requireRefused(sdbm, stream.substr(0, length));
            // A reader that refused everything would pass the loop above, so the uncut stream has
            // to be accepted.
            OFPointer<OFBinaryKeyedReader> whole =
                sdbm ? new OFBinarySdbmKeyedReader(new OFBinaryMemorySource(stream))
                     : new OFBinaryKeyedReader(new OFBinaryMemorySource(stream));
            require(whole->isValid(), "the whole stream refused: " + whole->errorMessage());
        }));
    }
}

TEST(KeyedBinaryHostileInput, SeriesCountsPastTheEntriesAreRefusedNotAllocated) {
    // A minimal element type for a series of objects, made from the serializer. It reads nothing,
    // so the test concerns just how many objects are made.
    struct Item : OFSmartObject {
        explicit Item(OFISerializer*) {}
        void serialize(OFISerializer*) {}
    };
    for (const auto& [name, bytes] : kernel::testing::hostileKeyedBinaryCounts()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(core::testing::runsWithinLimits(
            [bytes = bytes] {
                OFPointer<OFBinaryKeyedReader> reader(
                    new OFBinaryKeyedReader(new OFBinaryMemorySource(bytes)));
                // The reader accepts these streams when it is built; the false count comes to
                // light only when the series is read.
                require(reader->isValid(), "refused: " + reader->errorMessage());
                // Starts with an entry, so that an empty vector afterwards shows it was cleared
                // and not just left alone.
                std::vector<OFText> tags = {std::string("kept")};
                reader->serialize("tags", "tag", tags);
                require(tags.empty(), "a series read past its entries");
                require(reader->errorMessage().find("claims") != std::string::npos, "no message");
                // A new reader is used because the first has already read the series and carries
                // an error message.
                OFPointer<OFBinaryKeyedReader> again(
                    new OFBinaryKeyedReader(new OFBinaryMemorySource(bytes)));
                std::vector<OFPointer<Item>> items;
                // The same series read as objects: a count believed here would make an Item for
                // each claimed entry.
                again->serialize("tags", "tag", items);
                require(items.empty(), "objects made past the entries");
            },
            {5, 200}));
    }
}

// Reading a series whose entries all carry another key finds none, and
// each look-up costs the same however many unread siblings there are (a
// walk past them all made this quadratic: hours for a file at the cap).
TEST(KeyedBinaryHostileInput, LookUpsPastManyUnreadSiblingsStayWithinTheLimits) {
    for (const auto& [name, bytes] : kernel::testing::slowKeyedBinarySeries()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(core::testing::runsWithinLimits([bytes = bytes] {
            OFPointer<OFBinaryKeyedReader> reader(new OFBinaryKeyedReader(new OFBinaryMemorySource(bytes)));
            require(reader->isValid(), "refused: " + reader->errorMessage());
            std::vector<OFText> tags;
            reader->serialize("tags", "tag", tags);
            // 262144 is 2 to the power of 18. The vector gets its full length although no entry is
            // named "tag", so the series makes that many look-ups which find nothing.
            require(tags.size() == 262144, "the series count was not kept");
            for (const OFText& tag : tags)
                require(!tag.has_value() || tag->empty(), "an entry of another key was read");
        }));
    }
}

TEST(KeyedBinaryHostileInput, MessagesSayWhatAndWhere) {
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "empty stream"},
        {"root-not-closed", "truncated at offset 17: 1 scope not closed"},
        {"root-wrong-name", "the first scope is 'toor', not the root"},
        {"unknown-marker", "offset 6: unknown marker 0x23"},
        {"trailing-bytes", "1 bytes after the end of the root scope"},
        {"key-length-past-end", "a key of 200 bytes has only 2 left"},
        {"value-size-past-end", "value 'a' claims 6 bytes, 5 are left"},
        {"value-size-4-gib", "claims 4294967295 bytes"},
        {"nesting-past-limit", "nested deeper than 64"},
    };
    const auto streams = kernel::testing::hostileKeyedBinaryStreams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        // Finds the stream by its name. A name that matches none leaves bytes empty, and the
        // message is then the one for an empty stream.
        for (const auto& [name, stream] : streams)
            if (name == c.name) bytes = stream;
        OFPointer<OFBinaryKeyedReader> reader(new OFBinaryKeyedReader(new OFBinaryMemorySource(bytes)));
        EXPECT_NE(reader->errorMessage().find(c.message), std::string::npos) << reader->errorMessage();
    }
}

// The whole message of each refused stream, in both key variants, and that
// a value standing before the fault is not read either: the stream is
// checked whole before any read, however the reads then find their records.
TEST(KeyedBinaryHostileInput, EachRefusedStreamSaysExactlyWhatAndWhere) {
    using kernel::testing::nameKey;
    using kernel::testing::rootStart;
    using kernel::testing::u32;
    // The marker '$' and a four-byte hash, so the hashed root start is 5 bytes long, against 6 for
    // the byte-name one ('$', a length byte and "root").
    const std::string sdbmRoot = "$\xC2\xC9\x20\xEF";
    const std::string nameA = "&" + nameKey("a") + u32(4) + u32(1);  // a = 1, 11 bytes
    const std::string hashA = "&" + u32(0x61) + u32(4) + u32(1);     // the hash of "a" is 0x61
    struct Case {
        const char* what;
        bool sdbm;
        std::string bytes;
        const char* message;
    };
    // With byte names the root start (6 bytes) and a = 1 (11) put the next record at offset 17;
    // with hashed names it is 5 + 13 = 18. A record cut short is reported at its own marker, not
    // where the bytes run out: value 'b' starts at 17, and 5 bytes follow its size, the 4 of
    // u32(1) and the '*'. An unclosed scope is reported at the stream's end, 5 + 5 + 13 = 23 for
    // the inner one. Hashes are printed in hexadecimal, 0xabc as 'abc'.
    const Case cases[] = {
        {"empty", false, "", "empty stream: no root scope"},
        {"a scope end first", false, "*", "offset 0: the stream must start with a scope ('$'), found 0x2A"},
        {"a value first", true, hashA + "*",
         "offset 0: the stream must start with a scope ('$'), found 0x26"},
        {"root not closed", false, rootStart() + nameA, "truncated at offset 17: 1 scope not closed"},
        {"inner scope not closed", true, sdbmRoot + "$" + u32(5) + hashA,
         "truncated at offset 23: 2 scopes not closed"},
        {"wrong root name", false, "$" + nameKey("toor") + "*",
         "offset 0: the first scope is 'toor', not the root"},
        {"wrong root hash", true, "$" + u32(1) + "*", "offset 0: the first scope is '1', not the root"},
        {"unknown marker after a value", false, rootStart() + nameA + "#*", "offset 17: unknown marker 0x23"},
        {"unknown marker after a hashed value", true, sdbmRoot + hashA + "#*",
         "offset 18: unknown marker 0x23"},
        {"bytes after the root", false, rootStart() + nameA + "*x",
         "1 bytes after the end of the root scope at offset 18"},
        {"a second root", true, sdbmRoot + hashA + "*" + sdbmRoot + "*",
         "6 bytes after the end of the root scope at offset 19"},
        {"key length past the end", false,
         rootStart() + nameA +
             "&\xC8"
             "ab",
         "truncated at offset 17: a key of 200 bytes has only 2 left"},
        {"hashed key cut", true, sdbmRoot + hashA + "&\x01\x02",
         "truncated at offset 18: a hashed key needs 4 bytes, 2 are left"},
        {"value size past the end", false, rootStart() + nameA + "&" + nameKey("b") + u32(6) + u32(1) + "*",
         "truncated at offset 17: value 'b' claims 6 bytes, 5 are left"},
        {"hashed value size past the end", true, sdbmRoot + "&" + u32(0xabc) + u32(2) + "x",
         "truncated at offset 5: value 'abc' claims 2 bytes, 1 are left"},
        {"value size cut", true, sdbmRoot + hashA + "&" + u32(0xabc) + "\x04",
         "truncated at offset 18: value 'abc' has no size"},
        {"nested past the limit", false, kernel::testing::nestedScopes(ofbinary::kMaxNestingDepth + 1),
         "offset 195: scopes nested deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OFBinarySource* source = new OFBinaryMemorySource(c.bytes);
        OFPointer<OFBinaryKeyedReader> reader =
            c.sdbm ? new OFBinarySdbmKeyedReader(source) : new OFBinaryKeyedReader(source);
        EXPECT_FALSE(reader->isValid());
        EXPECT_EQ(reader->errorMessage(), c.message);
        // No scope is opened here, unlike in requireRefused, so the read is at the root level,
        // where several of the streams hold a = 1. A reader that kept what it had parsed would
        // turn 11 into 1.
        int a = 11;
        reader->io("a", a);
        EXPECT_EQ(a, 11) << "an invalid reader read the value before the fault";
    }
}
