/*
 * Writes a value as JSON text by recursive descent. Each public call that builds text makes its
 * own TextOut, the writers append to it, and take() copies the result out at the end. write()
 * chooses a writer by type, and the array and dictionary writers call it again for their elements.
 * The text and number writers only return false for what they can't write; their callers, which
 * hold the value to quote, turn that into an exception. The exception unwinds through TextOut,
 * whose destructor frees the partial text, so a caller gets the whole text or none.
 */
#include "json/CJSONSerializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>

#include "json/JSONErrors.h"
#include "json/Utf8.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/ShortCopy.h"

using core::Value;

namespace {

// Cuts the description at 200 bytes so that a huge value can't fill the message: 201 bytes become
// the first 200 and three dots.
[[noreturn]] void cannotSerialize(const Value& v) {
    std::string text = v.description();
    constexpr size_t kMaxQuoted = 200;
    if (text.size() > kMaxQuoted) text = text.substr(0, kMaxQuoted) + "...";
    throw core::Exception(json::kGenericException,
                          core::format("Could not serialize object '%s'", text.c_str()));
}

// The text being written: pieces are copied at a raw cursor into a block
// grown by realloc (a large block moves by remapping its pages, so growing
// copies nothing and clears nothing), and take() makes the string once.
class TextOut {
public:
    TextOut() = default;
    // Two copies would free the same block.
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    ~TextOut() { std::free(begin_); }

    void put(char c) {
        if (at_ == end_) grow(1);
        *at_++ = c;
    }
    void put(const char* bytes, size_t count) {
        if (static_cast<size_t>(end_ - at_) < count) grow(count);
        if (count <= 16)
            core::copyShort(at_, bytes, count);  // most pieces are a few bytes
        else
            std::memcpy(at_, bytes, count);
        at_ += count;
    }
    // Room for `count` more bytes at cursor(); advance() then moves past
    // those written there.
    char* cursor(size_t count) {
        // Before the first write all three pointers are null, so the room is 0 and grow() makes
        // the block.
        if (static_cast<size_t>(end_ - at_) < count) grow(count);
        // Valid only until the next put() or cursor(), since either may move the block.
        return at_;
    }
    void advance(size_t count) { at_ += count; }
    void put(std::string_view text) { put(text.data(), text.size()); }
    std::string take() const { return std::string(begin_, at_); }

private:
    void grow(size_t count) {
        const size_t used = static_cast<size_t>(at_ - begin_);
        // Doubling keeps the number of reallocations low, and the sum covers the first block and
        // large pieces. The first one-byte put gives max(0, 0 + 1 + 256) = 257 bytes.
        const size_t capacity = std::max(2 * static_cast<size_t>(end_ - begin_), used + count + 256);
        char* block = static_cast<char*>(std::realloc(begin_, capacity));
        // A failed realloc leaves the old block allocated and begin_ still points to it, so the
        // destructor frees it.
        if (!block) throw std::bad_alloc();
        begin_ = block;
        // Set from the saved offset, because the old cursor points into a block that may have
        // moved.
        at_ = block + used;
        end_ = block + capacity;
    }
    char* begin_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// What each byte needs: 0 nothing, 'u' a \u00XX escape, 'h' a UTF-8 check,
// otherwise the letter after the backslash.
struct EscapeTable {
    char kind[256] = {};
    constexpr EscapeTable() {
        // Must run before the named escapes below, which overwrite some of these entries. Carriage
        // return has no entry of its own and stays 'u'.
        for (int c = 0; c < 0x20; ++c) kind[c] = 'u';
        for (int c = 0x80; c < 0x100; ++c) kind[c] = 'h';
        kind[static_cast<int>('"')] = '"';
        kind[static_cast<int>('\\')] = '\\';
        kind[static_cast<int>('/')] = '/';
        kind[0x08] = 'b';
        kind[0x0C] = 'f';
        kind[0x0A] = 'n';
        kind[0x09] = 't';
    }
};
constexpr EscapeTable kEscapes;

// False when the text is not valid UTF-8 (out then holds a partial text).
bool writeString(TextOut& out, std::string_view s) {
    // Unsigned bytes, so that 0x80 and above index the table at 128 to 255 and not below zero.
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const auto* end = p + s.size();
    out.put('"');
    while (p < end) {
        const uint8_t* run = p;
        while (p < end && kEscapes.kind[*p] == 0) ++p;
        // Copies the plain run in one piece; it's empty when two special bytes stand side by side.
        out.put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        char kind = kEscapes.kind[*p];
        if (kind == 'h') {
            // Zero means no valid sequence starts here. Otherwise the whole sequence is copied
            // unescaped, and p lands on the next character.
            size_t n = json::utf8SequenceLength(p, end);
            if (n == 0) return false;
            out.put(reinterpret_cast<const char*>(p), n);
            p += n;
        } else if (kind == 'u') {
            static const char hex[] = "0123456789abcdef";
            char esc[6] = {'\\', 'u', '0', '0', hex[*p >> 4], hex[*p & 0xF]};
            out.put(esc, 6);
            ++p;
        } else {
            char esc[2] = {'\\', kind};
            out.put(esc, 2);
            ++p;
        }
    }
    out.put('"');
    return true;
}

// A string of up to 15 bytes lies in its CompactString, whose 16 bytes are
// all readable at data(): when none of its bytes needs an escape or a UTF-8
// check, it is written with one 16-byte test and one 16-byte store.
bool writeString(TextOut& out, const core::CompactString& s) {
#if defined(__SSE2__)
    static_assert(sizeof(core::CompactString) == 16);
    const size_t n = s.size();
    if (n <= core::CompactString::kInlineCapacity) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data()));
        // Below 0x20 or from 0x80 (negative as signed bytes), '"', '\\', '/'.
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('/'))));
        // Only the low n bits count, as the bytes past the string may hold anything: n = 3 gives
        // the mask 7.
        if ((static_cast<unsigned>(_mm_movemask_epi8(special)) & ((1u << n) - 1)) == 0) {
            char* at = out.cursor(17);  // the quotation mark and the 16 bytes stored
            at[0] = '"';
            // Stores all 16 bytes whatever n is, so the closing quotation mark has to be written
            // afterwards, over the first surplus byte. With n = 15 it goes to at[16], the last of
            // the 17 bytes reserved.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 1), v);
            at[n + 1] = '"';
            out.advance(n + 2);
            return true;
        }
    }
#endif
    return writeString(out, s.view());
}

// False for a type other than boolean, integer or real, and for a real that isn't finite. The
// buffer can't run out, so r.ec goes unchecked: an int64_t takes at most 20 characters and a
// shortest double 24.
bool writeNumber(TextOut& out, const Value& v) {
    char buf[32];
    std::to_chars_result r;
    if (const bool* b = v.getBool()) {
        out.put(*b ? std::string_view("true") : std::string_view("false"));
        return true;
    } else if (const int64_t* i = v.getInteger()) {
        r = std::to_chars(buf, buf + sizeof buf, *i);
    } else if (const double* d = v.getReal()) {
        // std::to_chars would write "inf" or "nan" here, which JSON doesn't have.
        if (!std::isfinite(*d)) return false;
        r = std::to_chars(buf, buf + sizeof buf, *d);
    } else {
        return false;
    }
    out.put(buf, static_cast<size_t>(r.ptr - buf));
    return true;
}

// Declared ahead because the container writers and write() call each other.
void write(TextOut& out, const Value& v);

void writeArray(TextOut& out, const Value::Array& array) {
    out.put('[');
    bool first = true;
    for (const Value& e : array) {
        // The comma goes before each element but the first, so an empty array gives [] and none
        // trails.
        if (!first) out.put(',');
        first = false;
        write(out, e);
    }
    out.put(']');
}

void writeDictionary(TextOut& out, const Value::Dictionary& dictionary) {
    out.put('{');
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        if (!first) out.put(',');
        first = false;
        // The key alone is wrapped in a Value for the message, so the error quotes the key and not
        // the whole dictionary.
        if (!writeString(out, key)) cannotSerialize(Value(key));
        out.put(':');
        write(out, value);
    }
    out.put('}');
}

void write(TextOut& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            out.put(std::string_view("null"));
            return;
        case Value::Type::Boolean:
        case Value::Type::Integer:
        case Value::Type::Real:
            if (!writeNumber(out, v)) cannotSerialize(v);
            return;
        case Value::Type::String:
            if (!writeString(out, *v.getString())) cannotSerialize(v);
            return;
        case Value::Type::Array:
            writeArray(out, *v.getArray());
            return;
        case Value::Type::Dictionary:
            writeDictionary(out, *v.getDictionary());
            return;
        case Value::Type::Data: {
            const Value::Data& d = *v.getData();
            // A view of the bytes, not a copy; writeString() then rejects data that isn't valid
            // UTF-8.
            std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
            if (!writeString(out, text)) cannotSerialize(v);
            return;
        }
        // Leaves the switch for the throw below, which names the type where cannotSerialize()
        // would quote the value.
        case Value::Type::Date:
            break;
    }
    throw core::Exception(json::kGenericException,
                          core::format("Cannot serialize data of type '%s'", v.typeName()));
}

}  // namespace

core::Ref<CJSONSerializer> CJSONSerializer::serializer() {
    return core::Ref<CJSONSerializer>(new CJSONSerializer);
}

std::string CJSONSerializer::serializeObject(const Value& object) {
    TextOut out;
    write(out, object);
    return out.take();
}

std::string CJSONSerializer::serializeNull() {
    return "null";
}

// Stricter than serializeObject(): a null or a string throws here, as writeNumber() refuses it.
std::string CJSONSerializer::serializeNumber(const Value& number) {
    TextOut out;
    if (!writeNumber(out, number)) cannotSerialize(number);
    return out.take();
}

std::string CJSONSerializer::serializeString(std::string_view string) {
    TextOut out;
    if (!writeString(out, string)) cannotSerialize(Value(string));
    return out.take();
}

std::string CJSONSerializer::serializeArray(const Value::Array& array) {
    TextOut out;
    writeArray(out, array);
    return out.take();
}

std::string CJSONSerializer::serializeDictionary(const Value::Dictionary& dictionary) {
    TextOut out;
    writeDictionary(out, dictionary);
    return out.take();
}
