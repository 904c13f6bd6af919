#pragma once
// The translations of the application's strings from the social network:
// the locale map (device locale → the network's locale code), fetched from
// the web host asynchronously with a time-out, then the strings of one
// locale through the REST method "fanbase.intl.getTranslations", answered
// by native string and description.
//
// Misuse raises core::Exception: "NoLocaleException" for a locale that is
// empty or not in the map (no request is sent), "TranslationsNotLoadedException"
// for a look-up before the strings arrived, "NilArgumentException" for an
// empty native string or comment in stringWithString.
//
// Ownership: the loader keeps its session and its request while loading;
// delegates are not owned (a delegate that goes away first calls
// setDelegate(nullptr)).
//
// Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "online/fanbase/FBRequest.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class FBSession;

namespace core {
class Timer;
}

class FBTranslationsLoaderDelegate {
public:
    virtual void translationsDidLoad() {}
    virtual void translationsDidFailWithError(const core::Error&) {}

protected:
    ~FBTranslationsLoaderDelegate() = default;
};

class FBTranslationsLoader : public core::Object, private FBRequestDelegate {
public:
    enum class Status { NotLoaded, Loading, Loaded };
    static constexpr double kLocaleMapTimeoutSeconds = 10;
    static constexpr const char* kLocaleMapPath = "translations/AppleToFbLocales.plist";

    static core::Ref<FBTranslationsLoader> loaderWithSession(FBSession* session);

    // Fetches the locale map; `done` is called once on the main loop, with
    // null on success. A map that does not arrive within `timeoutSeconds`
    // fails with kUrlErrorTimedOut; the loader stays usable (and empty).
    void loadLocaleMap(std::function<void(const core::Error*)> done,
                       double timeoutSeconds = kLocaleMapTimeoutSeconds);
    bool localeMapLoaded() const { return m_localeMapLoaded; }
    bool supportsLocale(const std::string& identifier) const;
    // The network's code for a device locale; nothing when unknown.
    std::optional<std::string> getFbtLocaleFor(const std::string& identifier) const;

    // Loads for the device's locale (OFSettings' locale identifier).
    void loadTranslations(FBTranslationsLoaderDelegate* delegate);
    void loadTranslationsForLocale(const std::string& identifier, FBTranslationsLoaderDelegate* delegate);
    void setDelegate(FBTranslationsLoaderDelegate* delegate) { m_delegate = delegate; }
    Status status() const { return m_status; }

    // The translation, or the native string itself when there is none.
    std::string getTranslationFor(const std::string& native, const std::string& description) const;
    std::string stringWithString(const std::string& native, const std::string& comment) const;
    // "<native> <description>".
    static std::string getKeyForNativeString(const std::string& native, const std::string& description);
    // Drops the loaded strings (a new load brings them back).
    void releaseTranslations();

protected:
    FBTranslationsLoader() = default;
    ~FBTranslationsLoader() override;

private:
    void requestDidLoad(FBRequest*, const core::Value& result) override;
    void requestDidFailWithError(FBRequest*, const core::Error& error) override;

    core::Ref<FBSession> m_session;
    core::Ref<FBRequest> m_request;
    core::Ref<net::UrlConnection> m_mapConnection;
    FBTranslationsLoaderDelegate* m_delegate = nullptr;
    std::map<std::string, std::string> m_translations;
    std::map<std::string, std::string> m_localeMap;  // device locale → the network's code
    bool m_localeMapLoaded = false;
    Status m_status = Status::NotLoaded;
};
