// The desktop's keyring as the token store (desktop::Keyring, over the
// session bus), chosen by OFSecretStore::platformStore() only when a session
// bus already runs. The keyring never waits for a person: a locked item
// reads as absent, and while its default collection is locked a token is
// kept for this session only.
#include "online/kernel/keyring/OFSecretStore.h"
#include "platform/desktop/Keyring.h"

namespace {

class SecretServiceStore : public OFSecretStore {
public:
    explicit SecretServiceStore(std::unique_ptr<desktop::Keyring> keyring) : m_keyring(std::move(keyring)) {}

    std::optional<std::string> find(const OFSecretKey& key) override { return m_keyring->find(key); }
    bool add(const OFSecretKey& key, const std::string& value) override { return m_keyring->add(key, value); }
    void remove(const OFSecretKey& key) override { m_keyring->remove(key); }

private:
    std::unique_ptr<desktop::Keyring> m_keyring;
};

}  // namespace

std::shared_ptr<OFSecretStore> OFSecretStore::secretServiceStore() {
    std::unique_ptr<desktop::Keyring> keyring =
        desktop::Keyring::open("com.varnotrek.OAuthToken", "Varnotrek ");
    if (!keyring) return nullptr;
    return std::make_shared<SecretServiceStore>(std::move(keyring));
}

std::shared_ptr<OFSecretStore> OFSecretStore::platformStore() {
    static std::shared_ptr<OFSecretStore> store = []() -> std::shared_ptr<OFSecretStore> {
        if (std::shared_ptr<OFSecretStore> keyring = secretServiceStore()) return keyring;
        return std::make_shared<OFFileSecretStore>(OFFileSecretStore::defaultPath());
    }();
    return store;
}
