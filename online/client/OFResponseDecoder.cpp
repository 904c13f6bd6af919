/*
 * Turns the body of a server reply into a series of records, or into an error text with a null
 * series. The body passes a blank check, the XML parser, a completeness check and a nesting limit
 * before any record is built; the built series is then measured against the record limit. Each
 * step returns at once on failure, so the later ones can rely on the earlier.
 */
#include "online/client/OFResponseDecoder.h"

#include <utility>
#include <vector>

#include "online/client/OFTableSectionDescription.h"
#include "online/kernel/OFXmlDocument.h"

namespace {

// The deepest element below `root` (root counts as 0), stopping once past `limit`.
size_t depthBelow(const OFXmlElement& root, size_t limit) {
    size_t deepest = 0;
    // The walk keeps its own stack instead of recursing, so a deeply nested reply cannot exhaust
    // the call stack before the limit is noticed.
    std::vector<std::pair<const OFXmlElement*, size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [element, depth] = pending.back();
        pending.pop_back();
        if (depth > deepest) deepest = depth;
        // The result is exact only within the limit: with a limit of 3 the walk ends at the first
        // element of depth 4 and returns 4.
        if (deepest > limit) break;
        for (size_t i = 0; i < element->getChildCount(); ++i)
            pending.push_back({element->getChildAt(i), depth + 1});
    }
    return deepest;
}

// A section counts as an entry of its series and its page is counted on top: without metadata, two
// sections of three records each give 2 + 3 + 3 = 8.
size_t countRecords(const OFPaginatedSeries& series) {
    size_t count = series.count();
    if (const OFResourceRecords* metaData = series.tableMetaDataObjects()) count += metaData->size();
    for (const core::Ref<core::Object>& object : series) {
        if (auto* section = dynamic_cast<const OFTableSectionDescription*>(object.get());
            section && section->page) {
            count += countRecords(*section->page);
        }
    }
    return count;
}

OFDecodedResponse failure(std::string error) {
    return {nullptr, std::move(error)};
}

}  // namespace

OFDecodedResponse decodeResponse(std::string_view body, const OFResourceNameMap& map,
                                 OFServerNotificationSink* notifications, const OFResponseLimits& limits) {
    // An empty or whitespace-only body is a success with no records, not a parse error.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {OFPaginatedSeries::paginatedSeries(), {}};
    core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(body);
    if (document->parseErrorCode() != 0)
        return failure("reply is not well-formed XML: " + document->parseErrorMessage());
    // The root must be known to exist here, since the depth check below dereferences it.
    if (document->scopeDepth() != 1 || !document->documentRoot()) return failure("reply is cut short");
    if (depthBelow(*document->documentRoot(), limits.maxDepth) > limits.maxDepth) {
        return failure("reply nests deeper than " + std::to_string(limits.maxDepth) + " elements");
    }
    core::Ref<OFPaginatedSeries> series = OFResource::resourcesFromXml(*document, map, notifications);
    if (countRecords(*series) > limits.maxRecords) {
        return failure("reply holds more than " + std::to_string(limits.maxRecords) + " records");
    }
    return {series, {}};
}
