#pragma once
// The kernel's one interface for moving named values in and out of a stream.
// The same call sequence — io(name, value) for each field inside nested named
// scopes — writes request parameters (OFHttpNestedQueryStringWriter), writes
// or reads the keyed binary format (OFBinaryKeyedWriter / OFBinaryKeyedReader)
// or reads an XML file (OFXmlReader); whether a call reads or writes depends
// only on the concrete serialiser. Readers derive from OFInputSerializer,
// writers from OFOutputSerializer.
//
// Value types: bool, int (32-bit), unsigned int (32-bit), long long (64-bit),
// float, double, byte strings (std::string), texts (OFText: UTF-8, or none for
// a nil text) and binary data (OFData). A reader leaves a value untouched
// when the stream has none for its name, so callers keep their defaults.
//
// Keys name values and scopes: OFISerializer::StringKey (the name's text) or
// OFSdbmSerializerKey (the name's sdbm hash). A serialiser makes them with
// createKey(). Every key owns its text, so a caller's name may go away.
//
// Ownership: serialisers and keys are OFSmartObjects held through OFPointer.
// Threads: one thread at a time per serialiser (the counts are plain).
// Failures: writers cannot fail on a value they accept; readers report bad
// input through their own error accessors and leave values untouched.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "online/kernel/smart/OFSdbmHashedString.h"
#include "online/kernel/smart/OFSmartObject.h"

// A text value: UTF-8, or std::nullopt for a nil text.
using OFText = std::optional<std::string>;
// A binary data value.
using OFData = std::vector<uint8_t>;

// --- keys --------------------------------------------------------------------

class OFISerializerKey : public OFSmartObject {
public:
    virtual bool equals(const OFISerializerKey& other) const = 0;
    virtual bool lessthan(const OFISerializerKey& other) const = 0;
    // The key's text: the name, or the hash in lower-case hexadecimal.
    virtual const char* getAsString() const = 0;
};

// The sdbm hash of a name; its text is the hash as "%x" ("abc" -> "3025f862"),
// made on first use.
class OFSdbmSerializerKey : public OFISerializerKey {
public:
    explicit OFSdbmSerializerKey(const char* name) : m_hash(name) {}
    explicit OFSdbmSerializerKey(OFSdbmHashedString hash) : m_hash(hash) {}

    const OFSdbmHashedString& getHash() const { return m_hash; }
    // The hash any key stands for: an sdbm key's own, else its text's.
    static uint32_t hashOf(const OFISerializerKey& key) {
        // The serialisers' own keys are exactly this class: no cast search.
        if (typeid(key) == typeid(OFSdbmSerializerKey))
            return static_cast<const OFSdbmSerializerKey&>(key).m_hash.getHash();
        return hashOfOther(key);
    }
    bool equals(const OFISerializerKey& other) const override;
    bool lessthan(const OFISerializerKey& other) const override;
    const char* getAsString() const override;

private:
    static uint32_t hashOfOther(const OFISerializerKey& key);

    OFSdbmHashedString m_hash;
    mutable std::string m_text;
};

// The sdbm keys a serialiser made lately, by hash. An sdbm key is its hash,
// so a name that hashes to a cached key's hash is answered that key, shared,
// instead of a new one: a stream names the same few fields over and over.
// Holds the last 32 distinct hashes (the oldest replaced first), so names
// made on the fly never grow it. One thread at a time, as its serialiser.
//
// Callers mostly pass the same literal for a field every time: a small
// table remembers, by the name's address, the text seen there and its slot,
// so a name met before is answered after one comparison of its text instead
// of hashing it again. The text is compared unless it lies in the program's
// read-only image (a literal, which cannot change: OFReadOnlyText.h), so a
// buffer reused for another name is hashed as new. A name's address is
// looked for in a few neighbouring entries from its home one, so two names
// whose addresses share a home entry do not evict each other on every call.
class OFSdbmKeyCache {
public:
    OFPointer<OFISerializerKey> keyFor(const char* name) {
        // A literal met before: answered here, without a call (every
        // io() of a keyed serialiser comes through).
        const size_t home = recentIndex(name);
        for (size_t i = 0; name && i < kRecentProbes; ++i) {
            const size_t probe = (home + i) & (kRecentNames - 1);
            if (m_recentAddresses[probe] != name) continue;
            const RecentName& recent = m_recent[probe];
            if (recent.readOnly && recent.slot < m_filled && m_hashes[recent.slot] == recent.hash)
                return m_keys[recent.slot];
            break;
        }
        return keyForOther(name);
    }

private:
    static constexpr size_t kSize = 32;
    static constexpr size_t kRecentNames = 64;  // a power of two, at most 64
    static constexpr size_t kRecentProbes = 4;  // entries tried from a name's home one
    // A name seen lately; its address is in m_recentAddresses at the same
    // index (apart, so a probe reads one cache line).
    struct RecentName {
        std::string text;       // the name as it was at its address
        bool readOnly = false;  // the address is in the read-only image: the text cannot change
        uint32_t hash = 0;      // its hash, still in m_hashes[slot] while the slot holds it
        uint32_t slot = 0;
    };
    static size_t recentIndex(const char* name) noexcept {
        // Literals sit a few bytes apart: a multiplicative hash spreads
        // neighbouring addresses over the whole table.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 58) & (kRecentNames - 1);
    }
    // keyFor for any other name: a name at another entry of its
    // neighbourhood, a changeable buffer, or one not met lately.
    OFPointer<OFISerializerKey> keyForOther(const char* name);
    // Whether the zero-terminated `name` is exactly `text`.
    static bool sameText(const char* name, const std::string& text) noexcept;
    // The slot holding `hash`, after adding it (replacing the oldest) when absent.
    size_t slotFor(uint32_t hash);

    std::array<uint32_t, kSize> m_hashes{};
    std::array<OFPointer<OFSdbmSerializerKey>, kSize> m_keys;
    std::array<const char*, kRecentNames> m_recentAddresses{};
    std::array<RecentName, kRecentNames> m_recent;
    size_t m_filled = 0;      // slots in use
    size_t m_next = 0;        // the slot replaced next once all are in use
    size_t m_nextRecent = 0;  // which of a full neighbourhood's entries is replaced next
};

// --- the interface -------------------------------------------------------------

class OFISerializer : public OFSmartObject {
    OF_DECLARE_RTTI();

public:
    // The name itself; compares texts byte by byte.
    class StringKey : public OFISerializerKey {
    public:
        explicit StringKey(const char* name) : m_name(name ? name : "") {}
        bool equals(const OFISerializerKey& other) const override;
        bool lessthan(const OFISerializerKey& other) const override;
        const char* getAsString() const override { return m_name.c_str(); }

    private:
        std::string m_name;
    };

    struct ScopeDescriptor {
        OFPointer<OFISerializerKey> key;
        bool isSeries = false;
    };

    // Opens a scope for its lifetime; a null name opens (and closes) nothing.
    class Scope {
    public:
        Scope(OFISerializer* serializer, const char* name, bool isSeries = false);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OFISerializer* m_serializer;
        bool m_pushed;
    };

    virtual bool supportsKeys() const = 0;
    virtual bool isReading() const = 0;
    virtual OFPointer<OFISerializerKey> createKey(const char* name) const;

    // --- values (make the key, then the matching nviIo) ---
    void io(const char* name, bool& value) { nviIo(*createKey(name), value); }
    void io(const char* name, int& value) { nviIo(*createKey(name), value); }
    void io(const char* name, unsigned int& value) { nviIo(*createKey(name), value); }
    void io(const char* name, long long& value) { nviIo(*createKey(name), value); }
    void io(const char* name, float& value) { nviIo(*createKey(name), value); }
    void io(const char* name, double& value) { nviIo(*createKey(name), value); }
    void io(const char* name, std::string& bytes) { nviIo(*createKey(name), bytes); }
    void io(const char* name, OFText& text) { nviIo(*createKey(name), text); }
    void io(const char* name, OFData& data) { nviIo(*createKey(name), data); }
    // Writes a constant text; a reader's result is discarded.
    void ioConstText(const char* name, const OFText& text);
    // The hash as an unsigned 32-bit value.
    void io(const char* name, OFSdbmHashedString& hash);

    // --- scopes ---
    void pushScope(const char* name, bool isSeries = false);
    // Closes the innermost scope; nothing when none is open.
    void popScope();
    bool isCurrentScopeASeries() const;
    const std::vector<ScopeDescriptor>& getActiveScopes() const { return m_activeScopes; }

    bool serializeResourcesExternally() const { return m_serializeResourcesExternally; }
    void setSerializeResourcesExternally(bool flag) { m_serializeResourcesExternally = flag; }

    // The count of a series: written as "num_elements" by default; a reader
    // replaces `count` with the stored one.
    virtual void serializeNumElementsInScopeSeries(unsigned int& count);

    // Types of nested objects; each serialiser answers.
    virtual const OFRTTI* beginDecodeType() = 0;
    virtual void endDecodeType() = 0;
    virtual void beginEncodeType(const OFRTTI* type) = 0;
    virtual void endEncodeType() = 0;

    // A serialiser for a nested stream (default: this one) and the hand-back
    // of that stream once written (default: nothing).
    virtual OFPointer<OFISerializer> createSerializerForInnerStreamOfType(const OFRTTI* type);
    virtual void storeInnerStreamOfType(OFISerializer* inner, const OFRTTI* type);

    // --- series and nested objects ---

    // A series `name` of texts, each under `elementName`, after its count.
    void serialize(const char* name, const char* elementName, std::vector<OFText>& values);

    // A nested object in a scope `name`: T has serialize(OFISerializer*) and a
    // constructor taking an OFISerializer* that reads its fields.
    template <class T>
    void serialize(const char* name, T& object) {
        Scope scope(this, name);
        object.serialize(this);
    }
    template <class T>
    OFPointer<T> deserializeObject(const char* name) {
        Scope scope(this, name);
        return OFPointer<T>(new T(this));
    }
    // Reading replaces the pointer; writing a null pointer writes nothing.
    template <class T>
    void serialize(const char* name, OFPointer<T>& object) {
        if (isReading())
            object = deserializeObject<T>(name);
        else if (object)
            serialize(name, *object);
    }
    // A series of nested objects. A reader's count is bounded by what its
    // stream holds (see serializeNumElementsInScopeSeries of each reader).
    template <class T>
    void serialize(const char* name, const char* elementName, std::vector<OFPointer<T>>& objects) {
        Scope scope(this, name, true);
        auto count = static_cast<unsigned int>(objects.size());
        serializeNumElementsInScopeSeries(count);
        if (isReading()) objects.assign(count, OFPointer<T>());
        for (unsigned int i = 0; i < count; ++i) serialize(elementName, objects[i]);
    }

protected:
    OFISerializer() = default;

    virtual void nviIo(const OFISerializerKey& key, bool& value) = 0;
    virtual void nviIo(const OFISerializerKey& key, int& value) = 0;
    virtual void nviIo(const OFISerializerKey& key, unsigned int& value) = 0;
    virtual void nviIo(const OFISerializerKey& key, long long& value) = 0;
    virtual void nviIo(const OFISerializerKey& key, float& value) = 0;
    virtual void nviIo(const OFISerializerKey& key, double& value) = 0;
    virtual void nviIo(const OFISerializerKey& key, std::string& bytes) = 0;
    virtual void nviIo(const OFISerializerKey& key, OFText& text) = 0;
    virtual void nviIo(const OFISerializerKey& key, OFData& data) = 0;

    virtual void onScopePushed(const OFISerializerKey& key);
    virtual void onScopePopped(const OFISerializerKey& key);

private:
    std::vector<ScopeDescriptor> m_activeScopes;
    bool m_serializeResourcesExternally = true;
};

class OFInputSerializer : public OFISerializer {
    OF_DECLARE_RTTI();

public:
    bool isReading() const override { return true; }
};

class OFOutputSerializer : public OFISerializer {
    OF_DECLARE_RTTI();

public:
    bool isReading() const override { return false; }
};
