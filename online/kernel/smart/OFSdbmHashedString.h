#pragma once
// A 32-bit sdbm hash of a name (h = c + h * 65599 over the bytes read as
// unsigned), used as a key by the type registry, the SQL wrapper's columns
// and the hash-keyed binary format. Equality and order compare the hashes.
#include <cstdint>
#include <string_view>

class OFSdbmHashedString {
public:
    static constexpr uint32_t sNullHash = 0;

    static constexpr uint32_t hash(std::string_view text) {
        uint32_t h = 0;
        for (char ch : text) h = static_cast<uint32_t>(static_cast<unsigned char>(ch)) + h * 65599u;
        return h;
    }

    constexpr OFSdbmHashedString() = default;
    // A null pointer and the empty text both hash to 0.
    constexpr OFSdbmHashedString(const char* text)
        : m_hash(text ? hash(std::string_view(text)) : sNullHash) {}
    constexpr explicit OFSdbmHashedString(std::string_view text) : m_hash(hash(text)) {}

    // A hash read back from a stream.
    static constexpr OFSdbmHashedString fromHash(uint32_t hash) {
        OFSdbmHashedString result;
        result.m_hash = hash;
        return result;
    }

    constexpr uint32_t getHash() const { return m_hash; }

    constexpr bool operator==(const OFSdbmHashedString& other) const { return m_hash == other.m_hash; }
    constexpr bool operator!=(const OFSdbmHashedString& other) const { return m_hash != other.m_hash; }
    constexpr bool operator<(const OFSdbmHashedString& other) const { return m_hash < other.m_hash; }

private:
    uint32_t m_hash = sNullHash;
};
