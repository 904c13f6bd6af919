#pragma once
// Resolving a resource name to a full path in the engine's loading bundle.
#include <string>

#include "platform/core/Bundle.h"

class CCFileUtils {
public:
    // A path that starts with "/" (and the empty path) is returned unchanged.
    // Otherwise the last component is looked up as a resource in the
    // directory made of the other components inside the loading bundle; the
    // found path is returned, or the input unchanged when there is none.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

// The bundle the engine loads its resources from: the shared configuration's
// loading bundle (the main bundle unless changed).
core::Ref<core::Bundle> ccLoadingBundle();
