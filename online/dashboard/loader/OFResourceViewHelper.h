#pragma once
// The base of custom views that show one record: changeResource keeps the
// record (dropping the one before) and calls onResourceChanged, where every
// such view fills itself: the one hook, required (pure, so a view without it
// cannot be made). The record is kept. Main thread only.
#include "online/client/resource/OFResource.h"
#include "platform/ui/views/View.h"

class OFResourceViewHelper : public ui::View {
public:
    void changeResource(OFResource* resource);
    OFResource* resource() const { return m_resource.get(); }

protected:
    OFResourceViewHelper() = default;
    virtual void onResourceChanged(OFResource* resource) = 0;

private:
    core::Ref<OFResource> m_resource;
};
