// The serialiser interface: keys, the scope stack and its guard, series of
// texts and of nested objects, the type records of the serialisers and
// sinks, and the small carriers of the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "online/kernel/serializer/OFKeyValuePair.h"
#include "online/kernel/serializer/OFReadOnlyText.h"
#include "online/kernel/serializer/OFXmlReader.h"
#include "online/kernel/storage/OFTransactionalSaveFile.h"
#include "platform/core/Documents.h"

namespace {

// Records what a serialiser is asked, as lines.
class Recorder : public OFOutputSerializer {
public:
    std::vector<std::string> calls;

    bool supportsKeys() const override { return true; }
    const OFRTTI* beginDecodeType() override { return nullptr; }
    void endDecodeType() override {}
    void beginEncodeType(const OFRTTI*) override {}
    void endEncodeType() override {}

protected:
    // An empty value drops the "=" part. Floats, doubles and data pass no value and so show only
    // their key, and an empty byte string looks the same as no value at all.
    void record(const char* what, const OFISerializerKey& key, const std::string& value = {}) {
        calls.push_back(std::string(what) + " " + key.getAsString() + (value.empty() ? "" : "=" + value));
    }
    void nviIo(const OFISerializerKey& k, bool& v) override { record("bool", k, v ? "1" : "0"); }
    void nviIo(const OFISerializerKey& k, int& v) override { record("int", k, std::to_string(v)); }
    void nviIo(const OFISerializerKey& k, unsigned int& v) override { record("uint", k, std::to_string(v)); }
    void nviIo(const OFISerializerKey& k, long long& v) override { record("ll", k, std::to_string(v)); }
    void nviIo(const OFISerializerKey& k, float&) override { record("float", k); }
    void nviIo(const OFISerializerKey& k, double&) override { record("double", k); }
    void nviIo(const OFISerializerKey& k, std::string& v) override { record("bytes", k, v); }
    // A nil text is written out as "(nil)" so that it differs from an empty one, which leaves the
    // key alone on its line.
    void nviIo(const OFISerializerKey& k, OFText& v) override { record("text", k, v.value_or("(nil)")); }
    void nviIo(const OFISerializerKey& k, OFData&) override { record("data", k); }
    // The address of the key is kept beside the line so that a test can compare it with the one
    // given at the pop. Nothing here keeps the key alive, so the stored pointers are for comparing
    // and must not be read through later.
    void onScopePushed(const OFISerializerKey& k) override {
        pushedKeys.push_back(&k);
        record("push", k);
    }
    void onScopePopped(const OFISerializerKey& k) override {
        poppedKeys.push_back(&k);
        record("pop", k);
    }

public:
    std::vector<const OFISerializerKey*> pushedKeys, poppedKeys;
};

// One serialize serves both directions, because io takes score by reference: a writer reads it, a
// reader fills it. The member initialiser runs before the constructor's body, so score is already
// 0 when the serialiser is asked, and stays 0 if the input holds none.
struct Entry : OFSmartObject {
    int score = 0;
    Entry() = default;
    explicit Entry(OFISerializer* s) { serialize(s); }
    void serialize(OFISerializer* s) { s->io("score", score); }
};

}  // namespace

TEST(SerializerKeys, CompareAndPrintByTheirKind) {
    OFISerializer::StringKey abc("abc"), abd("abd");
    OFSdbmSerializerKey hashed("abc");
    // The hash starts at 0 and takes each byte as hash * 65599 + byte, modulo 2^32. For "abc" that
    // gives 97, then 6363201, then 807794786, which is 3025f862 in hex. It prints in lower case
    // without prefix or padding, so the empty name prints as a single 0.
    EXPECT_STREQ(hashed.getAsString(), "3025f862");
    EXPECT_STREQ(OFSdbmSerializerKey("").getAsString(), "0");
    EXPECT_TRUE(abc.equals(OFISerializer::StringKey("abc")));
    EXPECT_TRUE(abc.lessthan(abd));
    EXPECT_FALSE(abd.lessthan(abc));
    // Hashed keys compare by their number: one made from the bare hash, with no name given, equals
    // one made from the name.
    EXPECT_TRUE(hashed.equals(OFSdbmSerializerKey(OFSdbmHashedString::fromHash(0x3025F862u))));
    EXPECT_TRUE(OFSdbmSerializerKey("a").lessthan(hashed));  // 97 < 0x3025F862
    // A key owns its text: the caller's buffer may go.
    std::string name = "temporary";
    OFISerializer::StringKey owned(name.c_str());
    // The new text is as long as the old one, nine characters, so it overwrites the same buffer. A
    // key that had kept only the pointer would now print "changed!!".
    name.assign("changed!!");
    EXPECT_STREQ(owned.getAsString(), "temporary");
}

// The key caches trust a name's address alone only where its bytes cannot
// change: a literal is in the read-only image; a writable array, the stack
// and the heap are not (a buffer there may be rewritten with another name).
TEST(SerializerKeys, OnlyTheProgramsLiteralsAreInTheReadOnlyImage) {
    // Being static, this array lies in the program's image too, but in its writable part. It shows
    // that an address inside the image is not enough to count as read-only.
    static char writable[] = "score";
    char onStack[] = "score";
    // Forty characters are more than a string stores inside itself, so the bytes really are on the
    // heap. A short text would lie within the string object, on the stack, and repeat the case
    // above.
    const std::string onHeap(40, 's');
    struct Case {
        const char* what;
        const char* text;
        bool readOnly;
    };
    const Case cases[] = {
        {"a literal", "score", true},  {"a writable array", writable, false},
        {"the stack", onStack, false}, {"the heap", onHeap.c_str(), false},
        {"no text", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(OFIsInReadOnlyImage(c.text), c.readOnly) << c.what;
}

TEST(SerializerScopes, PushPopAndTheGuard) {
    OFPointer<Recorder> r(new Recorder);
    EXPECT_FALSE(r->isCurrentScopeASeries());
    r->pushScope("list", true);
    EXPECT_TRUE(r->isCurrentScopeASeries());
    // Only the innermost scope answers isCurrentScopeASeries: "entry" is opened without the series
    // flag, so the answer turns false although the "list" around it is a series.
    r->pushScope("entry");
    EXPECT_FALSE(r->isCurrentScopeASeries());
    r->popScope();
    r->popScope();
    r->popScope();  // none open: nothing
    // Both keys were alive at the same time, so their addresses differ and the comparisons below
    // can tell the order: the inner scope, pushed second, is popped first.
    ASSERT_EQ(r->pushedKeys.size(), 2u);
    ASSERT_EQ(r->poppedKeys.size(), 2u);
    EXPECT_EQ(r->poppedKeys[0], r->pushedKeys[1]);  // the very key object that was pushed
    EXPECT_EQ(r->poppedKeys[1], r->pushedKeys[0]);
    {
        // A null name makes a guard that opens no scope and closes none when it is destroyed.
        // Hence one active scope here, and only "push s" and "pop s" in the calls below.
        OFISerializer::Scope none(r.get(), nullptr);
        OFISerializer::Scope named(r.get(), "s");
        EXPECT_EQ(r->getActiveScopes().size(), 1u);
    }
    EXPECT_TRUE(r->getActiveScopes().empty());
    EXPECT_EQ(r->calls, (std::vector<std::string>{"push list", "push entry", "pop entry", "pop list",
                                                  "push s", "pop s"}));
}

// A series is a scope under the outer name that holds num_elements first and then each element
// under the inner name. An empty series still writes its scope and a count of 0, and a nil text is
// counted and written like the others.
TEST(SerializerSeries, WriteCountsThenElements) {
    struct Case {
        const char* what;
        std::vector<OFText> texts;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"empty", {}, {"push tags", "uint num_elements=0", "pop tags"}},
        {"two, one nil",
         {std::string("a"), std::nullopt},
         {"push tags", "uint num_elements=2", "text tag=a", "text tag=(nil)", "pop tags"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OFPointer<Recorder> r(new Recorder);
        // The same call fills the vector when reading, so it takes one it may change. The cases
        // are const and have to be copied first.
        std::vector<OFText> texts = c.texts;
        r->serialize("tags", "tag", texts);
        EXPECT_EQ(r->calls, c.calls);
    }
    OFPointer<Recorder> r(new Recorder);
    // The null entry counts towards num_elements but opens no scope, so the count of 2 is followed
    // by a single "entry".
    std::vector<OFPointer<Entry>> entries = {new Entry, nullptr};
    entries[0]->score = 7;
    r->serialize("entries", "entry", entries);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"push entries", "uint num_elements=2", "push entry",
                                                  "int score=7", "pop entry", "pop entries"}));
}

TEST(SerializerSeries, ReadNestedObjectsBack) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    {
        // The writer is released at the end of this block, before the bytes are taken. The pointer
        // outside the block keeps the sink.
        OFPointer<OFISerializer> writer(new OFBinaryKeyedWriter(sink.get()));
        std::vector<OFPointer<Entry>> entries = {new Entry, new Entry, new Entry};
        for (int i = 0; i < 3; ++i) entries[i]->score = 10 * (i + 1);
        writer->serialize("entries", "entry", entries);
        OFPointer<Entry> none;
        writer->serialize("none", none);  // a null pointer writes nothing
    }
    // The bytes are copied with their explicit size, so zero bytes within the binary data do not
    // cut it short.
    OFPointer<OFISerializer> reader(new OFBinaryKeyedReader(new OFBinaryMemorySource(
        std::string(reinterpret_cast<const char*>(sink->getDataBuffer()), sink->getDataSize()))));
    std::vector<OFPointer<Entry>> read;
    reader->serialize("entries", "entry", read);
    ASSERT_EQ(read.size(), 3u);
    // The scores were written as 10, 20 and 30, so 30 in the last place shows that the elements
    // come back in order.
    EXPECT_EQ(read[2]->score, 30);
    // A null pointer does not survive the round trip: the writer left no trace of it, yet the
    // reader hands back an object with its default score.
    OFPointer<Entry> none;
    reader->serialize("none", none);  // reading makes an object from what is there (nothing)
    ASSERT_TRUE(none);
    EXPECT_EQ(none->score, 0);
}

TEST(SerializerTypes, RecordsAndTheirParents) {
    struct Case {
        const char* name;
        const char* parent;
    };
    const Case cases[] = {
        {"OFISerializer", "OFSmartObject"},
        {"OFInputSerializer", "OFISerializer"},
        {"OFOutputSerializer", "OFISerializer"},
        {"OFBinaryKeyedReader", "OFInputSerializer"},
        {"OFBinaryKeyedWriter", "OFOutputSerializer"},
        {"OFBinarySdbmKeyedReader", "OFBinaryKeyedReader"},
        {"OFBinarySdbmKeyedWriter", "OFBinaryKeyedWriter"},
        {"OFDictionaryWriter", "OFOutputSerializer"},
        {"OFHttpNestedQueryStringWriter", "OFOutputSerializer"},
        {"OFXmlReader", "OFInputSerializer"},
        {"OFBinarySink", "OFSmartObject"},
        {"OFBinaryMemorySink", "OFBinarySink"},
        {"OFBinaryFileSink", "OFBinaryMemorySink"},
        {"OFBinarySource", "OFSmartObject"},
        {"OFBinaryMemorySource", "OFBinarySource"},
        {"OFBinaryFileSource", "OFBinaryMemorySource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OFRTTI* record = OFRTTIRepository::Instance().getType(c.name);
        // These two checks stop the test at a missing record, because the lines after them read
        // through the pointer.
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->GetParent(), nullptr);
        EXPECT_STREQ(record->GetParent()->GetName(), c.parent);
    }
    // The object is held through its base type, so the answers must come from its own record.
    // Following the table's parents up from it leads to OFBinaryKeyedWriter and
    // OFOutputSerializer, never to OFInputSerializer.
    OFPointer<OFISerializer> writer(new OFBinarySdbmKeyedWriter(new OFBinaryMemorySink));
    EXPECT_TRUE(writer->IsKindOf(&OFBinaryKeyedWriter::s_RTTI));
    EXPECT_FALSE(writer->isReading());
    EXPECT_FALSE(writer->IsKindOf(&OFInputSerializer::s_RTTI));
}

TEST(SerializerCarriers, PairsWrappersAndTheSavePath) {
    OFPointer<OFISerializer> writer(new OFHttpNestedQueryStringWriter);
    // The writer is declared before the wrapper and so is destroyed after it. That order matters,
    // since the wrapper does not keep its stream alive.
    core::Ref<OFISerializerOCWrapper> wrapper = OFISerializerOCWrapper::wrapperWithStream(writer.get());
    EXPECT_EQ(wrapper->stream(), writer.get());
    EXPECT_EQ(writer->GetReferenceCount(), 1);  // the wrapper holds no reference

    // Unlike the wrapper with its stream, a pair does hold its value: the count rises to 2 here
    // and falls back to 1 once the pair is dropped.
    core::Ref<OFKeyValuePair> pair = OFKeyValuePair::pairWithKey(std::string("k"), wrapper.get());
    EXPECT_EQ(wrapper->retainCount(), 2u);
    EXPECT_EQ(pair->key(), "k");
    pair = nullptr;
    EXPECT_EQ(wrapper->retainCount(), 1u);
    EXPECT_FALSE(OFKeyValuePair::pair()->key().has_value());

    EXPECT_EQ(OFTransactionalSaveFile::getSavePathForFile("scores.bin"),
              core::documentsDirectory() + "/scores.bin");
    // A name that climbs out of the documents folder gets no path at all, so callers have to
    // expect an empty result.
    EXPECT_EQ(OFTransactionalSaveFile::getSavePathForFile("../escape"), std::nullopt);
}
