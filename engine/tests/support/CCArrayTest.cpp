// Object arrays: doubling growth, one retain per element and the release
// order, identity search, the removal forms and their order, the range
// exception of every index form, selectors and iteration that re-read the
// count, and the value twin's insertion into a full buffer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/support/CCArray.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

using core::Ref;

namespace {

// What happened, in order: calls append the item's name, destructors '~' + name.
std::string gTrail;

// An element that reports on itself: its selectors and its destructor write to gTrail, so a test
// can read visits and releases as one string. The constructor is protected, so outside code must
// go through make, which hands back a counted reference.
class Item : public core::Object {
public:
    static Ref<Item> make(char name) { return Ref<Item>(new Item(name)); }
    char name() const { return name_; }

    void hit() {
        gTrail += name_;
        if (onHit) onHit();
    }
    void hitWith(core::Object* sender) {
        gTrail += name_;
        gTrail += static_cast<Item*>(sender)->name_;
    }
    std::function<void()> onHit;

protected:
    explicit Item(char name) : name_(name) {}
    ~Item() override {
        gTrail += '~';
        gTrail += name_;
    }

private:
    char name_;
};

// The names of the elements, in order.
std::string names(const CCArray& array) {
    std::string s;
    for (Item* item : array.objectsAs<Item>()) s += item->name();
    return s;
}

// The helpers are public since the table of operations in RemovalAndInsertionForms calls them
// through a CCArrayTest&; a protected member could not be reached that way from the class TEST_F
// derives.
class CCArrayTest : public ::testing::Test {
public:
    // gTrail outlives a test: the pool is destroyed after the test body and its items still append
    // their '~' marks, so the string must be emptied before the next test starts.
    void SetUp() override { gTrail.clear(); }

    // One item per distinct letter; the same letter twice is the same object.
    Ref<CCArray> arrayOf(const std::string& letters) {
        auto array = CCArray::array();
        for (char c : letters) array->addObject(item(c));
        return array;
    }
    Item* item(char c) {
        // The cast keeps a negative char from indexing before the pool; letters must be below 128,
        // the number of slots. An empty slot is filled on first use, and the returned pointer is
        // borrowed from the pool.
        auto& slot = pool_[static_cast<unsigned char>(c)];
        if (!slot) slot = Item::make(c);
        return slot.get();
    }

    // One reference per letter used, held until the fixture dies. It keeps items alive after an
    // array releases them, so identity and retain counts can still be checked.
    Ref<Item> pool_[128];
};

}  // namespace

TEST_F(CCArrayTest, CapacityDoublesOnlyWhenNeededAndNeverShrinks) {
    auto array = CCArray::arrayWithCapacity(0);
    // A capacity of 0 is raised to 1. A fits; B needs 2, so 1 becomes 2; C needs 3, so 2 becomes
    // 4; D fits; E needs 5, so 4 becomes 8.
    const uint32_t expected[] = {1, 2, 4, 4, 8};  // after each add
    EXPECT_EQ(1u, array->capacity());
    const std::string letters = "ABCDE";
    for (size_t i = 0; i < letters.size(); ++i) {
        array->addObject(item(letters[i]));
        EXPECT_EQ(expected[i], array->capacity()) << i;
    }
    array->removeAllObjects();
    EXPECT_EQ(0u, array->count());
    EXPECT_EQ(8u, array->capacity());

    EXPECT_EQ(2u, CCArray::array()->capacity());
    // Appending 6 to a full array of capacity 3 needs 9: 3 → 6 → 12.
    auto full = CCArray::arrayWithCapacity(3);
    for (char c : std::string("ABC")) full->addObject(item(c));
    full->addObjectsFromArray(arrayOf("DEFGHI"));
    EXPECT_EQ(12u, full->capacity());
    EXPECT_EQ("ABCDEFGHI", names(*full));
    // Inserting into a full array grows it too.
    auto two = CCArray::arrayWithCapacity(2);
    two->addObject(item('A'));
    two->addObject(item('B'));
    two->insertObject(item('C'), 1);
    EXPECT_EQ("ACB", names(*two));
    EXPECT_EQ(4u, two->capacity());
}

TEST_F(CCArrayTest, CopiesTakeTheirSourcesCountAsCapacity) {
    auto source = arrayOf("PQR");
    // The copy is sized by count, not by the source's capacity: the source began at 2 and doubled
    // to 4 for R, while the copy gets 3.
    auto copy = CCArray::arrayWithArray(source);
    EXPECT_EQ("PQR", names(*copy));
    EXPECT_EQ(3u, copy->capacity());
    // An empty source would give capacity 0, which is raised to 1; a null source is accepted and
    // yields an empty array.
    EXPECT_EQ(1u, CCArray::arrayWithArray(CCArray::array())->capacity());
    EXPECT_EQ(0u, CCArray::arrayWithArray(nullptr)->count());

    CCArray::ObjectVector vector = source->getNSArray();
    ASSERT_EQ(3u, vector.size());
    EXPECT_EQ(item('P'), vector[0].get());
    EXPECT_EQ(item('R'), vector[2].get());
    auto fromVector = CCArray::arrayWithNSArray(vector);
    EXPECT_EQ("PQR", names(*fromVector));
    EXPECT_EQ(3u, fromVector->capacity());
    fromVector->addObjectsFromNSArray(vector);
    EXPECT_EQ("PQRPQR", names(*fromVector));
    EXPECT_EQ(6u, fromVector->capacity());
}

TEST_F(CCArrayTest, EachElementHoldsOneRetain) {
    Item* p = item('P');
    const uint32_t base = p->retainCount();
    {
        auto array = CCArray::array();
        array->addObject(p);
        array->insertObject(p, 0);
        EXPECT_EQ(base + 2, p->retainCount());
        // The vector owns references too: its two entries for the same object add two to the
        // array's two. Clearing it gives them back, and removeObject then drops one of the two
        // occurrences, leaving base + 1.
        auto vector = array->getNSArray();
        EXPECT_EQ(base + 4, p->retainCount());
        vector.clear();
        array->removeObject(p);
        EXPECT_EQ(base + 1, p->retainCount());
    }
    EXPECT_EQ(base, p->retainCount());  // the array's death released the rest
}

TEST_F(CCArrayTest, RemovalMayDestroyAndRemoveAllReleasesLastToFirst) {
    auto array = CCArray::array();
    // These items come straight from make and not from the pool, so the array holds the last
    // reference once the temporary is gone, and removal destroys them at once.
    for (char c : std::string("ABC")) array->addObject(Item::make(c));
    EXPECT_EQ("", gTrail);
    array->removeObjectAtIndex(1);
    EXPECT_EQ("~B", gTrail);
    array->addObject(Item::make('D'));
    array->removeAllObjects();
    EXPECT_EQ("~B~D~C~A", gTrail);

    gTrail.clear();
    {
        auto dying = CCArray::array();
        for (char c : std::string("XYZ")) dying->addObject(Item::make(c));
    }
    EXPECT_EQ("~Z~Y~X", gTrail);
}

TEST_F(CCArrayTest, RemovalAndInsertionForms) {
    struct Case {
        const char* name;
        const char* start;
        std::function<void(CCArrayTest&, CCArray&)> op;
        const char* expected;
    };
    // Three results worth tracing: fastRemoveObject of Q in PQRS moves S into index 1, giving PSR;
    // removeObjectsInArray with PPX takes PQPRP to QPRP, then QRP, and passes over X; adding PQ to
    // itself must take in just the two entries present at the start, for a loop that followed the
    // growing count would not end.
    const Case cases[] = {
        {"removeObjectAtIndex 0 keeps the order", "PQR", [](auto&, CCArray& a) { a.removeObjectAtIndex(0); },
         "QR"},
        {"fastRemoveObjectAtIndex 0 moves the last in", "PQR",
         [](auto&, CCArray& a) { a.fastRemoveObjectAtIndex(0); }, "RQ"},
        {"fastRemoveObjectAtIndex of the last", "PQR",
         [](auto&, CCArray& a) { a.fastRemoveObjectAtIndex(2); }, "PQ"},
        {"fastRemoveObject", "PQRS", [](auto& t, CCArray& a) { a.fastRemoveObject(t.item('Q')); }, "PSR"},
        {"fastRemoveObject of an absent object", "PQR",
         [](auto& t, CCArray& a) { a.fastRemoveObject(t.item('X')); }, "PQR"},
        {"removeObject removes the first occurrence only", "PQPR",
         [](auto& t, CCArray& a) { a.removeObject(t.item('P')); }, "QPR"},
        {"removeObject of an absent object", "PQR", [](auto& t, CCArray& a) { a.removeObject(t.item('X')); },
         "PQR"},
        {"removeObjectsInArray: one occurrence per entry", "PQPRP",
         [](auto& t, CCArray& a) { a.removeObjectsInArray(t.arrayOf("PPX")); }, "QRP"},
        {"removeLastObject", "PQR", [](auto&, CCArray& a) { a.removeLastObject(); }, "PQ"},
        {"insert at the front", "PQR", [](auto& t, CCArray& a) { a.insertObject(t.item('X'), 0); }, "XPQR"},
        {"insert in the middle", "PQR", [](auto& t, CCArray& a) { a.insertObject(t.item('X'), 2); }, "PQXR"},
        {"insert at the count", "PQR", [](auto& t, CCArray& a) { a.insertObject(t.item('X'), 3); }, "PQRX"},
        {"addObjectsFromArray of itself", "PQ", [](auto&, CCArray& a) { a.addObjectsFromArray(&a); }, "PQPQ"},
        {"removeAllObjects", "PQR", [](auto&, CCArray& a) { a.removeAllObjects(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto array = arrayOf(c.start);
        c.op(*this, *array);
        EXPECT_EQ(c.expected, names(*array));
    }
}

TEST_F(CCArrayTest, SearchesCompareIdentity) {
    auto array = arrayOf("PQRQ");
    EXPECT_EQ(1u, array->indexOfObject(item('Q')));
    EXPECT_TRUE(array->containsObject(item('R')));
    // Another object with the same content is not found.
    auto twin = Item::make('Q');
    EXPECT_EQ(2147483647u, array->indexOfObject(twin));
    EXPECT_EQ(CC_INVALID_INDEX, array->indexOfObject(nullptr));
    EXPECT_FALSE(array->containsObject(twin));
    EXPECT_EQ(item('Q'), array->lastObject());
    EXPECT_EQ(nullptr, CCArray::array()->lastObject());
    EXPECT_EQ(item('R'), array->objectAtIndex(2));
}

// The number in the reason is the element count, not the index asked for, and the text names
// objectAtIndex whichever form was called: fastRemoveObjectAtIndex(77) on two elements reports
// objectAtIndex(2).
TEST_F(CCArrayTest, EveryIndexFormRaisesTheRangeExceptionWithTheCount) {
    struct Case {
        const char* name;
        const char* start;
        std::function<void(CCArray&)> op;
        const char* reason;
    };
    const Case cases[] = {
        {"objectAtIndex at the count", "PQR", [](CCArray& a) { a.objectAtIndex(3); },
         "index out of range in objectAtIndex(3)"},
        {"objectAtIndex far past", "PQR", [](CCArray& a) { a.objectAtIndex(4000000000u); },
         "index out of range in objectAtIndex(3)"},
        {"objectAtIndex on empty", "", [](CCArray& a) { a.objectAtIndex(0); },
         "index out of range in objectAtIndex(0)"},
        {"removeObjectAtIndex at the count", "PQ", [](CCArray& a) { a.removeObjectAtIndex(2); },
         "index out of range in objectAtIndex(2)"},
        {"fastRemoveObjectAtIndex at the count", "PQ", [](CCArray& a) { a.fastRemoveObjectAtIndex(2); },
         "index out of range in objectAtIndex(2)"},
        {"fastRemoveObjectAtIndex far past", "PQ", [](CCArray& a) { a.fastRemoveObjectAtIndex(77); },
         "index out of range in objectAtIndex(2)"},
        {"removeLastObject on empty", "", [](CCArray& a) { a.removeLastObject(); },
         "index out of range in objectAtIndex(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto array = arrayOf(c.start);
        const uint32_t capacity = array->capacity();
        core::testing::expectException([&] { c.op(*array); }, core::kRange, c.reason);
        // Nothing was lost or released.
        EXPECT_EQ(c.start, names(*array));
        EXPECT_EQ(capacity, array->capacity());
        // 2 is the pool's reference plus the array's. It holds since the starting strings repeat
        // no letter; a repeated one would count higher.
        for (char letter : std::string(c.start)) EXPECT_EQ(2u, item(letter)->retainCount());
    }
}

TEST_F(CCArrayTest, BadInsertionsAreAssertions) {
    core::testing::expectLog("Argument must be non-nil");
    auto array = arrayOf("PQ");
    Item* x = item('X');
    const uint32_t count = x->retainCount();
    core::testing::expectAssertion([&] { array->insertObject(x, 3); }, "Invalid index. Out of bounds");
    EXPECT_THROW(array->addObject(nullptr), core::AssertionFailure);
    EXPECT_THROW(array->insertObject(nullptr, 0), core::AssertionFailure);
    // A valid entry stands before the null, so the checks below also show that x does not stay
    // behind in the array with an extra retain.
    EXPECT_THROW(array->addObjectsFromNSArray({Ref<core::Object>(x), nullptr}), core::AssertionFailure);
    EXPECT_EQ("PQ", names(*array));
    EXPECT_EQ(count, x->retainCount());
}

TEST_F(CCArrayTest, SelectorsReachEveryElementAndReReadTheCount) {
    auto array = arrayOf("ABC");
    array->makeObjectsPerformSelector(CORE_SELECTOR(Item, hit));
    EXPECT_EQ("ABC", gTrail);

    gTrail.clear();
    array->makeObjectsPerformSelector(CORE_SELECTOR(Item, hitWith), item('s'));
    EXPECT_EQ("AsBsCs", gTrail);

    // An element appended by a call is reached in the same walk.
    gTrail.clear();
    // A is visited at index 0 with a count of 3; its callback makes the count 4, so the walk goes
    // on to index 3 and reaches D.
    item('A')->onHit = [&] { array->addObject(item('D')); };
    array->makeObjectsPerformSelector(CORE_SELECTOR(Item, hit));
    EXPECT_EQ("ABCD", gTrail);
    // Left in place, this callback would append another D during the next walk.
    item('A')->onHit = nullptr;

    // An element that removes itself makes the next one shift into its index: skipped.
    gTrail.clear();
    // B sits at index 1. Its removal moves C to 1 and D to 2, and the walk goes on at 2, so C is
    // missed. The pool's reference keeps B alive while its own callback is running.
    item('B')->onHit = [&] { array->removeObject(item('B')); };
    array->makeObjectsPerformSelector(CORE_SELECTOR(Item, hit));
    EXPECT_EQ("ABD", gTrail);
    EXPECT_EQ("ACD", names(*array));
    item('B')->onHit = nullptr;
}

TEST_F(CCArrayTest, IterationReadsTheLiveCount) {
    auto array = arrayOf("PQR");
    std::string seen;
    for (core::Object* o : *array) {
        seen += static_cast<Item*>(o)->name();
        if (o == item('P')) array->addObject(item('S'));
        // The array is PQRS here with the walk at index 2. S moves into index 1, which is already
        // behind the walk, and the count drops to 3, so the loop ends without visiting S.
        if (o == item('R')) array->fastRemoveObject(item('Q'));
    }
    // P adds S; at R, Q is replaced by S and the walk ends at the new count.
    EXPECT_EQ("PQR", seen);
    EXPECT_EQ("PSR", names(*array));
    seen.clear();
    for (Item* i : CCArray::array()->objectsAs<Item>()) seen += i->name();
    EXPECT_EQ("", seen);
}

TEST_F(CCArrayTest, PlainFunctionsCheckTheirRemovalIndex) {
    core::testing::expectLog("Invalid index. Out of bounds");
    ccArray* arr = ccArrayNew(0);
    EXPECT_EQ(1u, arr->max);
    // The plain functions assert on a bad index, unlike the CCArray methods, which raise the range
    // exception. With no elements, 0 is already out of bounds.
    EXPECT_THROW(ccArrayRemoveObjectAtIndex(arr, 0), core::AssertionFailure);
    EXPECT_THROW(ccArrayFastRemoveObjectAtIndex(arr, 0), core::AssertionFailure);
    ccArrayAppendObjectWithResize(arr, item('A'));
    ccArrayAppendArrayWithResize(arr, arr);  // appending itself doubles it
    EXPECT_EQ(2u, arr->num);
    EXPECT_EQ(3u, item('A')->retainCount());
    ccArrayFree(arr);
    EXPECT_EQ(1u, item('A')->retainCount());
}

TEST(CCArrayValueTest, InsertingIntoAFullBufferGrowsIt) {
    core::testing::expectLog("Invalid index. Out of bounds");
    int values[5] = {};
    ccCArray* arr = ccCArrayNew(2);
    ccCArrayAppendValue(arr, &values[0]);
    ccCArrayAppendValue(arr, &values[1]);
    ASSERT_EQ(arr->num, arr->max);  // full
    // The third value finds both slots used, so capacity goes from 2 to 4 and the order becomes 2,
    // 0, 1 by position in values; the next insertion puts 3 at the end.
    ccCArrayInsertValueAtIndex(arr, &values[2], 0);
    ccCArrayInsertValueAtIndex(arr, &values[3], 3);  // at the end of a full buffer
    EXPECT_EQ(4u, arr->num);
    EXPECT_EQ(4u, arr->max);
    // Four of four slots are used, so this doubles to 8 and shifts 1 and 3 up, giving 2, 0, 4, 1,
    // 3.
    ccCArrayInsertValueAtIndex(arr, &values[4], 2);
    EXPECT_EQ(8u, arr->max);
    const void* expected[] = {&values[2], &values[0], &values[4], &values[1], &values[3]};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(expected[i], arr->arr[i]) << i;

    // An index past the count would open a gap of garbage: refused.
    EXPECT_THROW(ccCArrayInsertValueAtIndex(arr, &values[0], 6), core::AssertionFailure);
    EXPECT_THROW(ccCArrayRemoveValueAtIndex(arr, 5), core::AssertionFailure);
    EXPECT_EQ(5u, arr->num);

    EXPECT_EQ(2u, ccCArrayGetIndexOfValue(arr, &values[4]));
    ccCArrayRemoveValueAtIndex(arr, 0);  // order kept
    EXPECT_EQ(&values[0], arr->arr[0]);
    // After the ordered removal the values are 0, 4, 1, 3. The fast one puts 3 into slot 0,
    // leaving 3, 4, 1, and taking 4 out leaves two.
    ccCArrayFastRemoveValueAtIndex(arr, 0);  // last moves in
    EXPECT_EQ(&values[3], arr->arr[0]);
    ccCArrayRemoveValue(arr, &values[4]);
    EXPECT_EQ(2u, arr->num);
    EXPECT_FALSE(ccCArrayContainsValue(arr, &values[4]));
    EXPECT_EQ(CC_INVALID_INDEX, ccCArrayGetIndexOfValue(arr, &values[4]));
    ccCArrayRemoveAllValues(arr);
    EXPECT_EQ(0u, arr->num);
    EXPECT_EQ(8u, arr->max);
    ccCArrayFree(arr);
}

TEST(CCArrayValueTest, ValuesAreNotRetained) {
    auto object = Item::make('V');
    ccCArray* arr = ccCArrayNew(1);
    ccCArrayAppendValueWithResize(arr, object.get());
    ccCArrayInsertValueAtIndex(arr, object.get(), 0);
    EXPECT_EQ(1u, object->retainCount());
    // No reference was taken, so neither removal nor freeing may release one; a release here would
    // destroy the item while object still points to it.
    ccCArrayRemoveArray(arr, arr);
    ccCArrayFree(arr);
    EXPECT_EQ(1u, object->retainCount());
}
