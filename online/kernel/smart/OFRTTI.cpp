/*
 * Builds type records and looks them up by name hash. A record's constructor enters it in the
 * repository, while kind tests climb the parent links by address and never touch the repository.
 */
#include "online/kernel/smart/OFRTTI.h"

#include "online/kernel/smart/OFSmartObject.h"

OFRTTI::OFRTTI(const char* name, const OFRTTI* parent, Factory factory)
    : m_name(name ? name : ""), m_parent(parent), m_hashedName(name), m_factory(factory) {
    OFRTTIRepository::Instance().RegisterType(this);
}

bool OFRTTI::IsKindOf(const OFRTTI* kind) const {
    for (const OFRTTI* r = this; r; r = r->m_parent)
        if (r == kind) return true;
    return false;
}

OFRTTIRepository& OFRTTIRepository::Instance() {
    // A function-local static is built on the first call, so records can register in whatever
    // order the static initialisers of different source files run.
    static OFRTTIRepository instance;
    return instance;
}

bool OFRTTIRepository::RegisterType(const OFRTTI* record) {
    return m_types.emplace(record->GetHashedName(), record).second;
}

const OFRTTI* OFRTTIRepository::getType(const char* name) const {
    return getType(OFSdbmHashedString(name));
}

const OFRTTI* OFRTTIRepository::getType(const OFSdbmHashedString& hashedName) const {
    auto it = m_types.find(hashedName);
    return it == m_types.end() ? nullptr : it->second;
}

const OFRTTI OFSmartObject::s_RTTI("OFSmartObject", nullptr, nullptr);
