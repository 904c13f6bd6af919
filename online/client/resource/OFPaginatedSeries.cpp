#include "online/client/resource/OFPaginatedSeries.h"

#include <algorithm>

#include "platform/core/LeadingNumber.h"

namespace {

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
    series->m_objects = records;
    return series;
}

core::Ref<OFPaginatedSeries> OFPaginatedSeries::paginatedSeriesFromSeries(const OFPaginatedSeries& other) {
    core::Ref<OFPaginatedSeries> series = paginatedSeriesFromArray(other.m_objects);
    series->m_header = OFPaginatedSeriesHeader::paginationHeaderClonedFrom(other.m_header.get());
    return series;
}

void OFPaginatedSeries::addObject(core::Object* record) {
    m_objects.push_back(core::keepAlive(record));
}

void OFPaginatedSeries::prependObject(core::Object* record) {
    // Appended then rotated to the front (insert at begin trips a false
    // null-dereference warning in the optimised build).
    m_objects.push_back(core::keepAlive(record));
    std::rotate(m_objects.begin(), m_objects.end() - 1, m_objects.end());
}

void OFPaginatedSeries::setObjects(OFResourceRecords records) {
    m_objects = std::move(records);
    m_header = nullptr;
}

void OFPaginatedSeries::setTableMetaDataObjects(OFResourceRecords records) {
    m_metaData = std::move(records);
    m_hasMetaData = true;
}
