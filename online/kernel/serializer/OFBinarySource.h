#pragma once
// Where the keyed binary readers take their bytes from: a whole stream held
// in memory. OFBinaryFileSource reads a file through core::readFile with a
// size cap (kMaxBinaryFileBytes unless the caller names another): a missing,
// unreadable or oversized file leaves the source invalid with a message.
//
// OFSmartObjects held through OFPointer; immutable after construction.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/kernel/smart/OFSmartObject.h"

class OFBinarySource : public OFSmartObject {
    OF_DECLARE_RTTI();

public:
    virtual const uint8_t* getDataBuffer() const = 0;
    virtual size_t getDataSize() const = 0;
    // False when the bytes could not be had; errorMessage() says why.
    virtual bool isValid() const { return true; }
    virtual const std::string& errorMessage() const;
};

class OFBinaryMemorySource : public OFBinarySource {
    OF_DECLARE_RTTI();

public:
    explicit OFBinaryMemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}

    const uint8_t* getDataBuffer() const override { return reinterpret_cast<const uint8_t*>(m_bytes.data()); }
    size_t getDataSize() const override { return m_bytes.size(); }

protected:
    OFBinaryMemorySource() = default;
    std::string m_bytes;
};

// The largest keyed binary file a file source reads.
inline constexpr size_t kMaxBinaryFileBytes = size_t(16) << 20;

class OFBinaryFileSource : public OFBinaryMemorySource {
    OF_DECLARE_RTTI();

public:
    explicit OFBinaryFileSource(const std::string& path, size_t maxBytes = kMaxBinaryFileBytes);

    bool isValid() const override { return m_valid; }
    const std::string& errorMessage() const override { return m_error; }

private:
    bool m_valid = false;
    std::string m_error;
};
