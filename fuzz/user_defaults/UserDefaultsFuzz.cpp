// Arbitrary bytes as the user-defaults file: the store loads them (a damaged
// file is kept aside and the store starts empty), must then save (a store
// that loads always saves: the reader refuses what the writer refuses), and
// the saved file must load back to the same values: load → save → reload
// agrees. XML keeps dates to the second (a fraction is lost, before 2001
// rounding towards the epoch), so dates agree within a second.
// A disagreement, a failed save, a crash or a sanitizer report is a fault.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace {

bool same(const core::Value& a, const core::Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case core::Value::Type::Real:
            return a.asReal() == b.asReal() || (std::isnan(a.asReal()) && std::isnan(b.asReal()));
        case core::Value::Type::Date:
            return std::fabs(a.asDate().secondsSince1970 - b.asDate().secondsSince1970) < 1.0;
        case core::Value::Type::Array: {
            if (a.asArray().size() != b.asArray().size()) return false;
            for (size_t i = 0; i < a.asArray().size(); ++i)
                if (!same(a.asArray()[i], b.asArray()[i])) return false;
            return true;
        }
        case core::Value::Type::Dictionary: {
            const core::Value::Dictionary& x = a.asDictionary();
            const core::Value::Dictionary& y = b.asDictionary();
            if (x.size() != y.size()) return false;
            for (const auto& [key, value] : x) {
                const core::Value* other = y.find(key);
                if (!other || !same(value, *other)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

// A folder of this process for the store's files.
const std::string& folder() {
    static const std::string path = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "fuzz-user-defaults-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        return templ;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (core::setLogSink([](std::string_view) {}), true);  // damaged files are logged
    (void)quiet;
    const std::string path = folder() + "/UserDefaults.plist";
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    core::UserDefaults loaded(path);
    const core::Value::Dictionary values = loaded.storedValues();
    // A change and its undo make the store write itself whole.
    loaded.setBool("fuzz-marker", true);
    loaded.removeObject("fuzz-marker");
    if (!loaded.synchronize()) __builtin_trap();  // it loaded, so it must save
    const core::UserDefaults reloaded(path);
    if (!same(core::Value(values), core::Value(reloaded.storedValues()))) __builtin_trap();
    return 0;
}
