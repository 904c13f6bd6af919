/*
 * Checks the two counted pointers, the name hash and the run-time type records. Tracked begins at
 * a count of zero and sets a bool owned by the test when it is deleted, so a test can see which
 * assignment lets an object go. The constant records form a small tree linked by parent address;
 * the repository test finds them by name or hash, and the type test climbs the links. PlainObject
 * covers the other counting scheme, where the Ref that creates an object accounts for one and the
 * count is read through retainCount().
 */
#include <gtest/gtest.h>

#include <cstring>

#include "online/kernel/smart/OFRTTI.h"
#include "online/kernel/smart/OFRetainedPtr.h"
#include "online/kernel/smart/OFSdbmHashedString.h"
#include "online/kernel/smart/OFSmartObject.h"
#include "platform/core/Ref.h"

namespace {

// A counted object that reports its destruction.
class Tracked : public OFSmartObject {
    OF_DECLARE_RTTI();

public:
    static Tracked* make(bool* destroyed) {
        auto* t = new Tracked;
        t->m_destroyed = destroyed;
        return t;
    }

private:
    // Writes through the pointer unchecked, so objects must come from make(), and the bool must
    // outlive the last reference.
    ~Tracked() override { *m_destroyed = true; }
    bool* m_destroyed = nullptr;
};
OF_DEFINE_RTTI(Tracked, OFSmartObject)

// A small chain of records, the way kernel classes declare theirs.
const OFRTTI kTestSerializer("TestSerializer", &OFSmartObject::s_RTTI, nullptr);
// Constructing a record registers it: the tests make no registration call for these, yet the
// repository finds them by name.
const OFRTTI kTestOutput("TestOutputSerializer", &kTestSerializer, nullptr);
const OFRTTI kTestKeyedWriter("TestKeyedWriter", &kTestOutput, nullptr);
const OFRTTI kTestSdbmWriter("TestSdbmKeyedWriter", &kTestKeyedWriter, nullptr);
// A second branch under the same parent as kTestOutput, giving IsKindOf a relative that is not an
// ancestor.
const OFRTTI kTestInput("TestInputSerializer", &kTestSerializer, nullptr);

class PlainObject : public core::Object {
public:
    static core::Ref<PlainObject> create() { return core::Ref<PlainObject>(new PlainObject); }
};

}  // namespace

// "abc" by hand: 97 * 65599 + 98 = 6363201, and 6363201 * 65599 + 99 leaves 807794786 modulo 2^32.
// Null and empty text both hash to 0.
TEST(OFSdbmHashedString, HashesBytesAsUnsigned) {
    struct Case {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"a", 97},
        {"abc", 807794786u},  // 0x3025F862
        {"\xff", 255},        // a high byte is unsigned, not -1
        {"\xc3\xa9", 0xC3u * 65599u + 0xA9u},
        {"OFXmlReader", OFSdbmHashedString::hash("OFXmlReader")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OFSdbmHashedString(c.text).getHash(), c.hash) << (c.text ? c.text : "(null)");
    }
    // Wraps modulo 2^32 like the shift form c + (h << 6) + (h << 16) - h.
    const char* longName = "OFBinarySdbmKeyedWriterWithAVeryLongNameIndeed";
    // Since 2^6 + 2^16 - 1 = 65599, the shifts equal the multiplication; uint32_t keeps the
    // overflow defined.
    uint32_t h = 0;
    for (const char* p = longName; *p; ++p) h = static_cast<unsigned char>(*p) + (h << 6) + (h << 16) - h;
    EXPECT_EQ(OFSdbmHashedString(longName).getHash(), h);
    EXPECT_EQ(OFSdbmHashedString("abc"), OFSdbmHashedString("abc"));
    EXPECT_TRUE(OFSdbmHashedString("a") < OFSdbmHashedString("b"));
}

// g++ 12 at -O2 cannot follow the count through the nested releases below and
// reports the object as used after its deletion, which never happens.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
TEST(OFPointer, CountsReferencesAndDestroysOnLastRelease) {
    bool destroyed = false;
    Tracked* raw = Tracked::make(&destroyed);
    EXPECT_EQ(raw->GetReferenceCount(), 0);
    {
        OFPointer<Tracked> p(raw);
        EXPECT_EQ(raw->GetReferenceCount(), 1);
        {
            OFPointer<Tracked> copy(p);
            OFPointer<OFSmartObject> base(p);
            EXPECT_EQ(raw->GetReferenceCount(), 3);
        }
        EXPECT_EQ(raw->GetReferenceCount(), 1);
        // Were the old reference dropped before the new one was taken, the count would go from 1
        // to 0 and delete the object in mid-assignment.
        p = raw;  // the same object: no count changes
        OFPointer<Tracked>& same = p;
        p = same;  // assigning a pointer to itself
        EXPECT_EQ(raw->GetReferenceCount(), 1);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(OFPointer, ReassignmentReleasesTheOldObject) {
    bool firstGone = false, secondGone = false;
    OFPointer<Tracked> p(Tracked::make(&firstGone));
    Tracked* second = Tracked::make(&secondGone);
    p = second;
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(second->GetReferenceCount(), 1);
    // A move hands the reference over instead of adding one, so the count stays 1 and the source
    // is left null.
    OFPointer<Tracked> moved(std::move(p));
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 1);
    moved = nullptr;
    EXPECT_TRUE(secondGone);
}

TEST(OFRetainedPtr, RetainsOncePerObjectHeld) {
    auto a = PlainObject::create();
    auto b = PlainObject::create();
    {
        OFRetainedPtr<PlainObject> holder(a.get());
        EXPECT_EQ(a->retainCount(), 2u);
        holder = a.get();  // same object: nothing changes
        holder.reset(a.get());
        OFRetainedPtr<PlainObject> other(holder);
        holder = other;
        EXPECT_EQ(a->retainCount(), 3u);
        // a falls from 3 to 2, held by its Ref and by other, while b rises from 1 to 2.
        holder.reset(b.get());
        EXPECT_EQ(a->retainCount(), 2u);
        EXPECT_EQ(b->retainCount(), 2u);
        PlainObject* asRaw = holder;
        EXPECT_EQ(asRaw, b.get());
    }
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(b->retainCount(), 1u);
}

TEST(OFRTTIRepository, FindsRecordsByNameAndHash) {
    auto& repo = OFRTTIRepository::Instance();
    EXPECT_EQ(repo.getType("OFSmartObject"), &OFSmartObject::s_RTTI);
    EXPECT_EQ(repo.getType("TestSdbmKeyedWriter"), &kTestSdbmWriter);
    EXPECT_EQ(repo.getType(OFSdbmHashedString("Tracked")), &Tracked::s_RTTI);
    EXPECT_EQ(repo.getType("NoSuchType"), nullptr);
    EXPECT_STREQ(kTestInput.GetName(), "TestInputSerializer");
    EXPECT_EQ(kTestInput.GetParent(), &kTestSerializer);
    EXPECT_EQ(kTestInput.GetFactory(), nullptr);

    // A second record under a taken hash is ignored; the first stays found.
    OFRTTI clash("TestSerializer", nullptr, nullptr);
    EXPECT_EQ(repo.getType("TestSerializer"), &kTestSerializer);
    // The constructor has already tried to register clash; this explicit second try is refused
    // too, because the hash of its name is taken.
    EXPECT_FALSE(repo.RegisterType(&clash));
}

TEST(OFRTTI, TypeTestWalksParentLinks) {
    for (const OFRTTI* kind :
         {&kTestSdbmWriter, &kTestKeyedWriter, &kTestOutput, &kTestSerializer, &OFSmartObject::s_RTTI})
        EXPECT_TRUE(kTestSdbmWriter.IsKindOf(kind)) << kind->GetName();
    EXPECT_FALSE(kTestSdbmWriter.IsKindOf(&kTestInput));
    EXPECT_FALSE(kTestSerializer.IsKindOf(&kTestSdbmWriter));

    bool destroyed = false;
    OFPointer<Tracked> t(Tracked::make(&destroyed));
    EXPECT_EQ(t->GetRTTI(), &Tracked::s_RTTI);
    EXPECT_TRUE(t->IsKindOf(&OFSmartObject::s_RTTI));
    EXPECT_FALSE(t->IsKindOf(&kTestSerializer));
}
