#pragma once
// The platform's secret store for the OAuth tokens: items keyed by a
// security domain, a server and an account name, each holding one text.
//
// OFSecretStore::platformStore() chooses once per process: the desktop's
// Secret Service when a session bus is already running
// (DBUS_SESSION_BUS_ADDRESS set; a bus is never launched for it) and the
// service answers, else OFFileSecretStore under the XDG data folder
// ($XDG_DATA_HOME/varnotrek/oauth-tokens, or ~/.local/share/...). Tests
// hand OAuthAPI a file store in a temporary folder; the Secret Service
// store is the desktop's keyring client (platform/desktop/Keyring.h), tested
// there against a private bus and keyring daemon.
//
// The Secret Service store never waits for a person: a locked item reads as
// absent, and while the keyring's default collection is locked (or there is
// none) a token is kept in memory for this session only (logged once);
// nothing prompts, so start-up never blocks on the keyring.
//
// OFFileSecretStore keeps every item in one file of mode 0600 in a 0700
// folder, replaced whole on each change through core::writeFileAtomically
// (never readable by others, not even while it is written); a file that
// cannot be read yields no items. Values are never
// logged; failures log the reason and the item's account name only.
//
// Main thread (the OAuth client's); not locked.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/Keyring.h"

// A store's key is the keyring's own (a security domain, a server and an
// account name), so the keyring store hands it on unchanged.
using OFSecretKey = desktop::KeyringKey;

class OFSecretStore {
public:
    virtual ~OFSecretStore() = default;
    virtual std::optional<std::string> find(const OFSecretKey& key) = 0;
    // False when it could not be stored (the value is then not kept).
    virtual bool add(const OFSecretKey& key, const std::string& value) = 0;
    virtual void remove(const OFSecretKey& key) = 0;

    // The process's store (see above); never null.
    static std::shared_ptr<OFSecretStore> platformStore();
    // A new Secret Service store on the session bus; null when no session
    // bus is set or the service does not answer.
    static std::shared_ptr<OFSecretStore> secretServiceStore();
};

class OFFileSecretStore : public OFSecretStore {
public:
    explicit OFFileSecretStore(std::string path);
    std::optional<std::string> find(const OFSecretKey& key) override;
    bool add(const OFSecretKey& key, const std::string& value) override;
    void remove(const OFSecretKey& key) override;
    const std::string& path() const { return m_path; }

    // $XDG_DATA_HOME/varnotrek/oauth-tokens (or the ~/.local/share form).
    static std::string defaultPath();

private:
    std::map<OFSecretKey, std::string> load() const;
    bool save(const std::map<OFSecretKey, std::string>& items) const;

    std::string m_path;
};
