#pragma once
// User defaults: the application's small persistent key-value store, a
// property list (XML) in the XDG config folder:
// $XDG_CONFIG_HOME/varnotrek/UserDefaults.plist, or
// ~/.config/varnotrek/UserDefaults.plist when XDG_CONFIG_HOME is unset,
// empty or not absolute.
//
//   core::UserDefaults& d = core::UserDefaults::standard();
//   d.registerDefaults({{"PollingFrequency", "30"}});
//   int64_t s = d.integerForKey("PollingFrequency");   // 30 until set
//   d.setInteger("Launches", 3);
//   d.synchronize();                                    // durable from here on
//
// A value set is kept in memory at once; synchronize() writes the whole
// store through core::writeFileAtomically, so the file on disk is always a
// whole store (the old one or the new one, also when the process is killed
// mid-write). Nothing is written while nothing changed. Registered defaults
// are never written: they answer for keys the store does not hold.
//
// The file is at most kMaxFileBytes: synchronize() refuses to write a larger
// store (logged; the change stays for a later try), and a larger file is
// never parsed.
//
// Reading the file at start is tolerant: a missing file is an empty store; a
// file that is not a property-list dictionary, is larger than the cap, or
// holds what the writer could not write back (a text with a NUL character,
// a date out of the format's range) is logged, moved aside to
// "UserDefaults.plist.damaged-<unix seconds>" (nothing is deleted) and the
// store starts empty, so every later change can be saved; an unreadable
// file is logged and left in place, and the store starts empty and is not
// written over it until something is set.
//
// Conversions (as the registered defaults are often texts): integerForKey
// reads integers, reals (truncated; beyond the 64-bit range clamped to it,
// not a number 0), booleans (0/1) and texts with a leading number
// ("30" -> 30, clamped the same way); boolForKey reads booleans, numbers (non-zero) and
// texts ("YES", "true", "1" and other texts starting with Y, y, T, t or a
// non-zero digit); stringForKey reads texts and numbers.
//
// Thread safety: every member takes the store's lock; any thread.
//
// Lifetime: standard() makes the process's store on first use and it is never
// destroyed (resetStandard() aside), so it answers to the end of the process,
// also in the destructors of other statics at exit; nothing is written at
// exit (what was not synchronized is not kept, as before).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace core {

class UserDefaults {
public:
    static constexpr const char* kFileName = "UserDefaults.plist";
    // The largest file read or written.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

    // The process's store, read from defaultPath() on first use.
    static UserDefaults& standard();
    // Drops the process's store without writing it; the next standard()
    // reads the file again (tests: a new launch of the program).
    static void resetStandard();
    // The folder's file as described above.
    static std::string defaultPath();

    // A store over the file at `path` (read now; a missing folder is made
    // when the store is first written).
    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& path() const { return path_; }

    // Adds to the registered defaults (a key given again is replaced).
    void registerDefaults(const Value::Dictionary& defaults);

    // The stored value, else the registered default, else nothing.
    std::optional<Value> objectForKey(std::string_view key) const;
    bool hasStoredValue(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;
    std::optional<Value::Date> dateForKey(std::string_view key) const;

    // A null value removes the key. A date is kept as the file holds it
    // (core::withPropertyListDates: within its range, to the second), so
    // what was set reads back the same after a restart; a value the file
    // cannot hold at all (a text with a NUL character, containers nested
    // too deeply) is not set (logged; the key keeps its value). So a store
    // always saves, whatever the program set.
    void setObject(std::string_view key, Value value);
    void setString(std::string_view key, std::string value) { setObject(key, Value(std::move(value))); }
    void setInteger(std::string_view key, int64_t value) { setObject(key, Value(value)); }
    void setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
    void removeObject(std::string_view key) { setObject(key, Value()); }

    // Writes the store when it changed since the last write; false, with
    // the reason logged and in `error`, when the write fails (the store
    // stays changed, so the next call tries again).
    bool synchronize(Error* error = nullptr);
    // The stored pairs (registered defaults left out).
    Value::Dictionary storedValues() const;

private:
    void load();
    void keepDamagedFileAside(const std::string& reason);
    const Value* lookup(std::string_view key) const;  // under the lock

    std::string path_;
    mutable std::mutex mutex_;
    Value::Dictionary stored_;
    Value::Dictionary registered_;
    bool changed_ = false;
};

}  // namespace core
