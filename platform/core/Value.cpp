#include "platform/core/Value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace core {

// ---------------------------------------------------------------------------
// Dictionary: the pairs in a vector, and from kIndexThreshold pairs on a
// hashed index of their positions.

namespace {
constexpr size_t kIndexThreshold = 13;

size_t hashKey(std::string_view key) noexcept {
    return std::hash<std::string_view>{}(key);
}
}  // namespace

Value::Dictionary::Dictionary(std::initializer_list<Entry> entries)
    : Dictionary(std::vector<Entry>(entries)) {}

Value::Dictionary::Dictionary(std::vector<Entry>&& entries) : entries_(std::move(entries)) {
    if (entries_.size() < kIndexThreshold) {
        // Few pairs: a key is compared with the earlier ones only when a
        // cheap signature (length and end bytes) has been seen before.
        auto signatureBit = [](std::string_view k) {
            size_t h = k.size() * 31 + (k.empty() ? 0
                                                  : static_cast<unsigned char>(k.front()) * 7 +
                                                        static_cast<unsigned char>(k.back()));
            return uint64_t{1} << (h & 63);
        };
        uint64_t seen = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            uint64_t bit = signatureBit(entries_[i].first);
            if (seen & bit) {
                for (size_t j = 0; j < i; ++j) {
                    if (entries_[j].first == entries_[i].first) {
                        entries_[j].second = std::move(entries_[i].second);
                        entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
                        --i;
                        bit = 0;
                        break;
                    }
                }
            }
            seen |= bit;
        }
        return;
    }
    // Many pairs: index them as they come; a repeated key moves its value to
    // the first pair of that key and leaves a hole that is closed afterwards.
    size_t cap = 1;
    while (cap < entries_.size() * 2) cap <<= 1;
    index_ = std::make_unique<Index>();
    index_->slots.assign(cap, 0);
    index_->mask = cap - 1;
    std::vector<bool> dropped;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t s = hashKey(entries_[i].first) & index_->mask;
        for (;; s = (s + 1) & index_->mask) {
            uint32_t slot = index_->slots[s];
            if (slot == 0) {
                index_->slots[s] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (entries_[slot - 1].first == entries_[i].first) {
                entries_[slot - 1].second = std::move(entries_[i].second);
                if (dropped.empty()) dropped.resize(entries_.size());
                dropped[i] = true;
                break;
            }
        }
    }
    if (!dropped.empty()) {
        size_t out = 0;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!dropped[i]) {
                if (out != i) entries_[out] = std::move(entries_[i]);
                ++out;
            }
        entries_.resize(out);
        rebuildIndex();
    }
}

Value::Dictionary::Dictionary(const Dictionary& o) : entries_(o.entries_) {
    if (o.index_) index_ = std::make_unique<Index>(*o.index_);
}

Value::Dictionary& Value::Dictionary::operator=(const Dictionary& o) {
    if (this != &o) {
        entries_ = o.entries_;
        index_ = o.index_ ? std::make_unique<Index>(*o.index_) : nullptr;
    }
    return *this;
}

Value::Dictionary::~Dictionary() = default;

void Value::Dictionary::rebuildIndex() {
    if (entries_.size() < kIndexThreshold) {
        index_.reset();
        return;
    }
    size_t cap = 16;
    while (cap < entries_.size() * 2) cap <<= 1;
    if (!index_) index_ = std::make_unique<Index>();
    index_->slots.assign(cap, 0);
    index_->mask = cap - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t s = hashKey(entries_[i].first) & index_->mask;
        while (index_->slots[s] != 0) s = (s + 1) & index_->mask;
        index_->slots[s] = static_cast<uint32_t>(i + 1);
    }
}

void Value::Dictionary::indexAppended() {
    if (!index_ || entries_.size() * 2 > index_->slots.size()) {
        rebuildIndex();
        return;
    }
    size_t i = entries_.size() - 1;
    size_t s = hashKey(entries_[i].first) & index_->mask;
    while (index_->slots[s] != 0) s = (s + 1) & index_->mask;
    index_->slots[s] = static_cast<uint32_t>(i + 1);
}

size_t Value::Dictionary::indexOf(std::string_view key) const noexcept {
    if (!index_) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return entries_.size();
    }
    for (size_t s = hashKey(key) & index_->mask;; s = (s + 1) & index_->mask) {
        uint32_t slot = index_->slots[s];
        if (slot == 0) return entries_.size();
        if (entries_[slot - 1].first == key) return slot - 1;
    }
}

const Value* Value::Dictionary::find(std::string_view key) const noexcept {
    size_t i = indexOf(key);
    return i < entries_.size() ? &entries_[i].second : nullptr;
}

Value* Value::Dictionary::find(std::string_view key) noexcept {
    size_t i = indexOf(key);
    return i < entries_.size() ? &entries_[i].second : nullptr;
}

const Value& Value::Dictionary::at(std::string_view key) const {
    if (const Value* v = find(key)) return *v;
    throw Exception(kUndefinedKey,
                    format("No value for key '%.*s'", static_cast<int>(key.size()), key.data()));
}

Value& Value::Dictionary::at(std::string_view key) {
    return const_cast<Value&>(std::as_const(*this).at(key));
}

Value& Value::Dictionary::set(CompactString key, Value value) {
    size_t i = indexOf(key);
    if (i < entries_.size()) {
        entries_[i].second = std::move(value);
        return entries_[i].second;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    indexAppended();
    return entries_.back().second;
}

Value& Value::Dictionary::operator[](std::string_view key) {
    if (Value* v = find(key)) return *v;
    entries_.emplace_back(CompactString(key), Value());
    indexAppended();
    return entries_.back().second;
}

bool Value::Dictionary::erase(std::string_view key) {
    size_t i = indexOf(key);
    if (i == entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
    if (index_) rebuildIndex();
    return true;
}

void Value::Dictionary::clear() noexcept {
    entries_.clear();
    index_.reset();
}

bool operator==(const Value::Dictionary& a, const Value::Dictionary& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        const Value* other = b.find(key);
        if (!other || !(*other == value)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Value

static_assert(sizeof(Value) == 16);
static_assert(sizeof(Value::Dictionary::Entry) == 32);

Value::Value(const Value& o) : Value() {
    switch (o.kind()) {
        case kData:
            setBoxed(kData, new Data(*o.o_.p.data));
            break;
        case kArray:
            setBoxed(kArray, new Array(*o.o_.p.array));
            break;
        case kDictionary:
            setBoxed(kDictionary, new Dictionary(*o.o_.p.dictionary));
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
        Value copy(o);
        clearContent();
        takeFrom(copy);
    }
    return *this;
}

void Value::clearContent() noexcept {
    switch (kind()) {
        case kData:
            delete o_.p.data;
            break;
        case kArray:
            delete o_.p.array;
            break;
        case kDictionary:
            delete o_.p.dictionary;
            break;
        case CompactString::kLongMarker:
            s_.~CompactString();
            break;
        default:
            break;
    }
    setKind(kNull);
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
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
    if (std::trunc(d) != d) return false;
    return static_cast<int64_t>(d) == i;
}

void appendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += format("\\u%04x", static_cast<unsigned>(c));
                else
                    out.push_back(c);
        }
    }
    out.push_back('"');
}

void appendReal(std::string& out, double d) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
}

void appendDate(std::string& out, Value::Date date) {
    double whole = std::floor(date.secondsSince1970);
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    out += buf;
}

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
            appendQuoted(out, *v.getString());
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
            for (const auto& [key, value] : v.asDictionary()) {
                out.push_back(' ');
                appendQuoted(out, key);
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
    if (a.type() != b.type()) {
        if (a.isInteger() && b.isReal()) return sameNumber(*a.getInteger(), *b.getReal());
        if (a.isReal() && b.isInteger()) return sameNumber(*b.getInteger(), *a.getReal());
        return false;
    }
    switch (a.type()) {
        case Value::Type::Null:
            return true;
        case Value::Type::Boolean:
            return *a.getBool() == *b.getBool();
        case Value::Type::Integer:
            return *a.getInteger() == *b.getInteger();
        case Value::Type::Real:
            return *a.getReal() == *b.getReal();
        case Value::Type::String:
            return *a.getString() == *b.getString();
        case Value::Type::Data:
            return *a.getData() == *b.getData();
        case Value::Type::Date:
            return *a.getDate() == *b.getDate();
        case Value::Type::Array:
            return *a.getArray() == *b.getArray();
        case Value::Type::Dictionary:
            return *a.getDictionary() == *b.getDictionary();
    }
    return false;
}

}  // namespace core
