/*
 * Keeps the record a view shows and passes each new one to onResourceChanged, which throws unless
 * a subclass overrides it.
 */
#include "online/dashboard/OFResourceViewHelper.h"

#include "online/dashboard/OFTableControllerHelper.h"

void OFResourceViewHelper::changeResource(OFResource* resource) {
    m_resource = core::keepAlive(resource);
    onResourceChanged(resource);
}

void OFResourceViewHelper::onResourceChanged(OFResource*) {
    OFTableControllerHelper::forgotToOverride(*this, "onResourceChanged");
}
