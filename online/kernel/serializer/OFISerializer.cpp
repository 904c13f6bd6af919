/*
 * Implements the keys, the key cache and the scope stack that concrete readers and writers share.
 * An io() call turns its name into a key through createKey() and passes it to the subclass's
 * nviIo, while scopes are kept here and announced through onScopePushed and onScopePopped. Scopes
 * close in the reverse of the order they opened, which the Scope guard ensures by its lifetime.
 * The key cache looks a name up by address first and by hash second, so a repeated name needs no
 * new key.
 */
#include "online/kernel/serializer/OFISerializer.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "online/kernel/serializer/OFReadOnlyText.h"

OF_DEFINE_RTTI(OFISerializer, OFSmartObject)
OF_DEFINE_RTTI(OFInputSerializer, OFISerializer)
OF_DEFINE_RTTI(OFOutputSerializer, OFISerializer)

namespace {
// Registered by name only: nothing in the kernel builds a dictionary writer.
const OFRTTI kDictionaryWriterRecord("OFDictionaryWriter", &OFOutputSerializer::s_RTTI, nullptr);
}  // namespace

// --- keys ----------------------------------------------------------------------

bool OFISerializer::StringKey::equals(const OFISerializerKey& other) const {
    return std::strcmp(getAsString(), other.getAsString()) == 0;
}

bool OFISerializer::StringKey::lessthan(const OFISerializerKey& other) const {
    return std::strcmp(getAsString(), other.getAsString()) < 0;
}

bool OFSdbmSerializerKey::equals(const OFISerializerKey& other) const {
    // A plain key is hashed from its text first, so the plain key "abc" matches the hashed key of
    // "abc". Two names with the same hash count as equal.
    return m_hash.getHash() == hashOf(other);
}

bool OFSdbmSerializerKey::lessthan(const OFISerializerKey& other) const {
    // Orders by hash value, not alphabetically.
    return m_hash.getHash() < hashOf(other);
}

uint32_t OFSdbmSerializerKey::hashOfOther(const OFISerializerKey& key) {
    // Reached for keys that are not exactly this class: a derived key still gives its stored hash,
    // any other has its text hashed.
    const auto* sdbm = dynamic_cast<const OFSdbmSerializerKey*>(&key);
    return sdbm ? sdbm->m_hash.getHash() : OFSdbmHashedString(key.getAsString()).getHash();
}

bool OFSdbmKeyCache::sameText(const char* name, const std::string& text) noexcept {
    // Stops at the first difference, so a shorter name is never read past
    // its end; names are short, and a call to strcmp costs more than this.
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i)
        if (name[i] != text[i]) return false;
    return name[length] == '\0';
}

size_t OFSdbmKeyCache::slotFor(uint32_t hash) {
    for (size_t i = 0; i < m_filled; ++i)
        if (m_hashes[i] == hash) return i;
    size_t slot = m_filled;
    if (m_filled < kSize) {
        ++m_filled;
    } else {
        // All slots are in use, so they are replaced in turn: the 33rd distinct hash takes slot 0,
        // the 34th slot 1.
        slot = m_next;
        m_next = (m_next + 1) % kSize;
    }
    m_hashes[slot] = hash;
    m_keys[slot] = new OFSdbmSerializerKey(OFSdbmHashedString::fromHash(hash));
    return slot;
}

OFPointer<OFISerializerKey> OFSdbmKeyCache::keyForOther(const char* name) {
    // Null skips the address table, where a null address marks an empty entry.
    if (!name) return m_keys[slotFor(OFSdbmHashedString::sNullHash)];
    // Entries are never emptied, so a name is never past an empty entry of
    // its neighbourhood.
    const size_t home = recentIndex(name);
    size_t at = kRecentNames;  // the entry for `name`: none yet
    for (size_t i = 0; i < kRecentProbes; ++i) {
        // The mask wraps the search round the table: from home 62 it tries 62, 63, 0 and 1.
        const size_t probe = (home + i) & (kRecentNames - 1);
        if (m_recentAddresses[probe] == name) {
            const RecentName& recent = m_recent[probe];
            // The slot may have gone to another hash since this entry was made, so the hash is
            // checked again before its key is returned.
            if (recent.slot < m_filled && m_hashes[recent.slot] == recent.hash &&
                (recent.readOnly || sameText(name, recent.text)))
                return m_keys[recent.slot];
            // The address is known but its text or slot has changed; refilling the same entry
            // keeps the address from appearing twice.
            at = probe;
            break;
        }
        if (!m_recentAddresses[probe]) {
            at = probe;
            break;
        }
    }
    // All four entries belong to other addresses, so the counter picks which one gives way.
    if (at == kRecentNames) at = (home + m_nextRecent++ % kRecentProbes) & (kRecentNames - 1);
    const uint32_t hash = OFSdbmHashedString(name).getHash();
    const size_t slot = slotFor(hash);
    m_recentAddresses[at] = name;
    RecentName* entry = &m_recent[at];
    entry->readOnly = OFIsInReadOnlyImage(name);
    entry->text = name;
    entry->hash = hash;
    entry->slot = static_cast<uint32_t>(slot);
    return m_keys[slot];
}

const char* OFSdbmSerializerKey::getAsString() const {
    if (m_text.empty()) {
        // Eight hexadecimal digits for 32 bits, plus the terminator. "%x" gives at least one
        // digit, so an empty m_text can only mean not made yet.
        char text[9];
        std::snprintf(text, sizeof text, "%x", m_hash.getHash());
        m_text = text;
    }
    return m_text.c_str();
}

// --- the interface -----------------------------------------------------------------

OFISerializer::Scope::Scope(OFISerializer* serializer, const char* name, bool isSeries)
    : m_serializer(serializer), m_pushed(name != nullptr) {
    if (m_pushed) m_serializer->pushScope(name, isSeries);
}

OFISerializer::Scope::~Scope() {
    // Pops only what this guard pushed; otherwise a null name would close the enclosing scope.
    if (m_pushed) m_serializer->popScope();
}

OFPointer<OFISerializerKey> OFISerializer::createKey(const char* name) const {
    return OFPointer<OFISerializerKey>(new StringKey(name));
}

void OFISerializer::ioConstText(const char* name, const OFText& text) {
    OFText copy = text;
    io(name, copy);
}

void OFISerializer::io(const char* name, OFSdbmHashedString& hash) {
    // Starts from the current hash, so a reader that finds no value leaves the hash as it was.
    unsigned int value = hash.getHash();
    io(name, value);
    hash = OFSdbmHashedString::fromHash(value);
}

void OFISerializer::pushScope(const char* name, bool isSeries) {
    OFPointer<OFISerializerKey> key = createKey(name);
    m_activeScopes.push_back({key, isSeries});
    onScopePushed(*key);
}

void OFISerializer::popScope() {
    if (m_activeScopes.empty()) return;
    // Takes the key out before the entry goes, because the hook still needs it. By then the scope
    // is no longer among the active ones.
    const OFPointer<OFISerializerKey> key = std::move(m_activeScopes.back().key);
    m_activeScopes.pop_back();
    onScopePopped(*key);
}

bool OFISerializer::isCurrentScopeASeries() const {
    return !m_activeScopes.empty() && m_activeScopes.back().isSeries;
}

void OFISerializer::serializeNumElementsInScopeSeries(unsigned int& count) {
    io("num_elements", count);
}

void OFISerializer::onScopePushed(const OFISerializerKey&) {}
void OFISerializer::onScopePopped(const OFISerializerKey&) {}

OFPointer<OFISerializer> OFISerializer::createSerializerForInnerStreamOfType(const OFRTTI*) {
    return OFPointer<OFISerializer>(this);
}

void OFISerializer::storeInnerStreamOfType(OFISerializer*, const OFRTTI*) {}

void OFISerializer::serialize(const char* name, const char* elementName, std::vector<OFText>& values) {
    Scope scope(this, name, true);
    auto count = static_cast<unsigned int>(values.size());
    // Comes before the elements because a reader replaces the count here, and the loop below runs
    // by it.
    serializeNumElementsInScopeSeries(count);
    if (isReading()) {
        values.clear();
        values.reserve(count);  // bounded by the reader (see its serializeNumElementsInScopeSeries)
    }
    for (unsigned int i = 0; i < count; ++i) {
        // Starts as an empty text, not nil, so an element the stream lacks is read as "".
        OFText element = OFText(std::string());
        if (!isReading()) element = values[i];
        io(elementName, element);
        if (isReading()) values.push_back(std::move(element));
    }
}
