// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/desktop/Keyring.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <utility>

#include "platform/core/Log.h"

namespace desktop {

// The service's proxy and the schema its items are kept under (the schema
// points into `name`, which lives as long as it).
struct Keyring::Service {
    // Takes over the caller's reference to the proxy, which the destructor releases.
    Service(SecretService* s, std::string schemaName, std::string prefix)
        : proxy(s), name(std::move(schemaName)), labelPrefix(std::move(prefix)) {
        schema.name = name.c_str();
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[2] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // A null name ends the attribute list.
        schema.attributes[3] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    }
    ~Service() { g_object_unref(proxy); }
    // A copy's schema would still point into the source's name, and the proxy would be released
    // twice.
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    SecretService* const proxy;
    const std::string name;
    const std::string labelPrefix;
    SecretSchema schema{};
};

namespace {

// Logs the failure's message (never a value) and frees it.
bool failed(GError* error, const char* what, const std::string& account) {
    if (!error) return false;
    core::log("token store: %s of %s failed: %s", what, account.c_str(), error->message);
    g_error_free(error);
    return true;
}

// The item's attributes (freed with g_hash_table_unref).
GHashTable* attributesOf(const KeyringKey& key) {
    // The table is made without free functions and only borrows the key's strings, so the key must
    // outlive it.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("domain"),
                        const_cast<char*>(key.securityDomain.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("server"), const_cast<char*>(key.server.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
    return attributes;
}

}  // namespace

std::unique_ptr<Keyring> Keyring::open(std::string schemaName, std::string labelPrefix) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty address counts as no bus, and returning here keeps libsecret from looking for one.
    if (!bus || !*bus) return nullptr;
    GError* error = nullptr;
    SecretService* proxy = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!proxy) {
        // No service is an ordinary outcome, so the error is freed without being logged.
        if (error) g_error_free(error);
        return nullptr;
    }
    return std::unique_ptr<Keyring>(
        new Keyring(std::make_unique<Service>(proxy, std::move(schemaName), std::move(labelPrefix))));
}

Keyring::Keyring(std::unique_ptr<Service> service) : m_service(std::move(service)) {}

// Defined here because destroying the unique_ptr needs the complete Service type.
Keyring::~Keyring() = default;

std::optional<std::string> Keyring::find(const KeyringKey& key) {
    // A value kept in memory wins over the keyring: add() puts one there only when it could not
    // use the keyring, so it is newer than any stored item.
    if (auto kept = m_sessionOnly.find(key); kept != m_sessionOnly.end()) return kept->second;
    GError* error = nullptr;
    GHashTable* attributes = attributesOf(key);
    // Locked items come back without their secret: absent, never a prompt.
    GList* items = secret_service_search_sync(m_service->proxy, &m_service->schema, attributes,
                                              SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
    g_hash_table_unref(attributes);
    std::optional<std::string> found;
    // Stops at the first item that yields text; an item without a secret, or whose secret is not
    // text, is passed over.
    for (GList* i = items; i && !found; i = i->next) {
        if (SecretValue* value = secret_item_get_secret(SECRET_ITEM(i->data))) {
            // The text belongs to the SecretValue, so it is copied into the string before the
            // value is released.
            found = secret_value_get_text(value) ? std::optional<std::string>(secret_value_get_text(value))
                                                 : std::nullopt;
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    // Checked only after the list is freed, so a failed search leaks nothing; the caller sees it
    // as an absent item.
    if (failed(error, "reading", key.account)) return std::nullopt;
    return found;
}

bool Keyring::add(const KeyringKey& key, const std::string& value) {
    // Asked on every call, so values go to the keyring again as soon as it is unlocked.
    if (!defaultCollectionUnlocked()) {
        if (!m_warned)
            core::log("token store: the keyring is locked or missing; tokens are kept for this session only");
        m_warned = true;
        m_sessionOnly[key] = value;
        // Counts as success because find() will return the value for as long as this object lives.
        return true;
    }
    // Must go before the store, or find() would keep answering with the older in-memory value. If
    // the store then fails, neither copy of the new value remains.
    m_sessionOnly.erase(key);
    GError* error = nullptr;
    // The label is only what a keyring manager displays; lookups go by the three attributes.
    const std::string label = m_service->labelPrefix + key.account;
    const gboolean ok =
        secret_password_store_sync(&m_service->schema, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   value.c_str(), nullptr, &error, "domain", key.securityDomain.c_str(),
                                   "server", key.server.c_str(), "account", key.account.c_str(), nullptr);
    // failed() comes first so that the error is logged and freed whatever `ok` says.
    return !failed(error, "storing", key.account) && ok;
}

void Keyring::remove(const KeyringKey& key) {
    // Both places are cleared, since an in-memory value can hide an older item still in the
    // keyring.
    m_sessionOnly.erase(key);
    GError* error = nullptr;
    secret_password_clear_sync(&m_service->schema, nullptr, &error, "domain", key.securityDomain.c_str(),
                               "server", key.server.c_str(), "account", key.account.c_str(), nullptr);
    // Finding nothing to remove sets no error, so only real failures are logged.
    failed(error, "removing", key.account);
}

// Whether the default collection exists and is unlocked (storing into a
// locked or missing one would ask for a password).
bool Keyring::defaultCollectionUnlocked() {
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        m_service->proxy, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // "the tokens" stands where an account name would, giving "opening the keyring of the tokens
    // failed: ...".
    if (failed(error, "opening the keyring", "the tokens")) return false;
    // A null collection without an error means that no default exists, which is treated like a
    // locked one. The flag is read before the reference is dropped.
    const bool unlocked = collection && !secret_collection_get_locked(collection);
    if (collection) g_object_unref(collection);
    return unlocked;
}

}  // namespace desktop
