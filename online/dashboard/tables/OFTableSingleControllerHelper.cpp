/*
 * Loads one record by id and shows it as sections. doIndexAction hands the id to the page's
 * getShowWithId, onDataLoaded turns the first object of the reply into sections, and the cell name
 * and record of a row are both read from the pair at that row.
 */
#include "online/dashboard/tables/OFTableSingleControllerHelper.h"

#include "platform/ui/tables/TableView.h"

namespace {

OFTableSectionCellDescription* pairAt(OFPaginatedSeries& records, size_t row) {
    // A row past the end or an object of another class gives null, which the callers turn into an
    // empty name or a null record.
    return row < records.count() ? dynamic_cast<OFTableSectionCellDescription*>(records.objectAtIndex(row))
                                 : nullptr;
}

}  // namespace

void OFTableSingleControllerHelper::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Nothing to ask for without an id: the request fails at once.
    if (!m_resourceId || m_resourceId->empty()) {
        failure.invoke(nullptr);
        return;
    }
    getShowWithId(*m_resourceId, success, failure);
}

std::string OFTableSingleControllerHelper::cellControllerNameFor(OFPaginatedSeries& records, size_t row) {
    OFTableSectionCellDescription* pair = pairAt(records, row);
    return pair ? pair->controllerName : "";
}

core::Object* OFTableSingleControllerHelper::resourceFor(OFPaginatedSeries& records, size_t row) {
    OFTableSectionCellDescription* pair = pairAt(records, row);
    return pair ? pair->resource.get() : nullptr;
}

void OFTableSingleControllerHelper::onDataLoaded(OFPaginatedSeries* series, bool) {
    m_sections.clear();
    if (series && series->count() > 0)
        m_sections = tableSectionDescriptionsForResource(series->objectAtIndex(0));
    if (ui::TableView* table = tableView()) table->reloadData();
}
