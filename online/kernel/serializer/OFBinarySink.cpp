/*
 * Gathers written bytes in a growing memory buffer, which the file sink hands over whole on each
 * save.
 */
#include "online/kernel/serializer/OFBinarySink.h"

#include "platform/core/Documents.h"
#include "platform/core/Log.h"

OF_DEFINE_RTTI(OFBinarySink, OFSmartObject)
OF_DEFINE_RTTI(OFBinaryMemorySink, OFBinarySink)
OF_DEFINE_RTTI(OFBinaryFileSink, OFBinaryMemorySink)

void OFBinaryMemorySink::write(const void* bytes, unsigned int length) {
    const auto* begin = static_cast<const uint8_t*>(bytes);
    m_data.insert(m_data.end(), begin, begin + length);
}

void OFBinaryFileSink::write(const void* bytes, unsigned int length) {
    OFBinaryMemorySink::write(bytes, length);
    // Set even for a zero-length write, so the destructor then still creates an empty file; a sink
    // never written to leaves the disk alone.
    m_unsaved = true;
}

bool OFBinaryFileSink::save(std::string* error) {
    std::string reason;
    if (!core::writeFileAtomically(m_path, getData(), &reason)) {
        if (error) *error = reason;
        return false;
    }
    // Cleared only on success, so after a failed save() the destructor tries once more.
    m_unsaved = false;
    return true;
}

OFBinaryFileSink::~OFBinaryFileSink() {
    std::string error;
    if (m_unsaved && !save(&error))
        core::log("OFBinaryFileSink: %s not saved: %s", m_path.c_str(), error.c_str());
}
