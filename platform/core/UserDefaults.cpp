#include "platform/core/UserDefaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/core/LeadingNumber.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

namespace core {

namespace {

std::mutex gStandardMutex;
std::unique_ptr<UserDefaults> gStandard;

std::string configFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/varnotrek";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/varnotrek";
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string numberText(const Value& v) {
    if (const int64_t* i = v.getInteger()) return std::to_string(*i);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, *v.getReal()).ptr;  // shortest exact form
    return std::string(buffer, end);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    std::lock_guard<std::mutex> g(gStandardMutex);
    if (!gStandard) gStandard = std::make_unique<UserDefaults>(defaultPath());
    return *gStandard;
}

void UserDefaults::resetStandard() {
    std::lock_guard<std::mutex> g(gStandardMutex);
    gStandard.reset();
}

std::string UserDefaults::defaultPath() {
    return configFolder() + "/" + kFileName;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    load();
}

void UserDefaults::load() {
    if (!fileExists(path_)) return;
    Error error;
    std::optional<Value> read = readPropertyListFile(path_, &error);
    if (read && read->isDictionary()) {
        stored_ = std::move(*read->getDictionary());
        return;
    }
    if (!read && error.code == kPropertyListFileError) {
        // Unreadable (permissions, a folder, too large): left where it is.
        log("User defaults: %s cannot be read (%s); starting from the defaults", path_.c_str(),
            error.message.c_str());
        return;
    }
    const std::string reason = read ? "not a dictionary" : error.message;
    // A name not yet taken, so an earlier damaged file is never replaced.
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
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
    return std::nullopt;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v) return 0;
    if (const int64_t* i = v->getInteger()) return *i;
    if (const double* d = v->getReal()) return std::isfinite(*d) ? static_cast<int64_t>(*d) : 0;
    if (const bool* b = v->getBool()) return *b ? 1 : 0;
    if (const CompactString* s = v->getString()) return integerValue(s->view());
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard<std::mutex> g(mutex_);
    const Value* v = lookup(key);
    if (!v) return 0;
    if (const double* d = v->getReal()) return *d;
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
    std::lock_guard<std::mutex> g(mutex_);
    if (value.isNull()) {
        changed_ = stored_.erase(key) || changed_;
        return;
    }
    if (const Value* old = stored_.find(key); old && *old == value && old->type() == value.type()) return;
    stored_.set(CompactString(key), std::move(value));
    changed_ = true;
}

bool UserDefaults::synchronize(Error* error) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!changed_) return true;
    const std::string folder = path_.substr(0, path_.rfind('/'));
    if (!folder.empty() && folder != path_) {
        // Made on first write, private to the user like the rest of the config.
        for (size_t i = 1; i <= folder.size(); ++i) {
            if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
        }
    }
    Error e;
    if (!writePropertyListFile(Value(stored_), path_, PropertyListFormat::XML, &e)) {
        log("User defaults: %s cannot be written (%s)", path_.c_str(), e.message.c_str());
        if (error) *error = e;
        return false;
    }
    changed_ = false;
    return true;
}

Value::Dictionary UserDefaults::storedValues() const {
    std::lock_guard<std::mutex> g(mutex_);
    return stored_;
}

}  // namespace core
