/*
 * Fetches and holds two tables, and answers string look-ups from the second. loadLocaleMap() has
 * to succeed first, because loadTranslationsForLocale() turns the device's locale into the
 * network's code through that map and throws when it has no entry. The reply to the REST request
 * then replaces the translation table and moves the status to Loaded, the one state in which
 * look-ups are answered. The two fetches report differently: the map through a callback, the
 * strings through the delegate.
 */
#include "online/fanbase/FBTranslationsLoader.h"

#include "online/fanbase/FBSession.h"
#include "online/fanbase/FBUrls.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Timer.h"

namespace {

// The largest locale map accepted (it is a short list).
constexpr size_t kMaxLocaleMapBytes = size_t{256} << 10;

// Gives null when the value is not a dictionary or lacks the name. Together with textOf(), which
// turns null or a non-string into empty text, it lets replies be read without checking their shape
// at each level.
const core::Value* member(const core::Value& v, const char* name) {
    const core::Value::Dictionary* d = v.getDictionary();
    return d ? d->find(name) : nullptr;
}

std::string textOf(const core::Value* v) {
    return v && v->isString() ? std::string(v->asString().view()) : std::string();
}

}  // namespace

core::Ref<FBTranslationsLoader> FBTranslationsLoader::loaderWithSession(FBSession* session) {
    // The other methods use m_session without a null test, so no loader is made without a session.
    if (!session) return nullptr;
    core::Ref<FBTranslationsLoader> loader(new FBTranslationsLoader);
    loader->m_session = core::keepAlive(session);
    return loader;
}

FBTranslationsLoader::~FBTranslationsLoader() {
    if (m_request) {
        // Detached before the cancel, so that the request cannot call back into a loader that is
        // being destroyed.
        m_request->setDelegate(nullptr);
        m_request->cancel();
    }
    if (m_mapConnection) m_mapConnection->cancel();
}

// --- the locale map ----------------------------------------------------------------

void FBTranslationsLoader::loadLocaleMap(std::function<void(const core::Error*)> done,
                                         double timeoutSeconds) {
    // Reports through a zero-delay timer, so that done runs after loadLocaleMap() has returned and
    // not inside it. The timer holds copies of done and the error and does not need the loader.
    auto fail = [done](core::Error error) {
        core::Timer::scheduledTimer(
            0, [done, error](core::Timer*) { done(&error); }, false);
    };
    const std::string url = m_session->hosts().webPage(kLocaleMapPath);
    if (!FBIsAllowedUrl(url)) {
        fail(core::Error{net::kUrlErrorDomain, net::kUrlErrorUnsupportedURL,
                         "the locale map needs an https web host"});
        return;
    }
    net::UrlRequest request;
    request.url = url;
    request.timeoutInterval = timeoutSeconds;
    request.totalTimeout = timeoutSeconds;
    request.maxBodyBytes = kMaxLocaleMapBytes;
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    // A strong reference in the callback would keep the loader alive until the fetch ended. With a
    // weak one the loader can go earlier; its answer is then dropped and done is not called.
    core::Weak<FBTranslationsLoader> weak(this);
    m_mapConnection = net::UrlConnection::sendAsynchronousRequest(
        request, [weak, done](const net::UrlResponse* response, std::string body, const core::Error* error) {
            core::Ref<FBTranslationsLoader> self = weak.lock();
            if (!self) return;
            // Cleared before done is called, since done may start another fetch whose connection
            // must not be wiped afterwards.
            self->m_mapConnection = nullptr;
            if (error) return done(error);
            if (response->statusCode != 200) {
                const core::Error status{
                    net::kUrlErrorDomain, net::kUrlErrorResourceUnavailable,
                    "the locale map answered HTTP " + std::to_string(response->statusCode)};
                return done(&status);
            }
            core::Error parseError;
            std::optional<core::Value> map = core::readPropertyList(body, &parseError);
            const core::Value::Dictionary* devices = map ? map->getDictionary() : nullptr;
            if (!devices) {
                const core::Error bad{kFBXmlErrorDomain, 1, "the locale map is not a dictionary"};
                // Two cases end here: text that could not be parsed passes on the parser's error,
                // while a valid list of another type, such as an array, gets the error made above.
                return done(map ? &bad : &parseError);
            }
            // Emptied once the new map has proved readable, so a failed fetch leaves an earlier
            // map in use.
            self->m_localeMap.clear();
            for (const auto& [device, entry] : *devices) {
                const std::string code = textOf(member(entry, "fbtLocale"));
                // Entries without a code are left out, so an identifier found in the map has a
                // code that can be sent.
                if (!code.empty()) self->m_localeMap[std::string(device.view())] = code;
            }
            self->m_localeMapLoaded = true;
            done(nullptr);
        });
    if (!m_mapConnection)
        fail(core::Error{net::kUrlErrorDomain, net::kUrlErrorBadURL, "not a valid address: " + url});
}

bool FBTranslationsLoader::supportsLocale(const std::string& identifier) const {
    return !identifier.empty() && m_localeMap.contains(identifier);
}

std::optional<std::string> FBTranslationsLoader::getFbtLocaleFor(const std::string& identifier) const {
    auto it = m_localeMap.find(identifier);
    if (it == m_localeMap.end()) return std::nullopt;
    return it->second;
}

// --- loading -----------------------------------------------------------------------

void FBTranslationsLoader::loadTranslations(FBTranslationsLoaderDelegate* delegate) {
    const OFSettings* settings = OFSettings::Instance();
    // Without settings the identifier is empty, which ends in NoLocaleException.
    loadTranslationsForLocale(settings ? settings->localeIdentifier() : std::string(), delegate);
}

void FBTranslationsLoader::loadTranslationsForLocale(const std::string& identifier,
                                                     FBTranslationsLoaderDelegate* delegate) {
    // Checked before anything changes: when this throws, a load already running and its delegate
    // stay as they were.
    if (!supportsLocale(identifier))
        throw core::Exception("NoLocaleException",
                              "Locale was empty string, nil, not recognized, or could not be detected.");
    m_delegate = delegate;
    m_status = Status::Loading;
    // A new load replaces the running one. The old request is detached first, so its late answer
    // cannot fill the table with strings of the previous locale.
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->cancel();
    }
    m_request = FBRequest::requestWithSession(m_session.get(), this);
    // The code has a value here because supportsLocale() found the identifier above. Look-ups
    // throw until the reply arrives, even if an earlier table is still held.
    m_request->call("fanbase.intl.getTranslations", {{"locale", *getFbtLocaleFor(identifier)}});
}

void FBTranslationsLoader::requestDidLoad(FBRequest*, const core::Value& result) {
    // The delegate may let go of the loader's last reference while it is being told.
    const auto self = core::keepAlive(this);
    m_request = nullptr;
    std::map<std::string, std::string> table;
    const core::Value::Array* reply = result.getArray();
    // The expected reply is an array whose first element holds "strings"; each of these has a
    // "native_string" and a list of "translations" with "description" and "translation". Any other
    // shape gives an empty table that still counts as loaded, and look-ups then return the native
    // strings.
    const core::Value* strings = reply && !reply->empty() ? member(reply->front(), "strings") : nullptr;
    if (strings && strings->isArray()) {
        for (const core::Value& entry : *strings->getArray()) {
            const std::string native = textOf(member(entry, "native_string"));
            const core::Value* translations = member(entry, "translations");
            if (!translations || !translations->isArray()) continue;
            // Example: native "Play" with description "button" and translation "Jouer" is stored
            // as "Play button" → "Jouer". If a key occurs twice, the later entry wins.
            for (const core::Value& t : *translations->getArray())
                table[getKeyForNativeString(native, textOf(member(t, "description")))] =
                    textOf(member(t, "translation"));
        }
    }
    m_translations = std::move(table);
    // Set before the delegate is told, so that it can look strings up from inside
    // translationsDidLoad().
    m_status = Status::Loaded;
    if (m_delegate) m_delegate->translationsDidLoad();
}

void FBTranslationsLoader::requestDidFailWithError(FBRequest*, const core::Error& error) {
    const auto self = core::keepAlive(this);
    // Request and status are reset first, so the delegate may start a new load from its error
    // call.
    m_request = nullptr;
    m_status = Status::NotLoaded;
    if (m_delegate) m_delegate->translationsDidFailWithError(error);
}

// --- look-ups ------------------------------------------------------------------------

std::string FBTranslationsLoader::getKeyForNativeString(const std::string& native,
                                                        const std::string& description) {
    return native + " " + description;
}

std::string FBTranslationsLoader::getTranslationFor(const std::string& native,
                                                    const std::string& description) const {
    if (m_status != Status::Loaded)
        throw core::Exception("TranslationsNotLoadedException",
                              "Translations have not been loaded yet. See      loadTranslations:, "
                              "loadTranslationsForLocale:, and your      FBTranslationsLoaderDelegate "
                              "implementation.");
    auto it = m_translations.find(getKeyForNativeString(native, description));
    return it == m_translations.end() ? native : it->second;
}

std::string FBTranslationsLoader::stringWithString(const std::string& native,
                                                   const std::string& comment) const {
    if (native.empty() || comment.empty())
        throw core::Exception("NilArgumentException", "Key or comment was null.");
    return getTranslationFor(native, comment);
}

void FBTranslationsLoader::releaseTranslations() {
    m_translations.clear();
    // A load in progress keeps its status, and its reply will fill the table again.
    if (m_status == Status::Loaded) m_status = Status::NotLoaded;
}
