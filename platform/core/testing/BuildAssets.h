#pragma once
// Makes the assets this build drew (core::Bundle::buildAssetsPath()) the
// main bundle, whatever VARNOTREK_BUNDLE names: for the suites and
// benchmarks that load the game's pictures and interface files (each
// depends on the game_assets target).
#include "platform/core/Bundle.h"

namespace core::testing {

inline void useBuildAssetsAsMainBundle() {
    Bundle::setMainBundle(Bundle::bundleWithPath(Bundle::buildAssetsPath()).get());
}

}  // namespace core::testing
