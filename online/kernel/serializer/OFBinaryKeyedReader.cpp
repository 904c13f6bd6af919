#include "online/kernel/serializer/OFBinaryKeyedReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "online/kernel/serializer/OFBinaryKeyedFormat.h"
#include "online/kernel/serializer/OFNextStepEncoding.h"
#include "platform/core/Format.h"

OF_DEFINE_RTTI(OFBinaryKeyedReader, OFInputSerializer)
OF_DEFINE_RTTI(OFBinarySdbmKeyedReader, OFBinaryKeyedReader)

namespace {

uint64_t readLittleEndian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

OFBinaryKeyedReader::OFBinaryKeyedReader(OFBinarySource* source) : OFBinaryKeyedReader(source, true) {}

OFBinaryKeyedReader::OFBinaryKeyedReader(OFBinarySource* source, bool parseNow) : m_source(source) {
    if (parseNow) parse();
}

bool OFBinaryKeyedReader::fail(const std::string& message) {
    m_nodes.clear();
    m_scopes.clear();
    m_indexes.clear();
    m_valid = false;
    m_error = message;
    return false;
}

void OFBinaryKeyedReader::note(const std::string& message) {
    if (m_error.empty()) m_error = message;
}

bool OFBinaryKeyedReader::readKey(Cursor& cursor, size_t& keyOffset, size_t& keyLength,
                                  std::string& error) const {
    if (cursor.left() < 1) {
        error = "a key's length is missing";
        return false;
    }
    const size_t length = cursor.data[cursor.position];
    if (cursor.left() - 1 < length) {
        error = core::format("a key of %zu bytes has only %zu left", length, cursor.left() - 1);
        return false;
    }
    keyOffset = cursor.position + 1;
    keyLength = length;
    cursor.position += 1 + length;
    return true;
}

size_t OFBinaryKeyedReader::shortestKeyBytes() const {
    return 1;  // the length byte of an empty name
}

std::string OFBinaryKeyedReader::storedKeyBytes(const OFISerializerKey& key) const {
    return key.getAsString();
}

std::string OFBinaryKeyedReader::keyText(const uint8_t* stored, size_t length) const {
    return std::string(reinterpret_cast<const char*>(stored), length);
}

void OFBinaryKeyedReader::parse() {
    m_nodes.clear();
    m_scopes.clear();
    m_indexes.clear();
    m_valid = false;
    if (!m_source) {
        fail("no source");
        return;
    }
    if (!m_source->isValid()) {
        fail("the source could not be read: " + m_source->errorMessage());
        return;
    }
    Cursor cursor{m_source->getDataBuffer(), m_source->getDataSize(), 0};
    if (cursor.size == 0) {
        fail("empty stream: no root scope");
        return;
    }
    // Nodes are one per record, and the shortest record is a scope with the
    // shortest key and its end marker: room for that many at once spares
    // the table's regrowth (each one copying it into memory not touched
    // yet). The bound comes from the bytes present, not from a stored size,
    // and is capped (kReservedNodes) so a large file reserves no more than
    // a few MiB up front; beyond it the table grows as it fills.
    m_nodes.reserve(std::min(cursor.size / (shortestKeyBytes() + 2) + 1, kReservedNodes));
    std::vector<uint32_t> open;
    std::string keyError;
    while (true) {
        const size_t at = cursor.position;
        if (cursor.left() == 0) {
            fail(core::format("truncated at offset %zu: %zu scope%s not closed", at, open.size(),
                              open.size() == 1 ? "" : "s"));
            return;
        }
        const uint8_t marker = cursor.data[cursor.position++];
        if (open.empty() && marker != ofbinary::kScopeStart) {
            fail(core::format("offset %zu: the stream must start with a scope ('$'), found 0x%02X", at,
                              marker));
            return;
        }
        if (marker == ofbinary::kScopeEnd) {
            open.pop_back();
            if (open.empty()) break;
            continue;
        }
        if (marker != ofbinary::kScopeStart && marker != ofbinary::kValue) {
            fail(core::format("offset %zu: unknown marker 0x%02X", at, marker));
            return;
        }
        Node node;
        if (!readKey(cursor, node.keyOffset, node.keyLength, keyError)) {
            fail(core::format("truncated at offset %zu: %s", at, keyError.c_str()));
            return;
        }
        // For messages only.
        auto keyName = [&] { return keyText(cursor.data + node.keyOffset, node.keyLength); };
        if (marker == ofbinary::kScopeStart) {
            if (open.size() >= ofbinary::kMaxNestingDepth) {
                fail(core::format("offset %zu: scopes nested deeper than %zu", at,
                                  ofbinary::kMaxNestingDepth));
                return;
            }
            if (open.empty() &&
                std::string_view(reinterpret_cast<const char*>(cursor.data + node.keyOffset),
                                 node.keyLength) != storedKeyBytes(*createKey(ofbinary::kRootName))) {
                fail(
                    core::format("offset %zu: the first scope is '%s', not the root", at, keyName().c_str()));
                return;
            }
            node.isScope = true;
        } else {
            if (cursor.left() < 4) {
                fail(core::format("truncated at offset %zu: value '%s' has no size", at, keyName().c_str()));
                return;
            }
            const uint64_t size = readLittleEndian(cursor.data + cursor.position, 4);
            cursor.position += 4;
            if (size > cursor.left()) {
                fail(core::format("truncated at offset %zu: value '%s' claims %llu bytes, %zu are left", at,
                                  keyName().c_str(), static_cast<unsigned long long>(size), cursor.left()));
                return;
            }
            node.offset = cursor.position;
            node.size = static_cast<size_t>(size);
            cursor.position += node.size;
        }
        const auto index = static_cast<uint32_t>(m_nodes.size());
        m_nodes.push_back(node);
        if (!open.empty()) {
            Node& parent = m_nodes[open.back()];
            if (parent.lastChild == kNone)
                parent.firstChild = index;
            else
                m_nodes[parent.lastChild].nextSibling = index;
            parent.lastChild = index;
            ++parent.children;
            ++parent.unreadChildren;
        }
        if (marker == ofbinary::kScopeStart) open.push_back(index);
    }
    if (cursor.left() > 0) {
        fail(core::format("%zu bytes after the end of the root scope at offset %zu", cursor.left(),
                          cursor.position));
        return;
    }
    m_valid = true;
    m_scopes.push_back(0);
}

OFBinaryKeyedReader::ScopeIndex& OFBinaryKeyedReader::indexOf(uint32_t scope) {
    auto [it, made] = m_indexes.try_emplace(scope);
    if (!made) return it->second;
    const uint8_t* data = m_source->getDataBuffer();
    std::string lookup;
    for (uint32_t i = m_nodes[scope].firstChild; i != kNone; i = m_nodes[i].nextSibling) {
        const Node& child = m_nodes[i];
        lookup.assign(1, child.isScope ? '$' : '&');
        lookup.append(reinterpret_cast<const char*>(data + child.keyOffset), child.keyLength);
        it->second[lookup].children.push_back(i);
    }
    return it->second;
}

uint32_t OFBinaryKeyedReader::scanForChild(uint32_t scope, const std::string& storedKey, bool isScope) const {
    const uint8_t* data = m_source->getDataBuffer();
    for (uint32_t i = m_nodes[scope].firstChild; i != kNone; i = m_nodes[i].nextSibling) {
        const Node& child = m_nodes[i];
        if (!child.taken && child.isScope == isScope && child.keyLength == storedKey.size() &&
            std::memcmp(data + child.keyOffset, storedKey.data(), storedKey.size()) == 0)
            return i;
    }
    return kNone;
}

uint32_t OFBinaryKeyedReader::takeChild(const OFISerializerKey& key, bool scope) {
    if (m_scopes.empty() || m_scopes.back() == kNone) return kNone;
    const uint32_t parent = m_scopes.back();
    uint32_t child = kNone;
    if (m_nodes[parent].children <= kScanLimit) {
        child = scanForChild(parent, storedKeyBytes(key), scope);
        if (child == kNone) return kNone;
        m_nodes[child].taken = true;
    } else {
        ScopeIndex& index = indexOf(parent);
        auto found = index.find((scope ? "$" : "&") + storedKeyBytes(key));
        if (found == index.end() || found->second.taken == found->second.children.size()) return kNone;
        child = found->second.children[found->second.taken++];
    }
    --m_nodes[parent].unreadChildren;
    return child;
}

const uint8_t* OFBinaryKeyedReader::takeValue(const OFISerializerKey& key, size_t size, const char* typeName,
                                              size_t* actual) {
    const uint32_t index = takeChild(key, false);
    if (index == kNone) return nullptr;
    const Node& node = m_nodes[index];
    if (size != 0 && node.size != size) {
        note(core::format("value '%s' has %zu bytes, a%s %s has %zu", key.getAsString(), node.size,
                          typeName[0] == 'i' ? "n" : "", typeName, size));
        return nullptr;
    }
    if (actual) *actual = node.size;
    return m_source->getDataBuffer() + node.offset;
}

template <class T>
void OFBinaryKeyedReader::readFixed(const OFISerializerKey& key, T& value, const char* typeName) {
    const uint8_t* bytes = takeValue(key, sizeof(T), typeName, nullptr);
    if (!bytes) return;
    const uint64_t raw = readLittleEndian(bytes, sizeof(T));
    std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t> bits = static_cast<decltype(bits)>(raw);
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&value, &bits, sizeof value);
}

void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, bool& value) {
    if (const uint8_t* bytes = takeValue(key, 1, "bool", nullptr)) value = bytes[0] != 0;
}

void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, int& value) {
    readFixed(key, value, "int");
}
void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, unsigned int& value) {
    readFixed(key, value, "unsigned int");
}
void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, long long& value) {
    readFixed(key, value, "long long");
}
void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, float& value) {
    readFixed(key, value, "float");
}
void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, double& value) {
    readFixed(key, value, "double");
}

void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, std::string& bytes) {
    size_t size = 0;
    if (const uint8_t* data = takeValue(key, 0, "byte string", &size))
        bytes.assign(reinterpret_cast<const char*>(data), size);
}

void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, OFText& text) {
    size_t size = 0;
    const uint8_t* data = takeValue(key, 0, "text", &size);
    if (!data) return;
    std::optional<std::string> decoded =
        OFDecodeNextStep(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!decoded) {
        note(core::format("text '%s' holds a byte the NeXTSTEP set does not define", key.getAsString()));
        return;
    }
    text = std::move(decoded);
}

void OFBinaryKeyedReader::nviIo(const OFISerializerKey&, OFData&) {}

void OFBinaryKeyedReader::onScopePushed(const OFISerializerKey& key) {
    if (!m_valid) return;
    m_scopes.push_back(takeChild(key, true));
}

void OFBinaryKeyedReader::onScopePopped(const OFISerializerKey&) {
    if (m_scopes.size() > 1) m_scopes.pop_back();
}

void OFBinaryKeyedReader::serializeNumElementsInScopeSeries(unsigned int& count) {
    // No stored count reads as an empty series.
    unsigned int stored = 0;
    io("num_elements", stored);
    const size_t left =
        !m_scopes.empty() && m_scopes.back() != kNone ? m_nodes[m_scopes.back()].unreadChildren : 0;
    if (stored > left) {
        note(core::format("a series claims %u entries, its scope holds %zu", stored, left));
        stored = 0;
    }
    count = stored;
}

const OFRTTI* OFBinaryKeyedReader::beginDecodeType() {
    unsigned int hash = OFSdbmHashedString::sNullHash;
    io(ofbinary::kTypeName, hash);
    return hash == OFSdbmHashedString::sNullHash
               ? nullptr
               : OFRTTIRepository::Instance().getType(OFSdbmHashedString::fromHash(hash));
}

// --- hash keys -------------------------------------------------------------------

OFBinarySdbmKeyedReader::OFBinarySdbmKeyedReader(OFBinarySource* source)
    : OFBinaryKeyedReader(source, false) {
    parse();  // now that readKey and createKey are this class's
}

OFPointer<OFISerializerKey> OFBinarySdbmKeyedReader::createKey(const char* name) const {
    return m_keys.keyFor(name);
}

bool OFBinarySdbmKeyedReader::readKey(Cursor& cursor, size_t& keyOffset, size_t& keyLength,
                                      std::string& error) const {
    if (cursor.left() < 4) {
        error = core::format("a hashed key needs 4 bytes, %zu are left", cursor.left());
        return false;
    }
    keyOffset = cursor.position;
    keyLength = 4;
    cursor.position += 4;
    return true;
}

size_t OFBinarySdbmKeyedReader::shortestKeyBytes() const {
    return 4;
}

std::string OFBinarySdbmKeyedReader::storedKeyBytes(const OFISerializerKey& key) const {
    const uint32_t hash = OFSdbmSerializerKey::hashOf(key);
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>(hash >> (8 * i));
    return bytes;
}

std::string OFBinarySdbmKeyedReader::keyText(const uint8_t* stored, size_t) const {
    return core::format("%x", static_cast<unsigned>(readLittleEndian(stored, 4)));
}
