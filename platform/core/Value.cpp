// Sections: Dictionary · Value

#include "platform/core/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/TextEscapes.h"

namespace core {

// ---------------------------------------------------------------------------
// Dictionary: the pairs in a vector, and from kIndexThreshold pairs on a
// hashed index of their positions.

namespace {
// dropRepeatedKeys() changes its method at the same count.
constexpr size_t kIndexThreshold = 13;

size_t hashKey(std::string_view key) noexcept {
    return std::hash<std::string_view>{}(key);
}
}  // namespace

// The elements of an initializer list are const and cannot be moved from, so they are copied into
// a vector whose pairs can be handed over.
Value::Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    std::vector<Entry> copy(entries);
    *this = Dictionary(std::move(copy));
}

namespace {

// Drops each pair whose key an earlier pair has, giving its value to that
// earlier pair (the last repeat's value wins); answers how many pairs are
// left, in their order. Pairs move by their bytes. Throws (std::bad_alloc)
// only before it changes anything.
size_t dropRepeatedKeys(Value::Dictionary::Entry* e, size_t n) {
    using Entry = Value::Dictionary::Entry;
    // The quadratic worst case stays small below the threshold, and this path allocates nothing.
    if (n < kIndexThreshold) {
        // Few pairs: a key is compared with the earlier ones only when a
        // cheap signature (length and end bytes) has been seen before.
        auto signatureBit = [](std::string_view k) {
            // "ab" gives 2 * 31 + 97 * 7 + 98 = 839, and 839 & 63 is 7, so it sets bit 7.
            size_t h = k.size() * 31 + (k.empty() ? 0
                                                  : static_cast<unsigned char>(k.front()) * 7 +
                                                        static_cast<unsigned char>(k.back()));
            return uint64_t{1} << (h & 63);
        };
        uint64_t seen = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t bit = signatureBit(e[i].first);
            // Equal keys have equal signatures, so no repeat is missed. Different keys may share a
            // bit, which costs only a scan that finds nothing.
            if (seen & bit) {
                for (size_t j = 0; j < i; ++j) {
                    if (e[j].first == e[i].first) {
                        e[j].second = std::move(e[i].second);
                        // The value has moved to the earlier pair. The destructor frees what the
                        // key owns, and the bytes of the later pairs then close the gap without
                        // running constructors.
                        e[i].~Entry();
                        std::memmove(static_cast<void*>(e + i), static_cast<const void*>(e + i + 1),
                                     (n - i - 1) * sizeof(Entry));
                        --n;
                        // The next pair now sits at i and must be looked at too. As j < i, i is at
                        // least 1 and cannot wrap.
                        --i;
                        bit = 0;
                        break;
                    }
                }
            }
            seen |= bit;
        }
        return n;
    }
    // Many pairs: the first pair of each key through a hash map, found
    // before anything moves.
    std::vector<size_t> firstOf(n);
    {
        // The views point into the pairs themselves, so the map must be gone before a pair moves
        // or is destroyed; the enclosing block sees to that. The allocations, which may throw,
        // also end here.
        std::unordered_map<std::string_view, size_t> first;
        first.reserve(n);
        bool repeated = false;
        for (size_t i = 0; i < n; ++i) {
            auto [it, added] = first.emplace(e[i].first.view(), i);
            firstOf[i] = it->second;
            repeated |= !added;
        }
        if (!repeated) return n;
    }
    // Going upwards lets the last repeat win. For keys a, b, a, a with values 1, 2, 3, 4, firstOf
    // is 0, 1, 0, 0: pair 0 gets 3, then 4, and two pairs remain.
    for (size_t i = 0; i < n; ++i)
        if (firstOf[i] != i) e[firstOf[i]].second = std::move(e[i].second);
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        if (firstOf[i] != i) {
            e[i].~Entry();
            continue;
        }
        // The slot at out no longer holds a live pair when out lags behind i, so its bytes may be
        // overwritten. Ownership goes with the bytes, and slot i is not destroyed afterwards.
        if (out != i)
            std::memcpy(static_cast<void*>(e + out), static_cast<const void*>(e + i), sizeof(Entry));
        ++out;
    }
    return out;
}

}  // namespace

// Removes repeats first, so that the block is sized for the pairs that remain, then takes those
// pairs over by their bytes. Until the memcpy the slots own the pairs; from then on the dictionary
// does.
Value::Dictionary Value::Dictionary::adopt(PairSlot* slots, size_t n) {
    Dictionary d;
    if (n == 0) return d;
    Entry* e = &slots[0].entry();
    try {
        n = dropRepeatedKeys(e, n);
        d.grow(n);
    } catch (...) {
        // n counts the live pairs in either case: the original number when dropRepeatedKeys()
        // threw, since it had changed nothing, and the reduced number when grow() threw.
        for (size_t i = 0; i < n; ++i) e[i].~Entry();
        throw;
    }
    // Keys and values are their bytes and what those own: they move by
    // copying the bytes, and the slots are forgotten without destroying.
    std::memcpy(static_cast<void*>(d.block_->entries()), static_cast<const void*>(e), n * sizeof(Entry));
    // The size is set before the index is built: rebuildIndex() reads it, and if that throws, the
    // destructor of d needs it to free the pairs.
    d.block_->size = static_cast<uint32_t>(n);
    if (n >= kIndexThreshold) d.rebuildIndex();
    return d;
}

Value::Dictionary::Dictionary(std::vector<Entry>&& entries) {
    // adopt() is given the vector's array as if it were an array of slots, which works only while
    // both types have the same size and alignment.
    static_assert(sizeof(PairSlot) == sizeof(Entry) && alignof(PairSlot) == alignof(Entry));
    const size_t n = entries.size();
    if (n == 0) return;
    // The pairs are handed over by their bytes; what stays in the vector is
    // then made empty pairs again (whose destruction frees nothing), also
    // after an exception, when adopt() has destroyed the pairs.
    auto forget = [&entries] {
        for (Entry& e : entries) {
            new (&e.first) CompactString();
            new (&e.second) Value();
        }
        entries.clear();
    };
    try {
        *this = adopt(reinterpret_cast<PairSlot*>(entries.data()), n);
    } catch (...) {
        forget();
        throw;
    }
    forget();
}

Value::Dictionary::Dictionary(const Dictionary& o) {
    if (o.empty()) return;
    // A constructor that throws runs no destructor: what is copied so far
    // (the block, the pairs, the index) is freed here.
    try {
        grow(o.size());
        for (const Entry& e : o) {
            new (block_->entries() + block_->size) Entry(e);
            // Counted only once the pair is complete, so that clear() in the handler destroys just
            // the pairs that were constructed.
            ++block_->size;
        }
        if (const Index* from = o.index()) {
            auto index = std::make_unique<Index>();
            // The index holds positions, not pointers, and the copy has the same order of pairs,
            // so the table is valid as it is and no key is hashed again.
            index->slots.assign(from->slots.begin(), from->slots.end());
            index->mask = from->mask;
            block_->index = index.release();
        }
    } catch (...) {
        clear();
        throw;
    }
}

Value::Dictionary& Value::Dictionary::operator=(const Dictionary& o) {
    if (this != &o) {
        // The copy is made first: if it throws, this dictionary keeps its old pairs.
        Dictionary copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Replaces the block by one with room for n pairs, which must not be fewer than there are now.
// Pointers and iterators to pairs become invalid.
void Value::Dictionary::grow(size_t n) {
    // Size, room and index slots are 32 bits wide. A slot holds position + 1, and for the last of
    // UINT32_MAX pairs that still fits.
    if (n > UINT32_MAX) throw std::length_error("Dictionary: too many pairs");
    n = std::max(n, kMinimumRoom);
    auto* fresh = static_cast<Block*>(::operator new(sizeof(Block) + n * sizeof(Entry)));
    fresh->size = 0;
    fresh->room = static_cast<uint32_t>(n);
    fresh->index = nullptr;
    if (block_) {
        // Moved by their bytes, as above; the old block is freed unread.
        std::memcpy(static_cast<void*>(fresh->entries()), static_cast<const void*>(block_->entries()),
                    block_->size * sizeof(Entry));
        fresh->size = block_->size;
        // The index passes to the new block unchanged, because positions stay the same when the
        // pairs move.
        fresh->index = block_->index;
        ::operator delete(block_);
    }
    block_ = fresh;
}

void Value::Dictionary::reserve(size_t n) {
    if (n > (block_ ? block_->room : 0)) grow(n);
}

// Adds a pair without looking for its key and without touching the index. Callers first make sure
// that the key is absent and call indexAppended() afterwards, or lookups would miss the pair.
Value::Dictionary::Entry& Value::Dictionary::append(CompactString&& key, Value&& value) {
    const size_t n = size();
    // Without a block n is 0, and grow() raises the request to kMinimumRoom. Room then doubles, 4,
    // 8, 16, so that repeated appends take constant time on average.
    if (!block_ || n == block_->room) grow(2 * n);
    Entry* e = new (block_->entries() + n) Entry(std::move(key), std::move(value));
    ++block_->size;
    return *e;
}

// Moves the later pairs down one place and destroys the emptied last one. The position i must
// exist; an index is out of date afterwards, and erase() rebuilds it.
void Value::Dictionary::removeAt(size_t i) noexcept {
    Entry* e = block_->entries();
    for (size_t j = i + 1; j < block_->size; ++j) e[j - 1] = std::move(e[j]);
    e[block_->size - 1].~Entry();
    --block_->size;
}

// Gives back the block and its room as well as the pairs. The null pointer left behind is the
// ordinary empty state, so the dictionary can be filled again.
void Value::Dictionary::clear() noexcept {
    if (!block_) return;
    Entry* e = block_->entries();
    for (uint32_t i = 0; i < block_->size; ++i) e[i].~Entry();
    delete block_->index;
    ::operator delete(block_);
    block_ = nullptr;
}

void Value::Dictionary::rebuildIndex() {
    // After erasing from 13 pairs down to 12 the index is dropped, and indexOf() goes back to the
    // linear search.
    if (size() < kIndexThreshold) {
        if (block_) {
            delete block_->index;
            block_->index = nullptr;
        }
        return;
    }
    // 13 pairs need 26 slots and get 32; 17 need 34 and get 64. A power of two lets the mask
    // replace a division, and the half left empty keeps probes short and makes them end.
    size_t cap = 16;
    while (cap < size() * 2) cap <<= 1;
    if (!block_->index) block_->index = new Index();
    Index& index = *block_->index;
    index.slots.assign(cap, 0);
    index.mask = cap - 1;
    const Entry* e = data();
    for (size_t i = 0; i < size(); ++i) {
        size_t s = hashKey(e[i].first) & index.mask;
        while (index.slots[s] != 0) s = (s + 1) & index.mask;
        index.slots[s] = static_cast<uint32_t>(i + 1);
    }
}

// Enters the last pair in the table. A table of 32 slots takes 16 pairs; the 17th makes 34 > 32,
// and the rebuild at 64 slots then covers the new pair as well.
void Value::Dictionary::indexAppended() {
    Index* index = block_->index;
    if (!index || size() * 2 > index->slots.size()) {
        if (size() >= kIndexThreshold) rebuildIndex();
        return;
    }
    size_t i = size() - 1;
    size_t s = hashKey(data()[i].first) & index->mask;
    while (index->slots[s] != 0) s = (s + 1) & index->mask;
    index->slots[s] = static_cast<uint32_t>(i + 1);
}

// With an index, the probe follows the same path as insertion did, so the first empty slot proves
// the key absent. The loop has no other bound: it relies on the table never being full.
size_t Value::Dictionary::indexOf(std::string_view key) const noexcept {
    const Entry* e = data();
    const size_t n = size();
    const Index* index = this->index();
    if (!index) {
        for (size_t i = 0; i < n; ++i)
            if (e[i].first == key) return i;
        return n;
    }
    for (size_t s = hashKey(key) & index->mask;; s = (s + 1) & index->mask) {
        uint32_t slot = index->slots[s];
        if (slot == 0) return n;
        if (e[slot - 1].first == key) return slot - 1;
    }
}

const Value* Value::Dictionary::find(std::string_view key) const noexcept {
    size_t i = indexOf(key);
    return i < size() ? &data()[i].second : nullptr;
}

Value* Value::Dictionary::find(std::string_view key) noexcept {
    size_t i = indexOf(key);
    return i < size() ? &data()[i].second : nullptr;
}

const Value& Value::Dictionary::at(std::string_view key) const {
    if (const Value* v = find(key)) return *v;
    throw Exception(kUndefinedKey,
                    format("No value for key '%.*s'", static_cast<int>(key.size()), key.data()));
}

Value& Value::Dictionary::at(std::string_view key) {
    return const_cast<Value&>(std::as_const(*this).at(key));
}

// Returns a reference into the block, which stays good only until pairs are added that make the
// block grow, or pairs are removed.
Value& Value::Dictionary::set(CompactString key, Value value) {
    size_t i = indexOf(key);
    if (i < size()) {
        data()[i].second = std::move(value);
        return data()[i].second;
    }
    append(std::move(key), std::move(value));
    indexAppended();
    return data()[size() - 1].second;
}

Value& Value::Dictionary::operator[](std::string_view key) {
    if (Value* v = find(key)) return *v;
    // The key is turned into a CompactString only here, so finding an existing key builds none.
    append(CompactString(key), Value());
    indexAppended();
    return data()[size() - 1].second;
}

bool Value::Dictionary::erase(std::string_view key) {
    size_t i = indexOf(key);
    if (i == size()) return false;
    removeAt(i);
    // Every pair after the erased one has a new position, so the whole table is redone; erasing
    // takes time in proportion to the size.
    if (index()) rebuildIndex();
    return true;
}

bool operator==(const Value::Dictionary& a, const Value::Dictionary& b) {
    if (a.size() != b.size()) return false;
    // Keys are unique within a dictionary, so with equal sizes it is enough to look up each pair
    // of a in b.
    for (const auto& [key, value] : a) {
        const Value* other = b.find(key);
        if (!other || !(*other == value)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Value

static_assert(sizeof(Value) == 16);
// PairSlot spells this size out as 32 bytes, because it is declared where Value is still
// incomplete.
static_assert(sizeof(Value::Dictionary::Entry) == 32);

// Starts out null and sets a boxed kind only after its allocation has succeeded, so if new throws,
// the destructor finds nothing to free.
Value::Value(const Value& o) : Value() {
    switch (o.kind()) {
        case kData:
            setBoxed(kData, new Data(*o.o_.p.data));
            break;
        case kArray:
            setBoxed(kArray, new Array(*o.o_.p.array));
            break;
        case kDictionary:
            setDictionary(Dictionary(o.o_.p.dictionary));
            break;
        default:
            if (o.isString())
                new (&s_) CompactString(o.s_);
            else
                std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(Value));
    }
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Copying before clearing keeps the old content if the copy throws. It also lets o lie
        // inside this value, as in v = v.asArray()[0], where clearing first would destroy o before
        // it was read.
        Value copy(o);
        clearContent();
        takeFrom(copy);
    }
    return *this;
}

// Frees the content but leaves the kind byte to the caller: clearContent() marks the value null
// right after. Members of a union are not destroyed automatically, hence the explicit destructor
// calls.
void Value::releaseBlock() noexcept {
    switch (kind()) {
        case kData:
            delete o_.p.data;
            break;
        case kArray:
            delete o_.p.array;
            break;
        case kDictionary:
            o_.p.dictionary.~Dictionary();
            break;
        case CompactString::kLongMarker:
            s_.~CompactString();
            break;
        default:
            break;
    }
}

const char* Value::typeName(Type t) noexcept {
    switch (t) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "boolean";
        case Type::Integer:
            return "integer";
        case Type::Real:
            return "real";
        case Type::String:
            return "string";
        case Type::Data:
            return "data";
        case Type::Date:
            return "date";
        case Type::Array:
            return "array";
        case Type::Dictionary:
            return "dictionary";
    }
    return "?";
}

void Value::typeMismatch(Type want) const {
    throw Exception(kInvalidArgument, format("Value is a %s, not a %s", typeName(), typeName(want)));
}

void Value::integerOutOfRange() {
    throw Exception(kRange, "Integer value does not fit in a signed 64-bit integer");
}

std::optional<double> Value::number() const noexcept {
    if (const double* d = getReal()) return *d;
    // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
    // Equality therefore goes through sameNumber() instead.
    if (const int64_t* i = getInteger()) return static_cast<double>(*i);
    return std::nullopt;
}

double Value::asNumber() const {
    if (auto n = number()) return *n;
    throw Exception(kInvalidArgument, format("Value is a %s, not a number", typeName()));
}

const Value* Value::find(std::string_view key) const noexcept {
    const Dictionary* d = getDictionary();
    return d ? d->find(key) : nullptr;
}

namespace {

// Exact comparison of an integer with a real: equal only when the real is
// that very integer.
bool sameNumber(int64_t i, double d) {
    // The bounds are -2^63 and 2^63, the upper one excluded because the largest int64 is 2^63 - 1.
    // Converting a real outside them is undefined, and the negated form also turns NaN away.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
    if (std::trunc(d) != d) return false;
    // The real is converted, not the integer, since an integral real in range converts exactly
    // while a large integer might be rounded to match.
    return static_cast<int64_t>(d) == i;
}

void appendReal(std::string& out, double d) {
    char buf[32];
    // Without a precision, to_chars() writes the shortest text that reads back as the same double,
    // at most 24 characters. It adds no terminator, so r.ptr marks the end. A real 3.0 comes out
    // as "3", like the integer.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
}

void appendDate(std::string& out, Value::Date date) {
    // Rounds down, not towards zero, so that times before 1970 fall in the right second: -0.5
    // becomes -1, which is 1969-12-31 23:59:59. The fraction is not shown.
    double whole = std::floor(date.secondsSince1970);
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    // gmtime_r() fills the caller's tm, where gmtime() would use a buffer shared between threads.
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    out += buf;
}

// Appends to one string throughout, calling itself for nested values, so the stack depth follows
// the nesting. The dereferences and the as...() calls cannot fail, since each case has settled the
// type.
void describeInto(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            out += "null";
            break;
        case Value::Type::Boolean:
            out += *v.getBool() ? "true" : "false";
            break;
        case Value::Type::Integer:
            out += std::to_string(*v.getInteger());
            break;
        case Value::Type::Real:
            appendReal(out, *v.getReal());
            break;
        case Value::Type::String:
            appendQuotedLiteral(out, *v.getString());
            break;
        case Value::Type::Data:
            out.push_back('<');
            for (uint8_t b : v.asData()) out += format("%02x", b);
            out.push_back('>');
            break;
        case Value::Type::Date:
            appendDate(out, *v.getDate());
            break;
        case Value::Type::Array: {
            out.push_back('(');
            bool first = true;
            for (const Value& e : v.asArray()) {
                if (!first) out += ", ";
                first = false;
                describeInto(out, e);
            }
            out.push_back(')');
            break;
        }
        case Value::Type::Dictionary:
            out.push_back('{');
            // Each pair brings its own leading space and closing semicolon: an empty dictionary
            // gives { } and one pair gives { "a" = 1; }.
            for (const auto& [key, value] : v.asDictionary()) {
                out.push_back(' ');
                appendQuotedLiteral(out, key);
                out += " = ";
                describeInto(out, value);
                out.push_back(';');
            }
            out += " }";
            break;
    }
}

}  // namespace

std::string Value::description() const {
    std::string out;
    describeInto(out, *this);
    return out;
}

bool operator==(const Value& a, const Value& b) {
    // Only an integer and a real can be equal across types; true and 1 are not.
    if (a.type() != b.type()) {
        if (a.isInteger() && b.isReal()) return sameNumber(*a.getInteger(), *b.getReal());
        if (a.isReal() && b.isInteger()) return sameNumber(*b.getInteger(), *a.getReal());
        return false;
    }
    switch (a.type()) {
        case Value::Type::Null:
            return true;
        case Value::Type::Boolean:
            return a.o_.p.b == b.o_.p.b;
        case Value::Type::Integer:
            return a.o_.p.i == b.o_.p.i;
        case Value::Type::Real:
            // A NaN differs even from itself, so an array or dictionary that holds one is not
            // equal to its own copy.
            return a.o_.p.d == b.o_.p.d;
        case Value::Type::String:
            return a.s_ == b.s_;
        case Value::Type::Data:
            return *a.o_.p.data == *b.o_.p.data;
        case Value::Type::Date:
            return a.o_.p.date == b.o_.p.date;
        case Value::Type::Array:
            return *a.o_.p.array == *b.o_.p.array;
        case Value::Type::Dictionary:
            return a.o_.p.dictionary == b.o_.p.dictionary;
    }
    return false;
}

}  // namespace core
