#include "online/dashboard/loader/OFResourceViewHelper.h"

#include "online/dashboard/tables/OFTableControllerHelper.h"

void OFResourceViewHelper::changeResource(OFResource* resource) {
    m_resource = core::keepAlive(resource);
    onResourceChanged(resource);
}

void OFResourceViewHelper::onResourceChanged(OFResource*) {
    OFTableControllerHelper::forgotToOverride(*this, "onResourceChanged");
}
