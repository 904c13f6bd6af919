// core::Value: types and accessors, equality, dictionaries (order, replacement,
// hashed lookup, copies), value semantics and descriptions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Value.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Value;
using Type = Value::Type;
using Dictionary = Value::Dictionary;

namespace {

// One value with the type it must report. The name is used twice: as the expected typeName(), and
// as the text handed to expectException when an accessor of another type is tried.
struct TypeCase {
    Value value;
    Type type;
    const char* name;
};

std::vector<TypeCase> typeCases() {
    // A null const char* must become a null value and not a string, so it stands beside the real
    // texts. The integers include -2^40, which does not fit 32 bits, and 65535, which would turn
    // negative if it were read as a signed 16-bit number.
    return {
        {Value(), Type::Null, "null"},
        {Value(nullptr), Type::Null, "null"},
        {Value(true), Type::Boolean, "boolean"},
        {Value(7), Type::Integer, "integer"},
        {Value(int64_t{-1} << 40), Type::Integer, "integer"},
        {Value(uint16_t{65535}), Type::Integer, "integer"},
        {Value(2.5), Type::Real, "real"},
        {Value(0.5f), Type::Real, "real"},
        {Value("text"), Type::String, "string"},
        {Value(static_cast<const char*>(nullptr)), Type::Null, "null"},
        {Value(std::string("text")), Type::String, "string"},
        {Value(std::string_view("text")), Type::String, "string"},
        {Value(Value::Data{1, 2}), Type::Data, "data"},
        {Value(Value::Date{86400}), Type::Date, "date"},
        {Value(Value::Array{1, "a"}), Type::Array, "array"},
        {Value(Dictionary{{"a", 1}}), Type::Dictionary, "dictionary"},
    };
}

// Each accessor pair, tried on every value: the pointer form answers only for
// its own type, the checked form throws InvalidArgument for all others.
struct Accessor {
    // The type whose values this pair accepts. Null has no accessor, so a null value must be
    // refused by each entry of the table.
    Type type;
    std::function<bool(const Value&)> pointer;
    // The result is dropped: only whether the call throws matters.
    std::function<void(const Value&)> checked;
};

std::vector<Accessor> accessors() {
    return {
        {Type::Boolean, [](const Value& v) { return v.getBool() != nullptr; },
         [](const Value& v) { v.asBool(); }},
        {Type::Integer, [](const Value& v) { return v.getInteger() != nullptr; },
         [](const Value& v) { v.asInteger(); }},
        {Type::Real, [](const Value& v) { return v.getReal() != nullptr; },
         [](const Value& v) { v.asReal(); }},
        {Type::String, [](const Value& v) { return v.getString() != nullptr; },
         [](const Value& v) { v.asString(); }},
        {Type::Data, [](const Value& v) { return v.getData() != nullptr; },
         [](const Value& v) { v.asData(); }},
        {Type::Date, [](const Value& v) { return v.getDate() != nullptr; },
         [](const Value& v) { v.asDate(); }},
        {Type::Array, [](const Value& v) { return v.getArray() != nullptr; },
         [](const Value& v) { v.asArray(); }},
        {Type::Dictionary, [](const Value& v) { return v.getDictionary() != nullptr; },
         [](const Value& v) { v.asDictionary(); }},
    };
}

TEST(Value, EveryConstructorGivesItsTypeAndOnlyItsAccessorsAnswer) {
    for (const auto& c : typeCases()) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.type(), c.type);
        EXPECT_STREQ(c.value.typeName(), c.name);
        for (const auto& a : accessors()) {
            // Each value meets each accessor, so a getter that also answered for a neighbouring
            // type, such as an integer read as a real, fails here. For a null value this is false
            // throughout.
            bool own = a.type == c.type;
            EXPECT_EQ(a.pointer(c.value), own) << Value::typeName(a.type);
            if (own) {
                EXPECT_NO_THROW(a.checked(c.value));
            } else {
                // The name passed is that of the type the value holds, not of the type the
                // accessor asks for.
                core::testing::expectException([&] { a.checked(c.value); }, core::kInvalidArgument, c.name);
            }
        }
    }
}

TEST(Value, NumbersAndBooleansStayApart) {
    EXPECT_EQ(Value(3).number(), 3.0);
    EXPECT_EQ(Value(2.5).number(), 2.5);
    // number() gives an empty result for a boolean or a text, even the text "3", where asNumber()
    // throws. Nothing is converted on the way to a number except an integer to a real.
    EXPECT_FALSE(Value(true).number());
    EXPECT_FALSE(Value("3").number());
    EXPECT_DOUBLE_EQ(Value(-4).asNumber(), -4.0);
    EXPECT_THROW(Value(true).asNumber(), core::Exception);
    EXPECT_FALSE(Value(true).isNumber());

    // An unsigned value that does not fit the signed 64-bit integer.
    core::testing::expectException([&] { Value v(UINT64_MAX); }, core::kRange, "");
    // The largest unsigned value that still fits, 2^63 - 1, must pass unchanged, so the range
    // check may not refuse its own upper end.
    EXPECT_EQ(Value(uint64_t{INT64_MAX}).asInteger(), INT64_MAX);
}

TEST(Value, EqualityByContent) {
    struct Case {
        Value a, b;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integers and reals compare by exact value. INT64_MAX is 2^63 - 1, but turned into a double
    // it rounds to 2^63, so a comparison made in doubles would wrongly call that row equal. 2^53
    // is exact as a double and must match. Booleans never equal numbers, arrays compare in order,
    // and dictionaries compare without regard to order.
    std::vector<Case> cases = {
        {Value(), Value(), true},
        {Value(3), Value(3.0), true},
        {Value(3.0), Value(3), true},
        {Value(3), Value(3.5), false},
        {Value(INT64_MAX), Value(9223372036854775807.0), false},  // the real is 2^63
        {Value(int64_t{1} << 53), Value(9007199254740992.0), true},
        {Value(true), Value(1), false},
        {Value(false), Value(0.0), false},
        {Value(0.0), Value(-0.0), true},
        {Value(nan), Value(nan), false},
        {Value(""), Value(), false},
        {Value("a"), Value(Value::Data{'a'}), false},
        {Value(Value::Date{1.5}), Value(Value::Date{1.5}), true},
        {Value(Value::Date{1.5}), Value(1.5), false},
        {Value(Value::Array{1, 2}), Value(Value::Array{1.0, 2.0}), true},
        {Value(Value::Array{1, 2}), Value(Value::Array{2, 1}), false},
        {Value(Value::Array{1}), Value(Value::Array{1, 1}), false},
        {Value(Dictionary{{"a", 1}, {"b", 2}}), Value(Dictionary{{"b", 2}, {"a", 1}}), true},
        {Value(Dictionary{{"a", 1}}), Value(Dictionary{{"a", 1}, {"b", 2}}), false},
        {Value(Dictionary{{"a", 1}, {"b", 2}}), Value(Dictionary{{"a", 1}, {"c", 2}}), false},
        {Value(Dictionary{{"a", Value::Array{Dictionary{{"x", "y"}}}}}),
         Value(Dictionary{{"a", Value::Array{Dictionary{{"x", "y"}}}}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.description() + " vs " + c.b.description());
        // Both directions are checked, since the two sides may hold different types and an integer
        // compared with a real could take another path than a real compared with an integer.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// Small dictionaries search linearly, large ones through a hashed index; each
// behaviour is checked on both sides of that threshold.
class DictionarySizes : public ::testing::TestWithParam<int> {};

TEST_P(DictionarySizes, KeepsInsertionOrderAndReplacesInPlace) {
    const int n = GetParam();
    Dictionary d;
    // Keys go in from the highest number down, so for 5 pairs the order is k4, k3, k2, k1, k0. A
    // dictionary that sorted its keys would give them back the other way round and fail the loop
    // below.
    for (int i = n - 1; i >= 0; --i) d.set("k" + std::to_string(i), i);
    ASSERT_EQ(d.size(), static_cast<size_t>(n));
    int expected = n - 1;
    for (const auto& [key, value] : d) {
        EXPECT_EQ(key, "k" + std::to_string(expected));
        EXPECT_EQ(value.asInteger(), expected);
        --expected;
    }
    for (int i = 0; i < n; ++i) ASSERT_TRUE(d.contains("k" + std::to_string(i))) << i;
    // "k" is the start of each stored key, so a lookup that compared only a prefix would find it.
    EXPECT_FALSE(d.contains("k"));
    EXPECT_FALSE(d.contains("missing"));

    // Replacing keeps the pair where it was.
    d.set("k0", "zero");
    // On a key already present, operator[] gives the stored value itself, so the assignment
    // replaces it and the size stays the same.
    d["k1"] = Value("one");
    EXPECT_EQ(d.size(), static_cast<size_t>(n));
    // k0 was added last, so it must still be last after its value was replaced.
    EXPECT_EQ(d.entries().back().first, "k0");
    EXPECT_EQ(d.at("k0").asString(), "zero");
    EXPECT_EQ(d.at("k1").asString(), "one");
    d["new"];  // added as null, at the end
    EXPECT_TRUE(d.entries().back().second.isNull());
    EXPECT_EQ(d.entries().back().first, "new");
}

TEST_P(DictionarySizes, EraseKeepsOrderAndLookupsWorking) {
    const int n = GetParam();
    Dictionary d;
    for (int i = 0; i < n; ++i) d.set("k" + std::to_string(i), i);
    EXPECT_TRUE(d.erase("k0"));
    // The result tells whether a pair was removed, so a second erase of the same key gives false.
    EXPECT_FALSE(d.erase("k0"));
    // Starts at 2 because k0 is already gone. With 5 pairs this removes k2 and k4 and leaves k1
    // and k3.
    for (int i = 2; i < n; i += 2) EXPECT_TRUE(d.erase("k" + std::to_string(i)));
    std::vector<int> left;
    for (const auto& e : d) left.push_back(static_cast<int>(e.second.asInteger()));
    std::vector<int> odd;
    for (int i = 1; i < n; i += 2) odd.push_back(i);
    EXPECT_EQ(left, odd);
    // Erasing moves later pairs forward, so lookups are tried again for the kept keys as well as
    // the removed ones; a stale position in the index would show here.
    for (int i = 0; i < n; ++i) EXPECT_EQ(d.contains("k" + std::to_string(i)), i % 2 == 1) << i;
    // Adding after erasing still finds everything.
    d.set("k0", 0);
    EXPECT_EQ(d.at("k0").asInteger(), 0);
    // A key added again after an erase counts as new: it goes to the end and does not return to
    // its old place.
    EXPECT_EQ(d.entries().back().first, "k0");
}

TEST_P(DictionarySizes, LaterDuplicateKeysReplaceEarlierValues) {
    const int n = GetParam();
    std::vector<Dictionary::Entry> entries;
    for (int i = 0; i < n; ++i) entries.emplace_back("k" + std::to_string(i), i);
    // Every third key comes a second time with its value negated. With 5 pairs the list grows by
    // k0 and k3, and the dictionary must read 0, 1, 2, -3, 4, with each key where it first stood.
    for (int i = 0; i < n; i += 3) entries.emplace_back("k" + std::to_string(i), -i);
    Dictionary d(std::move(entries));
    ASSERT_EQ(d.size(), static_cast<size_t>(n));
    int i = 0;
    for (const auto& [key, value] : d) {
        EXPECT_EQ(key, "k" + std::to_string(i));
        EXPECT_EQ(value.asInteger(), i % 3 == 0 ? -i : i);
        ++i;
    }
    for (int k = 0; k < n; ++k) EXPECT_TRUE(d.contains("k" + std::to_string(k)));
}

TEST_P(DictionarySizes, CopiesAreIndependent) {
    const int n = GetParam();
    Dictionary a;
    // The values are arrays, so the copy has nested content to duplicate and not just plain
    // numbers.
    for (int i = 0; i < n; ++i) a.set("k" + std::to_string(i), Value::Array{i});
    Dictionary b = a;
    EXPECT_EQ(a, b);
    b.set("k0", "changed");
    b.set("extra", 1);
    EXPECT_EQ(a.at("k0"), Value(Value::Array{0}));
    EXPECT_FALSE(a.contains("extra"));
    EXPECT_TRUE(b.contains("k" + std::to_string(n - 1)));
    // Assigning over a filled dictionary replaces all of it: a takes the changed k0 and the extra
    // pair, and its lookups must follow the new content.
    a = b;
    EXPECT_EQ(a, b);
    // The move must carry the lookups along with the pairs. The source is not read afterwards.
    Dictionary moved = std::move(a);
    EXPECT_EQ(moved.at("extra").asInteger(), 1);
    EXPECT_TRUE(moved.contains("k" + std::to_string(n - 1)));
}

// Pairs built in a reader's slots are taken by their bytes: repeated keys
// (long ones too, whose blocks the sanitizer follows) give their values to
// the first pair of the key, the last repeat winning, and order is kept.
TEST_P(DictionarySizes, AdoptTakesThePairsBuiltInSlots) {
    const int n = GetParam();
    auto key = [](int i) { return "a key long enough to own a block " + std::to_string(i); };
    std::vector<Dictionary::PairSlot> slots;
    auto add = [&](int k, Value v) {
        // The pair is constructed in place in the slot's raw bytes. From then on adopt() has to
        // take it over, as the test never destroys it itself.
        new (slots.emplace_back().bytes) Dictionary::Entry(key(k), std::move(v));
    };
    for (int i = 0; i < n; ++i) add(i, Value(std::string(20, 'x') + std::to_string(i)));
    // With 5 keys this adds k0, k2 and k4 again, and the next loop adds k0 and k4 once more: 10
    // slots for 5 keys. In the end k0 and k4 hold arrays, k2 holds -2, and k1 and k3 keep their
    // texts.
    for (int i = 0; i < n; i += 2) add(i, Value(-i));  // repeats, then repeats again
    for (int i = 0; i < n; i += 4) add(i, Value(Value::Array{i}));
    Dictionary d = Dictionary::adopt(slots.data(), slots.size());
    slots.clear();  // the pairs are gone from the slots: nothing to destroy
    ASSERT_EQ(d.size(), static_cast<size_t>(n));
    int i = 0;
    for (const auto& [k, value] : d) {
        EXPECT_EQ(k, key(i));
        // Multiples of 4 are tested first because they are even too, and their last repeat was the
        // array.
        const Value expected = i % 4 == 0   ? Value(Value::Array{i})
                               : i % 2 == 0 ? Value(-i)
                                            : Value(std::string(20, 'x') + std::to_string(i));
        EXPECT_EQ(value, expected) << i;
        ++i;
    }
    for (int k = 0; k < n; ++k) EXPECT_TRUE(d.contains(key(k))) << k;
    // A count of zero gives an empty dictionary, whatever the pointer is.
    EXPECT_TRUE(Dictionary::adopt(slots.data(), 0).empty());
}

// Sizes below 2 do not work with these tests: the replacing test expects k1 to exist, and with a
// single pair its operator[] would add one and change the size.
INSTANTIATE_TEST_SUITE_P(Value, DictionarySizes, ::testing::Values(2, 5, 12, 13, 14, 40, 1000));

// However a dictionary of one to three pairs is made, its block has room for
// kMinimumRoom pairs (a smaller block falls in the allocator's bulk-merged
// sizes); one made from pairs at their exact size keeps that size beyond it.
TEST(Value, DictionaryBlocksHaveTheMinimumRoom) {
    const size_t minimum = Dictionary::kMinimumRoom;
    auto pairs = [](size_t n) {
        std::vector<Dictionary::Entry> entries;
        for (size_t i = 0; i < n; ++i) entries.emplace_back("k" + std::to_string(i), static_cast<int>(i));
        return entries;
    };
    // Each entry builds a dictionary for n pairs by another route, since each route may allocate
    // its block in its own way.
    const struct {
        const char* how;
        std::function<Dictionary(size_t)> make;
    } makers[] = {
        {"from pairs", [&](size_t n) { return Dictionary(pairs(n)); }},
        {"by set",
         [&](size_t n) {
             Dictionary d;
             for (auto& [key, value] : pairs(n)) d.set(key, value);
             return d;
         }},
        {"copied",
         [&](size_t n) {
             const Dictionary original(pairs(n));
             return Dictionary(original);
         }},
        {"reserved",
         [&](size_t n) {
             Dictionary d;
             // Only room is asked for and no pair is added, so the minimum must hold for the
             // reserve itself.
             d.reserve(n);
             return d;
         }},
    };
    for (const auto& maker : makers)
        for (size_t n = 1; n <= minimum; ++n) {
            SCOPED_TRACE(std::string(maker.how) + ", " + std::to_string(n) + " pairs");
            EXPECT_EQ(maker.make(n).capacity(), minimum);
        }
    // An empty dictionary has no room at all; the minimum applies from the first pair on.
    EXPECT_EQ(Dictionary().capacity(), 0u);
    // One pair more than the minimum is the first size where the exact count shows. Rounding up or
    // growing by a factor would give a larger capacity.
    EXPECT_EQ(Dictionary(pairs(minimum + 1)).capacity(), minimum + 1);
    EXPECT_EQ(Dictionary(pairs(12)).capacity(), 12u);
}

TEST(Value, DictionaryMissingKeyAndFind) {
    Dictionary d{{"a", 1}};
    core::testing::expectException([&] { d.at("b"); }, core::kUndefinedKey, "'b'");
    Value v(d);
    ASSERT_NE(v.find("a"), nullptr);
    EXPECT_EQ(*v.find("a"), Value(1));
    EXPECT_EQ(v.find("b"), nullptr);
    // find() on a value that is not a dictionary gives a null pointer and does not throw, so
    // callers need not check the type first.
    EXPECT_EQ(Value(Value::Array{}).find("a"), nullptr);
    // Keys may hold any bytes, including NUL.
    d.set(std::string("x\0y", 3), 2);
    // If the stored key were cut at its NUL it would be just "x" and this lookup would find it.
    // The explicit length of 3 keeps the whole key.
    EXPECT_FALSE(d.contains("x"));
    EXPECT_TRUE(d.contains(std::string_view("x\0y", 3)));
}

TEST(Value, CopiesAreDeepAndMovesLeaveAValidValue) {
    Value a(Dictionary{{"list", Value::Array{1, "two", Value::Data{3}}}});
    Value b = a;
    // Changes an array two levels down in the copy. If a and b shared that array, a would also
    // show four elements.
    b.asDictionary().at("list").asArray().push_back(4);
    EXPECT_EQ(a.asDictionary().at("list").asArray().size(), 3u);
    EXPECT_EQ(b.asDictionary().at("list").asArray().size(), 4u);

    Value c = std::move(b);
    EXPECT_EQ(c.asDictionary().at("list").asArray().size(), 4u);
    b = Value("reused");  // a moved-from value can be assigned again
    EXPECT_EQ(b.asString(), "reused");

    // std::vector moves its elements when it grows only if the move cannot throw; otherwise it
    // copies those that can be copied. Without these two guarantees a growing array of values
    // would deep copy each of them.
    static_assert(std::is_nothrow_move_constructible_v<Value>);
    static_assert(std::is_nothrow_move_assignable_v<Value>);
}

TEST(Value, Descriptions) {
    struct Case {
        Value value;
        const char* text;
    };
    std::vector<Case> cases = {
        {Value(), "null"},
        {Value(false), "false"},
        {Value(-12), "-12"},
        {Value(2.5), "2.5"},
        {Value(3.0), "3"},
        {Value("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\""},
        {Value(Value::Data{0x0a, 0xff}), "<0aff>"},
        {Value(Value::Date{978307200.5}), "2001-01-01 00:00:00 +0000"},
        {Value(Value::Array{1, "x"}), "(1, \"x\")"},
        {Value(Value::Array{}), "()"},
        {Value(Dictionary{{"b", 1}, {"a", Value::Array{}}}), "{ \"b\" = 1; \"a\" = (); }"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.description(), c.text);
}

}  // namespace
