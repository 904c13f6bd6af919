#pragma once
// Resolving a resource name to a full path in the engine's loading bundle.
#include <optional>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/core/Error.h"

class CCFileUtils {
public:
    // A path that starts with "/" (and the empty path) is returned unchanged.
    // Otherwise the last component is looked up as a resource in the
    // directory made of the other components inside the loading bundle; the
    // found path is returned, or the input unchanged when there is none.
    static std::string fullPathFromRelativePath(const std::string& relPath);

    // The path of a file named inside a data file (a map's tileset or image,
    // a font's page, a particle file's texture): `name` relative to the
    // folder of `referringFile` (the path the data was read from), kept
    // inside the loading bundle (or the referring folder's tree outside it)
    // by core::resolveReferencedPath. Nothing when refused or missing, with
    // one logged line and `error` set; never the raw name.
    static std::optional<std::string> resolveReferenced(const std::string& referringFile,
                                                        const std::string& name,
                                                        core::Error* error = nullptr);
};

// The bundle the engine loads its resources from: the shared configuration's
// loading bundle (the main bundle unless changed).
core::Ref<core::Bundle> ccLoadingBundle();
