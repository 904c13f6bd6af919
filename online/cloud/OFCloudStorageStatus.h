#pragma once
// The outcome of a cloud-storage request as a status object: 200 Ok,
// 404 NotFound (any refused status from the server), 406 NotAcceptable (no
// data or a bad key, found before sending), 504 GatewayTimeout (no HTTP
// response at all), 507 InsufficientStorage (over the size limit, or the
// server's quota). Failures reach callers as these objects, never as errors.
//
// One shared, immutable instance per code, alive for the whole program; any
// thread may read them.
#include "platform/core/Object.h"

class OFCloudStorageStatus : public core::Object {
public:
    static OFCloudStorageStatus* ok();
    static OFCloudStorageStatus* notAcceptable();
    static OFCloudStorageStatus* notFound();
    static OFCloudStorageStatus* gatewayTimeout();
    static OFCloudStorageStatus* insufficientStorage();

    // The status a failed upload reports for the HTTP status it carried
    // (0: none): 200 Ok, 507 InsufficientStorage, other NotFound, none
    // GatewayTimeout. A failed download knows no 507 (it is NotFound).
    static OFCloudStorageStatus* forUploadFailure(int httpStatus);
    static OFCloudStorageStatus* forDownloadFailure(int httpStatus);

    int getStatusCode() const { return m_code; }
    bool isNetworkError() const { return m_code == 504; }
    bool isAnyError() const { return m_code != 200; }

private:
    explicit OFCloudStorageStatus(int code) : m_code(code) {}
    static OFCloudStorageStatus* shared(int code);
    const int m_code;
};
