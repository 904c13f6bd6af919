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

// A null or differently typed `chained` fails the cast, so a request made without a caller's
// delegate ends here quietly.
void invokeChained(core::Object* chained, core::Object* result) {
    if (auto* delegate = dynamic_cast<OFDelegateChained*>(chained)) delegate->invokeWith(result);
}

}  // namespace

// Only the last section decides: it is the one that gets the load-more row and whose header says
// whether pages are left.
bool OFTableSequenceControllerHelper::isDataPaginated() {
    return allowPagination() && !m_sections.empty() && m_sections.back()->page &&
           m_sections.back()->page->header();
}

void OFTableSequenceControllerHelper::createAndDisplayPaginationControls() {
    if (!isDataPaginated() || hasStreamingSections()) return;
    OFTableSectionDescription& last = *m_sections.back();
    CORE_ASSERT(!last.trailingCellName ||
                    *last.trailingCellName == OFTableSequenceControllerLoadMoreCell::kControllerName,
                "Pagination requires the trailing cell of the desired section be empty");
    last.trailingCellName = OFTableSequenceControllerLoadMoreCell::kControllerName;
}

ui::IndexPath OFTableSequenceControllerHelper::paginationCellIndexPath() {
    const int last = std::max(int(m_sections.size()) - 1, 0);
    ui::TableView* table = tableView();
    // With 25 records and the load-more row the answer is row 25. No rows at all gives row -1,
    // which paginationRequestSucceeded tests for.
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
    // Set even without a table or a visible cell, because this flag, not the cell, keeps a second
    // request from starting.
    m_isLoadingNextPage = loading;
}

void OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection(int section) {
    onTrailingCellWasClickedForSection(section, OFDelegate(), OFDelegate());
}

void OFTableSequenceControllerHelper::doLoadMore(const OFDelegate& success, const OFDelegate& failure) {
    onTrailingCellWasClickedForSection(int(m_sections.size()) - 1, success, failure);
}

void OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection(int section,
                                                                         const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    // When a guard here or below refuses, nothing is requested and neither delegate is invoked.
    // doLoadMore on an empty list passes section -1 and ends here too.
    if (m_sections.empty() || section != int(m_sections.size()) - 1 || m_isLoadingNextPage) return;
    const OFPaginatedSeries* page = m_sections.back()->page.get();
    if (!page || !page->header() || page->header()->isLastPageLoaded()) return;
    // onRefreshingData sets the count to 1, so the first tap asks for page 2. Count and loading
    // flag change before the request, since an answer that came during the call would otherwise
    // have its reset of the flag overwritten.
    ++m_numLoadedPages;
    setPaginationCellIsLoading(true);
    const OFDelegate succeeded(
        this, CORE_SELECTOR(OFTableSequenceControllerHelper, paginationRequestSucceeded), success);
    if (answerFromRecordSource(m_numLoadedPages, succeeded)) return;
    doIndexActionWithPage(
        m_numLoadedPages, succeeded,
        OFDelegate(this, CORE_SELECTOR(OFTableSequenceControllerHelper, paginationRequestFailed), failure));
}

void OFTableSequenceControllerHelper::paginationRequestSucceeded(core::Object* result,
                                                                 core::Object* chained) {
    // Taken before the merge, while the load-more row is still last: after 25 records it is row
    // 25, and once 25 more are merged that index belongs to the first new record.
    const ui::IndexPath loadMoreRow = paginationCellIndexPath();
    setPaginationCellIsLoading(false);
    core::Ref<OFPaginatedSeries> series(dynamic_cast<OFPaginatedSeries*>(result));
    // A reply of another kind counts as an empty page, so the merge still runs; the chained
    // delegate gets the reply as it came.
    if (!series) series = OFPaginatedSeries::paginatedSeries();
    dataLoadedWrapperIncremental(series.get(), true);
    // Where the load-more row was, the first new record fades in as the old
    // row fades out.
    if (ui::TableView* table = tableView(); table && loadMoreRow.row >= 0)
        table->reloadRowsAtIndexPaths({loadMoreRow}, true);
    invokeChained(chained, result);
}

// Takes back the count raised by the tap: a failed page 3 brings it from 3 to 2, and the next tap
// raises it to 3 again. The page's own failure delegate hears of the error before the caller's.
void OFTableSequenceControllerHelper::paginationRequestFailed(core::Object* error, core::Object* chained) {
    setPaginationCellIsLoading(false);
    // The failed page is asked for again by the next tap.
    if (m_numLoadedPages > 1) --m_numLoadedPages;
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
    // One timer serves all the rows: each row shown moves its firing time. Rows at 0, 0.05 and
    // 0.12 s lead to a single request at 0.22 s, once scrolling pauses.
    if (m_countdown) {
        m_countdown->setFireDate(core::Clock::current().now() + kStreamingCountdown);
        return;
    }
    // The timer holds the page weakly: a page that goes away cancels it.
    core::Weak<OFTableSequenceControllerHelper> weakPage(this);
    m_countdown = core::Timer::scheduledTimer(
        kStreamingCountdown,
        [weakPage](core::Timer*) {
            if (core::Ref<OFTableSequenceControllerHelper> page = weakPage.lock())
                page->downloadCurrentStreamingPage();
        },
        false);
}

void OFTableSequenceControllerHelper::downloadCurrentStreamingPage() {
    // The offset falls five short of the first visible row: row 12 asks from 7, while rows 0 to 5
    // ask from 0.
    int firstRow = 0;
    if (ui::TableView* table = tableView()) {
        const std::vector<ui::IndexPath> visible = table->indexPathsForVisibleRows();
        if (!visible.empty()) firstRow = visible.front().row;
    }
    // Five rows of context above the first visible one, never before the list.
    const uint32_t offset = firstRow > 5 ? uint32_t(firstRow - 5) : 0;
    // Cleared before the request, so that a row shown from here on starts a new countdown instead
    // of moving a timer that has fired.
    if (m_countdown) m_countdown->invalidate();
    m_countdown = nullptr;
    doIndexActionWithOffset(
        offset,
        OFDelegate(this, CORE_SELECTOR(OFTableSequenceControllerHelper, streamingPaginationSucceeded)),
        OFDelegate());
}

void OFTableSequenceControllerHelper::streamingPaginationSucceeded(core::Object* result, core::Object*) {
    core::Ref<OFPaginatedSeries> series(dynamic_cast<OFPaginatedSeries*>(result));
    // Unlike a load-more reply, one of another kind is dropped, and the rows stay as they are.
    if (series) dataLoadedWrapperIncremental(series.get(), true);
}
