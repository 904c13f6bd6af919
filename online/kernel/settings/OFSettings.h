#pragma once
// The online client's kernel settings: where the service's REST interface
// and presence server are, the product's key and secret, the social-network
// application key and callback URL, two debug overrides, plus six facts about
// the application and the machine that requests report.
//
// Built-in defaults, then the add-ons' defaults, then the settings file:
// "zaruzudiv_internal_settings.xml" in the main bundle, or the file named by
// VARNOTREK_ONLINE_SETTINGS when set (the test server writes one), read in
// <config><environment-release> with one element per key. A missing file,
// scope or element keeps the default; nothing is reported.
//
// "presence-port" defaults to the service's 61613 (a local server listens
// elsewhere). "server-url" and "presence-host" default to EMPTY: the service's real hosts
// are ours to supply, so without a settings file that gives them the client
// sends nothing. "product-key" and "product-secret" (the game's identity
// towards the service) default to the game's built-in values, kept here and
// nowhere else; VARNOTREK_PRODUCT_KEY and VARNOTREK_PRODUCT_SECRET replace
// them, and the file may too. Secrets are never logged.
//
// Singleton; main thread.
#include <map>
#include <memory>
#include <string>
#include <string_view>

class OFISerializer;

class OFSettings {
public:
    static constexpr const char* kFileName = "zaruzudiv_internal_settings";
    static constexpr const char* kProductKey = "product-key";
    static constexpr const char* kProductSecret = "product-secret";
    // The hosts the service's web pages link to: the application store, the
    // affiliate links (both open outside the dashboard) and the OAuth
    // redirect (asked for again, signed). Absent by default: such links are
    // then off-site pages like any other.
    static constexpr const char* kStoreHost = "store-host";
    static constexpr const char* kAffiliateHost = "affiliate-host";
    static constexpr const char* kOAuthRedirectHost = "oauth-redirect-host";
    // The presence server's port (a decimal text, 1 to 65535).
    static constexpr const char* kPresencePort = "presence-port";
    // The social network's hosts (base URLs, "https://host[:port]/") and its
    // cookie domain; empty by default, like "server-url": without a settings
    // file that names them the connector sends nothing.
    static constexpr const char* kFanbaseHostKeys[] = {"fanbase-rest-url", "fanbase-video-url",
                                                       "fanbase-web-url", "fanbase-cookie-domain"};

    // Builds a new instance and makes it the singleton (destroying any
    // previous one).
    static void Initialize();
    // Null before Initialize and after Shutdown.
    static OFSettings* Instance();
    static void Shutdown();

    // Null when absent.
    const std::string* getSetting(std::string_view key) const;
    std::string getSettingOr(std::string_view key, std::string fallback = {}) const;
    void setSetting(const std::string& key, std::string value);
    // Reads a text named `key` in the reader's current scope; stores it when
    // one was found.
    void loadSetting(OFISerializer& reader, const char* key);

    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }
    const std::string& bundleVersion() const { return m_bundleVersion; }
    const std::string& localeIdentifier() const { return m_localeIdentifier; }
    const std::string& deviceModel() const { return m_deviceModel; }
    const std::string& systemName() const { return m_systemName; }
    const std::string& systemVersion() const { return m_systemVersion; }

    // The product's key and secret as they stand: the settings' values when
    // an instance exists, else the defaults with the environment applied.
    static std::string productKey();
    static std::string productSecret();

private:
    OFSettings();
    void setDefaults();
    void discoverLocalConfiguration();
    void loadSettingsFile();

    std::map<std::string, std::string, std::less<>> m_settings;
    std::string m_bundleIdentifier;
    std::string m_bundleVersion;
    std::string m_localeIdentifier;
    std::string m_deviceModel;
    std::string m_systemName;
    std::string m_systemVersion;
};
