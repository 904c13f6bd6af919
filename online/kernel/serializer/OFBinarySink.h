#pragma once
// Where the keyed binary writers put their bytes.
//
// OFBinaryMemorySink collects them in memory. OFBinaryFileSink collects them
// too and writes them to a file through the project's atomic writer
// (core::writeFileAtomically): a reader of the file sees the old contents or
// the new ones whole, never a half-written stream. It writes when save() is
// called, or, if bytes arrived since the last save, when it is destroyed
// (a failure there is logged; call save() to see it).
//
// OFSmartObjects held through OFPointer; one thread at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "online/kernel/smart/OFSmartObject.h"

class OFBinarySink : public OFSmartObject {
    OF_DECLARE_RTTI();

public:
    virtual void write(const void* bytes, unsigned int length) = 0;
};

class OFBinaryMemorySink : public OFBinarySink {
    OF_DECLARE_RTTI();

public:
    OFBinaryMemorySink() = default;
    explicit OFBinaryMemorySink(std::vector<uint8_t> data) : m_data(std::move(data)) {}

    void write(const void* bytes, unsigned int length) override;

    const std::vector<uint8_t>& getData() const { return m_data; }
    const uint8_t* getDataBuffer() const { return m_data.data(); }
    size_t getDataSize() const { return m_data.size(); }

private:
    std::vector<uint8_t> m_data;
};

class OFBinaryFileSink : public OFBinaryMemorySink {
    OF_DECLARE_RTTI();

public:
    explicit OFBinaryFileSink(std::string path) : m_path(std::move(path)) {}

    void write(const void* bytes, unsigned int length) override;
    // Writes everything collected so far to the file, replacing it whole;
    // false with the reason in `error` when it could not.
    bool save(std::string* error = nullptr);
    const std::string& getPath() const { return m_path; }

protected:
    ~OFBinaryFileSink() override;

private:
    std::string m_path;
    bool m_unsaved = false;
};
