#pragma once
// core::Value: the value type for property-list data and the JSON document
// model. A Value is one of
//
//   null, boolean, integer (int64), real (double), string (UTF-8), data
//   (bytes), date, array (Value::Array), dictionary (Value::Dictionary)
//
// Values have value semantics: copies are deep, moves are cheap (no heap
// work). A Value is 16 bytes: null, booleans, numbers, dates and strings of
// up to 15 bytes are held in place (strings as a core::CompactString);
// longer strings take one block, data, arrays and dictionaries one block for
// the container besides its elements. Dictionary keys are CompactStrings
// too, so a pair is 32 bytes. Booleans are never numbers.
//
// Dictionaries have string keys and keep their insertion order: writing a
// dictionary back (JSON, property lists) gives its pairs in the order they
// were read or added. Setting an existing key replaces its value in place.
// Lookup is linear for small dictionaries and hashed from 13 keys on.
//
// Accessors come in two forms: asString() and friends check the type and
// throw core::Exception("InvalidArgument", ...) on a mismatch; getString()
// and friends return a pointer, null on a mismatch. Strings are read as
// core::CompactString (a std::string_view, c_str() and str() away); they are
// changed by assigning a new value.
//
// Equality is by content: integers and reals are equal when they are the same
// number (3 == 3.0; a JSON reader gives reals only); dictionaries compare as
// sets of pairs, whatever their order; reals follow IEEE (NaN != NaN).
//
// Thread safety: as for standard containers; const access from many threads
// is safe.
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/CompactString.h"

namespace core {

class Value {
public:
    enum class Type : uint8_t { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    using Data = std::vector<uint8_t>;

    // A point in time, as seconds since 1970-01-01 00:00:00 UTC.
    struct Date {
        double secondsSince1970 = 0;
        friend auto operator<=>(const Date&, const Date&) = default;
    };

    using Array = std::vector<Value>;

    // Pairs in one block: a header (size, room, the index) followed by the
    // pairs, so a dictionary is one pointer and one allocation.
    class Dictionary {
    public:
        using Entry = std::pair<CompactString, Value>;
        using const_iterator = const Entry*;

        // A dictionary's block has room for at least this many pairs (144
        // bytes), also one read or copied at its exact size. Smaller blocks
        // fall in the sizes that the C library's allocator keeps in lists of
        // their own and merges with their freed neighbours only in bulk,
        // later: freeing a document of many small objects, then reading the
        // next one, took about 5% longer that way.
        static constexpr size_t kMinimumRoom = 4;

        Dictionary() noexcept = default;
        // Later pairs with an earlier pair's key replace its value.
        Dictionary(std::initializer_list<Entry> entries);
        // Moves the pairs out; the vector is left empty with its room kept,
        // so a reader can fill it again for the next dictionary (also when
        // it throws std::bad_alloc: the pairs are then lost).
        explicit Dictionary(std::vector<Entry>&& entries);

        // Room for one pair, for a reader that builds an object's pairs
        // before the object: a pair is constructed in a slot's bytes
        // (placement new), and the slots' pairs are handed over at once by
        // adopt(). Slots move by their bytes, as pairs may.
        struct PairSlot {
            PairSlot() noexcept {}  // leaves the bytes as they are
            Entry& entry() noexcept { return *std::launder(reinterpret_cast<Entry*>(bytes)); }
            alignas(8) unsigned char bytes[32];  // an Entry's size and alignment (Value is incomplete here)
        };
        // A dictionary of the `n` pairs constructed in `slots`; later pairs
        // with an earlier pair's key replace its value. The pairs are taken
        // by their bytes: the slots hold none afterwards, whether it returns
        // or throws std::bad_alloc (the pairs are then destroyed), and are
        // neither to be read nor destroyed.
        static Dictionary adopt(PairSlot* slots, size_t n);
        Dictionary(const Dictionary& o);
        Dictionary(Dictionary&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
        Dictionary& operator=(const Dictionary& o);
        Dictionary& operator=(Dictionary&& o) noexcept {
            if (this != &o) {
                clear();
                block_ = std::exchange(o.block_, nullptr);
            }
            return *this;
        }
        ~Dictionary() { clear(); }

        size_t size() const noexcept { return block_ ? block_->size : 0; }
        bool empty() const noexcept { return size() == 0; }
        // Pairs there is room for before the block moves (0 without pairs,
        // else at least kMinimumRoom).
        size_t capacity() const noexcept { return block_ ? block_->room : 0; }
        // Pairs in insertion order. Values are changed through find(),
        // set() or operator[] (keys cannot be changed in place).
        const_iterator begin() const noexcept { return block_ ? block_->entries() : nullptr; }
        const_iterator end() const noexcept { return begin() + size(); }
        std::span<const Entry> entries() const noexcept { return {begin(), size()}; }

        // The value for `key`, or null.
        const Value* find(std::string_view key) const noexcept;
        Value* find(std::string_view key) noexcept;
        bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }
        // The value for `key`; throws core::Exception("UndefinedKey") when absent.
        const Value& at(std::string_view key) const;
        Value& at(std::string_view key);

        // Adds the pair, or replaces the value of an existing key in place.
        Value& set(CompactString key, Value value);
        // The value for `key`, added as null when absent.
        Value& operator[](std::string_view key);
        // Removes the pair; false when absent. Later pairs keep their order.
        bool erase(std::string_view key);
        void clear() noexcept;
        void reserve(size_t n);

        friend bool operator==(const Dictionary& a, const Dictionary& b);

    private:
        // Open addressing: slot = position + 1, 0 = empty; the table's size
        // is a power of two at least twice the number of pairs.
        struct Index {
            std::vector<uint32_t> slots;
            size_t mask = 0;
        };
        struct Block {
            uint32_t size;
            uint32_t room;
            Index* index;  // from kIndexThreshold entries on
            Entry* entries() noexcept { return reinterpret_cast<Entry*>(this + 1); }
            const Entry* entries() const noexcept { return reinterpret_cast<const Entry*>(this + 1); }
        };
        Entry* data() noexcept { return block_ ? block_->entries() : nullptr; }
        const Entry* data() const noexcept { return block_ ? block_->entries() : nullptr; }
        Index* index() const noexcept { return block_ ? block_->index : nullptr; }
        // Makes room for `n` (at least kMinimumRoom) pairs in all; moves the
        // pairs to a new block.
        void grow(size_t n);
        Entry& append(CompactString&& key, Value&& value);
        void removeAt(size_t i) noexcept;
        size_t indexOf(std::string_view key) const noexcept;  // size() when absent
        void rebuildIndex();
        void indexAppended();  // called after a new key was appended

        Block* block_ = nullptr;
    };

    // Constructors: null by default; bool; any integer type; float/double;
    // strings (UTF-8); bytes; dates; containers.
    Value() noexcept { setKind(kNull); }
    Value(std::nullptr_t) noexcept : Value() {}
    Value(bool b) noexcept : Value() { setBool(b); }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T i) : Value() {
        setInteger(checkedInteger(i));
    }
    Value(double d) noexcept : Value() { setReal(d); }
    Value(float f) noexcept : Value(static_cast<double>(f)) {}
    // A null C string gives a null value. Strings are copied into the value;
    // bytes and containers are copied from an lvalue, moved from an rvalue.
    Value(const char* s) : Value() {
        if (s) new (&s_) CompactString(std::string_view(s));
    }
    Value(std::string_view s) : s_(s) {}
    Value(const std::string& s) : s_(std::string_view(s)) {}
    Value(const CompactString& s) : s_(s) {}
    Value(CompactString&& s) noexcept : s_(std::move(s)) {}
    Value(const Data& d) : Value() { setBoxed(kData, new Data(d)); }
    Value(Data&& d) : Value() { setBoxed(kData, new Data(std::move(d))); }
    Value(Date d) noexcept : Value() {
        o_.p.date = d;
        setKind(kDate);
    }
    Value(const Array& a) : Value() { setBoxed(kArray, new Array(a)); }
    Value(Array&& a) : Value() { setBoxed(kArray, new Array(std::move(a))); }
    Value(const Dictionary& d) : Value() { setDictionary(Dictionary(d)); }
    Value(Dictionary&& d) noexcept : Value() { setDictionary(std::move(d)); }

    Value(const Value& o);
    Value(Value&& o) noexcept : Value() { takeFrom(o); }
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            clearContent();
            takeFrom(o);
        }
        return *this;
    }
    ~Value() { clearContent(); }

    Type type() const noexcept {
        const unsigned char k = kind();
        return k <= CompactString::kInlineCapacity || k == CompactString::kLongMarker
                   ? Type::String
                   : static_cast<Type>(k - kNull);
    }
    // "null", "boolean", "integer", "real", "string", "data", "date", "array", "dictionary".
    const char* typeName() const noexcept { return typeName(type()); }
    static const char* typeName(Type t) noexcept;

    bool isNull() const noexcept { return type() == Type::Null; }
    bool isBool() const noexcept { return type() == Type::Boolean; }
    bool isInteger() const noexcept { return type() == Type::Integer; }
    bool isReal() const noexcept { return type() == Type::Real; }
    bool isNumber() const noexcept { return isInteger() || isReal(); }
    bool isString() const noexcept { return type() == Type::String; }
    bool isData() const noexcept { return type() == Type::Data; }
    bool isDate() const noexcept { return type() == Type::Date; }
    bool isArray() const noexcept { return type() == Type::Array; }
    bool isDictionary() const noexcept { return type() == Type::Dictionary; }

    // Non-throwing access: a pointer to the content, or null when the value
    // is of another type.
    const bool* getBool() const noexcept { return kind() == kBool ? &o_.p.b : nullptr; }
    const int64_t* getInteger() const noexcept { return kind() == kInteger ? &o_.p.i : nullptr; }
    const double* getReal() const noexcept { return kind() == kReal ? &o_.p.d : nullptr; }
    const CompactString* getString() const noexcept { return isString() ? &s_ : nullptr; }
    const Data* getData() const noexcept { return kind() == kData ? o_.p.data : nullptr; }
    Data* getData() noexcept { return kind() == kData ? o_.p.data : nullptr; }
    const Date* getDate() const noexcept { return kind() == kDate ? &o_.p.date : nullptr; }
    const Array* getArray() const noexcept { return kind() == kArray ? o_.p.array : nullptr; }
    Array* getArray() noexcept { return kind() == kArray ? o_.p.array : nullptr; }
    const Dictionary* getDictionary() const noexcept {
        return kind() == kDictionary ? &o_.p.dictionary : nullptr;
    }
    Dictionary* getDictionary() noexcept { return kind() == kDictionary ? &o_.p.dictionary : nullptr; }
    // An integer or a real as a double; nothing for other types (booleans too).
    std::optional<double> number() const noexcept;

    // Checked access: throws core::Exception("InvalidArgument") naming both
    // types when the value is of another type.
    bool asBool() const { return checked(getBool(), Type::Boolean); }
    int64_t asInteger() const { return checked(getInteger(), Type::Integer); }
    double asReal() const { return checked(getReal(), Type::Real); }
    // An integer or a real as a double.
    double asNumber() const;
    const CompactString& asString() const { return checked(getString(), Type::String); }
    const Data& asData() const { return checked(getData(), Type::Data); }
    Date asDate() const { return checked(getDate(), Type::Date); }
    const Array& asArray() const { return checked(getArray(), Type::Array); }
    Array& asArray() { return const_cast<Array&>(std::as_const(*this).asArray()); }
    const Dictionary& asDictionary() const { return checked(getDictionary(), Type::Dictionary); }
    Dictionary& asDictionary() { return const_cast<Dictionary&>(std::as_const(*this).asDictionary()); }

    // For a dictionary, the value for `key`; null for a missing key or when
    // this is not a dictionary.
    const Value* find(std::string_view key) const noexcept;

    // A short readable text: null, true, 12, 2.5, "text" (quoted, escaped),
    // <0a1b> for data, 2001-01-01 00:00:00 +0000 for dates, (a, b) for
    // arrays and { "key" = value; } for dictionaries.
    std::string description() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    template <class T>
    const T& checked(const T* p, Type want) const {
        if (p) return *p;
        typeMismatch(want);
    }
    [[noreturn]] void typeMismatch(Type want) const;

    template <class T>
    static int64_t checkedInteger(T i) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (i > static_cast<T>(INT64_MAX)) integerOutOfRange();
        }
        return static_cast<int64_t>(i);
    }
    [[noreturn]] static void integerOutOfRange();

    // The kinds other than strings, as markers in the CompactString's marker
    // byte, in the order of Type from Null on.
    static constexpr unsigned char kNull = 0x81, kBool = 0x82, kInteger = 0x83, kReal = 0x84, kData = 0x86,
                                   kDate = 0x87, kArray = 0x88, kDictionary = 0x89;
    static_assert(kNull + static_cast<int>(Type::Dictionary) == kDictionary);

    unsigned char kind() const noexcept { return reinterpret_cast<const unsigned char*>(this)[15]; }
    void setKind(unsigned char k) noexcept { reinterpret_cast<unsigned char*>(this)[15] = k; }
    void setBool(bool b) noexcept {
        o_.p.b = b;
        setKind(kBool);
    }
    void setInteger(int64_t i) noexcept {
        o_.p.i = i;
        setKind(kInteger);
    }
    void setReal(double d) noexcept {
        o_.p.d = d;
        setKind(kReal);
    }
    template <class T>
    void setBoxed(unsigned char k, T* box) noexcept {
        if constexpr (std::is_same_v<T, Data>)
            o_.p.data = box;
        else
            o_.p.array = box;
        setKind(k);
    }
    void setDictionary(Dictionary&& d) noexcept {
        new (&o_.p.dictionary) Dictionary(std::move(d));
        setKind(kDictionary);
    }
    // Frees what the value owns and leaves it null. Most values own no
    // block (numbers, short strings, null): for them it is one test inline.
    void clearContent() noexcept {
        if (ownsBlock()) releaseBlock();
        setKind(kNull);
    }
    bool ownsBlock() const noexcept {
        const unsigned char k = kind();
        return k == CompactString::kLongMarker || k == kData || k == kArray || k == kDictionary;
    }
    void releaseBlock() noexcept;
    // Takes o's content (o becomes null); this holds nothing.
    void takeFrom(Value& o) noexcept {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(Value));
        o.setKind(kNull);
    }

    // One of a CompactString (the string kinds) or a payload of eight bytes
    // with the kind in the same last byte.
    union Payload {
        Payload() noexcept : i(0) {}
        ~Payload() {}
        bool b;
        int64_t i;
        double d;
        Date date;
        Data* data;
        Array* array;
        Dictionary dictionary;  // one pointer, moved by copying its bytes
    };
    struct Other {
        Payload p;
        unsigned char unused[7];
        unsigned char kind;
    };
    union {
        CompactString s_;
        Other o_;
    };
};

}  // namespace core
