#pragma once
// The observer of one picture download (the image view's, and the records'
// own picture and icon downloads): a 2xx answer with a body goes to the
// success delegate as an OFDataObject holding the bytes; an empty body, any
// other status or a failed connection goes to the failure delegate with
// null. Whether the bytes are a picture is for the success side to decide.
//
// Owned through OFPointer by whoever started the download; the delegates are
// copied in and hold their targets until the observer goes.
// Main thread (the HTTP service reports on the main run loop).
#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/net/OFS3Response.h"

class OFImageViewHttpServiceObserver : public OFHttpServiceObserver {
public:
    OFImageViewHttpServiceObserver(const OFDelegate& success, const OFDelegate& failure)
        : m_success(success), m_failure(failure) {}
    void onFinishedDownloading(OFHttpServiceRequestContainer* container) override;
    void onFailedDownloading(OFHttpServiceRequestContainer* container) override;

private:
    OFDelegate m_success;
    OFDelegate m_failure;
};
