// Any bytes through the blob container: read as a stored block (a refusal
// always names its reason; an accepted container inflates to its stated size
// within the cap), inflated as a bare stream under a cap, and packed then
// read back unchanged. Aborts on any broken invariant.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/kernel/storage/OFCompressableData.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ContainerError error = ContainerError::None;
    const auto blob = OFCompressableData::uncompressedDataFromSerializedData(bytes, &error);
    check(blob.has_value() == (error == ContainerError::None));
    if (blob && bytes.substr(0, 8) == OFCompressableData::kMagic) {
        check(blob->size() <= OFCompressableData::kMaxUncompressedSize);
        check(blob->size() == OFCompressableData::dataWithSerializedData(bytes).uncompressedSize());
    } else if (blob) {
        check(*blob == bytes);
    }

    constexpr size_t kCap = 1 << 20;
    const auto inflated = inflateBareZlib(bytes, kCap, &error);
    check(!inflated || inflated->size() <= kCap);

    const std::string packed = OFCompressableData::serializedDataFromData(bytes);
    check(packed.size() <= bytes.size() || packed.substr(0, 8) == OFCompressableData::kMagic);
    check(OFCompressableData::uncompressedDataFromSerializedData(packed) == bytes);
    return 0;
}
