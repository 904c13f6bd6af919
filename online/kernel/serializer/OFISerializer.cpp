#include "online/kernel/serializer/OFISerializer.h"

#include <cstdio>
#include <cstring>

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
    const auto* sdbm = dynamic_cast<const OFSdbmSerializerKey*>(&other);
    return sdbm ? m_hash == sdbm->m_hash : m_hash == OFSdbmHashedString(other.getAsString());
}

bool OFSdbmSerializerKey::lessthan(const OFISerializerKey& other) const {
    const auto* sdbm = dynamic_cast<const OFSdbmSerializerKey*>(&other);
    return m_hash < (sdbm ? sdbm->m_hash : OFSdbmHashedString(other.getAsString()));
}

const char* OFSdbmSerializerKey::getAsString() const {
    if (m_text.empty()) {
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
    OFPointer<OFISerializerKey> key = m_activeScopes.back().key;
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
    serializeNumElementsInScopeSeries(count);
    if (isReading()) {
        values.clear();
        values.reserve(count);  // bounded by the reader (see its serializeNumElementsInScopeSeries)
    }
    for (unsigned int i = 0; i < count; ++i) {
        OFText element = OFText(std::string());
        if (!isReading()) element = values[i];
        io(elementName, element);
        if (isReading()) values.push_back(std::move(element));
    }
}
