/*
 * Shows sections that the page builds itself, after the base's viewDidLoad. Plain section headers
 * are made on first use and kept in the section, so height and view requests share one header.
 */
#include "online/dashboard/tables/OFTableStaticControllerHelper.h"

#include "online/client/resource/OFTableSectionDescription.h"
#include "platform/ui/tables/TableView.h"

void OFTableStaticControllerHelper::viewDidLoad() {
    OFTableControllerHelper::viewDidLoad();
    m_sections = buildTableSectionDescriptions();
    if (ui::TableView* table = tableView()) table->reloadData();
}

void OFTableStaticControllerHelper::viewWillAppear(bool animated) {
    OFTableControllerHelper::viewWillAppear(animated);
    // Runs at every appearance but makes the header only while the table has none.
    if (ui::TableView* table = tableView(); table && !table->tableHeaderView()) createAndDisplayTableHeader();
}

core::Ref<ui::View> OFTableStaticControllerHelper::tableViewViewForHeaderInSection(ui::TableView* table,
                                                                                   int index) {
    OFTableSectionDescription* section = sectionAt(index);
    if (!section || !table || table->style() != ui::TableViewStyle::Plain) return nullptr;
    if (auto* made = dynamic_cast<ui::View*>(section->headerView.get())) return core::keepAlive(made);
    core::Ref<ui::View> header = createPlainTableSectionHeader(index);
    // Kept so that the next call returns this view rather than making another.
    section->headerView = core::Ref<core::Object>(header.get());
    return header;
}

std::optional<float> OFTableStaticControllerHelper::tableViewHeightForHeaderInSection(ui::TableView* table,
                                                                                      int index) {
    // Asking for the height may create the header; without one, nullopt is returned rather than a
    // height.
    const core::Ref<ui::View> header = tableViewViewForHeaderInSection(table, index);
    return header ? std::optional<float>(header->frame().height()) : std::nullopt;
}
