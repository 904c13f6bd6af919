/*
 * Stores the new record before the hook runs, so resource() already answers it there.
 */
#include "online/dashboard/loader/OFResourceViewHelper.h"

void OFResourceViewHelper::changeResource(OFResource* resource) {
    m_resource = core::keepAlive(resource);
    onResourceChanged(resource);
}
