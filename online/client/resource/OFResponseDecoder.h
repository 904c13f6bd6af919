#pragma once
// A 2xx reply's body, from bytes to a paginated series, with the limits that
// keep a hostile or broken reply from being taken as success:
//  - an empty body is success with an empty series;
//  - a body that is not well-formed or is cut short is a failure;
//  - more records than `maxRecords`, or elements nested deeper than
//    `maxDepth`, is a failure; the parse itself stops as soon as the
//    reply holds more elements or attributes than `maxRecords` records
//    may carry (kElementsPerRecord and
//    kAttributesPerRecord each), or nests too deep, so a hostile
//    reply never builds a large tree first;
//  - a well-formed reply with an unknown root, unknown elements or unknown
//    fields is success with what decodes.
//
// Main thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFResource.h"
#include "online/kernel/resource/OFResourceNameMap.h"
#include "online/kernel/xml/OFXmlDocument.h"

struct OFResponseLimits {
    size_t maxRecords = 10000;
    size_t maxDepth = 32;

    // Elements and attributes one record may bring: its fields, nested
    // records and the reply's own framing.
    static constexpr size_t kElementsPerRecord = 50;
    static constexpr size_t kAttributesPerRecord = 20;
    // The budget of the parse that these limits allow.
    OFXmlBudget parseBudget() const;
};

struct OFDecodedResponse {
    core::Ref<OFPaginatedSeries> series;  // null on failure
    std::string error;                    // why, on failure
};

OFDecodedResponse decodeResponse(std::string_view body, const OFResourceNameMap& map,
                                 OFServerNotificationSink* notifications,
                                 const OFResponseLimits& limits = {});
