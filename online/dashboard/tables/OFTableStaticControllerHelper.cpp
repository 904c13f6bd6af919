#include "online/dashboard/tables/OFTableStaticControllerHelper.h"

#include "platform/ui/tables/TableView.h"

OFTableControllerHelper::Sections OFTableStaticControllerHelper::buildTableSectionDescriptions() {
    forgotToOverride(*this, "buildTableSectionDescriptions");
}

void OFTableStaticControllerHelper::viewDidLoad() {
    OFTableControllerHelper::viewDidLoad();
    m_sections = buildTableSectionDescriptions();
    if (ui::TableView* table = tableView()) table->reloadData();
}

void OFTableStaticControllerHelper::viewWillAppear(bool animated) {
    OFTableControllerHelper::viewWillAppear(animated);
    if (ui::TableView* table = tableView(); table && !table->tableHeaderView()) createAndDisplayTableHeader();
}
