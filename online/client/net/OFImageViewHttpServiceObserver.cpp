/*
 * Sorts the end of a picture download into success with bytes or failure with null, invoking one
 * delegate per report.
 */
#include "online/client/net/OFImageViewHttpServiceObserver.h"

#include "online/kernel/net/OFS3Response.h"

void OFImageViewHttpServiceObserver::onFinishedDownloading(OFHttpServiceRequestContainer* container) {
    // Without a request the status is 0, which the range test below turns into a failure.
    const int status = container->request ? container->request->statusCode() : 0;
    std::string data =
        container->data.empty() && container->request ? container->request->data() : container->data;
    // An error page is no picture, whatever its length.
    if (status < 200 || status > 299 || data.empty()) {
        m_failure.invoke(nullptr);
        return;
    }
    m_success.invoke(OFDataObject::withBytes(std::move(data)).get());
}

void OFImageViewHttpServiceObserver::onFailedDownloading(OFHttpServiceRequestContainer*) {
    m_failure.invoke(nullptr);
}
