#pragma once
// The least of the cloud-storage side that the blob download observer uses.
//
// OFS3Response: the result of a blob download when the caller asks for a
// response object: the bytes, the caller's user parameter and the status.
// OFCompressableData::uncompressedDataFromSerializedData: the bytes of a
// stored blob; compression is not built yet (it arrives with cloud storage),
// so the data is answered unchanged.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFS3Response : public core::Object {
public:
    static core::Ref<OFS3Response> response(std::string data, core::Object* userParam, int statusCode) {
        core::Ref<OFS3Response> r(new OFS3Response);
        r->data = std::move(data);
        r->userParam = core::keepAlive(userParam);
        r->statusCode = statusCode;
        return r;
    }
    std::string data;
    core::Ref<core::Object> userParam;
    int statusCode = 0;

protected:
    OFS3Response() = default;
};

// Bytes as a delegate result.
class OFDataObject : public core::Object {
public:
    static core::Ref<OFDataObject> withBytes(std::string bytes) {
        core::Ref<OFDataObject> d(new OFDataObject);
        d->bytes = std::move(bytes);
        return d;
    }
    std::string bytes;

protected:
    OFDataObject() = default;
};

namespace OFCompressableData {
inline std::string uncompressedDataFromSerializedData(std::string data) {
    return data;
}
}  // namespace OFCompressableData
