#pragma once
// core::CompactString: an immutable UTF-8 (or any byte) string in 16 bytes.
// Up to 15 bytes are held in place; longer text lives in one block of its
// own. The text is always followed by a NUL, so c_str() is free. Used for
// core::Value's strings and dictionary keys, where documents hold many short
// strings and the size of each one counts.
//
// Layout (also relied on by core::Value, which keeps its other kinds in the
// same 16 bytes): the last byte is the marker. 0 to 15: a text in place of
// 15 - marker bytes, padded with NULs (a 15-byte text's NUL is the marker);
// kLongMarker: bytes 0-7 point to the owned block (text and NUL), bytes 8-11
// hold its size. Other markers belong to core::Value.
//
// Texts of 4 GiB or more are refused (std::length_error).
// Thread safety: as for std::string.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/ShortCopy.h"

namespace core {

class Value;

class CompactString {
public:
    static constexpr size_t kInlineCapacity = 15;

    CompactString() noexcept { setEmpty(); }
    CompactString(std::string_view text) { assign(text); }
    CompactString(const char* text) { assign(std::string_view(text)); }
    CompactString(const std::string& text) { assign(std::string_view(text)); }
    CompactString(const CompactString& other) { assign(other.view()); }
    CompactString(CompactString&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.setEmpty();
    }
    CompactString& operator=(const CompactString& other) {
        if (this != &other) {
            CompactString copy(other);
            swap(copy);
        }
        return *this;
    }
    CompactString& operator=(CompactString&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.setEmpty();
        }
        return *this;
    }
    ~CompactString() { release(); }

    const char* data() const noexcept {
        return isLong() ? longPointer() : reinterpret_cast<const char*>(bytes_);
    }
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept { return isLong() ? longSize() : kInlineCapacity - bytes_[kMarker]; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    explicit operator std::string() const { return str(); }

    void swap(CompactString& other) noexcept {
        unsigned char t[sizeof bytes_];
        std::memcpy(t, bytes_, sizeof bytes_);
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memcpy(other.bytes_, t, sizeof bytes_);
    }

    friend bool operator==(const CompactString& a, const CompactString& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const CompactString& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const CompactString& a, const char* b) noexcept { return a.view() == b; }
    friend bool operator==(const CompactString& a, const std::string& b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const CompactString& a, const CompactString& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const CompactString& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }

private:
    friend class Value;
    static constexpr size_t kMarker = 15;
    static constexpr unsigned char kLongMarker = 0x80;

    bool isLong() const noexcept { return bytes_[kMarker] == kLongMarker; }
    const char* longPointer() const noexcept {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    size_t longSize() const noexcept {
        uint32_t n;
        std::memcpy(&n, bytes_ + 8, sizeof n);
        return n;
    }
    void setEmpty() noexcept {
        std::memset(bytes_, 0, sizeof bytes_);
        bytes_[kMarker] = kInlineCapacity;
    }
    // Up to kInlineCapacity bytes are copied inline (copyShort: no call),
    // longer text by assignLong().
    void assign(std::string_view text) {
        const size_t n = text.size();
        if (n > kInlineCapacity) {
            assignLong(text);
            return;
        }
        std::memset(bytes_, 0, sizeof bytes_);
        copyShort(bytes_, text.data(), n);
        bytes_[kMarker] = static_cast<unsigned char>(kInlineCapacity - n);
    }
    void assignLong(std::string_view text);
    void release() noexcept {
        if (isLong()) delete[] longPointer();
    }

    alignas(8) unsigned char bytes_[16];
};

}  // namespace core
