#pragma once
// Result objects of a blob transfer, handed to OFDelegate callbacks.
//
// OFS3Response: the bytes, the caller's pass-through object (kept alive) and
// the HTTP status (0 when no response arrived). OFDataObject: bytes as a
// delegate result. Both are reference-counted core objects, made on and used
// from the main thread.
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
