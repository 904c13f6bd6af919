#pragma once
// Readers of the keyed binary format (OFBinaryKeyedFormat.h) from an
// OFBinarySource: OFBinaryKeyedReader for byte-name keys,
// OFBinarySdbmKeyedReader for sdbm-hash keys. The whole stream is checked
// and indexed when the reader is built; reads then find values by key like
// the other readers: io(name, value) takes the next unread value of that
// name in the current scope, pushScope(name) the next unread scope of that
// name (a missing scope makes every read inside it find nothing).
//
// Look-ups: each scope's children are indexed by key the first time the
// scope is read, so a read costs the same whatever the unread siblings
// before it (a scope of many entries of another key included).
//
// Hostile input: every key length, value size and series count is bounded
// by the bytes (or records) actually left, nesting is bounded by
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

    // Builds the reader without parsing: a subclass parses once its key
    // reading is in force.
    OFBinaryKeyedReader(OFBinarySource* source, bool parseNow);
    void parse();
    // Steps over one key at the cursor and answers where its bytes are (the
    // name's bytes, or the four bytes of a hash); false (with `error` set)
    // when the bytes left cannot hold it.
    virtual bool readKey(Cursor& cursor, size_t& keyOffset, size_t& keyLength, std::string& error) const;
    // The fewest bytes readKey steps over for one key.
    virtual size_t shortestKeyBytes() const;
    // The bytes `key` has in the stream (what readKey finds for it).
    virtual std::string storedKeyBytes(const OFISerializerKey& key) const;
    // The stored key as text, for messages.
    virtual std::string keyText(const uint8_t* stored, size_t length) const;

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
    // Nodes reserved at most before parsing (about 3.5 MiB).
    static constexpr size_t kReservedNodes = 65536;
    // One record of the stream; a scope's children are a list in stream
    // order, linked through nextSibling.
    struct Node {
        size_t keyOffset = 0;  // the key's bytes in the source
        size_t keyLength = 0;
        size_t offset = 0;  // a value's bytes
        size_t size = 0;
        uint32_t firstChild = kNone;
        uint32_t lastChild = kNone;
        uint32_t nextSibling = kNone;
        uint32_t children = 0;
        uint32_t unreadChildren = 0;
        bool isScope = false;
        bool taken = false;  // read already (children of scopes found by a scan)
    };
    // A scope with at most this many children is searched child by child;
    // a larger one gets an index on its first read.
    static constexpr uint32_t kScanLimit = 16;
    // A scope's children of one key and kind, in stream order; the first
    // `taken` of them have been read.
    struct SameKeyChildren {
        std::vector<uint32_t> children;
        size_t taken = 0;
    };
    // Look-up key: the kind ('$' scope, '&' value) then the stored key bytes.
    using ScopeIndex = std::unordered_map<std::string, SameKeyChildren>;
    ScopeIndex& indexOf(uint32_t scope);
    // The first child of `scope` not read yet with this kind and stored key.
    uint32_t scanForChild(uint32_t scope, const std::string& storedKey, bool isScope) const;

    bool fail(const std::string& message);
    void note(const std::string& message);
    // The next unread child of the current scope with this key (marked
    // read), or kNone.
    uint32_t takeChild(const OFISerializerKey& key, bool scope);
    // The bytes of the next value of this key when it has `size` bytes
    // (any size when `size` is 0); null otherwise.
    const uint8_t* takeValue(const OFISerializerKey& key, size_t size, const char* typeName, size_t* actual);
    template <class T>
    void readFixed(const OFISerializerKey& key, T& value, const char* typeName);

    OFPointer<OFBinarySource> m_source;
    std::vector<Node> m_nodes;                           // [0] is the root once parsed
    std::vector<uint32_t> m_scopes;                      // open scopes; kNone for a missing one
    std::unordered_map<uint32_t, ScopeIndex> m_indexes;  // by scope node, made on first read
    bool m_valid = false;
    std::string m_error;
};

class OFBinarySdbmKeyedReader : public OFBinaryKeyedReader {
    OF_DECLARE_RTTI();

public:
    explicit OFBinarySdbmKeyedReader(OFBinarySource* source);

    OFPointer<OFISerializerKey> createKey(const char* name) const override;

protected:
    bool readKey(Cursor& cursor, size_t& keyOffset, size_t& keyLength, std::string& error) const override;
    size_t shortestKeyBytes() const override;
    std::string storedKeyBytes(const OFISerializerKey& key) const override;
    std::string keyText(const uint8_t* stored, size_t length) const override;

private:
    mutable OFSdbmKeyCache m_keys;  // createKey's keys, shared by name
};
