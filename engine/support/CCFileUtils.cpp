/*
 * Turns resource names into full paths through the bundle held by the shared configuration. One
 * lookup is lenient and gives its input back when nothing is found; the other, for names read out
 * of data files, returns nothing and reports why. Both fetch the bundle on each call, so a changed
 * loading bundle applies from the next lookup.
 */
#include "engine/support/CCFileUtils.h"

#include "engine/director/CCConfiguration.h"
#include "platform/core/Log.h"
#include "platform/core/ReferencedPath.h"

std::string CCFileUtils::fullPathFromRelativePath(const std::string& relPath) {
    if (relPath.empty() || relPath[0] == '/') return relPath;
    const size_t slash = relPath.find_last_of('/');
    const std::string file = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    std::string directory = slash == std::string::npos ? std::string() : relPath.substr(0, slash);
    // Joined components: empty ones ("a//b", a trailing "/") drop out.
    std::string joined;
    size_t start = 0;
    while (start <= directory.size()) {
        size_t end = directory.find('/', start);
        if (end == std::string::npos) end = directory.size();
        // For "maps//day/x.png" the directory "maps//day" splits into "maps", "" and "day"; the
        // empty piece fails this test, which leaves "maps/day".
        if (end > start) {
            if (!joined.empty()) joined += '/';
            joined.append(directory, start, end - start);
        }
        start = end + 1;
    }
    core::Ref<core::Bundle> bundle = ccLoadingBundle();
    // A path ending in "/" leaves no file name to look up.
    if (!bundle || file.empty()) return relPath;
    std::optional<std::string> found = bundle->pathForResource(file, {}, joined);
    return found ? *found : relPath;
}

std::optional<std::string> CCFileUtils::resolveReferenced(const std::string& referringFile,
                                                          const std::string& name, core::Error* error) {
    core::Ref<core::Bundle> bundle = ccLoadingBundle();
    // Kept locally so that the reason can be logged even when the caller passes no error.
    core::Error refused;
    std::optional<std::string> path = core::resolveReferencedPath(
        referringFile, name, bundle ? bundle->bundlePath() : std::string(), &refused);
    if (!path) {
        core::log("%s", refused.message.c_str());
        if (error) *error = refused;
    }
    return path;
}

core::Ref<core::Bundle> ccLoadingBundle() {
    return CCConfiguration::sharedConfiguration()->loadingBundle();
}
