// The desktop's Secret Service as the token store (libsecret), chosen by
// OFSecretStore::platformStore() only when a session bus already runs.
//
// Nothing here may wait for a person: items are searched without unlocking
// (a locked item reads as absent), and a token is stored in the keyring
// only while its default collection is unlocked. Otherwise it is kept in
// memory for this session and the keyring is left alone (no prompt).
#include <libsecret/secret.h>

#include <cstdlib>
#include <map>

#include "online/kernel/keyring/OFSecretStore.h"
#include "platform/core/Log.h"

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {"com.varnotrek.OAuthToken",
                                   SECRET_SCHEMA_NONE,
                                   {{"domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Logs the failure's message (never a value) and frees it.
bool failed(GError* error, const char* what, const std::string& account) {
    if (!error) return false;
    core::log("token store: %s of %s failed: %s", what, account.c_str(), error->message);
    g_error_free(error);
    return true;
}

// The item's attributes (freed with g_hash_table_unref).
GHashTable* attributesOf(const OFSecretKey& key) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("domain"),
                        const_cast<char*>(key.securityDomain.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("server"), const_cast<char*>(key.server.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
    return attributes;
}

class SecretServiceStore : public OFSecretStore {
public:
    explicit SecretServiceStore(SecretService* service) : m_service(service) {}
    ~SecretServiceStore() override { g_object_unref(m_service); }

    std::optional<std::string> find(const OFSecretKey& key) override {
        if (auto kept = m_sessionOnly.find(key); kept != m_sessionOnly.end()) return kept->second;
        GError* error = nullptr;
        GHashTable* attributes = attributesOf(key);
        // Locked items come back without their secret: absent, never a prompt.
        GList* items = secret_service_search_sync(m_service, schema(), attributes, SECRET_SEARCH_LOAD_SECRETS,
                                                  nullptr, &error);
        g_hash_table_unref(attributes);
        std::optional<std::string> found;
        for (GList* i = items; i && !found; i = i->next) {
            if (SecretValue* value = secret_item_get_secret(SECRET_ITEM(i->data))) {
                found = secret_value_get_text(value)
                            ? std::optional<std::string>(secret_value_get_text(value))
                            : std::nullopt;
                secret_value_unref(value);
            }
        }
        g_list_free_full(items, g_object_unref);
        if (failed(error, "reading", key.account)) return std::nullopt;
        return found;
    }

    bool add(const OFSecretKey& key, const std::string& value) override {
        if (!defaultCollectionUnlocked()) {
            if (!m_warned)
                core::log(
                    "token store: the keyring is locked or missing; tokens are kept for this session only");
            m_warned = true;
            m_sessionOnly[key] = value;
            return true;
        }
        m_sessionOnly.erase(key);
        GError* error = nullptr;
        const std::string label = "Varnotrek " + key.account;
        const gboolean ok =
            secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                       nullptr, &error, "domain", key.securityDomain.c_str(), "server",
                                       key.server.c_str(), "account", key.account.c_str(), nullptr);
        return !failed(error, "storing", key.account) && ok;
    }

    void remove(const OFSecretKey& key) override {
        m_sessionOnly.erase(key);
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "domain", key.securityDomain.c_str(), "server",
                                   key.server.c_str(), "account", key.account.c_str(), nullptr);
        failed(error, "removing", key.account);
    }

private:
    // Whether the default collection exists and is unlocked (storing into a
    // locked or missing one would ask for a password).
    bool defaultCollectionUnlocked() {
        GError* error = nullptr;
        SecretCollection* collection = secret_collection_for_alias_sync(
            m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
        if (failed(error, "opening the keyring", "the tokens")) return false;
        const bool unlocked = collection && !secret_collection_get_locked(collection);
        if (collection) g_object_unref(collection);
        return unlocked;
    }

    SecretService* m_service;
    std::map<OFSecretKey, std::string> m_sessionOnly;
    bool m_warned = false;
};

}  // namespace

std::shared_ptr<OFSecretStore> OFSecretStore::secretServiceStore() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        if (error) g_error_free(error);
        return nullptr;
    }
    return std::make_shared<SecretServiceStore>(service);
}

std::shared_ptr<OFSecretStore> OFSecretStore::platformStore() {
    static std::shared_ptr<OFSecretStore> store = []() -> std::shared_ptr<OFSecretStore> {
        if (std::shared_ptr<OFSecretStore> keyring = secretServiceStore()) return keyring;
        return std::make_shared<OFFileSecretStore>(OFFileSecretStore::defaultPath());
    }();
    return store;
}
