#pragma once
// Readers of the keyed binary format (OFBinaryKeyedFormat.h) from an
// OFBinarySource: OFBinaryKeyedReader for byte-name keys,
// OFBinarySdbmKeyedReader for sdbm-hash keys. The whole stream is checked
// when the reader is built; reads then find values by key like
// the other readers: io(name, value) takes the next unread value of that
// name in the current scope, pushScope(name) the next unread scope of that
// name (a missing scope makes every read inside it find nothing).
//
// Look-ups: reads usually take a scope's children in stream order. The
// check when the reader is built notes only where each scope ends and how
// many children it has; while every read takes the next record of its
// scope, reads step through the stream itself. The first read that asks
// for another record (a field read out of order, a missing one) indexes the
// whole stream once: every record becomes a node, and the ones read so far
// are marked read. From then on a read first tries the few children from
// the first unread one; a large scope is then indexed by key, so a read
// costs the same whatever the unread siblings before it (a scope of many
// entries of another key included). Stored keys are compared by hash, and
// byte-name keys then by their bytes.
//
// Hostile input: every key length, value size and series count is bounded
// by the bytes (or records) actually left, a stream is at most 4 GiB - 1
// bytes, nesting is bounded by
// ofbinary::kMaxNestingDepth, and nothing is allocated from a size read from
// the stream. An empty, truncated or oversized stream, a wrong root, an
// unknown marker or bytes after the root end leave the reader invalid
// (isValid() false, errorMessage() saying what and at which offset); an
// invalid reader reads nothing. Read problems (a value whose size does not
// fit its type, a text the NeXTSTEP set cannot decode, a series count larger
// than what the scope holds) leave the value untouched (a refused series
// reads as empty) and keep the first message in errorMessage().
//
// OFSmartObjects; the reader holds its source. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "online/kernel/serializer/OFBinarySource.h"
#include "online/kernel/serializer/OFISerializer.h"

class OFBinaryKeyedReader : public OFInputSerializer {
    OF_DECLARE_RTTI();

public:
    explicit OFBinaryKeyedReader(OFBinarySource* source);

    bool isValid() const { return m_valid; }
    // The first problem met (parse or read); empty when none.
    const std::string& errorMessage() const { return m_error; }

    bool supportsKeys() const override { return true; }
    // The count stored in the current series (0 when none is stored),
    // bounded by the entries left.
    void serializeNumElementsInScopeSeries(unsigned int& count) override;
    // The type named by the current scope's "___type" value, or null.
    const OFRTTI* beginDecodeType() override;
    void endDecodeType() override {}
    void beginEncodeType(const OFRTTI*) override {}
    void endEncodeType() override {}

protected:
    struct Cursor {
        const uint8_t* data;
        size_t size;
        size_t position;
        size_t left() const { return size - position; }
    };
    // Where a key stands in the stream, and the hash reads find it by.
    struct StoredKey {
        size_t offset = 0;
        size_t length = 0;
        uint32_t hash = 0;
    };
    // A key as reads look for it: its hash, and (unless the hash is the key)
    // its name's bytes to confirm a match.
    struct Lookup {
        uint32_t hash = 0;
        const char* name = nullptr;  // null: the hash alone decides
        size_t length = 0;
    };

    // How keys are stored: a name's bytes after a one-byte length, or the
    // name's sdbm hash. Not a virtual call: every record's key is read
    // through it.
    enum class KeyKind : uint8_t { name, hash };
    // Builds the reader without parsing: a subclass parses once its
    // createKey is in force.
    OFBinaryKeyedReader(OFBinarySource* source, KeyKind keys);
    void parse();
    // Steps over one key at the cursor and answers where its bytes are (the
    // name's bytes, or the four bytes of a hash) and its hash; false (with
    // `error` set) when the bytes left cannot hold it.
    bool readKey(Cursor& cursor, StoredKey& key, std::string& error) const;
    // readKey for a key known to be whole: answers the offset past it.
    size_t stepOverKey(const uint8_t* data, size_t at, StoredKey& key) const;
    // The fewest bytes readKey steps over for one key.
    size_t shortestKeyBytes() const;
    // What reads look for to find `key` (the same hash readKey gives); it
    // points into the key's text, so the key must outlive it.
    Lookup lookupFor(const OFISerializerKey& key) const {
        return m_keyKind == KeyKind::hash ? Lookup{OFSdbmSerializerKey::hashOf(key), nullptr, 0}
                                          : lookupForName(key);
    }
    // lookupFor with byte-name keys: the name and its hash.
    static Lookup lookupForName(const OFISerializerKey& key);
    // The stored key as text, for messages.
    std::string keyText(const uint8_t* stored, size_t length) const;

    void nviIo(const OFISerializerKey& key, bool& value) override;
    void nviIo(const OFISerializerKey& key, int& value) override;
    void nviIo(const OFISerializerKey& key, unsigned int& value) override;
    void nviIo(const OFISerializerKey& key, long long& value) override;
    void nviIo(const OFISerializerKey& key, float& value) override;
    void nviIo(const OFISerializerKey& key, double& value) override;
    void nviIo(const OFISerializerKey& key, std::string& bytes) override;
    void nviIo(const OFISerializerKey& key, OFText& text) override;
    void nviIo(const OFISerializerKey& key, OFData& data) override;
    void onScopePushed(const OFISerializerKey& key) override;
    void onScopePopped(const OFISerializerKey& key) override;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Nodes reserved at most before parsing (2 MiB).
    static constexpr size_t kReservedNodes = 65536;
    // Scope extents reserved at most before checking (48 KiB).
    static constexpr size_t kReservedExtents = 4096;
    // One record of the stream; a scope's children are a list in stream
    // order, linked through nextSibling. Offsets fit in 32 bits: longer
    // streams are refused.
    struct Node {
        uint32_t keyHash = 0;
        uint32_t keyOffset = 0;  // the key's bytes in the source
        uint32_t nextSibling = kNone;
        uint32_t first = kNone;        // a value: its bytes' offset; a scope: its first child
        uint32_t count = 0;            // a value: its size; a scope: its children
        uint32_t unread = 0;           // a scope: children not read yet
        uint32_t firstUnread = kNone;  // a scope: every child before it has been read
        uint8_t keyLength = 0;
        bool isScope = false;
        bool taken = false;  // read already
    };
    // From a scope's first unread child, reads try this many children in
    // stream order; past them a scope's index answers (made on first use),
    // so a read costs the same whatever the unread siblings before it.
    static constexpr uint32_t kScanLimit = 16;
    // One key and kind of a scope's index: `head` is the first child of it
    // that may be unread; the rest follow through m_nextSameKey.
    struct IndexSlot {
        uint32_t hash = 0;
        uint32_t first = kNone;  // the first child of this key (kNone: free slot)
        uint32_t head = kNone;
    };
    struct ScopeIndex {
        size_t slots = 0;  // where the scope's slots start in m_slots
        size_t mask = 0;   // their count less one (a power of two)
    };
    const ScopeIndex& indexOf(uint32_t scope);
    // The slot of this key and kind in the scope's index (a free one when absent).
    IndexSlot& slotOf(const ScopeIndex& index, const Lookup& lookup, bool isScope);
    bool matches(const Node& node, const Lookup& lookup, bool isScope) const;
    // Reads the stored bytes: false (with the message set) when they are not
    // a well-formed stream. Notes every scope's extent; with `withNodes`,
    // also makes a node of every record.
    bool parseRecords(const uint8_t* data, size_t size, bool withNodes);
    // Leaves reading in stream order: makes the nodes and marks the records
    // read so far as read.
    void indexWholeStream();

    bool fail(const std::string& message);
    void note(const std::string& message);
    // Where a scope starts and ends, in stream order of scope starts (the
    // root first); made by the check, before any node.
    struct ScopeExtent {
        uint32_t end = 0;           // the offset just past its end marker
        uint32_t children = 0;      // its direct children
        uint32_t scopesInside = 0;  // scopes nested in it, at any depth
    };
    // An open scope while reads go in stream order: every child before
    // `cursor` has been read, none after it.
    struct Frame {
        uint32_t scope = kNone;  // its extent (kNone: a missing scope)
        uint32_t start = 0;      // the offset of its start marker
        uint32_t cursor = 0;     // the offset of its next unread child
        uint32_t nextScope = 0;  // the extent of the next scope at or after the cursor
        uint32_t unread = 0;
    };
    // The child taken by a read: a value's bytes, or nothing.
    struct TakenValue {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
    };
    // The record at the current scope's cursor when it is this key and kind
    // (taken, and pushed as the current scope when it is a scope): 1; no
    // child left: 0; another record: -1 (the caller indexes the stream).
    int takeInOrder(const Lookup& lookup, bool scope, TakenValue* value);
    // The next unread child of the current scope with this key (marked
    // read), or kNone.
    uint32_t takeChild(const Lookup& lookup, bool scope);
    // Children of the current scope not read yet.
    size_t unreadInScope() const;
    uint32_t takeFromIndex(uint32_t parent, const Lookup& lookup, bool scope);
    // The bytes of the next value of this key when it has `size` bytes
    // (any size when `size` is 0); null otherwise.
    const uint8_t* takeValue(const OFISerializerKey& key, size_t size, const char* typeName, size_t* actual);
    template <class T>
    void readFixed(const OFISerializerKey& key, T& value, const char* typeName);

    OFPointer<OFBinarySource> m_source;
    std::vector<ScopeExtent> m_extents;  // [0] is the root once checked
    // Reads go in stream order (m_frames) until one does not (m_nodes, m_scopes).
    bool m_inOrder = true;
    std::vector<Frame> m_frames;
    std::vector<Node> m_nodes;       // [0] is the root once indexed
    std::vector<uint32_t> m_scopes;  // open scopes; kNone for a missing one
    // Indexes of large scopes, made on first need: their slots, and the
    // next child of the same key and kind after each node.
    std::unordered_map<uint32_t, ScopeIndex> m_indexes;
    std::vector<IndexSlot> m_slots;
    std::vector<uint32_t> m_nextSameKey;
    KeyKind m_keyKind = KeyKind::name;
    bool m_valid = false;
    std::string m_error;
};

class OFBinarySdbmKeyedReader : public OFBinaryKeyedReader {
    OF_DECLARE_RTTI();

public:
    explicit OFBinarySdbmKeyedReader(OFBinarySource* source);

    OFPointer<OFISerializerKey> createKey(const char* name) const override;

private:
    mutable OFSdbmKeyCache m_keys;  // createKey's keys, shared by name
};
