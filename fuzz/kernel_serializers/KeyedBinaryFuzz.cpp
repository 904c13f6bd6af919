// Feeds any bytes to both keyed binary readers. A stream is either refused
// with a message or read: then the sample record, a series and a type are
// read from it, and every value must come from inside the input. Any crash,
// leak or sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/testing/HostileKeyedBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool sdbm : {false, true}) {
        OFBinarySource* source = new OFBinaryMemorySource(bytes);
        OFPointer<OFBinaryKeyedReader> reader =
            sdbm ? new OFBinarySdbmKeyedReader(source) : new OFBinaryKeyedReader(source);
        if (!reader->isValid()) {
            if (reader->errorMessage().empty()) __builtin_trap();
            continue;
        }
        kernel::testing::SampleScore sample;
        reader->serialize("entry", sample);
        std::vector<OFText> tags;
        reader->serialize("tags", "tag", tags);
        if (tags.size() > size) __builtin_trap();  // a count beyond the input
        std::string blob;
        reader->io("leaderboard_id", blob);
        if (blob.size() > size) __builtin_trap();
        reader->beginDecodeType();
        reader->popScope();
    }
    return 0;
}
