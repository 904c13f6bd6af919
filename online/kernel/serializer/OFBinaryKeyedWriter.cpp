/*
 * Turns keyed values and scopes into one stream of binary records. Each nviIo overload reduces its
 * value to bytes and hands them to writeValue, which goes through writeRecord; scope starts take
 * the same path and scope ends are a lone marker byte. Records gather in m_staged and reach the
 * sink through flush. The virtual encodeKey decides how a key looks in the stream, so the hash-key
 * writer replaces only key creation and encoding. m_suppressedScopes is shared by scopes and
 * values: while it is above zero, nothing is written.
 */
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "online/kernel/serializer/OFBinaryKeyedFormat.h"
#include "online/kernel/serializer/OFNextStepEncoding.h"
#include "platform/core/Log.h"

OF_DEFINE_RTTI(OFBinaryKeyedWriter, OFOutputSerializer)
OF_DEFINE_RTTI(OFBinarySdbmKeyedWriter, OFBinaryKeyedWriter)

namespace {

constexpr const char* kNameTooLong = "its name is longer than 255 bytes";

// `value`'s low `count` bytes, least significant first.
template <size_t count>
void littleEndian(uint64_t value, uint8_t (&out)[count]) {
    // Shifting makes the byte order independent of the host: 0x01020304 with a count of 4 gives 04
    // 03 02 01.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The value's bit pattern, widened with zeros: an int of -1 becomes 0x00000000FFFFFFFF, with no
// sign extension.
template <class T>
uint64_t bitsOf(T value) {
    static_assert(sizeof(T) <= sizeof(uint64_t));
    std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint8_t>> bits;
    // A two-byte type would select uint8_t above and stops here at compile time instead of losing
    // a byte.
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

}  // namespace

OFBinaryKeyedWriter::OFBinaryKeyedWriter(bool serializeResourcesExternally) {
    setSerializeResourcesExternally(serializeResourcesExternally);
}

OFBinaryKeyedWriter::OFBinaryKeyedWriter(OFBinarySink* sink, bool serializeResourcesExternally)
    : OFBinaryKeyedWriter(serializeResourcesExternally) {
    // During this constructor virtual calls reach this class's createKey and encodeKey, even when
    // a subclass is being built. A subclass with its own keys must therefore use the constructor
    // without a sink and call initialize itself.
    initialize(sink);
}

OFBinaryKeyedWriter::~OFBinaryKeyedWriter() {
    if (!m_sink) return;
    // Scopes left open are closed, so the stream is whole.
    const size_t open = getActiveScopes().size() - std::min(getActiveScopes().size(), m_suppressedScopes);
    // Suppressed scopes never got a start marker, so they get no end marker. The loop runs once
    // more than `open` to end the root: three active scopes with one suppressed give two open ones
    // and three markers.
    for (size_t i = 0; i <= open; ++i) writeBytes(&ofbinary::kScopeEnd, 1);
    flush();
}

// Has to come before the first value or scope: without a sink, records are built but never
// committed, so they are lost.
void OFBinaryKeyedWriter::initialize(OFBinarySink* sink) {
    m_sink = sink;
    onScopePushed(*createKey(ofbinary::kRootName));
}

OFPointer<OFBinarySink> OFBinaryKeyedWriter::getDataSink() const {
    flush();
    return m_sink;
}

void OFBinaryKeyedWriter::flush() const {
    if (m_sink && m_stagedLength > 0)
        m_sink->write(m_staged.data(), static_cast<unsigned int>(m_stagedLength));
    m_stagedLength = 0;
}

// `length` must not exceed kStagedBytes, since a flush can free no more than that. The pointer
// holds only until the next reserve or flush, after which the same bytes may be reused.
uint8_t* OFBinaryKeyedWriter::reserve(size_t length) {
    if (kStagedBytes - m_stagedLength < length) flush();
    return m_staged.data() + m_stagedLength;
}

void OFBinaryKeyedWriter::writeBytes(const void* bytes, size_t length) {
    if (!m_sink || length == 0) return;
    if (length > kStagedBytes / 2) {
        // A large value goes straight through, after what came before it.
        flush();
        // The narrowing cast loses nothing for values, as writeValue has already capped their
        // length at 32 bits.
        m_sink->write(bytes, static_cast<unsigned int>(length));
        return;
    }
    std::memcpy(reserve(length), bytes, length);
    commit(length);
}

size_t OFBinaryKeyedWriter::encodeKey(const OFISerializerKey& key, uint8_t* out) const {
    const char* name = key.getAsString();
    const size_t length = std::strlen(name);
    // Zero can stand for refusal because even an empty name takes one byte, its length.
    if (length > ofbinary::kMaxKeyNameBytes) return 0;
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, name, length);
    return 1 + length;
}

bool OFBinaryKeyedWriter::writeRecord(uint8_t marker, const OFISerializerKey& key, bool withSize,
                                      const void* bytes, size_t length) {
    // The header (and a short value with it) is built in place among the
    // gathered records.
    constexpr size_t kShortValue = 16;
    const bool shortValue = length <= kShortValue;
    // Reserves for the longest key before the real length is known: at most 1 + 256 + 4 + 16 = 277
    // bytes, well within the buffer.
    uint8_t* record = reserve(1 + kMaxEncodedKeyBytes + 4 + (shortValue ? length : 0));
    record[0] = marker;
    const size_t keyLength = encodeKey(key, record + 1);
    // Nothing has been committed yet, so the marker already placed is simply overwritten by the
    // next record.
    if (keyLength == 0) return false;
    size_t headerLength = 1 + keyLength;
    if (withSize) {
        uint8_t size[4];
        littleEndian(length, size);
        std::memcpy(record + headerLength, size, sizeof size);
        headerLength += sizeof size;
    }
    if (shortValue) {
        if (length > 0) std::memcpy(record + headerLength, bytes, length);
        if (m_sink) commit(headerLength + length);
    } else {
        // The header must be committed before writeBytes, which may flush or bypass the buffer;
        // otherwise the value would reach the sink ahead of its header.
        if (m_sink) commit(headerLength);
        writeBytes(bytes, length);
    }
    return true;
}

void OFBinaryKeyedWriter::refuse(const char* what, const OFISerializerKey& key, const char* reason) {
    ++m_refused;
    const std::string name = key.getAsString();
    core::log("OFBinaryKeyedWriter: %s '%.40s%s' left out: %s", what, name.c_str(),
              name.size() > 40 ? "..." : "", reason);
}

void OFBinaryKeyedWriter::writeValue(const OFISerializerKey& key, const void* bytes, size_t length) {
    // Comes before the other checks, so values inside a refused scope are neither counted nor
    // logged one by one.
    if (m_suppressedScopes > 0) return;
    if (length > std::numeric_limits<uint32_t>::max())
        return refuse("value", key, "more than 4 GiB - 1 bytes");
    if (!writeRecord(ofbinary::kValue, key, true, bytes, length)) refuse("value", key, kNameTooLong);
}

void OFBinaryKeyedWriter::onScopePushed(const OFISerializerKey& key) {
    // The scope stack already holds this scope; the root is not on it.
    const bool tooDeep = getActiveScopes().size() + 1 > ofbinary::kMaxNestingDepth;
    if (m_suppressedScopes == 0 && !tooDeep && writeRecord(ofbinary::kScopeStart, key, false, nullptr, 0))
        return;
    if (m_suppressedScopes == 0)
        refuse("scope", key, tooDeep ? "nested deeper than the readers accept" : kNameTooLong);
    // Counts scopes nested in a refused one too, so that each pop finds its own push. Only the
    // outermost is reported.
    ++m_suppressedScopes;
}

void OFBinaryKeyedWriter::onScopePopped(const OFISerializerKey&) {
    // Suppressed scopes are always the innermost ones, so while any remain the scope being popped
    // is one of them and needs no end marker.
    if (m_suppressedScopes > 0) {
        --m_suppressedScopes;
        return;
    }
    writeBytes(&ofbinary::kScopeEnd, 1);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, bool& value) {
    // Stores exactly 0 or 1, whatever the host's own representation of bool.
    const uint8_t byte = value ? 1 : 0;
    writeValue(key, &byte, 1);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, int& value) {
    uint8_t bytes[4];
    littleEndian(bitsOf(value), bytes);
    writeValue(key, bytes, sizeof bytes);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, unsigned int& value) {
    uint8_t bytes[4];
    littleEndian(value, bytes);
    writeValue(key, bytes, sizeof bytes);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, long long& value) {
    uint8_t bytes[8];
    littleEndian(bitsOf(value), bytes);
    writeValue(key, bytes, sizeof bytes);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, float& value) {
    uint8_t bytes[4];
    littleEndian(bitsOf(value), bytes);
    writeValue(key, bytes, sizeof bytes);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, double& value) {
    uint8_t bytes[8];
    littleEndian(bitsOf(value), bytes);
    writeValue(key, bytes, sizeof bytes);
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, std::string& bytes) {
    // The size is stored with the bytes, so embedded zero bytes survive.
    writeValue(key, bytes.data(), bytes.size());
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey& key, OFText& text) {
    // Stays empty both for a null text and for a failed encoding; only the failure is logged, and
    // both are stored with size 0.
    std::optional<std::string> encoded;
    if (text) {
        encoded = OFEncodeNextStep(*text);
        if (!encoded && m_suppressedScopes == 0)
            core::log("OFBinaryKeyedWriter: text '%s' has characters the NeXTSTEP set lacks; stored empty",
                      key.getAsString());
    }
    const std::string stored = encoded.value_or(std::string());
    writeValue(key, stored.data(), stored.size());
}

void OFBinaryKeyedWriter::nviIo(const OFISerializerKey&, OFData&) {}

void OFBinaryKeyedWriter::beginEncodeType(const OFRTTI* type) {
    if (!type) return;
    // io takes its value by non-const reference, hence the local variable.
    unsigned int hash = type->GetHashedName().getHash();
    io(ofbinary::kTypeName, hash);
}

// --- hash keys -------------------------------------------------------------------

OFBinarySdbmKeyedWriter::OFBinarySdbmKeyedWriter(OFBinarySink* sink, bool serializeResourcesExternally)
    : OFBinaryKeyedWriter(serializeResourcesExternally) {
    initialize(sink);  // now that createKey and encodeKey are this class's
}

OFPointer<OFISerializerKey> OFBinarySdbmKeyedWriter::createKey(const char* name) const {
    return m_keys.keyFor(name);
}

// Never answers 0, so a long name is not refused here as it is with byte-name keys. The bytes go
// least significant first, like the values.
size_t OFBinarySdbmKeyedWriter::encodeKey(const OFISerializerKey& key, uint8_t* out) const {
    const uint32_t hash = OFSdbmSerializerKey::hashOf(key);
    for (size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(hash >> (8 * i));
    return 4;
}
