/*
 * Builds and updates the last row of a paged list, which tells how much is shown and how much the
 * next page adds. loadMoreCell makes the three views once and tags them; the later methods keep no
 * pointers and find the views again by tag. A new record stores the page header and then calls
 * setIsLoading(false), which writes the counts from that header. The page calls setIsLoading
 * itself when a request starts or ends, so the texts come from the header stored last.
 */
#include "online/dashboard/tables/OFTableSequenceControllerLoadMoreCell.h"

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/frame/OFColors.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "platform/core/Format.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/tables/TableView.h"

namespace {

// Only the height changes, so the label keeps its top edge and grows or shrinks at the bottom.
void setLabelHeight(ui::View* label, float height) {
    gfx::Rect frame = label->frame();
    frame.size.height = height;
    label->setFrame(frame);
}

}  // namespace

core::Ref<OFTableSequenceControllerLoadMoreCell> OFTableSequenceControllerLoadMoreCell::loadMoreCell() {
    core::Ref<OFTableSequenceControllerLoadMoreCell> cell = core::makeInitialised(
        new OFTableSequenceControllerLoadMoreCell, [](OFTableSequenceControllerLoadMoreCell& c) {
            return c.initWithStyle(ui::TableViewCellStyle::Default, kControllerName);
        });
    if (!cell) return nullptr;
    cell->setFrame(gfx::Rect{0, 0, 320, 50});
    // The page leaves this row as it is: it wears the list's row look itself,
    // light text on the dark row picture like the records above it.
    OFTableControllerHelper::paintDefaultRow(*cell, false, false, false);
    core::Ref<ui::ActivityIndicator> indicator =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::White);
    // The tag must match the view's class: the later lookups use static_cast, which checks neither
    // the class nor a missing view.
    indicator->setTag(kIndicatorTag);
    indicator->setFrame(gfx::Rect{20, 15, 20, 20});
    cell->contentView()->addSubview(indicator.get());
    core::Ref<ui::Label> main = ui::Label::labelWithFrame(gfx::Rect{50, 8, 250, 15});
    main->setTag(kMainLabelTag);
    main->setFont(gfx::SystemFont::boldSystemFontOfSize(13).get());
    main->setTextColor(gfx::Color::white());
    cell->contentView()->addSubview(main.get());
    core::Ref<ui::Label> secondary = ui::Label::labelWithFrame(gfx::Rect{50, 26, 250, 15});
    secondary->setTag(kSecondaryLabelTag);
    secondary->setFont(gfx::SystemFont::systemFontOfSize(11).get());
    secondary->setTextColor(OFColors::defaultGreyColor());
    cell->contentView()->addSubview(secondary.get());
    return cell;
}

const std::string& OFTableSequenceControllerLoadMoreCell::mainText() const {
    return static_cast<ui::Label*>(contentView()->viewWithTag(kMainLabelTag))->text();
}

const std::string& OFTableSequenceControllerLoadMoreCell::secondaryText() const {
    return static_cast<ui::Label*>(contentView()->viewWithTag(kSecondaryLabelTag))->text();
}

void OFTableSequenceControllerLoadMoreCell::onResourceChanged(core::Object* record) {
    auto* section = dynamic_cast<OFTableSectionDescription*>(record);
    // The cell holds its own reference to the header, so the counts stay readable if the section's
    // page is replaced. A record that is no section, or has no page, clears it.
    m_lastLoadedPageHeader = core::keepAlive(section && section->page ? section->page->header() : nullptr);
    setIsLoading(false);
}

void OFTableSequenceControllerLoadMoreCell::setIsLoading(bool loading) {
    auto* indicator = static_cast<ui::ActivityIndicator*>(contentView()->viewWithTag(kIndicatorTag));
    auto* main = static_cast<ui::Label*>(contentView()->viewWithTag(kMainLabelTag));
    auto* secondary = static_cast<ui::Label*>(contentView()->viewWithTag(kSecondaryLabelTag));
    if (loading) {
        indicator->startAnimating();
        main->setText("Loading");
        // From y 8 the label now reaches 34, over the second label's top at 26, which is why that
        // label's text is emptied.
        setLabelHeight(main, 26);
        secondary->setText("");
    } else {
        indicator->stopAnimating();
        setLabelHeight(main, 15);
        const OFPaginatedSeriesHeader* header = m_lastLoadedPageHeader.get();
        uint32_t shown = 0, total = 0;
        if (header) {
            total = header->totalObjects();
            if (header->isLastPageLoaded()) {
                shown = total;
                main->setText("No More To Load");
                setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            } else {
                // Pages count from 1: with 25 per page and 95 in total, page 1 gives 25 shown and
                // 25 next. After page 3, 75 are shown and page 4 of 4 is next, so the branch below
                // cuts 25 to 95 - 75 = 20.
                shown = header->currentPage() * header->perPage();
                // The last page holds what is left; a short total never
                // promises more than the server has.
                uint32_t next = header->perPage();
                if (header->currentPage() + 1 == header->totalPages() || shown + next > total)
                    next = total > shown ? total - shown : 0;
                main->setText(core::format("Load %d More", int(next)));
            }
        }
        // Without a header this reads "Showing 0 of 0".
        secondary->setText(core::format("Showing %d of %d", int(shown), int(total)));
    }
    // A tap leaves the row selected; the highlight is cleared here once the cell sits in a table.
    if (OFTableControllerHelper* page = owningTable())
        if (ui::TableView* table = page->tableView())
            if (auto path = table->indexPathForCell(this)) table->deselectRowAtIndexPath(*path, true);
}
