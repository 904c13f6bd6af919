// Reads any bytes as a script of serialiser calls (SerializerScripts.h) and
// writes it through the query-string writer and both keyed binary writers:
// one parameter per value whose escaping comes back to itself, and binary
// streams that read back what was written. A difference traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "online/kernel/testing/SerializerScripts.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        core::setLogSink([](std::string_view) {});  // the writers log what they refuse
        return true;
    }();
    (void)quiet;
    const std::string failure = kernel::testing::roundTripFailure(kernel::testing::decodeScript(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        __builtin_trap();
    }
    return 0;
}
