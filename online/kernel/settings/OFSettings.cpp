/*
 * Builds the client's settings as a map of text values filled in layers, each overwriting the one
 * before: built-in defaults with the environment applied, then the add-ons' defaults, then the
 * settings file. The whole sequence runs in the constructor, so an instance is complete once
 * Initialize returns. Facts about the application and machine are kept in separate fields that the
 * file does not touch. The product key and secret can also be asked for without an instance.
 */
#include "online/kernel/settings/OFSettings.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "online/kernel/serializer/OFXmlReader.h"
#include "online/kernel/settings/OFAddOns.h"
#include "platform/core/ReadFile.h"

namespace {

std::unique_ptr<OFSettings>& sharedSettings() {
    static std::unique_ptr<OFSettings> instance;
    return instance;
}

// The game's identity towards the service, in this one place.
constexpr const char* kBuiltInProductKey = "Qm4Lw8Zt2Hc7Rk5Vn3Xb1";
constexpr const char* kBuiltInProductSecret = "Pd9Nz0Bq0Uh4Gx0Yq6Bm4Ma4Fb4Ar9Hs8Bu6Yq5Wo";
constexpr const char* kFanbaseApplicationKey = "5c1e9a07b3d24f68e0a1c7b94d2f6e38";

// A variable that is set but empty counts as unset and gives the fallback.
std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// "en_US" from LANG-style "en_US.UTF-8"; "en_US" when unset or "C"/"POSIX".
std::string localeFromEnvironment() {
    std::string lang = environment("LC_ALL", "");
    if (lang.empty()) lang = environment("LANG", "");
    // Drops the encoding and modifier: "de_DE@euro" gives "de_DE", and "C.UTF-8" gives "C", which
    // then becomes "en_US". Without either mark, find_first_of returns npos and the whole text is
    // kept.
    lang = lang.substr(0, lang.find_first_of(".@"));
    if (lang.empty() || lang == "C" || lang == "POSIX") return "en_US";
    return lang;
}

}  // namespace

void OFSettings::Initialize() {
    // The old instance goes first, so Instance() is null while the new one is being constructed.
    // Add-ons called from the constructor must therefore use the settings reference they are
    // handed.
    sharedSettings().reset();
    sharedSettings().reset(new OFSettings);
}

OFSettings* OFSettings::Instance() {
    return sharedSettings().get();
}

void OFSettings::Shutdown() {
    sharedSettings().reset();
}

// The order of these calls is the precedence. The file is loaded last, so a product key in it wins
// over one from the environment, which in turn wins over the built-in one.
OFSettings::OFSettings() {
    setDefaults();
    OFAddOns::setDefaultAddOnSettings(*this);
    discoverLocalConfiguration();
    loadSettingsFile();
}

void OFSettings::setDefaults() {
    m_settings["server-url"] = "";
    m_settings["presence-host"] = "";
    m_settings[kPresencePort] = "61613";
    m_settings["fanbase-application-key"] = kFanbaseApplicationKey;
    m_settings["fanbase-callback-url"] = "";
    for (const char* key : kFanbaseHostKeys) m_settings[key] = "";
    m_settings[kProductKey] = environment("VARNOTREK_PRODUCT_KEY", kBuiltInProductKey);
    m_settings[kProductSecret] = environment("VARNOTREK_PRODUCT_SECRET", kBuiltInProductSecret);
}

void OFSettings::discoverLocalConfiguration() {
    m_bundleIdentifier = "com.varnotrek.game";
    m_bundleVersion = "1.0";
    m_localeIdentifier = localeFromEnvironment();
    m_deviceModel = "PC";
    utsname names{};
    // If uname fails, the system name and version stay empty.
    if (uname(&names) == 0) {
        m_systemName = names.sysname;
        m_systemVersion = names.release;
    }
}

void OFSettings::loadSettingsFile() {
    OFPointer<OFXmlReader> reader;
    const std::string path = environment("VARNOTREK_ONLINE_SETTINGS", "");
    if (!path.empty()) {
        std::optional<std::string> bytes = core::readFile(path, kMaxXmlReaderFileBytes);
        // A file named by the variable but not readable leaves the defaults standing; the bundled
        // file is not tried in its place.
        if (!bytes) return;
        reader = OFXmlReader::readerWithData(*bytes);
    } else {
        reader = OFPointer<OFXmlReader>(new OFXmlReader(kFileName));
    }
    // The scopes nest in this order and are destroyed in reverse at the end of the function. The
    // reader is declared above them so that it outlives both, and the add-ons are called while
    // both are still open.
    OFISerializer::Scope config(reader.get(), "config");
    OFISerializer::Scope release(reader.get(), "environment-release");
    for (const char* key : {"server-url", "presence-host", kPresencePort, "fanbase-callback-url",
                            "fanbase-application-key", "debug-override-key", "debug-override-secret",
                            kProductKey, kProductSecret, kStoreHost, kAffiliateHost, kOAuthRedirectHost})
        loadSetting(*reader, key);
    for (const char* key : kFanbaseHostKeys) loadSetting(*reader, key);
    OFAddOns::loadAddOnSettings(*this, *reader);
}

const std::string* OFSettings::getSetting(std::string_view key) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = m_settings.find(key);
    return it == m_settings.end() ? nullptr : &it->second;
}

std::string OFSettings::getSettingOr(std::string_view key, std::string fallback) const {
    const std::string* value = getSetting(key);
    return value ? *value : std::move(fallback);
}

void OFSettings::setSetting(const std::string& key, std::string value) {
    m_settings[key] = std::move(value);
}

void OFSettings::loadSetting(OFISerializer& reader, const char* key) {
    OFText value;
    reader.io(key, value);
    // Only a value that was found is stored, so a missing element keeps what an earlier layer set,
    // and a key with no default stays absent from the map.
    if (value) m_settings[key] = std::move(*value);
}

// Asks the instance first, because the file or a setSetting call may have replaced the key; the
// environment is consulted directly only when there is no instance.
std::string OFSettings::productKey() {
    if (OFSettings* s = Instance()) return s->getSettingOr(kProductKey);
    return environment("VARNOTREK_PRODUCT_KEY", kBuiltInProductKey);
}

std::string OFSettings::productSecret() {
    if (OFSettings* s = Instance()) return s->getSettingOr(kProductSecret);
    return environment("VARNOTREK_PRODUCT_SECRET", kBuiltInProductSecret);
}
