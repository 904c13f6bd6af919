// Bitmap-font descriptions parsed from arbitrary text: a configuration, a
// refusal or one of the engine's assertions (a core::Exception), never a
// crash or a read outside the character table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/labels/CCBitmapFontAtlas.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace {
class FuzzConfiguration : public CCBitmapFontConfiguration {
public:
    FuzzConfiguration() = default;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (core::setLogSink([](std::string_view) {}), true);  // assertions log each time
    (void)quiet;
    core::Ref<FuzzConfiguration> config(new FuzzConfiguration);
    try {
        config->parseConfigFile(std::string(reinterpret_cast<const char*>(data), size), "fuzz/font.fnt");
    } catch (const core::Exception&) {
        return 0;
    }
    for (uint32_t code = 0; code < kCCBitmapFontAtlasMaxChars; code += 97) config->definition(code);
    config->kerningAmount(65, 86);
    return 0;
}
