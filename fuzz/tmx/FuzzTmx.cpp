// TMX map records from a memory file. Clear errors (assertions) are expected
// outcomes; crashes, leaks and out-of-bounds accesses are not.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/tilemaps/CCTMXXMLParser.h"
#include "platform/core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("tmx", 0);
    if (fd < 0) return 0;
    if (write(fd, data, size) == ssize_t(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        try {
            core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
            // Touch every tile of every layer that got data.
            uint64_t sum = 0;
            if (info)
                for (const auto& layer : info->layers())
                    if (layer->tiles())
                        for (uint32_t i = 0; i < layer->cellCount(); ++i) sum += layer->tiles()[i];
            (void)sum;
        } catch (const core::Exception&) {
        }
    }
    close(fd);
    return 0;
}
