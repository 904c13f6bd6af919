#pragma once
// The resource bundle: a folder of the game's resources (images, fonts, data).
//
// The main bundle is the folder named by the environment variable
// VARNOTREK_BUNDLE, or else the assets/ folder the build draws into its build
// tree (docs/art.md, docs/pictures-and-text.md). A bundle only finds files;
// it never reads them. Thread-safe: a bundle is immutable after creation; the
// main bundle may be replaced (tests).
//
// Lifetime: the main bundle's slot is made on first use and never destroyed,
// so the main bundle stays valid to the end of the process, also for the
// destructors of other statics at exit (no order between files to rely on).
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace core {

class Bundle : public core::Object {
public:
    // A bundle over `path` (which need not exist yet).
    static core::Ref<Bundle> bundleWithPath(const std::string& path);
    // The process's main bundle (see above).
    static Bundle* mainBundle();
    // Replaces the main bundle (tests, tools); null restores the default.
    static void setMainBundle(Bundle* bundle);
    // The assets/ folder of this build's tree (tools/gameassets draws it):
    // the main bundle when VARNOTREK_BUNDLE names none, and the bundle the
    // tests and benchmarks load. Defined in a source the build writes when
    // it is configured (BuildAssetsPath.cpp.in), so no other object names
    // the build's place on disk and a clone in another folder finds them
    // all in the compiler cache.
    static const char* buildAssetsPath();

    const std::string& bundlePath() const { return path_; }

    // The full path of the regular file `name` (plus "." + `type` when the
    // type is not empty) inside `directory` (relative to the bundle; empty
    // for the bundle's root), or nothing when there is no such file. Names
    // that climb out of the bundle ("..") are not found.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type = {},
                                               const std::string& directory = {}) const;

    std::string description() const override;

protected:
    Bundle() = default;

private:
    std::string path_;
};

}  // namespace core
