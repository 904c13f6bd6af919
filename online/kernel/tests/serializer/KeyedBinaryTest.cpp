// The keyed binary format: the writers' exact bytes, what they refuse, the
// readers' round trip of every value type, their read-time checks, and the
// file sink and source.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/testing/HostileKeyedBinary.h"
#include "platform/core/Log.h"
#include "platform/core/testing/AllocFailure.h"
#include "platform/core/testing/TempDir.h"

namespace {

using kernel::testing::nameKey;
using kernel::testing::u32;

std::string bytesOf(const OFBinaryMemorySink& sink) {
    return std::string(reinterpret_cast<const char*>(sink.getDataBuffer()), sink.getDataSize());
}

// Runs `write` on a writer of the variant over a memory sink, destroys the
// writer and answers the sink's bytes.
template <class Write>
std::string written(bool sdbm, Write write) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    {
        OFPointer<OFBinaryKeyedWriter> writer =
            sdbm ? new OFBinarySdbmKeyedWriter(sink.get()) : new OFBinaryKeyedWriter(sink.get());
        write(*writer);
    }
    return bytesOf(*sink);
}

OFPointer<OFBinaryKeyedReader> readerOf(bool sdbm, const std::string& bytes) {
    OFBinarySource* source = new OFBinaryMemorySource(bytes);
    return sdbm ? new OFBinarySdbmKeyedReader(source) : new OFBinaryKeyedReader(source);
}

const std::string kSdbmRoot = "$\xC2\xC9\x20\xEF";

}  // namespace

TEST(KeyedBinaryWriter, WritesTheFormatsExactBytes) {
    struct Case {
        const char* what;
        bool sdbm;
        bool writeInt;
        std::string expected;
    };
    const Case cases[] = {
        {"byte names, int 1 under a", false, true,
         std::string("\x24\x04\x72\x6F\x6F\x74\x26\x01\x61\x04\x00\x00\x00\x01\x00\x00\x00\x2A", 18)},
        {"hashed names, int 1 under a", true, true,
         std::string("\x24\xC2\xC9\x20\xEF\x26\x61\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00\x2A", 19)},
        {"byte names, nothing written", false, false, "$\x04root*"},
        {"hashed names, nothing written", true, false, kSdbmRoot + "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(c.sdbm,
                          [&](OFISerializer& w) {
                              int one = 1;
                              if (c.writeInt) w.io("a", one);
                          }),
                  c.expected);
    }
}

TEST(KeyedBinaryWriter, EncodesEachValueTypeLittleEndian) {
    const std::string stream = written(false, [](OFISerializer& w) {
        bool yes = true;
        unsigned int big = 0x80000001u;
        long long negative = -2;
        float quarter = 0.25f;
        double half = 0.5;
        std::string bytes("x\0y", 3);
        OFText accented = std::string("\xC3\xA9");  // é, NeXTSTEP 0xDD
        w.io("b", yes);
        w.io("u", big);
        w.io("l", negative);
        w.io("f", quarter);
        w.io("d", half);
        w.io("s", bytes);
        w.io("t", accented);
        OFISerializer::Scope scope(&w, "in");
    });
    const std::string expected = "$" + nameKey("root") +                           //
                                 "&" + nameKey("b") + u32(1) + "\x01" +            //
                                 "&" + nameKey("u") + u32(4) + u32(0x80000001u) +  //
                                 "&" + nameKey("l") + u32(8) + std::string(8, '\xFF').replace(0, 1, "\xFE") +
                                 "&" + nameKey("f") + u32(4) + u32(0x3E800000u) +           //
                                 "&" + nameKey("d") + u32(8) + u32(0) + u32(0x3FE00000u) +  //
                                 "&" + nameKey("s") + u32(3) + std::string("x\0y", 3) +     //
                                 "&" + nameKey("t") + u32(1) + "\xDD" +                     //
                                 "$" + nameKey("in") + "*" + "*";
    EXPECT_EQ(stream, expected);
}

TEST(KeyedBinaryWriter, LeavesOutWhatTheFormatCannotHold) {
    const std::string longName(256, 'n');
    core::LogCapture log{"longer than 255 bytes"};
    size_t refused = 0;
    const std::string stream = written(false, [&](OFBinaryKeyedWriter& w) {
        int one = 1;
        OFData blob = {1, 2, 3};
        w.io("blob", blob);             // binary data is not part of the format
        w.io(longName.c_str(), one);    // a name longer than 255 bytes
        w.pushScope(longName.c_str());  // a scope with such a name, and all inside it
        w.io("a", one);
        w.pushScope("inner");
        w.popScope();
        w.popScope();
        w.io(std::string(255, 'k').c_str(), one);  // 255 bytes still fit
        refused = w.refusedCount();
    });
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(stream, "$" + nameKey("root") + "&" + nameKey(std::string(255, 'k')) + u32(4) + u32(1) + "*");
    EXPECT_TRUE(log.contains("longer than 255 bytes"));
    EXPECT_TRUE(readerOf(false, stream)->isValid());
}

TEST(KeyedBinaryWriter, StoresATextOutsideTheCharacterSetEmptyAndSaysSo) {
    core::LogCapture log{"NeXTSTEP"};
    const std::string stream = written(false, [](OFISerializer& w) {
        OFText euro = std::string("\xE2\x82\xAC");  // € is not in the set
        OFText nil;
        w.io("t", euro);
        w.io("n", nil);
    });
    EXPECT_EQ(stream,
              "$" + nameKey("root") + "&" + nameKey("t") + u32(0) + "&" + nameKey("n") + u32(0) + "*");
    EXPECT_TRUE(log.contains("NeXTSTEP"));
}

TEST(KeyedBinaryReader, ReadsBackEveryValueTypeInBothKeyVariants) {
    for (bool sdbm : {false, true}) {
        SCOPED_TRACE(sdbm ? "hashed names" : "byte names");
        const std::string stream = kernel::testing::sampleKeyedBinaryStream(sdbm);
        OFPointer<OFBinaryKeyedReader> reader = readerOf(sdbm, stream);
        ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
        kernel::testing::SampleScore read;
        read.leaderboard.clear();
        read.score = 0, read.kms = 0, read.points = 0, read.ratio = 0, read.seconds = 0, read.hasBlob = false;
        read.player.reset();
        read.tags.clear();
        reader->serialize("entry", read);
        const kernel::testing::SampleScore expected;
        EXPECT_EQ(read.leaderboard, expected.leaderboard);
        EXPECT_EQ(read.score, expected.score);
        EXPECT_EQ(read.kms, expected.kms);
        EXPECT_EQ(read.points, expected.points);
        EXPECT_EQ(read.ratio, expected.ratio);
        EXPECT_EQ(read.seconds, expected.seconds);
        EXPECT_EQ(read.hasBlob, expected.hasBlob);
        EXPECT_EQ(read.player, expected.player);
        EXPECT_EQ(read.tags, expected.tags);
        EXPECT_EQ(reader->errorMessage(), "");
        // The other key variant cannot read it.
        EXPECT_FALSE(readerOf(!sdbm, stream)->isValid());
    }
}

// Memory running out at each allocation of a read in turn (the reader's
// parse and the reading of the record): the reader lets std::bad_alloc out or
// reads the whole record (or, refusing, says so); never a record read in
// part, nothing leaked.
TEST(KeyedBinaryReader, RunningOutOfMemoryAnywhereIsReported) {
    for (bool sdbm : {false, true}) {
        SCOPED_TRACE(sdbm ? "hashed names" : "byte names");
        const std::string stream = kernel::testing::sampleKeyedBinaryStream(sdbm);
        OFPointer<OFBinarySource> source(new OFBinaryMemorySource(stream));
        kernel::testing::SampleScore read;
        bool valid = false;
        const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
            [&] {
                read.leaderboard.clear();
                read.score = 0;
                read.tags.clear();
                valid = false;
                OFPointer<OFBinaryKeyedReader> reader =
                    sdbm ? new OFBinarySdbmKeyedReader(source.get()) : new OFBinaryKeyedReader(source.get());
                valid = reader->isValid();
                reader->serialize("entry", read);
            },
            [&](const core::testing::FailedAllocationRun& run) {
                const kernel::testing::SampleScore expected;
                if (run.threwBadAlloc) return true;
                if (!valid) {
                    EXPECT_TRUE(run.fired) << "refused with nothing failing";
                    return !::testing::Test::HasFailure();
                }
                EXPECT_EQ(read.leaderboard, expected.leaderboard) << "allocation " << run.nth;
                EXPECT_EQ(read.score, expected.score) << "allocation " << run.nth;
                EXPECT_EQ(read.tags, expected.tags) << "allocation " << run.nth;
                return !::testing::Test::HasFailure();
            });
        EXPECT_TRUE(sweep) << sweep.fault();
    }
}

TEST(KeyedBinaryReader, TakesSameNamedValuesInOrderAndLeavesMissingOnesAlone) {
    const std::string stream = written(false, [](OFISerializer& w) {
        int first = 1, second = 2;
        w.io("n", first);
        w.io("n", second);
    });
    OFPointer<OFBinaryKeyedReader> reader = readerOf(false, stream);
    int a = 0, b = 0, c = 7, missing = 9;
    reader->io("n", a);
    reader->io("n", b);
    reader->io("n", c);
    reader->io("other", missing);
    {
        OFISerializer::Scope absent(reader.get(), "nowhere");
        reader->io("n", missing);
    }
    EXPECT_EQ(std::vector<int>({a, b, c, missing}), std::vector<int>({1, 2, 7, 9}));
    std::vector<OFText> tags = {std::string("default")};
    reader->serialize("tags", "tag", tags);  // no series stored: an empty one, not an error
    EXPECT_TRUE(tags.empty());
    EXPECT_EQ(reader->errorMessage(), "");
}

// Hashed keys are shared by name while few, and names past what is kept
// (40 here, written twice over) still land each value under its own key.
TEST(KeyedBinaryReader, SharedHashedKeysKeepEveryNameApart) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    OFPointer<OFBinarySdbmKeyedWriter> writer(new OFBinarySdbmKeyedWriter(sink.get()));
    EXPECT_EQ(writer->createKey("score").get(), writer->createKey("score").get());
    EXPECT_NE(writer->createKey("score").get(), writer->createKey("entry").get());
    constexpr int kNames = 40;
    const auto nameOf = [](int i) { return "field_" + std::to_string(i); };
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kNames; ++i) {
            int value = round * 1000 + i;
            writer->io(nameOf(i).c_str(), value);
        }
    writer = nullptr;
    OFPointer<OFBinaryKeyedReader> reader = readerOf(true, bytesOf(*sink));
    ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kNames; ++i) {
            int value = -1;
            reader->io(nameOf(i).c_str(), value);
            EXPECT_EQ(value, round * 1000 + i) << nameOf(i);
        }
}

// Keys are remembered by the name's address: a buffer rewritten in place
// must still give the key of the text it holds now, also after the key it
// gave before was pushed out of the cache by many other names.
TEST(KeyedBinaryWriter, ANameBufferRewrittenInPlaceGivesTheKeyOfItsText) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    OFPointer<OFBinarySdbmKeyedWriter> writer(new OFBinarySdbmKeyedWriter(sink.get()));
    char name[16] = "score";
    const auto hashOfKey = [&] { return OFSdbmSerializerKey::hashOf(*writer->createKey(name)); };
    const OFISerializerKey* score = writer->createKey(name).get();
    EXPECT_EQ(hashOfKey(), OFSdbmHashedString::hash("score"));
    std::strcpy(name, "entry");
    EXPECT_EQ(hashOfKey(), OFSdbmHashedString::hash("entry"));
    std::strcpy(name, "score");
    EXPECT_EQ(writer->createKey(name).get(), score);
    for (int i = 0; i < 40; ++i) writer->createKey(("other_" + std::to_string(i)).c_str());
    std::strcpy(name, "entry");
    EXPECT_EQ(hashOfKey(), OFSdbmHashedString::hash("entry"));
    std::strcpy(name, "score");
    EXPECT_EQ(hashOfKey(), OFSdbmHashedString::hash("score"));
}

// Names in neighbouring buffers share entries of the table of addresses:
// every key answered is the one of the text its buffer holds now, while
// many buffers are cycled through, rewritten in place and cycled again, and
// a few cycled over and over keep getting their shared keys.
TEST(KeyedBinaryWriter, NeighbouringNameBuffersEachGiveTheKeyOfTheirText) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    OFPointer<OFBinarySdbmKeyedWriter> writer(new OFBinarySdbmKeyedWriter(sink.get()));
    constexpr int kBuffers = 300;
    static char names[kBuffers][8];
    int wrong = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kBuffers; ++i) std::snprintf(names[i], sizeof names[i], "n%d_%d", round % 2, i);
        for (int pass = 0; pass < 2; ++pass)
            for (const char* name : names)
                if (OFSdbmSerializerKey::hashOf(*writer->createKey(name)) != OFSdbmHashedString::hash(name))
                    ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    std::vector<const OFISerializerKey*> first;
    for (int i = 0; i < 5; ++i) first.push_back(writer->createKey(names[i]).get());
    for (int pass = 0; pass < 100; ++pass)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(writer->createKey(names[i]).get(), first[i]) << names[i];
}

// Reads find their value whatever the order: in stream order (the usual
// case), against it, and by the other key first, in a scope small enough to
// search and in one that needs its index; hashed and byte-name keys alike.
TEST(KeyedBinaryReader, FindsEachValueInAnyReadOrder) {
    enum class Order { stream, reversed, otherKeyFirst };
    struct Case {
        const char* what;
        int pairs;  // children of the scope: an "a" and a "b" value per pair
        Order order;
    };
    const Case cases[] = {
        {"few, in stream order", 4, Order::stream},    {"few, reversed", 4, Order::reversed},
        {"few, all b first", 4, Order::otherKeyFirst}, {"many, in stream order", 200, Order::stream},
        {"many, reversed", 200, Order::reversed},      {"many, all b first", 200, Order::otherKeyFirst},
    };
    for (bool sdbm : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (sdbm ? ", hashed keys" : ", byte names"));
            const std::string stream = written(sdbm, [&](OFISerializer& w) {
                OFISerializer::Scope scope(&w, "s");
                for (int i = 0; i < c.pairs; ++i) {
                    int a = i, b = 1000 + i;
                    w.io("a", a);
                    w.io("b", b);
                }
            });
            OFPointer<OFBinaryKeyedReader> reader = readerOf(sdbm, stream);
            ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
            OFISerializer::Scope scope(reader.get(), "s");
            // Same-named values come in stream order whatever else is read between.
            std::vector<int> as, bs;
            const auto read = [&](const char* name, std::vector<int>& into) {
                int value = -1;
                reader->io(name, value);
                into.push_back(value);
            };
            if (c.order == Order::otherKeyFirst) {
                for (int i = 0; i < c.pairs; ++i) read("b", bs);
                for (int i = 0; i < c.pairs; ++i) read("a", as);
            } else {
                for (int i = 0; i < c.pairs; ++i) {
                    if (c.order == Order::reversed) read("b", bs);
                    read("a", as);
                    if (c.order == Order::stream) read("b", bs);
                }
            }
            int past = -1;
            reader->io("a", past);  // all taken: left untouched
            std::vector<int> expectedA, expectedB;
            for (int i = 0; i < c.pairs; ++i) {
                expectedA.push_back(i);
                expectedB.push_back(1000 + i);
            }
            EXPECT_EQ(as, expectedA);
            EXPECT_EQ(bs, expectedB);
            EXPECT_EQ(past, -1);
            EXPECT_EQ(reader->errorMessage(), "");
        }
}

// Byte-name keys are found by their names' hash and then compared: two
// names of the same sdbm hash ("ipigcnu", "mgbclui") keep their own values,
// in a small scope and in an indexed one.
TEST(KeyedBinaryReader, ByteNamesOfTheSameHashStayApart) {
    ASSERT_EQ(OFSdbmHashedString::hash("ipigcnu"), OFSdbmHashedString::hash("mgbclui"));
    for (int filler : {0, 40}) {
        SCOPED_TRACE(filler);
        const std::string stream = written(false, [&](OFISerializer& w) {
            for (int i = 0; i < filler; ++i) w.io("filler", i);
            int first = 1, second = 2;
            w.io("ipigcnu", first);
            w.io("mgbclui", second);
        });
        OFPointer<OFBinaryKeyedReader> reader = readerOf(false, stream);
        int second = 0, first = 0, again = -1;
        reader->io("mgbclui", second);
        reader->io("ipigcnu", first);
        reader->io("mgbclui", again);
        EXPECT_EQ(std::vector<int>({first, second, again}), std::vector<int>({1, 2, -1}));
    }
}

// The writer gathers records before handing them to its sink: flush() and
// getDataSink() give the sink everything written so far, a value larger
// than what is gathered goes through in its place, and the writer's end
// gives the rest.
TEST(KeyedBinaryWriter, TheSinkHasEverythingWrittenOnceFlushed) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    const std::string large(10000, 'x');
    {
        OFPointer<OFBinaryKeyedWriter> writer(new OFBinarySdbmKeyedWriter(sink.get()));
        int small = 5;
        writer->io("small", small);
        writer->flush();
        EXPECT_EQ(bytesOf(*sink), kSdbmRoot + "&" + u32(OFSdbmHashedString::hash("small")) + u32(4) + u32(5));
        std::string bytes = large;
        writer->io("large", bytes);
        for (int i = 0; i < 1000; ++i) writer->io("many", i);  // more than is gathered at once
        writer->flush();
        const size_t before = bytesOf(*sink).size();
        writer->io("small", small);
        EXPECT_EQ(writer->getDataSink()->IsKindOf(&OFBinaryMemorySink::s_RTTI), true);
        EXPECT_EQ(bytesOf(*sink).size(), before + 13);  // the last value, flushed by getDataSink()
    }
    OFPointer<OFBinaryKeyedReader> reader = readerOf(true, bytesOf(*sink));
    ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
    std::string bytes;
    int small = 0, last = 0, many = -1;
    reader->io("large", bytes);
    reader->io("small", small);
    for (int i = 0; i < 1000; ++i) reader->io("many", many);
    reader->io("small", last);
    EXPECT_EQ(bytes, large);
    EXPECT_EQ(std::vector<int>({small, many, last}), std::vector<int>({5, 999, 5}));
}

TEST(KeyedBinaryReader, RefusesReadsThatDoNotFitTheStoredValue) {
    struct Case {
        const char* what;
        std::string body;  // records inside the root
        const char* message;
    };
    const Case cases[] = {
        {"a 2-byte value read as int", "&" + nameKey("v") + u32(2) + "ab", "has 2 bytes, an int has 4"},
        {"an undefined NeXTSTEP byte", "&" + nameKey("t") + u32(1) + "\xFF", "does not define"},
        {"a series counting past its scope",
         "$" + nameKey("tags") + "&" + nameKey("num_elements") + u32(4) + u32(4000000000u) + "&" +
             nameKey("tag") + u32(1) + "x" + "*",
         "claims 4000000000 entries, its scope holds 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OFPointer<OFBinaryKeyedReader> reader = readerOf(false, "$" + nameKey("root") + c.body + "*");
        ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
        int number = 5;
        OFText text = std::string("kept");
        std::vector<OFText> tags = {std::string("kept")};
        reader->io("v", number);
        reader->io("t", text);
        reader->serialize("tags", "tag", tags);
        EXPECT_EQ(number, 5);
        EXPECT_EQ(text, "kept");
        if (std::string(c.what).find("series") != std::string::npos) {
            EXPECT_TRUE(tags.empty());
        }
        EXPECT_NE(reader->errorMessage().find(c.message), std::string::npos) << reader->errorMessage();
    }
}

TEST(KeyedBinaryReader, FindsTheTypeOfANestedObject) {
    const std::string stream = written(true, [](OFBinaryKeyedWriter& w) {
        OFISerializer::Scope scope(&w, "resource");
        w.beginEncodeType(&OFBinaryMemorySink::s_RTTI);
    });
    OFPointer<OFBinaryKeyedReader> reader = readerOf(true, stream);
    OFISerializer::Scope scope(reader.get(), "resource");
    EXPECT_EQ(reader->beginDecodeType(), &OFBinaryMemorySink::s_RTTI);
    EXPECT_EQ(reader->beginDecodeType(), nullptr);  // taken once
}

TEST(KeyedBinaryFiles, WriteAtomicallyAndReadBackWithinTheirCap) {
    core::testing::TempDir dir;
    const std::string path = dir.path() + "/scores.bin";
    {
        OFPointer<OFBinaryFileSink> sink(new OFBinaryFileSink(path));
        {
            OFPointer<OFBinaryKeyedWriter> writer(new OFBinarySdbmKeyedWriter(sink.get()));
            kernel::testing::SampleScore sample;
            writer->serialize("entry", sample);
        }
        std::string error;
        ASSERT_TRUE(sink->save(&error)) << error;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"scores.bin"});  // no temporary left behind

    OFPointer<OFBinaryKeyedReader> reader(new OFBinarySdbmKeyedReader(new OFBinaryFileSource(path)));
    ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
    kernel::testing::SampleScore read;
    read.score = 0;
    reader->serialize("entry", read);
    EXPECT_EQ(read.score, -42);

    struct Case {
        const char* what;
        std::string path;
        size_t cap;
        const char* message;
    };
    const Case failures[] = {
        {"missing", dir.path() + "/none.bin", kMaxBinaryFileBytes, "none.bin"},
        {"a folder", dir.path(), kMaxBinaryFileBytes, "could not be read"},
        {"over the cap", path, 8, "could not be read"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        OFPointer<OFBinaryKeyedReader> bad(
            new OFBinarySdbmKeyedReader(new OFBinaryFileSource(c.path, c.cap)));
        EXPECT_FALSE(bad->isValid());
        EXPECT_NE(bad->errorMessage().find(c.message), std::string::npos) << bad->errorMessage();
        int untouched = 3;
        bad->io("score", untouched);
        EXPECT_EQ(untouched, 3);
    }
}

TEST(KeyedBinaryFiles, ASinkThatCannotSaveSaysWhy) {
    core::testing::TempDir dir;
    OFPointer<OFBinaryFileSink> sink(new OFBinaryFileSink(dir.path() + "/missing/folder/x.bin"));
    sink->write("x", 1);
    std::string error;
    EXPECT_FALSE(sink->save(&error));
    EXPECT_FALSE(error.empty());
    core::LogCapture log{"not saved"};
    sink = nullptr;  // unsaved bytes: the destructor tries again and logs
    EXPECT_TRUE(log.contains("not saved"));
}

// Reads step through the stream while each takes the next record of its
// scope, and index the whole stream at the first that does not: what was
// read before stays read, at every depth of open scopes, and a scope missing
// while reading in order reads nothing.
TEST(KeyedBinaryReader, LeavingStreamOrderAtAnyDepthKeepsWhatWasRead) {
    // outer { first=1  inner { x=10 y=20 z=30 deep { d=40 e=50 } }  inner { x=11 }  last=99 }
    const auto write = [](OFISerializer& w) {
        OFISerializer::Scope outer(&w, "outer");
        int first = 1, x = 10, y = 20, z = 30, d = 40, e = 50, x2 = 11, last = 99;
        w.io("first", first);
        {
            OFISerializer::Scope inner(&w, "inner");
            w.io("x", x);
            w.io("y", y);
            w.io("z", z);
            OFISerializer::Scope deep(&w, "deep");
            w.io("d", d);
            w.io("e", e);
        }
        {
            OFISerializer::Scope inner(&w, "inner");
            w.io("x", x2);
        }
        w.io("last", last);
    };
    // A script: "+name" opens a scope, "-" closes one, a name reads an int
    // (-1 when nothing is found).
    struct Case {
        const char* what;
        const char* script;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"all in stream order, then past the end",
         "+outer first +inner x y z +deep d e e - x - +inner x - last x",
         {1, 10, 20, 30, 40, 50, -1, -1, 11, 99, -1}},
        {"out of order in the deepest scope",
         "+outer first +inner x y z +deep e d - - +inner x - last",
         {1, 10, 20, 30, 50, 40, 11, 99}},
        {"out of order in the middle scope",
         "+outer first +inner z x y +deep d e - - +inner x - last",
         {1, 30, 10, 20, 40, 50, 11, 99}},
        {"a scope read before a value before it",
         "+outer first +inner x +deep d e - y z - last +inner x -",
         {1, 10, 40, 50, 20, 30, 99, 11}},
        {"a missing scope in stream order, then on in order",
         "+outer +none first - first +inner x y z - last",
         {-1, 1, 10, 20, 30, 99}},
        {"a missing scope, then out of order",
         "+outer +none x - +inner +deep e - x - last first",
         {-1, 50, 10, 99, 1}},
        {"the second same-named scope first", "+outer +inner x - +inner x y - first", {10, 11, -1, 1}},
    };
    for (bool sdbm : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (sdbm ? ", hashed keys" : ", byte names"));
            OFPointer<OFBinaryKeyedReader> reader = readerOf(sdbm, written(sdbm, write));
            ASSERT_TRUE(reader->isValid()) << reader->errorMessage();
            std::vector<int> read;
            std::string script = c.script, word;
            for (size_t at = 0; at <= script.size(); ++at) {
                if (at < script.size() && script[at] != ' ') {
                    word += script[at];
                    continue;
                }
                if (word == "-") {
                    reader->popScope();
                } else if (word[0] == '+') {
                    reader->pushScope(word.c_str() + 1);
                } else {
                    int value = -1;
                    reader->io(word.c_str(), value);
                    read.push_back(value);
                }
                word.clear();
            }
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(reader->errorMessage(), "");
        }
}
