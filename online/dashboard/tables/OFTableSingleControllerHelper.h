#pragma once
// A table page of one record fetched by its id: the page lays the record
// out as sections of (cell controller, record) pairs
// (OFTableSectionCellDescription). An empty reply leaves no sections and
// shows the empty-data footer.
//
// Hooks (besides the table base's, OFTableControllerHelper.h):
//
// | hook                               | a single-record page                      | checked     |
// |------------------------------------|-------------------------------------------|-------------|
// | tableSectionDescriptionsForResource| required                                  | compiling   |
// | getShowWithId                      | required                                  | compiling   |
// | noDataFoundMessage                 | required unless noDataFoundViewController | registering |
// |                                    | or shouldDisplayEmptyDataSet is overridden|             |
//
// "compiling": pure here. "registering": kRegistrable, asked when the page is
// registered (ui::ClassRegistry::add).
//
// Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/tables/OFTableControllerHelper.h"

class OFTableSingleControllerHelper : public OFTableControllerHelper {
public:
    const std::optional<std::string>& resourceId() const { return m_resourceId; }
    void setResourceId(std::optional<std::string> id) { m_resourceId = std::move(id); }

    template <class Self>
    static constexpr bool kRegistrable = OFEmptyDataSetNamed<Self>;

    // The page's sections for the record.
    virtual Sections tableSectionDescriptionsForResource(core::Object* record) = 0;
    // Asks for the record with resourceId().
    virtual void getShowWithId(const std::string& id, const OFDelegate& success,
                               const OFDelegate& failure) = 0;

    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    std::string cellControllerNameFor(OFPaginatedSeries& records, size_t row) override;
    core::Object* resourceFor(OFPaginatedSeries& records, size_t row) override;
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;

protected:
    OFTableSingleControllerHelper() = default;

private:
    std::optional<std::string> m_resourceId;
};
