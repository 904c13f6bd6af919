#pragma once
// One page of records as the server sent it: the records in server order,
// the page's header when the reply had a "pagination_header", the records of
// a "table_meta_data" element, and the reply's HTTP status (-1 until set).
// A sectioned reply's series holds OFTableSectionDescription objects instead
// of records.
//
// The series retains its records; headers are immutable after creation.
// A series copied from another (paginatedSeriesFromSeries) shares its list of
// records until either series changes its own: a reply copied into a page's
// section costs no reference per record. Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "online/kernel/resource/OFResourceDataMap.h"
#include "online/kernel/xml/OFXmlElement.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFPaginatedSeriesHeader : public core::Object {
public:
    static const char* getElementName() { return "pagination_header"; }
    // Reads "current_offset", "current_page", "total_pages", "per_page" and
    // "total_entries" (each the next unread child of that name, marked read);
    // a missing child or text that does not start with a number gives 0.
    static core::Ref<OFPaginatedSeriesHeader> paginationHeaderWithXmlElement(OFXmlElement& element);
    // Null for null; otherwise a header with the same five values.
    static core::Ref<OFPaginatedSeriesHeader> paginationHeaderClonedFrom(
        const OFPaginatedSeriesHeader* other);
    static core::Ref<OFPaginatedSeriesHeader> withValues(uint32_t currentOffset, uint32_t currentPage,
                                                         uint32_t totalPages, uint32_t perPage,
                                                         uint32_t totalObjects);

    bool isLastPageLoaded() const { return m_currentPage >= m_totalPages; }
    uint32_t currentOffset() const { return m_currentOffset; }
    uint32_t currentPage() const { return m_currentPage; }
    uint32_t totalPages() const { return m_totalPages; }
    uint32_t perPage() const { return m_perPage; }
    uint32_t totalObjects() const { return m_totalObjects; }

protected:
    OFPaginatedSeriesHeader() = default;

private:
    uint32_t m_currentOffset = 0;
    uint32_t m_currentPage = 0;
    uint32_t m_totalPages = 0;
    uint32_t m_perPage = 0;
    uint32_t m_totalObjects = 0;
};

class OFPaginatedSeries : public core::Object {
public:
    static core::Ref<OFPaginatedSeries> paginatedSeries();
    static core::Ref<OFPaginatedSeries> paginatedSeriesWithObject(core::Object* record);
    static core::Ref<OFPaginatedSeries> paginatedSeriesFromArray(const OFResourceRecords& records);
    // Same records (a new array) and a clone of the header; no table
    // meta-data, status -1.
    static core::Ref<OFPaginatedSeries> paginatedSeriesFromSeries(const OFPaginatedSeries& other);

    size_t count() const { return m_objects ? m_objects->size() : 0; }
    core::Object* objectAtIndex(size_t index) const { return objects().at(index).get(); }
    // Valid until this series changes its records.
    const OFResourceRecords& objects() const { return m_objects ? *m_objects : noRecords(); }
    void addObject(core::Object* record);
    // addObject() taking over the caller's count instead of adding one (a
    // decoded reply hands its new records over).
    void appendObject(core::Ref<core::Object> record);
    void prependObject(core::Object* record);
    // Replaces the records and clears the header.
    void setObjects(OFResourceRecords records);

    OFPaginatedSeriesHeader* header() const { return m_header.get(); }
    void setHeader(OFPaginatedSeriesHeader* header) { m_header = core::keepAlive(header); }
    // Null when the reply had no "table_meta_data".
    const OFResourceRecords* tableMetaDataObjects() const { return m_hasMetaData ? &m_metaData : nullptr; }
    void setTableMetaDataObjects(OFResourceRecords records);
    int32_t httpResponseStatusCode() const { return m_status; }
    void setHttpResponseStatusCode(int32_t status) { m_status = status; }

    auto begin() const { return objects().begin(); }
    auto end() const { return objects().end(); }

protected:
    OFPaginatedSeries() = default;

private:
    static const OFResourceRecords& noRecords();
    // This series' own list, copied first while another series shares it.
    OFResourceRecords& ownRecords();

    std::shared_ptr<OFResourceRecords> m_objects;  // null: none yet
    OFResourceRecords m_metaData;
    bool m_hasMetaData = false;
    core::Ref<OFPaginatedSeriesHeader> m_header;
    int32_t m_status = -1;
};
