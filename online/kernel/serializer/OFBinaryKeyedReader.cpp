// Sections: errors and keys · the check · the index · reads · hash keys

#include "online/kernel/serializer/OFBinaryKeyedReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "online/kernel/serializer/OFBinaryKeyedFormat.h"
#include "online/kernel/serializer/OFNextStepEncoding.h"
#include "platform/core/Format.h"

OF_DEFINE_RTTI(OFBinaryKeyedReader, OFInputSerializer)
OF_DEFINE_RTTI(OFBinarySdbmKeyedReader, OFBinaryKeyedReader)

namespace {

// The first byte is the lowest: 2C 01 00 00 gives 0x2C + 0x100 = 300. The cast to 64 bits comes
// before the shift, so counts up to 8 work.
uint64_t readLittleEndian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

// Four stored bytes as a number: one load on a little-endian machine (keys
// and sizes are read for every record).
uint32_t readLittleEndian32(const uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t value;
        // Copied rather than read through a cast pointer, because records follow each other
        // without padding and a number can stand at any address.
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    return static_cast<uint32_t>(readLittleEndian(bytes, 4));
}

}  // namespace

// Parses here, not in the delegated constructor: a virtual call made during construction runs the
// version of the class being built, so a derived reader must start the parse itself once its own
// createKey is in place.
OFBinaryKeyedReader::OFBinaryKeyedReader(OFBinarySource* source)
    : OFBinaryKeyedReader(source, KeyKind::name) {
    parse();
}

OFBinaryKeyedReader::OFBinaryKeyedReader(OFBinarySource* source, KeyKind keys)
    : m_source(source), m_keyKind(keys) {}

// --- errors and keys -------------------------------------------------------------

bool OFBinaryKeyedReader::fail(const std::string& message) {
    // Drops every table so that no read can use a half-built one, and replaces any earlier
    // message. The result is false so that a check can return the call directly.
    m_extents.clear();
    m_frames.clear();
    m_nodes.clear();
    m_scopes.clear();
    m_indexes.clear();
    m_slots.clear();
    m_nextSameKey.clear();
    m_valid = false;
    m_error = message;
    return false;
}

void OFBinaryKeyedReader::note(const std::string& message) {
    // Read problems keep the first message and leave the reader valid, unlike fail, which ends all
    // reading.
    if (m_error.empty()) m_error = message;
}

// Makes no bounds check: the caller must know the key is whole. With names, a length byte 3 at
// offset 10 gives key offset 11, length 3 and the result 14; with hashes, a key at 10 ends at 14.
// A name's hash is computed here so that both variants compare the same way.
inline size_t OFBinaryKeyedReader::stepOverKey(const uint8_t* data, size_t at, StoredKey& key) const {
    if (m_keyKind == KeyKind::hash) {
        key.offset = at;
        key.length = 4;
        key.hash = readLittleEndian32(data + at);
        return at + 4;
    }
    key.offset = at + 1;
    key.length = data[at];
    key.hash = OFSdbmHashedString::hash(
        std::string_view(reinterpret_cast<const char*>(data + key.offset), key.length));
    return key.offset + key.length;
}

bool OFBinaryKeyedReader::readKey(Cursor& cursor, StoredKey& key, std::string& error) const {
    if (m_keyKind == KeyKind::hash && cursor.left() < 4) {
        error = core::format("a hashed key needs 4 bytes, %zu are left", cursor.left());
        return false;
    }
    if (m_keyKind == KeyKind::name) {
        if (cursor.left() < 1) {
            error = "a key's length is missing";
            return false;
        }
        const size_t length = cursor.data[cursor.position];
        // The length byte itself is one of the bytes left, hence the minus one: with 4 left, a
        // name of 3 still fits.
        if (cursor.left() - 1 < length) {
            error = core::format("a key of %zu bytes has only %zu left", length, cursor.left() - 1);
            return false;
        }
    }
    cursor.position = stepOverKey(cursor.data, cursor.position, key);
    return true;
}

size_t OFBinaryKeyedReader::shortestKeyBytes() const {
    return m_keyKind == KeyKind::hash ? 4 : 1;  // a hash, or the length byte of an empty name
}

OFBinaryKeyedReader::Lookup OFBinaryKeyedReader::lookupForName(const OFISerializerKey& key) {
    const char* name = key.getAsString();
    const size_t length = std::strlen(name);
    return {OFSdbmHashedString::hash(std::string_view(name, length)), name, length};
}

std::string OFBinaryKeyedReader::keyText(const uint8_t* stored, size_t length) const {
    if (m_keyKind == KeyKind::hash)
        return core::format("%x", static_cast<unsigned>(readLittleEndian(stored, 4)));
    return std::string(reinterpret_cast<const char*>(stored), length);
}

bool OFBinaryKeyedReader::matches(const Node& node, const Lookup& lookup, bool isScope) const {
    // The hash settles most mismatches cheaply. When the look-up carries a name, the bytes are
    // compared too, so two names with the same hash stay apart; without one the hash alone
    // decides.
    if (node.keyHash != lookup.hash || node.isScope != isScope) return false;
    return !lookup.name ||
           (node.keyLength == lookup.length &&
            std::memcmp(m_source->getDataBuffer() + node.keyOffset, lookup.name, lookup.length) == 0);
}

// --- the check -------------------------------------------------------------------

void OFBinaryKeyedReader::parse() {
    // Starts from empty tables in in-order mode. Reading has two modes: m_frames walks the checked
    // bytes as long as records are asked for in stored order, and the first request that differs
    // moves everything to nodes (indexWholeStream). Both go back to the source's buffer, so its
    // bytes must stay as they were checked.
    m_extents.clear();
    m_frames.clear();
    m_inOrder = true;
    m_nodes.clear();
    m_scopes.clear();
    m_indexes.clear();
    m_slots.clear();
    m_nextSameKey.clear();
    m_valid = false;
    if (!m_source) {
        fail("no source");
        return;
    }
    if (!m_source->isValid()) {
        fail("the source could not be read: " + m_source->errorMessage());
        return;
    }
    const uint8_t* data = m_source->getDataBuffer();
    const size_t size = m_source->getDataSize();
    // The first pass only checks the stream and collects scope extents; nodes are left out because
    // reads in stored order never need them.
    if (!parseRecords(data, size, false)) return;
    m_valid = true;
    // Reads start in the root, past its start marker and key.
    StoredKey rootKey;
    // Offset 0 holds the root's start marker, so its key is at 1. The name "root" takes 1 + 4
    // bytes and the first child stands at 6; a hash key puts it at 5.
    const auto body = static_cast<uint32_t>(stepOverKey(data, 1, rootKey));
    m_frames.push_back({0, 0, body, 1, m_extents[0].children});
}

bool OFBinaryKeyedReader::parseRecords(const uint8_t* data, size_t size, bool withNodes) {
    Cursor cursor{data, size, 0};
    if (cursor.size == 0) return fail("empty stream: no root scope");
    // Offsets, sizes and table positions are kept in 32 bits, so a longer stream could not be
    // addressed.
    if (cursor.size > UINT32_MAX)
        return fail(core::format("a stream of %zu bytes is more than 4 GiB - 1", cursor.size));
    // Nodes are one per record, and the shortest record is a scope with the
    // shortest key and its end marker: room for that many at once spares
    // the table's regrowth (each one copying it into memory not touched
    // yet). The bound comes from the bytes present, not from a stored size,
    // and is capped (kReservedNodes) so a large file reserves no more than
    // a few MiB up front; beyond it the table grows as it fills.
    const size_t mostRecords = cursor.size / (shortestKeyBytes() + 2) + 1;
    if (withNodes) m_nodes.reserve(std::min(mostRecords, kReservedNodes));
    m_extents.clear();
    m_extents.reserve(std::min(mostRecords, kReservedExtents));
    // The open scopes: the extent and node of each, and its last child's node.
    struct Open {
        uint32_t extent, scope, lastChild;
    };
    std::vector<Open> open;
    const OFPointer<OFISerializerKey> rootKey = createKey(ofbinary::kRootName);  // the look-up points into it
    const Lookup root = lookupFor(*rootKey);
    std::string keyError;
    StoredKey key;
    while (true) {
        const size_t at = cursor.position;
        // Only the root's end marker leaves the loop normally, so running out of bytes here means
        // that at least one scope is open or that no record was found.
        if (cursor.left() == 0)
            return fail(core::format("truncated at offset %zu: %zu scope%s not closed", at, open.size(),
                                     open.size() == 1 ? "" : "s"));
        const uint8_t marker = cursor.data[cursor.position++];
        // The open list is empty only at the first record, since closing the root ends the loop.
        // This check therefore also ensures that an end marker below has a scope to close.
        if (open.empty() && marker != ofbinary::kScopeStart)
            return fail(core::format("offset %zu: the stream must start with a scope ('$'), found 0x%02X", at,
                                     marker));
        if (marker == ofbinary::kScopeEnd) {
            ScopeExtent& closed = m_extents[open.back().extent];
            closed.end = static_cast<uint32_t>(cursor.position);
            // Extents are numbered in the order scopes open, so those added after this one lie
            // inside it. If scope 1 holds scope 2, closing 1 with three extents present gives 3 -
            // 1 - 1 = 1. Reads use this to skip a whole subtree.
            closed.scopesInside = static_cast<uint32_t>(m_extents.size() - open.back().extent - 1);
            open.pop_back();
            if (open.empty()) break;
            continue;
        }
        if (marker != ofbinary::kScopeStart && marker != ofbinary::kValue)
            return fail(core::format("offset %zu: unknown marker 0x%02X", at, marker));
        // A whole key is stepped over here; readKey says what is missing.
        const size_t left = cursor.left();
        // Same bounds as readKey, tested inline because this runs for every record; readKey is
        // reached only to word the failure.
        if (m_keyKind == KeyKind::hash ? left >= 4 : left >= 1 && left - 1 >= cursor.data[cursor.position])
            cursor.position = stepOverKey(cursor.data, cursor.position, key);
        else if (!readKey(cursor, key, keyError))
            return fail(core::format("truncated at offset %zu: %s", at, keyError.c_str()));
        Node node;
        node.keyHash = key.hash;
        node.keyOffset = static_cast<uint32_t>(key.offset);
        node.keyLength = static_cast<uint8_t>(key.length);
        // For messages only.
        auto keyName = [&] { return keyText(cursor.data + key.offset, key.length); };
        if (marker == ofbinary::kScopeStart) {
            if (open.size() >= ofbinary::kMaxNestingDepth)
                return fail(core::format("offset %zu: scopes nested deeper than %zu", at,
                                         ofbinary::kMaxNestingDepth));
            // The node is not yet marked as a scope, which is why the comparison asks for a
            // non-scope; the marker check has already shown that it is one.
            if (open.empty() && !matches(node, root, false))
                return fail(
                    core::format("offset %zu: the first scope is '%s', not the root", at, keyName().c_str()));
            node.isScope = true;
        } else {
            if (cursor.left() < 4)
                return fail(
                    core::format("truncated at offset %zu: value '%s' has no size", at, keyName().c_str()));
            const uint64_t valueSize = readLittleEndian32(cursor.data + cursor.position);
            cursor.position += 4;
            // Compared with the bytes present before the position moves, so a claimed size can
            // never carry the cursor past the end: 10 claimed with 6 left is refused.
            if (valueSize > cursor.left())
                return fail(core::format(
                    "truncated at offset %zu: value '%s' claims %llu bytes, %zu are left", at,
                    keyName().c_str(), static_cast<unsigned long long>(valueSize), cursor.left()));
            // For a value, first and count are the offset and size of its bytes; for a scope they
            // are the first child's node and the number of children. Check isScope before using
            // them.
            node.first = static_cast<uint32_t>(cursor.position);
            node.count = static_cast<uint32_t>(valueSize);
            cursor.position += node.count;
        }
        // Counted in both passes, since in-order frames take their unread count from here. The
        // root has no open parent and is not counted.
        if (!open.empty()) ++m_extents[open.back().extent].children;
        const auto index = static_cast<uint32_t>(m_nodes.size());
        if (withNodes) m_nodes.push_back(node);
        if (withNodes && !open.empty()) {
            // Appends the node to its parent's sibling list. Keeping the last child in the open
            // entry makes this one step, and the list stays in stream order, which decides which
            // of several equal keys is read first.
            Open& parent = open.back();
            Node& scope = m_nodes[parent.scope];
            if (parent.lastChild == kNone)
                scope.first = scope.firstUnread = index;
            else
                m_nodes[parent.lastChild].nextSibling = index;
            parent.lastChild = index;
            ++scope.count;
            ++scope.unread;
        }
        if (node.isScope) {
            // Pushed after the node is linked, so the scope becomes its parent's child and not its
            // own.
            open.push_back({static_cast<uint32_t>(m_extents.size()), index, kNone});
            m_extents.emplace_back();
        }
    }
    if (cursor.left() > 0)
        return fail(core::format("%zu bytes after the end of the root scope at offset %zu", cursor.left(),
                                 cursor.position));
    return true;
}

// --- the index -------------------------------------------------------------------

const OFBinaryKeyedReader::ScopeIndex& OFBinaryKeyedReader::indexOf(uint32_t scope) {
    // Built on first need and once per scope; scopes whose children are found by the short scan
    // never pay for it.
    auto [it, made] = m_indexes.try_emplace(scope);
    if (!made) return it->second;
    // One array serves all scopes, because a node has a single parent and so belongs to just one
    // chain.
    if (m_nextSameKey.empty()) m_nextSameKey.assign(m_nodes.size(), kNone);
    // At least twice as many slots as children, so probes stay short.
    size_t slots = 4;
    while (slots < 2 * size_t(m_nodes[scope].count)) slots *= 2;
    ScopeIndex& index = it->second;
    // Kept as a position, not a pointer: indexing another scope later grows m_slots and can move
    // it.
    index.slots = m_slots.size();
    index.mask = slots - 1;
    m_slots.resize(m_slots.size() + slots);
    // The last child of each slot's key so far, to link the next one to it;
    // taken children stay linked and are stepped over when met.
    std::vector<uint32_t> last(slots, kNone);
    const uint8_t* data = m_source->getDataBuffer();
    for (uint32_t i = m_nodes[scope].first; i != kNone; i = m_nodes[i].nextSibling) {
        const Node& child = m_nodes[i];
        const Lookup lookup{child.keyHash, reinterpret_cast<const char*>(data + child.keyOffset),
                            child.keyLength};
        IndexSlot& slot = slotOf(index, lookup, child.isScope);
        const size_t at = &slot - &m_slots[index.slots];
        if (slot.first == kNone) {
            slot.hash = child.keyHash;
            // first stays as the slot's identity for comparisons, while head moves along the chain
            // as children are taken.
            slot.first = slot.head = i;
        } else {
            // Children are visited in stream order, so a repeated key's chain gives them back in
            // that order.
            m_nextSameKey[last[at]] = i;
        }
        last[at] = i;
    }
    return index;
}

OFBinaryKeyedReader::IndexSlot& OFBinaryKeyedReader::slotOf(const ScopeIndex& index, const Lookup& lookup,
                                                            bool isScope) {
    // Linear probing from the hash; a slot is identified by its first child.
    for (size_t probe = lookup.hash * 2u + (isScope ? 1u : 0u);; ++probe) {
        IndexSlot& slot = m_slots[index.slots + (probe & index.mask)];
        if (slot.first == kNone ||
            (slot.hash == lookup.hash && matches(m_nodes[slot.first], lookup, isScope)))
            return slot;
    }
}

uint32_t OFBinaryKeyedReader::takeFromIndex(uint32_t parent, const Lookup& lookup, bool scope) {
    const ScopeIndex& index = indexOf(parent);
    IndexSlot& slot = slotOf(index, lookup, scope);
    while (slot.head != kNone && m_nodes[slot.head].taken) slot.head = m_nextSameKey[slot.head];
    // Does not mark the child; takeChild does that. Taken children are never given back, so head
    // only moves forward and no chain is walked twice.
    return slot.head;
}

// --- reads -----------------------------------------------------------------------

int OFBinaryKeyedReader::takeInOrder(const Lookup& lookup, bool scope, TakenValue* value) {
    // Answers 1 when the next record was the one asked for, 0 when the scope is missing or used
    // up, and -1 when another record stands there. With -1 nothing has moved, so the caller can
    // switch to nodes from this exact state.
    Frame& frame = m_frames.back();
    if (frame.scope == kNone || frame.unread == 0) return 0;
    // The stream was checked: a record stands at the cursor, whole.
    const uint8_t* data = m_source->getDataBuffer();
    const bool isScope = data[frame.cursor] == ofbinary::kScopeStart;
    StoredKey key;
    const size_t body = stepOverKey(data, size_t(frame.cursor) + 1, key);
    if (isScope != scope || key.hash != lookup.hash ||
        (lookup.name &&
         (key.length != lookup.length || std::memcmp(data + key.offset, lookup.name, lookup.length))))
        return -1;
    --frame.unread;
    if (!isScope) {
        value->size = readLittleEndian32(data + body);
        value->bytes = data + body + 4;
        // With the size at 20 and a value of 4 bytes, the bytes start at 24 and the next record at
        // 28.
        frame.cursor = static_cast<uint32_t>(body + 4 + value->size);
        return 1;
    }
    const uint32_t extent = frame.nextScope;
    const ScopeExtent& taken = m_extents[extent];
    const Frame child{extent, frame.cursor, static_cast<uint32_t>(body), extent + 1, taken.children};
    // The parent moves past the whole child scope now, so popping the child needs no repair even
    // if it was only partly read. Both updates must precede the push, which can move m_frames and
    // invalidate the reference.
    frame.cursor = taken.end;
    frame.nextScope = extent + 1 + taken.scopesInside;
    m_frames.push_back(child);
    return 1;
}

void OFBinaryKeyedReader::indexWholeStream() {
    // One way only: no read returns to frames after this. The cost is a second pass over the
    // stream, paid on the first request that is out of order or names an absent record while
    // others are unread.
    m_inOrder = false;
    parseRecords(m_source->getDataBuffer(), m_source->getDataSize(), true);  // checked already: cannot fail
    m_scopes.clear();
    for (const Frame& frame : m_frames) {
        if (frame.scope == kNone) {
            m_scopes.push_back(kNone);
            continue;
        }
        // Nodes are in stream order: the scope's is the one whose key follows its start marker.
        const auto found =
            std::lower_bound(m_nodes.begin(), m_nodes.end(), frame.start + 1,
                             [](const Node& node, uint32_t at) { return node.keyOffset < at; });
        const auto scope = static_cast<uint32_t>(found - m_nodes.begin());
        uint32_t child = m_nodes[scope].first;
        // Records before the cursor were already read and must not be found again. A parent's
        // cursor is past the child that is open, so that child counts as taken too.
        for (; child != kNone && m_nodes[child].keyOffset < frame.cursor;
             child = m_nodes[child].nextSibling) {
            m_nodes[child].taken = true;
            --m_nodes[scope].unread;
        }
        m_nodes[scope].firstUnread = child;
        m_scopes.push_back(scope);
    }
    // m_scopes now has one entry for each former frame, missing scopes included, so the pops still
    // to come match their pushes.
    m_frames.clear();
}

uint32_t OFBinaryKeyedReader::takeChild(const Lookup& lookup, bool scope) {
    if (m_scopes.empty() || m_scopes.back() == kNone) return kNone;
    const uint32_t parent = m_scopes.back();
    // A reference, so the skip over the leading taken children is stored and later reads start
    // from there.
    uint32_t& firstUnread = m_nodes[parent].firstUnread;
    while (firstUnread != kNone && m_nodes[firstUnread].taken) firstUnread = m_nodes[firstUnread].nextSibling;
    // Children read out of order stay in the list: every step counts, so
    // a scan never walks further than kScanLimit.
    uint32_t child = kNone, at = firstUnread;
    for (uint32_t tried = 0; at != kNone && tried < kScanLimit; at = m_nodes[at].nextSibling, ++tried) {
        if (!m_nodes[at].taken && matches(m_nodes[at], lookup, scope)) {
            child = at;
            break;
        }
    }
    // Children are left past the scan: the scope's index knows them all.
    if (child == kNone && at != kNone) child = takeFromIndex(parent, lookup, scope);
    if (child == kNone) return kNone;
    m_nodes[child].taken = true;
    --m_nodes[parent].unread;
    return child;
}

size_t OFBinaryKeyedReader::unreadInScope() const {
    if (m_inOrder) return m_frames.empty() || m_frames.back().scope == kNone ? 0 : m_frames.back().unread;
    return !m_scopes.empty() && m_scopes.back() != kNone ? m_nodes[m_scopes.back()].unread : 0;
}

const uint8_t* OFBinaryKeyedReader::takeValue(const OFISerializerKey& key, size_t size, const char* typeName,
                                              size_t* actual) {
    if (!m_valid) return nullptr;
    const Lookup lookup = lookupFor(key);
    TakenValue taken;
    // The value -1 also stands for "already using nodes", so both cases share the look-up below.
    const int inOrder = m_inOrder ? takeInOrder(lookup, false, &taken) : -1;
    if (inOrder == 0) return nullptr;
    if (inOrder < 0) {
        if (m_inOrder) indexWholeStream();
        const uint32_t index = takeChild(lookup, false);
        if (index == kNone) return nullptr;
        taken = {m_source->getDataBuffer() + m_nodes[index].first, m_nodes[index].count};
    }
    // Size 0 accepts any length, for strings. On a mismatch the record is already taken, so asking
    // again for the same key finds the next one with that key or nothing.
    if (size != 0 && taken.size != size) {
        note(core::format("value '%s' has %u bytes, a%s %s has %zu", key.getAsString(), taken.size,
                          typeName[0] == 'i' ? "n" : "", typeName, size));
        return nullptr;
    }
    if (actual) *actual = taken.size;
    // Points into the source's buffer, not at a copy. An empty value still gives a non-null
    // pointer, which tells it apart from a missing one.
    return taken.bytes;
}

template <class T>
void OFBinaryKeyedReader::readFixed(const OFISerializerKey& key, T& value, const char* typeName) {
    const uint8_t* bytes = takeValue(key, sizeof(T), typeName, nullptr);
    // A missing or wrongly sized value leaves the caller's variable alone, so whatever it held
    // before serves as the default.
    if (!bytes) return;
    const uint64_t raw = readLittleEndian(bytes, sizeof(T));
    // Goes through an unsigned integer as wide as T and copies its bits, which keeps floats exact
    // and signs intact: 00 00 80 3F becomes 0x3F800000, the float 1.0.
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
    // An absent record keeps the old content, while a stored empty one clears it.
    if (const uint8_t* data = takeValue(key, 0, "byte string", &size))
        bytes.assign(reinterpret_cast<const char*>(data), size);
}

void OFBinaryKeyedReader::nviIo(const OFISerializerKey& key, OFText& text) {
    size_t size = 0;
    const uint8_t* data = takeValue(key, 0, "text", &size);
    if (!data) return;
    std::optional<std::string> decoded =
        OFDecodeNextStep(std::string_view(reinterpret_cast<const char*>(data), size));
    // The old text is kept when decoding fails, though the record counts as read.
    if (!decoded) {
        note(core::format("text '%s' holds a byte the NeXTSTEP set does not define", key.getAsString()));
        return;
    }
    text = std::move(decoded);
}

// This format stores no binary data, so nothing is looked up; asking for the key would find
// another record in its place and force the switch to nodes.
void OFBinaryKeyedReader::nviIo(const OFISerializerKey&, OFData&) {}

void OFBinaryKeyedReader::onScopePushed(const OFISerializerKey& key) {
    if (!m_valid) return;
    const Lookup lookup = lookupFor(key);
    if (m_inOrder) {
        const int inOrder = takeInOrder(lookup, true, nullptr);
        // An empty frame stands in for the absent scope: reads inside it find nothing, and its pop
        // removes it instead of the parent.
        if (inOrder == 0) m_frames.emplace_back();  // a missing scope
        if (inOrder >= 0) return;
        indexWholeStream();
    }
    // Pushed even when the child is absent (kNone), for the same balance of pushes and pops.
    m_scopes.push_back(takeChild(lookup, true));
}

void OFBinaryKeyedReader::onScopePopped(const OFISerializerKey&) {
    if (m_inOrder) {
        // The root entry is never popped, so a surplus pop leaves reads in the root.
        if (m_frames.size() > 1) m_frames.pop_back();
    } else if (m_scopes.size() > 1) {
        m_scopes.pop_back();
    }
}

void OFBinaryKeyedReader::serializeNumElementsInScopeSeries(unsigned int& count) {
    // No stored count reads as an empty series.
    unsigned int stored = 0;
    io("num_elements", stored);
    // Taken after the count itself was read, so only the entries remain: a scope of num_elements
    // and three entries has 3 left. A larger claim is dropped whole, which keeps a damaged count
    // from driving a caller's loop or allocation.
    const size_t left = unreadInScope();
    if (stored > left) {
        note(core::format("a series claims %u entries, its scope holds %zu", stored, left));
        stored = 0;
    }
    count = stored;
}

const OFRTTI* OFBinaryKeyedReader::beginDecodeType() {
    unsigned int hash = OFSdbmHashedString::sNullHash;
    io(ofbinary::kTypeName, hash);
    // A missing type record and a stored null hash look the same and both give no type.
    return hash == OFSdbmHashedString::sNullHash
               ? nullptr
               : OFRTTIRepository::Instance().getType(OFSdbmHashedString::fromHash(hash));
}

// --- hash keys -------------------------------------------------------------------

OFBinarySdbmKeyedReader::OFBinarySdbmKeyedReader(OFBinarySource* source)
    : OFBinaryKeyedReader(source, KeyKind::hash) {
    parse();  // now that createKey is this class's
}

// parseRecords also gets its root key here, so the root is looked up in this class's key form.
OFPointer<OFISerializerKey> OFBinarySdbmKeyedReader::createKey(const char* name) const {
    return m_keys.keyFor(name);
}
