/*
 * Loads a whole file when the source is constructed, so its validity is settled once and later
 * calls only look at the buffer.
 */
#include "online/kernel/serializer/OFBinarySource.h"

#include "platform/core/ReadFile.h"

OF_DEFINE_RTTI(OFBinarySource, OFSmartObject)
OF_DEFINE_RTTI(OFBinaryMemorySource, OFBinarySource)
OF_DEFINE_RTTI(OFBinaryFileSource, OFBinaryMemorySource)

const std::string& OFBinarySource::errorMessage() const {
    // Static because callers receive a reference, which must outlive this call.
    static const std::string none;
    return none;
}

OFBinaryFileSource::OFBinaryFileSource(const std::string& path, size_t maxBytes) {
    core::Error error;
    std::optional<std::string> bytes = core::readFile(path, maxBytes, &error);
    if (!bytes) {
        m_error = error.message;
        return;
    }
    m_bytes = std::move(*bytes);
    m_valid = true;
}
