/*
 * Keeps a small key-value store in memory and on disk as an XML property list. The constructor
 * loads the file into stored_; the getters look there first, then in registered_, and convert what
 * they find. setObject() changes stored_ and marks changed_, and synchronize() writes the whole of
 * stored_ when that mark is set. mutex_ guards both dictionaries and the mark, and a separate
 * mutex guards the process-wide instance.
 */
#include "platform/core/UserDefaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/core/Documents.h"
#include "platform/core/Format.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/ReadFile.h"
#include "platform/core/UserFolders.h"

namespace core {

namespace {

// The process's store, made on first use and never destroyed (see UserDefaults.h).
struct StandardDefaultsSlot {
    std::mutex mutex;
    std::unique_ptr<UserDefaults> store;
};
StandardDefaultsSlot& standardSlot() {
    static auto* slot = new StandardDefaultsSlot;
    return *slot;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// v must hold an integer or a real: the real is read without a check.
std::string numberText(const Value& v) {
    if (const int64_t* i = v.getInteger()) return std::to_string(*i);
    char buffer[64];
    // to_chars writes no closing NUL, so the text ends at the returned pointer; a shortest double
    // needs at most 24 characters.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, *v.getReal()).ptr;  // shortest exact form
    return std::string(buffer, end);
}

// A real as an integer: truncated, clamped to the 64-bit range, 0 when not a number.
int64_t clampedInteger(double d) {
    if (std::isnan(d)) return 0;
    // Casting a double outside the range is undefined, so the limits are tested first. 2^63 is
    // exact as a double while INT64_MAX is not, hence >=. So 2.9 gives 2, -2.9 gives -2 and 1e300
    // gives INT64_MAX.
    if (d >= 0x1p63) return INT64_MAX;
    if (d <= -0x1p63) return INT64_MIN;
    return static_cast<int64_t>(d);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    StandardDefaultsSlot& slot = standardSlot();
    std::lock_guard<std::mutex> g(slot.mutex);
    // Loaded under the lock, so threads that arrive together share one store and the file is read
    // once.
    if (!slot.store) slot.store = std::make_unique<UserDefaults>(defaultPath());
    return *slot.store;
}

void UserDefaults::resetStandard() {
    StandardDefaultsSlot& slot = standardSlot();
    std::lock_guard<std::mutex> g(slot.mutex);
    // References returned by earlier standard() calls end here.
    slot.store.reset();
}

std::string UserDefaults::defaultPath() {
    return gameConfigFolder() + "/" + kFileName;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    load();
}

void UserDefaults::load() {
    Error error;
    std::optional<std::string> bytes = readFile(path_, kMaxFileBytes, &error);
    if (!bytes && error.code == kFileNotFound) return;
    if (!bytes && error.code != kFileTooLarge) {
        // Unreadable (permissions, a folder): left where it is.
        log("User defaults: %s cannot be read (%s); starting from the defaults", path_.c_str(),
            error.message.c_str());
        return;
    }
    if (!bytes) return keepDamagedFileAside(format("larger than %zu bytes", kMaxFileBytes));
    std::optional<Value> read = readPropertyList(*bytes, &error);
    if (!read) return keepDamagedFileAside(error.message);
    // Points into read, so read stays whole for the trial write and the dictionary is moved out
    // last.
    Value::Dictionary* dictionary = read->getDictionary();
    if (!dictionary) return keepDamagedFileAside("not a dictionary");
    // What the writer would refuse is refused here: a store that loads must
    // save again, or every later change would be lost.
    std::string written;
    if (!writePropertyList(*read, PropertyListFormat::XML, &written, &error))
        return keepDamagedFileAside(error.message);
    // A file under the cap can grow when written out again, and synchronize() would then refuse
    // it.
    if (written.size() > kMaxFileBytes)
        return keepDamagedFileAside(format("larger than %zu bytes once written", kMaxFileBytes));
    // changed_ stays false: what was just loaded needs no write.
    stored_ = std::move(*dictionary);
}

void UserDefaults::keepDamagedFileAside(const std::string& reason) {
    // A name not yet taken, so an earlier damaged file is never replaced.
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    // Tries base, then base~1, base~2 and so on, for files set aside within the same second.
    for (int n = 1; fileExists(aside); ++n) aside = base + "~" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        log("User defaults: %s is damaged (%s); kept as %s, starting from the defaults", path_.c_str(),
            reason.c_str(), aside.c_str());
    } else {
        log("User defaults: %s is damaged (%s) and cannot be moved aside (%s); starting from the defaults",
            path_.c_str(), reason.c_str(), std::strerror(errno));
    }
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& [key, value] : defaults) registered_.set(key, value);
}

// The pointer leads into one of the dictionaries, so callers copy from it before they release the
// lock. A stored value hides the registered one even when a getter cannot convert it: with a
// stored dictionary, integerForKey() returns 0 and not the registered number.
const Value* UserDefaults::lookup(std::string_view key) const {
    if (const Value* v = stored_.find(key)) return v;
    return registered_.find(key);
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    return v ? std::optional<Value>(*v) : std::nullopt;
}

bool UserDefaults::hasStoredValue(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    return stored_.contains(key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v) return std::nullopt;
    if (const CompactString* s = v->getString()) return s->str();
    if (v->isInteger() || v->isReal()) return numberText(*v);
    // A boolean gives no text, unlike in the number getters, which read it as 0 or 1.
    return std::nullopt;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v) return 0;
    if (const int64_t* i = v->getInteger()) return *i;
    if (const double* d = v->getReal()) return clampedInteger(*d);
    if (const bool* b = v->getBool()) return *b ? 1 : 0;
    if (const CompactString* s = v->getString()) return integerValue(s->view());
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v) return 0;
    if (const double* d = v->getReal()) return *d;
    // Beyond 2^53 this can round: 9007199254740993 becomes 9007199254740992.
    if (const int64_t* i = v->getInteger()) return static_cast<double>(*i);
    if (const bool* b = v->getBool()) return *b ? 1 : 0;
    if (const CompactString* s = v->getString()) return doubleValue(s->view());
    return 0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v) return false;
    if (const bool* b = v->getBool()) return *b;
    if (const int64_t* i = v->getInteger()) return *i != 0;
    if (const double* d = v->getReal()) return *d != 0;
    if (const CompactString* s = v->getString()) return boolValue(s->view());
    return false;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v || !v->isDictionary()) return std::nullopt;
    return *v->getDictionary();
}

std::optional<Value::Date> UserDefaults::dateForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v || !v->getDate()) return std::nullopt;
    return *v->getDate();
}

void UserDefaults::setObject(std::string_view key, Value value) {
    if (!value.isNull()) {
        // Done before the comparison below, so setting the same date again is no change although
        // the stored copy has lost its fraction of a second.
        value = withPropertyListDates(std::move(value), PropertyListFormat::XML);
        Error error;
        std::string written;
        if (!writePropertyList(value, PropertyListFormat::Binary, &written, &error)) {
            log("User defaults: %.*s is not set (%s)", static_cast<int>(key.size()), key.data(),
                error.message.c_str());
            return;
        }
    }
    std::lock_guard<std::mutex> g(mutex_);
    if (value.isNull()) {
        // erase() stands first so that it runs even when changed_ is already true.
        changed_ = stored_.erase(key) || changed_;
        return;
    }
    // Types are compared as well, so a value that compares equal but has another type is still
    // stored. Returning here leaves changed_ alone and spares a write.
    if (const Value* old = stored_.find(key); old && *old == value && old->type() == value.type()) return;
    stored_.set(CompactString(key), std::move(value));
    changed_ = true;
}

bool UserDefaults::synchronize(Error* error) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!changed_) return true;
    const std::string folder = path_.substr(0, path_.rfind('/'));
    // A path without a slash makes folder equal to path_ (substr up to npos), and a file in the
    // root gives an empty folder; neither needs a folder made.
    if (!folder.empty() && folder != path_) {
        // Made on first write, private to the user like the rest of the config.
        for (size_t i = 1; i <= folder.size(); ++i) {
            // For "/a/b", i = 2 makes /a and i = 4 makes /a/b. Results are ignored because mkdir
            // fails on folders that exist; a real failure shows in the write below.
            if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
        }
    }
    auto fail = [&](Error e) {
        log("User defaults: %s cannot be written (%s)", path_.c_str(), e.message.c_str());
        if (error) *error = std::move(e);
        return false;
    };
    Error e;
    std::string bytes;
    if (!writePropertyList(Value(stored_), PropertyListFormat::XML, &bytes, &e)) return fail(e);
    if (bytes.size() > kMaxFileBytes)
        return fail(Error{kPropertyListErrorDomain, kPropertyListUnsupported,
                          format("the store would be larger than %zu bytes", kMaxFileBytes)});
    std::string reason;
    if (!writeFileAtomically(path_, std::vector<uint8_t>(bytes.begin(), bytes.end()), &reason))
        return fail(Error{kPropertyListErrorDomain, kPropertyListFileError, reason});
    changed_ = false;
    return true;
}

Value::Dictionary UserDefaults::storedValues() const {
    std::lock_guard<std::mutex> g(mutex_);
    return stored_;
}

}  // namespace core
