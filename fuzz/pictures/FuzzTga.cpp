// TGA loading from a memory file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/support/TGAlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("tga", 0);
    if (fd < 0) return 0;
    if (write(fd, data, size) == ssize_t(size)) {
        // The path leads to the memory file through its open descriptor, so `fd` must stay open
        // until the load is over.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        tgaDestroy(tgaLoad(path.c_str()));
    }
    close(fd);
    return 0;
}
