// Feeds arbitrary bytes to the interface-file loader with the toolkit's
// classes registered. A refusal (LayoutError) is fine; any crash, leak,
// hang or sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/layout/Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unknown classes and properties log a line each: drop them.
    static const bool quiet = (core::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    try {
        auto objects = ui::Layout::loadOrThrow(
            "fuzz.layout", std::string(reinterpret_cast<const char*>(data), size), nullptr);
        (void)ui::Layout::firstOfKind(objects, "View");
    } catch (const ui::LayoutError&) {
    }
    return 0;
}
