#pragma once
// The headless GL stage the web view's benchmarks compose on (one a process).
#include "platform/ui/testing/Driver.h"

namespace web::bench {

inline ui::testing::Driver& driver() {
    static auto* d = new ui::testing::Driver;  // lives for the process
    return *d;
}

}  // namespace web::bench
