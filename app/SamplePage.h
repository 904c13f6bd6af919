#pragma once
// A scene's table page on sample records: the page of class P as the
// dashboard's loader makes it (OFPages::load<P>, by the class's name
// constant or by `name`), given a record source (the table helper's
// setRecordSource) that answers every load, of any page number, with what
// `reply` makes. The page's own code runs on the records; no server, no
// subclass. Null when the loader has no such page (logged by OFPages).
// The dashboard's loader must be set up (dashboardPageStack does it).
// Main thread only.
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/pages/OFPages.h"
#include "platform/core/Ref.h"

namespace app {

using SampleReply = std::function<core::Ref<OFPaginatedSeries>()>;

template <class P>
core::Ref<P> answeringPage(core::Ref<P> page, SampleReply reply) {
    if (page) page->setRecordSource([reply = std::move(reply)](uint32_t) { return reply(); });
    return page;
}

template <OFPages::NamedPage P>
core::Ref<P> samplePage(SampleReply reply) {
    return answeringPage(OFPages::load<P>(), std::move(reply));
}

template <class P>
core::Ref<P> samplePage(std::string_view name, SampleReply reply) {
    return answeringPage(OFPages::load<P>(name), std::move(reply));
}

}  // namespace app
