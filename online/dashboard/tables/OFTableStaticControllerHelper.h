#pragma once
// A fixed table page (menus): the page builds its sections once, from cells
// it makes itself, when the view loads; no request is made unless the page
// asks to be refreshed every time it is shown. Static rows are the page's
// own cells: painted with the default backgrounds, never dequeued or made by
// name.
//
// Hooks (besides the table base's, OFTableControllerHelper.h): the page's
// buildTableSectionDescriptions is required (pure here: a page without it
// cannot be made); the others are optional. A static page that asks to be
// refreshed (shouldAlwaysRefreshWhenShown) or builds no sections loads, and
// then needs the base's loading hooks: that is its run-time answer, so only
// their bodies' assertion can say it.
//
// Main thread only.
#include "online/dashboard/tables/OFTableControllerHelper.h"

class OFTableStaticControllerHelper : public OFTableControllerHelper {
public:
    // The page's sections.
    virtual Sections buildTableSectionDescriptions() = 0;

    void viewDidLoad() override;
    // Also makes the table header when there is none yet.
    void viewWillAppear(bool animated) override;
    core::Object* resourceFor(OFPaginatedSeries&, size_t) override { return nullptr; }
    // A titled section of a plain table shows the dashboard's plain section
    // header (the one list pages show), made once per section.
    core::Ref<ui::View> tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    std::optional<float> tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;

protected:
    OFTableStaticControllerHelper() = default;
};
