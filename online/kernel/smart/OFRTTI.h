#pragma once
// Run-time type records of the kernel's smart objects. Each record (name,
// parent record, hashed name, optional factory) registers itself with the
// singleton OFRTTIRepository when it is built, so a type can be found by name
// and a type test can walk the parent links.
//
// Records are static objects, built and registered during static
// initialisation, before any other thread exists; afterwards the repository
// is only read. Not thread-safe for registration after start-up.
//
// A kernel class declares and defines its record with:
//   class OFXmlThing : public OFSmartObject { OF_DECLARE_RTTI(); ... };
//   OF_DEFINE_RTTI(OFXmlThing, OFSmartObject)         // in its .cpp
#include <map>
#include <string>

#include "online/kernel/smart/OFSdbmHashedString.h"

class OFISerializer;
class OFSmartObject;

class OFRTTI {
public:
    // Creates an instance while decoding; null for types built otherwise.
    using Factory = OFSmartObject* (*)(OFISerializer*);

    // Copies the name (kept as long as the record) and registers the
    // record. A record whose hash is already taken stays unregistered.
    OFRTTI(const char* name, const OFRTTI* parent, Factory factory);
    OFRTTI(const OFRTTI&) = delete;
    OFRTTI& operator=(const OFRTTI&) = delete;

    const char* GetName() const { return m_name.c_str(); }
    const OFRTTI* GetParent() const { return m_parent; }
    const OFSdbmHashedString& GetHashedName() const { return m_hashedName; }
    Factory GetFactory() const { return m_factory; }

    // True when this record is `kind` or one of its ancestors is.
    bool IsKindOf(const OFRTTI* kind) const;

private:
    std::string m_name;
    const OFRTTI* m_parent;
    OFSdbmHashedString m_hashedName;
    Factory m_factory;
};

class OFRTTIRepository {
public:
    // The singleton, created empty on first use and kept until exit.
    static OFRTTIRepository& Instance();

    // Inserts hash -> record; the first record registered under a hash wins.
    // Answers whether this record was inserted.
    bool RegisterType(const OFRTTI* record);

    // The record registered under the name's hash, or null.
    const OFRTTI* getType(const char* name) const;
    const OFRTTI* getType(const OFSdbmHashedString& hashedName) const;

private:
    OFRTTIRepository() = default;
    std::map<OFSdbmHashedString, const OFRTTI*> m_types;
};

// In a class body: the class's own record and its GetRTTI().
#define OF_DECLARE_RTTI()                    \
public:                                      \
    static const OFRTTI s_RTTI;              \
    const OFRTTI* GetRTTI() const override { \
        return &s_RTTI;                      \
    }

// In the class's source: builds and registers the record (no factory).
#define OF_DEFINE_RTTI(Class, Parent) const OFRTTI Class::s_RTTI(#Class, &Parent::s_RTTI, nullptr);
