#pragma once
// The desktop's keyring (its Secret Service, on the session bus): items of
// one schema keyed by a security domain, a server and an account name, each
// holding one text.
//
// open() finds the service only on a session bus already running
// (DBUS_SESSION_BUS_ADDRESS set; a bus is never launched for it) and only
// when the service answers; otherwise null.
//
// Nothing here waits for a person: items are searched without unlocking (a
// locked item reads as absent), and an item is stored in the keyring only
// while its default collection exists and is unlocked. Otherwise it is kept
// in memory for this keyring's life and the keyring is left alone (no
// prompt; logged once). Values are never logged; failures log the reason and
// the item's account name only.
//
// One thread at a time (the caller's); not locked.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace desktop {

struct KeyringKey {
    std::string securityDomain;
    std::string server;
    std::string account;
    bool operator<(const KeyringKey& o) const {
        return std::tie(securityDomain, server, account) < std::tie(o.securityDomain, o.server, o.account);
    }
};

class Keyring {
public:
    // The keyring's items of schema `schemaName` (e.g. "com.varnotrek.OAuthToken"),
    // each labelled `labelPrefix` + its account in the desktop's keyring
    // manager; null without a session bus or a service answering on it.
    static std::unique_ptr<Keyring> open(std::string schemaName, std::string labelPrefix);
    ~Keyring();
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    std::optional<std::string> find(const KeyringKey& key);
    // False when it could not be stored (the value is then not kept).
    bool add(const KeyringKey& key, const std::string& value);
    void remove(const KeyringKey& key);

    struct Service;

private:
    explicit Keyring(std::unique_ptr<Service> service);
    bool defaultCollectionUnlocked();

    std::unique_ptr<Service> m_service;
    std::map<KeyringKey, std::string> m_sessionOnly;
    bool m_warned = false;
};

}  // namespace desktop
