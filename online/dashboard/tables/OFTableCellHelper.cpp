/*
 * Hands a record to a cell and lets the cell and then its page react. Each way of changing the
 * record stores it first and then runs the cell's hook, so the hook already sees the new record
 * through resource(). The page is reached through a weak link paired with a typed pointer. Button
 * presses travel from the cell to the page, with the row found at that moment.
 */
#include "online/dashboard/tables/OFTableCellHelper.h"

#include "online/dashboard/tables/OFTableCellBackgroundView.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "platform/ui/tables/TableView.h"

core::Ref<OFTableCellHelper> OFTableCellHelper::cellWithIdentifier(std::string reuseIdentifier) {
    return core::makeInitialised(new OFTableCellHelper, [&](OFTableCellHelper& cell) {
        return cell.initWithStyle(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    });
}

OFTableControllerHelper* OFTableCellHelper::owningTable() const {
    // The typed pointer is handed out only while the weak link says the page is alive, so
    // setOwningTable has to set both together.
    return m_owningTable.expired() ? nullptr : m_owningTableRaw;
}

void OFTableCellHelper::setOwningTable(OFTableControllerHelper* table) {
    m_owningTable = core::Weak<core::Object>(table);
    m_owningTableRaw = table;
}

void OFTableCellHelper::changeResource(core::Object* record) {
    m_resource = core::keepAlive(record);
    onResourceChanged(record);
    if (OFTableControllerHelper* table = owningTable()) table->onCellResourceChanged(this, record);
}

void OFTableCellHelper::changeResourceAskedBy(OFTableControllerHelper& page, core::Object* record) {
    m_resource = core::keepAlive(record);
    onResourceChanged(record);
    // The caller is alive while it asks, so a match with the raw pointer is enough to use it; in
    // the other case the page is found through owningTable.
    OFTableControllerHelper* table = m_owningTableRaw == &page ? &page : owningTable();
    if (table) table->onCellResourceChanged(this, record);
}

void OFTableCellHelper::changeResourceWithCellIndex(core::Object* record, size_t rowIndex) {
    m_resource = core::keepAlive(record);
    onResourceChangedWithCellIndex(record, rowIndex);
}

void OFTableCellHelper::setEdgeStyle(int style) {
    if (auto* background = dynamic_cast<OFTableCellBackgroundView*>(backgroundView()))
        background->setEdgeStyle(style);
    if (auto* selected = dynamic_cast<OFTableCellBackgroundView*>(selectedBackgroundView()))
        selected->setEdgeStyle(style);
}

void OFTableCellHelper::populateViewDataMap(OFViewDataMap&) {
    OFTableControllerHelper::forgotToOverride(*this, "populateViewDataMap");
}

core::Ref<OFTableCellHelperActionCell> OFTableCellHelperActionCell::actionCellWithIdentifier(
    std::string reuseIdentifier) {
    return core::makeInitialised(new OFTableCellHelperActionCell, [&](OFTableCellHelperActionCell& cell) {
        return cell.initWithStyle(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    });
}

void OFTableCellHelperActionCell::buttonPressed(int tag) {
    OFTableControllerHelper* table = owningTable();
    if (!table || !table->tableView()) return;
    // The row is looked up at each press, because rows inserted or deleted above the cell would
    // make a remembered path stale.
    if (std::optional<ui::IndexPath> path = table->tableView()->indexPathForCell(this))
        table->actionPressedForTag(tag, *path);
}
