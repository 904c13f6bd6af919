#pragma once
// core::Value: the value type for property-list data and the JSON document
// model. A Value is one of
//
//   null, boolean, integer (int64), real (double), string (UTF-8), data
//   (bytes), date, array (Value::Array), dictionary (Value::Dictionary)
//
// Values have value semantics: copies are deep, moves are cheap (no heap
// work), and a Value is 40 bytes with no allocation of its own beyond what
// its string, data or container needs. Booleans are never numbers.
//
// Dictionaries have string keys and keep their insertion order: writing a
// dictionary back (JSON, property lists) gives its pairs in the order they
// were read or added. Setting an existing key replaces its value in place.
// Lookup is linear for small dictionaries and hashed from 13 keys on.
//
// Accessors come in two forms: asString() and friends check the type and
// throw core::Exception("InvalidArgument", ...) on a mismatch; getString()
// and friends return a pointer, null on a mismatch.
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
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

    class Dictionary {
    public:
        using Entry = std::pair<std::string, Value>;
        using const_iterator = std::vector<Entry>::const_iterator;

        Dictionary() noexcept = default;
        // Later pairs with an earlier pair's key replace its value.
        Dictionary(std::initializer_list<Entry> entries);
        explicit Dictionary(std::vector<Entry>&& entries);
        Dictionary(const Dictionary& o);
        Dictionary(Dictionary&&) noexcept = default;
        Dictionary& operator=(const Dictionary& o);
        Dictionary& operator=(Dictionary&&) noexcept = default;
        ~Dictionary();

        size_t size() const noexcept { return entries_.size(); }
        bool empty() const noexcept { return entries_.empty(); }
        // Pairs in insertion order. Values are changed through find(),
        // set() or operator[] (keys cannot be changed in place).
        const_iterator begin() const noexcept { return entries_.begin(); }
        const_iterator end() const noexcept { return entries_.end(); }
        const std::vector<Entry>& entries() const noexcept { return entries_; }

        // The value for `key`, or null.
        const Value* find(std::string_view key) const noexcept;
        Value* find(std::string_view key) noexcept;
        bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }
        // The value for `key`; throws core::Exception("UndefinedKey") when absent.
        const Value& at(std::string_view key) const;
        Value& at(std::string_view key);

        // Adds the pair, or replaces the value of an existing key in place.
        Value& set(std::string key, Value value);
        // The value for `key`, added as null when absent.
        Value& operator[](std::string_view key);
        // Removes the pair; false when absent. Later pairs keep their order.
        bool erase(std::string_view key);
        void clear() noexcept;
        void reserve(size_t n) { entries_.reserve(n); }

        friend bool operator==(const Dictionary& a, const Dictionary& b);

    private:
        // Open addressing: slot = position + 1, 0 = empty; the table's size
        // is a power of two at least twice the number of pairs.
        struct Index {
            std::vector<uint32_t> slots;
            size_t mask = 0;
        };
        size_t indexOf(std::string_view key) const noexcept;  // size() when absent
        void rebuildIndex();
        void indexAppended();  // called after push_back of a new key

        std::vector<Entry> entries_;
        std::unique_ptr<Index> index_;  // from kIndexThreshold entries on
    };

    // Constructors: null by default; bool; any integer type; float/double;
    // strings (UTF-8); bytes; dates; containers.
    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool b) noexcept : v_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T i) : v_(checkedInteger(i)) {}
    Value(double d) noexcept : v_(d) {}
    Value(float f) noexcept : v_(static_cast<double>(f)) {}
    // A null C string gives a null value. Strings, bytes and containers are
    // built in place: copied from an lvalue, moved from an rvalue, with no
    // intermediate object.
    Value(const char* s) {
        if (s) v_.emplace<std::string>(s);
    }
    Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
    Value(const std::string& s) : v_(std::in_place_type<std::string>, s) {}
    Value(std::string&& s) noexcept : v_(std::in_place_type<std::string>, std::move(s)) {}
    Value(const Data& d) : v_(std::in_place_type<Data>, d) {}
    Value(Data&& d) noexcept : v_(std::in_place_type<Data>, std::move(d)) {}
    Value(Date d) noexcept : v_(d) {}
    Value(const Array& a) : v_(std::in_place_type<Array>, a) {}
    Value(Array&& a) noexcept : v_(std::in_place_type<Array>, std::move(a)) {}
    Value(const Dictionary& d) : v_(std::in_place_type<Dictionary>, d) {}
    Value(Dictionary&& d) noexcept : v_(std::in_place_type<Dictionary>, std::move(d)) {}

    Type type() const noexcept { return static_cast<Type>(v_.index()); }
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
    const bool* getBool() const noexcept { return std::get_if<bool>(&v_); }
    const int64_t* getInteger() const noexcept { return std::get_if<int64_t>(&v_); }
    const double* getReal() const noexcept { return std::get_if<double>(&v_); }
    const std::string* getString() const noexcept { return std::get_if<std::string>(&v_); }
    std::string* getString() noexcept { return std::get_if<std::string>(&v_); }
    const Data* getData() const noexcept { return std::get_if<Data>(&v_); }
    Data* getData() noexcept { return std::get_if<Data>(&v_); }
    const Date* getDate() const noexcept { return std::get_if<Date>(&v_); }
    const Array* getArray() const noexcept { return std::get_if<Array>(&v_); }
    Array* getArray() noexcept { return std::get_if<Array>(&v_); }
    const Dictionary* getDictionary() const noexcept { return std::get_if<Dictionary>(&v_); }
    Dictionary* getDictionary() noexcept { return std::get_if<Dictionary>(&v_); }
    // An integer or a real as a double; nothing for other types (booleans too).
    std::optional<double> number() const noexcept;

    // Checked access: throws core::Exception("InvalidArgument") naming both
    // types when the value is of another type.
    bool asBool() const { return checked<bool>(Type::Boolean); }
    int64_t asInteger() const { return checked<int64_t>(Type::Integer); }
    double asReal() const { return checked<double>(Type::Real); }
    // An integer or a real as a double.
    double asNumber() const;
    const std::string& asString() const { return checked<std::string>(Type::String); }
    const Data& asData() const { return checked<Data>(Type::Data); }
    Date asDate() const { return checked<Date>(Type::Date); }
    const Array& asArray() const { return checked<Array>(Type::Array); }
    Array& asArray() { return const_cast<Array&>(std::as_const(*this).asArray()); }
    const Dictionary& asDictionary() const { return checked<Dictionary>(Type::Dictionary); }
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
    const T& checked(Type want) const {
        if (const T* p = std::get_if<T>(&v_)) return *p;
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

    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dictionary> v_;
};

}  // namespace core
