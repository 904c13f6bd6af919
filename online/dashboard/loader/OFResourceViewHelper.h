#pragma once
// The base of custom views that show one record: changeResource keeps the
// record (dropping the one before) and calls onResourceChanged, where every
// such view fills itself. A view that does not override the hook throws
// core::AssertionFailure "Controller '<class>' forgot to override
// 'onResourceChanged'". The record is kept. Main thread only.
#include "online/client/resource/OFResource.h"
#include "platform/ui/views/View.h"

class OFResourceViewHelper : public ui::View {
public:
    void changeResource(OFResource* resource);
    OFResource* resource() const { return m_resource.get(); }

protected:
    OFResourceViewHelper() = default;
    virtual void onResourceChanged(OFResource* resource);

private:
    core::Ref<OFResource> m_resource;
};
