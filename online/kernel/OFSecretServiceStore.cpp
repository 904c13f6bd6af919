// The desktop's Secret Service as the token store (libsecret), chosen by
// OFSecretStore::platformStore() only when a session bus already runs.
#include <libsecret/secret.h>

#include <cstdlib>

#include "online/kernel/OFSecretStore.h"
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
bool failed(GError* error, const char* what, const OFSecretKey& key) {
    if (!error) return false;
    core::log("token store: %s of %s failed: %s", what, key.account.c_str(), error->message);
    g_error_free(error);
    return true;
}

class SecretServiceStore : public OFSecretStore {
public:
    std::optional<std::string> find(const OFSecretKey& key) override {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "domain",
                                                   key.securityDomain.c_str(), "server", key.server.c_str(),
                                                   "account", key.account.c_str(), nullptr);
        if (failed(error, "reading", key) || !value) return std::nullopt;
        std::string out(value);
        secret_password_free(value);
        return out;
    }
    bool add(const OFSecretKey& key, const std::string& value) override {
        GError* error = nullptr;
        const std::string label = "Varnotrek " + key.account;
        gboolean ok =
            secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                       nullptr, &error, "domain", key.securityDomain.c_str(), "server",
                                       key.server.c_str(), "account", key.account.c_str(), nullptr);
        return !failed(error, "storing", key) && ok;
    }
    void remove(const OFSecretKey& key) override {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "domain", key.securityDomain.c_str(), "server",
                                   key.server.c_str(), "account", key.account.c_str(), nullptr);
        failed(error, "removing", key);
    }
};

// True when the service answers a harmless lookup.
bool serviceAnswers() {
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "domain", "", "server", "",
                                               "account", "probe", nullptr);
    if (value) secret_password_free(value);
    if (!error) return true;
    g_error_free(error);
    return false;
}

}  // namespace

std::shared_ptr<OFSecretStore> OFSecretStore::platformStore() {
    static std::shared_ptr<OFSecretStore> store = []() -> std::shared_ptr<OFSecretStore> {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus && *bus && serviceAnswers()) return std::make_shared<SecretServiceStore>();
        return std::make_shared<OFFileSecretStore>(OFFileSecretStore::defaultPath());
    }();
    return store;
}
