// The paging half of OFTableSequenceControllerHelper: the load-more row and
// the streamed windows.
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerLoadMoreCell.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr const char* kLoadMoreFailed = "ZaruZudiv was unable to load more items. Please try again";

void invokeChained(core::Object* chained, core::Object* result) {
    if (auto* delegate = dynamic_cast<OFDelegateChained*>(chained)) delegate->invokeWith(result);
}

}  // namespace

bool OFTableSequenceControllerHelper::isDataPaginated() {
    return allowPagination() && !sections_.empty() && sections_.back()->page &&
           sections_.back()->page->header();
}

void OFTableSequenceControllerHelper::createAndDisplayPaginationControls() {
    if (!isDataPaginated() || hasStreamingSections()) return;
    OFTableSectionDescription& last = *sections_.back();
    CORE_ASSERT(!last.trailingCellName ||
                    *last.trailingCellName == OFTableSequenceControllerLoadMoreCell::kControllerName,
                "Pagination requires the trailing cell of the desired section be empty");
    last.trailingCellName = OFTableSequenceControllerLoadMoreCell::kControllerName;
}

ui::IndexPath OFTableSequenceControllerHelper::paginationCellIndexPath() {
    const int last = std::max(int(sections_.size()) - 1, 0);
    ui::TableView* table = tableView();
    const int rows = table ? table->numberOfRowsInSection(last) : numCellsInSection(last);
    return {last, rows - 1};
}

void OFTableSequenceControllerHelper::setPaginationCellIsLoading(bool loading) {
    const ui::IndexPath path = paginationCellIndexPath();
    if (ui::TableView* table = tableView()) {
        if (loading) table->deselectRowAtIndexPath(path, true);
        if (auto* cell =
                dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(table->cellForRowAtIndexPath(path)))
            cell->setIsLoading(loading);
    }
    isLoadingNextPage_ = loading;
}

void OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection(int section) {
    onTrailingCellWasClickedForSection(section, OFDelegate(), OFDelegate());
}

void OFTableSequenceControllerHelper::doLoadMore(const OFDelegate& success, const OFDelegate& failure) {
    onTrailingCellWasClickedForSection(int(sections_.size()) - 1, success, failure);
}

void OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection(int section,
                                                                         const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    if (sections_.empty() || section != int(sections_.size()) - 1 || isLoadingNextPage_) return;
    const OFPaginatedSeries* page = sections_.back()->page.get();
    if (!page || !page->header() || page->header()->isLastPageLoaded()) return;
    ++numLoadedPages_;
    setPaginationCellIsLoading(true);
    doIndexActionWithPage(
        numLoadedPages_,
        OFDelegate(this, CORE_SELECTOR(OFTableSequenceControllerHelper, paginationRequestSucceeded), success),
        OFDelegate(this, CORE_SELECTOR(OFTableSequenceControllerHelper, paginationRequestFailed), failure));
}

void OFTableSequenceControllerHelper::paginationRequestSucceeded(core::Object* result,
                                                                 core::Object* chained) {
    const ui::IndexPath loadMoreRow = paginationCellIndexPath();
    setPaginationCellIsLoading(false);
    core::Ref<OFPaginatedSeries> series(dynamic_cast<OFPaginatedSeries*>(result));
    if (!series) series = OFPaginatedSeries::paginatedSeries();
    dataLoadedWrapperIncremental(series.get(), true);
    // Where the load-more row was, the first new record fades in as the old
    // row fades out.
    if (ui::TableView* table = tableView(); table && loadMoreRow.row >= 0)
        table->reloadRowsAtIndexPaths({loadMoreRow}, true);
    invokeChained(chained, result);
}

void OFTableSequenceControllerHelper::paginationRequestFailed(core::Object* error, core::Object* chained) {
    setPaginationCellIsLoading(false);
    // The failed page is asked for again by the next tap.
    if (numLoadedPages_ > 1) --numLoadedPages_;
    showLoadMoreFailure(kLoadMoreFailed);
    onFailureDelegate().invoke(error);
    invokeChained(chained, error);
}

void OFTableSequenceControllerHelper::showLoadMoreFailure(const std::string& message) {
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle("", message, nullptr, "Ok", {}))
        alert->show();
}

void OFTableSequenceControllerHelper::tableViewWillDisplayCell(ui::TableView*, ui::TableViewCell*,
                                                               const ui::IndexPath&) {
    if (!hasStreamingSections()) return;
    if (countdown_) {
        countdown_->setFireDate(core::Clock::current().now() + kStreamingCountdown);
        return;
    }
    // The timer holds the page weakly: a page that goes away cancels it.
    core::Weak<OFTableSequenceControllerHelper> weakPage(this);
    countdown_ = core::Timer::scheduledTimer(
        kStreamingCountdown,
        [weakPage](core::Timer*) {
            if (core::Ref<OFTableSequenceControllerHelper> page = weakPage.lock())
                page->downloadCurrentStreamingPage();
        },
        false);
}

void OFTableSequenceControllerHelper::downloadCurrentStreamingPage() {
    int firstRow = 0;
    if (ui::TableView* table = tableView()) {
        const std::vector<ui::IndexPath> visible = table->indexPathsForVisibleRows();
        if (!visible.empty()) firstRow = visible.front().row;
    }
    // Five rows of context above the first visible one, never before the list.
    const uint32_t offset = firstRow > 5 ? uint32_t(firstRow - 5) : 0;
    if (countdown_) countdown_->invalidate();
    countdown_ = nullptr;
    doIndexActionWithOffset(
        offset,
        OFDelegate(this, CORE_SELECTOR(OFTableSequenceControllerHelper, streamingPaginationSucceeded)),
        OFDelegate());
}

void OFTableSequenceControllerHelper::streamingPaginationSucceeded(core::Object* result, core::Object*) {
    core::Ref<OFPaginatedSeries> series(dynamic_cast<OFPaginatedSeries*>(result));
    if (series) dataLoadedWrapperIncremental(series.get(), true);
}
