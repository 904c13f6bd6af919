/*
 * Turns a reply body into a series or an error text. Size limits apply twice: the parse budget
 * bounds the XML while it is read, and countRecords() checks the decoded result. Between the two,
 * the document must be well formed and complete before any record is built.
 */
#include "online/client/resource/OFResponseDecoder.h"

#include <typeinfo>
#include <utility>

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/kernel/xml/OFXmlDocument.h"

namespace {

size_t countRecords(const OFPaginatedSeries& series) {
    // A section counts as a record itself: two sections of 10 records each give 2 + 20 = 22.
    size_t count = series.count();
    if (const OFResourceRecords* metaData = series.tableMetaDataObjects()) count += metaData->size();
    // The section class is final, so an exact type test finds every section;
    // a dynamic_cast on each of hundreds of records cost as much as reading one.
    for (const core::Ref<core::Object>& object : series) {
        if (!object) continue;
        const core::Object& record = *object;
        if (typeid(record) != typeid(OFTableSectionDescription)) continue;
        const auto& section = static_cast<const OFTableSectionDescription&>(record);
        if (section.page) count += countRecords(*section.page);
    }
    return count;
}

OFDecodedResponse failure(std::string error) {
    return {nullptr, std::move(error)};
}

}  // namespace

OFXmlBudget OFResponseLimits::parseBudget() const {
    // A few elements beyond the records: the root, pagination and section framing.
    return {.maxElements = (maxRecords + 1) * kElementsPerRecord,
            .maxAttributes = (maxRecords + 1) * kAttributesPerRecord,
            .maxDepth = maxDepth};
}

OFDecodedResponse decodeResponse(std::string_view body, const OFResourceNameMap& map,
                                 OFServerNotificationSink* notifications, const OFResponseLimits& limits) {
    // A body that is empty or only whitespace is a success with no records, not an error.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {OFPaginatedSeries::paginatedSeries(), {}};
    core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(body, limits.parseBudget());
    // Tested first, so the size message wins when a parse error is set too.
    if (!document->budgetError().empty()) return failure("reply is too large: " + document->budgetError());
    if (document->parseErrorCode() != 0)
        return failure("reply is not well-formed XML: " + document->parseErrorMessage());
    if (document->scopeDepth() != 1 || !document->documentRoot()) return failure("reply is cut short");
    core::Ref<OFPaginatedSeries> series = OFResource::resourcesFromXml(*document, map, notifications);
    // Runs after decoding, so notifications have already reached the sink when a reply is refused
    // here.
    if (countRecords(*series) > limits.maxRecords) {
        return failure("reply holds more than " + std::to_string(limits.maxRecords) + " records");
    }
    return {series, {}};
}
