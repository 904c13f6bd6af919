#pragma once
// Writers of the keyed binary format (OFBinaryKeyedFormat.h) into an
// OFBinarySink: OFBinaryKeyedWriter keys values by their names' bytes,
// OFBinarySdbmKeyedWriter by their names' sdbm hashes. The stream's root
// scope starts when the sink is given (initialize) and ends when the writer
// is destroyed (which also closes any scope still open), so the sink's bytes
// are whole once the writer is gone. Records are gathered in the writer and
// handed to the sink a few KiB at a time: the sink has everything written so
// far after getDataSink() or flush(), and everything once the writer is gone.
//
// Refused, each with one log line and counted by refusedCount(): a name
// longer than 255 bytes in the byte-name writer (the value, or the whole
// scope with everything written inside it, is left out, so the stream stays
// well formed), a scope nested deeper than the readers accept
// (ofbinary::kMaxNestingDepth with the root; left out the same way) and a
// byte string longer than 4 GiB - 1. A text that the
// NeXTSTEP set cannot hold is stored with size 0 (as the format defines) and
// logged. Binary data is not part of the format: writing it changes nothing.
//
// OFSmartObjects; the writer holds its sink. One thread at a time.
#include <array>
#include <cstddef>
#include <cstdint>

#include "online/kernel/serializer/OFBinarySink.h"
#include "online/kernel/serializer/OFISerializer.h"

class OFBinaryKeyedWriter : public OFOutputSerializer {
    OF_DECLARE_RTTI();

public:
    explicit OFBinaryKeyedWriter(bool serializeResourcesExternally = true);
    // The writer with its sink given at once (initialize(sink)).
    explicit OFBinaryKeyedWriter(OFBinarySink* sink, bool serializeResourcesExternally = true);

    // Stores the sink and writes the root scope start.
    void initialize(OFBinarySink* sink);
    // The sink, holding everything written so far (flushed first).
    OFPointer<OFBinarySink> getDataSink() const;
    // Hands the records gathered so far to the sink.
    void flush() const;
    size_t refusedCount() const { return m_refused; }

    bool supportsKeys() const override { return true; }
    const OFRTTI* beginDecodeType() override { return nullptr; }
    void endDecodeType() override {}
    // Writes the type's name hash as "___type".
    void beginEncodeType(const OFRTTI* type) override;
    void endEncodeType() override {}

protected:
    ~OFBinaryKeyedWriter() override;

    // Room encodeKey needs: a length byte and 255 bytes of name.
    static constexpr size_t kMaxEncodedKeyBytes = 256;
    // The key's bytes in `out`, answering their count; 0 (nothing written)
    // when the format cannot hold the key.
    virtual size_t encodeKey(const OFISerializerKey& key, uint8_t* out) const;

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

    void writeBytes(const void* bytes, size_t length);

private:
    // Records gathered before they go to the sink.
    static constexpr size_t kStagedBytes = 4096;
    // Room for `length` bytes at the end of the gathered records (flushing
    // first when they would not fit); commit() the bytes written there.
    uint8_t* reserve(size_t length);
    void commit(size_t length) { m_stagedLength += length; }

    // Writes `marker` and the key as one piece, then `length` of `bytes`
    // (the size first when `withSize`); false when the key was refused.
    bool writeRecord(uint8_t marker, const OFISerializerKey& key, bool withSize, const void* bytes,
                     size_t length);
    void writeValue(const OFISerializerKey& key, const void* bytes, size_t length);
    void refuse(const char* what, const OFISerializerKey& key, const char* reason);

    OFPointer<OFBinarySink> m_sink;
    // Gathered records; flush() is const (getDataSink() flushes), so they are mutable.
    mutable std::array<uint8_t, kStagedBytes> m_staged;
    mutable size_t m_stagedLength = 0;
    // Scopes being left out (opened inside a refused scope, or refused).
    size_t m_suppressedScopes = 0;
    size_t m_refused = 0;
};

class OFBinarySdbmKeyedWriter : public OFBinaryKeyedWriter {
    OF_DECLARE_RTTI();

public:
    explicit OFBinarySdbmKeyedWriter(OFBinarySink* sink, bool serializeResourcesExternally = true);

    OFPointer<OFISerializerKey> createKey(const char* name) const override;

protected:
    size_t encodeKey(const OFISerializerKey& key, uint8_t* out) const override;

private:
    mutable OFSdbmKeyCache m_keys;  // createKey's keys, shared by name
};
