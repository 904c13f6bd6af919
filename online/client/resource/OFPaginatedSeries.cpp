/*
 * Builds a page of records with its header and keeps the list of records copy-on-write. The
 * factories either start without a list, copy a given array or take a share of another series'
 * list. Adding a record goes through ownRecords(), which makes sure the list belongs to this
 * series alone before it is touched, while setObjects() swaps in a new list. Code that edits
 * m_objects directly would also change the other series sharing it.
 */
#include "online/client/resource/OFPaginatedSeries.h"

#include <algorithm>
#include <utility>

#include "platform/core/LeadingNumber.h"

namespace {

// The cast keeps the low 32 bits, so a reading of -1 would become 4294967295.
uint32_t readCount(OFXmlElement& element, const char* name) {
    OFPointer<OFXmlElement> child = element.dequeueNextUnreadChild(name);
    if (!child) return 0;
    // The platform's integer conversion, kept to 32 bits as the field is.
    return static_cast<uint32_t>(core::integerValue(child->getValue()));
}

}  // namespace

core::Ref<OFPaginatedSeriesHeader> OFPaginatedSeriesHeader::withValues(uint32_t currentOffset,
                                                                       uint32_t currentPage,
                                                                       uint32_t totalPages, uint32_t perPage,
                                                                       uint32_t totalObjects) {
    core::Ref<OFPaginatedSeriesHeader> header(new OFPaginatedSeriesHeader);
    header->m_currentOffset = currentOffset;
    header->m_currentPage = currentPage;
    header->m_totalPages = totalPages;
    header->m_perPage = perPage;
    header->m_totalObjects = totalObjects;
    return header;
}

core::Ref<OFPaginatedSeriesHeader> OFPaginatedSeriesHeader::paginationHeaderWithXmlElement(
    OFXmlElement& element) {
    const uint32_t offset = readCount(element, "current_offset");
    const uint32_t page = readCount(element, "current_page");
    const uint32_t pages = readCount(element, "total_pages");
    const uint32_t perPage = readCount(element, "per_page");
    const uint32_t total = readCount(element, "total_entries");
    // When all five children are missing, isLastPageLoaded() compares 0 >= 0 and answers true.
    return withValues(offset, page, pages, perPage, total);
}

core::Ref<OFPaginatedSeriesHeader> OFPaginatedSeriesHeader::paginationHeaderClonedFrom(
    const OFPaginatedSeriesHeader* other) {
    if (!other) return nullptr;
    return withValues(other->m_currentOffset, other->m_currentPage, other->m_totalPages, other->m_perPage,
                      other->m_totalObjects);
}

core::Ref<OFPaginatedSeries> OFPaginatedSeries::paginatedSeries() {
    return core::Ref<OFPaginatedSeries>(new OFPaginatedSeries);
}

core::Ref<OFPaginatedSeries> OFPaginatedSeries::paginatedSeriesWithObject(core::Object* record) {
    core::Ref<OFPaginatedSeries> series = paginatedSeries();
    series->addObject(record);
    return series;
}

core::Ref<OFPaginatedSeries> OFPaginatedSeries::paginatedSeriesFromArray(const OFResourceRecords& records) {
    core::Ref<OFPaginatedSeries> series = paginatedSeries();
    series->m_objects = std::make_shared<OFResourceRecords>(records);
    return series;
}

core::Ref<OFPaginatedSeries> OFPaginatedSeries::paginatedSeriesFromSeries(const OFPaginatedSeries& other) {
    core::Ref<OFPaginatedSeries> series = paginatedSeries();
    // Only the pointer is copied; the use count of 2 or more makes whichever series changes first
    // take its own copy.
    series->m_objects = other.m_objects;
    series->m_header = OFPaginatedSeriesHeader::paginationHeaderClonedFrom(other.m_header.get());
    return series;
}

// Lets objects() return a reference while m_objects is null, so a series without records allocates
// no list.
const OFResourceRecords& OFPaginatedSeries::noRecords() {
    static const OFResourceRecords none;
    return none;
}

OFResourceRecords& OFPaginatedSeries::ownRecords() {
    if (!m_objects) {
        m_objects = std::make_shared<OFResourceRecords>();
        m_objects->reserve(8);
    } else if (m_objects.use_count() > 1) {
        // The assignment drops this series' share of the old list. If two series shared it, the
        // other is left with a count of 1 and edits in place next time.
        m_objects = std::make_shared<OFResourceRecords>(*m_objects);
    }
    return *m_objects;
}

void OFPaginatedSeries::addObject(core::Object* record) {
    ownRecords().push_back(core::keepAlive(record));
}

void OFPaginatedSeries::appendObject(core::Ref<core::Object> record) {
    ownRecords().push_back(std::move(record));
}

void OFPaginatedSeries::prependObject(core::Object* record) {
    // Appended then rotated to the front (insert at begin trips a false
    // null-dereference warning in the optimised build).
    OFResourceRecords& records = ownRecords();
    records.push_back(core::keepAlive(record));
    // With [a, b] and a new c, the push gives [a, b, c] and the rotation [c, a, b]. A single
    // record stays where it is.
    std::rotate(records.begin(), records.end() - 1, records.end());
}

void OFPaginatedSeries::setObjects(OFResourceRecords records) {
    // A new list instead of an assignment into the old one, so a series sharing the old list keeps
    // its records.
    m_objects = std::make_shared<OFResourceRecords>(std::move(records));
    m_header = nullptr;
}

void OFPaginatedSeries::setTableMetaDataObjects(OFResourceRecords records) {
    m_metaData = std::move(records);
    // Tells an empty "table_meta_data" (a pointer to an empty list) from an absent one (null).
    m_hasMetaData = true;
}
