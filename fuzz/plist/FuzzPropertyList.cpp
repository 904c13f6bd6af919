// Property lists (XML and binary) read from arbitrary bytes: a value or an
// error, never a crash; a value read must also write back out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::Error error;
    auto value = core::readPropertyList(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (value) {
        std::string out;
        core::writePropertyList(*value, core::PropertyListFormat::Binary, &out);
    }
    return 0;
}
