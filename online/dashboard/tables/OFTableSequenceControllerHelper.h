#pragma once
// The table page of server lists (scores, friends, messages...): it asks
// its service for the list, turns the reply (a series of records, or of
// ready-made sections) into sections, picks each row's cell controller from
// the record's class (OFResourceControllerMap), and merges later downloads
// into what is shown:
//  - a load-more page (paged lists end in the "TableSequenceControllerLoadMore"
//    row; tapping it asks for the next page; a second tap while one is
//    loading does nothing; a failed page is asked for again next time);
//  - a streamed window (streaming lists are sized to the server's total; 0.1
//    s after rows stop coming into view the window from max(first visible
//    row - 5, 0) is asked for and put into the visible cells);
//  - a notification's records (prepended; rows inserted with the fade when
//    the list is long, at the table's end when it is shown newest at the
//    bottom, a reload when it is short; a paged list reloads).
//
// Hooks of a list page (besides the table base's, OFTableControllerHelper.h):
//
// | hook                                   | a list page                                  | checked    |
// |----------------------------------------|----------------------------------------------|------------|
// | populateResourceMap                    | required                                     | compiling  |
// | doIndexAction                          | required                                     | compiling  |
// | noDataFoundMessage                     | required unless noDataFoundViewController or | registering|
// |                                        | shouldDisplayEmptyDataSet is overridden      |            |
// | doIndexActionWithOffset,               | required when hasStreamingSections is        | registering|
// | cellControllerNameForStreamingCells    | overridden                                   |            |
// | doIndexActionWithPage                  | required when the server pages the list      | running    |
// | the others (on…, allowPagination, …)   | optional                                     |            |
//
// "compiling": pure here, so a page without it cannot be made. "registering":
// OFListHooksSupplied, asked when the page is registered (ui::ClassRegistry::add),
// so a registered page without it does not compile; a class made without
// registration (a test's page) meets the body's "forgot to override" assertion.
// "running": whether a reply comes in pages is the server's answer (and
// allowPagination is a run-time answer), so only the body's assertion can say
// it; a page whose lists never page need not supply it.
//
// Ownership: the page owns its map, sections, metadata and countdown timer.
// Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/loader/OFPageHooks.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "platform/core/Timer.h"

class OFTableSequenceControllerHelper;

// What a registered list page must supply beyond its pure hooks (above).
template <class Page>
concept OFListHooksSupplied = OFEmptyDataSetNamed<Page> &&
    (!OFPageHooks::overridden<decltype(&Page::hasStreamingSections), OFTableControllerHelper> ||
     (OFPageHooks::overridden<decltype(&Page::doIndexActionWithOffset), OFTableSequenceControllerHelper> &&
      OFPageHooks::overridden<decltype(&Page::cellControllerNameForStreamingCells),
                              OFTableSequenceControllerHelper>));

class OFTableSequenceControllerHelper : public OFTableControllerHelper {
public:
    template <class Self>
    static constexpr bool kRegistrable = OFListHooksSupplied<Self>;

    static constexpr double kStreamingCountdown = 0.1;
    static constexpr size_t kShortListRecords = 16;

    OFResourceControllerMap* resourceMap() const { return m_resourceMap.get(); }
    uint32_t numLoadedPages() const { return m_numLoadedPages; }
    bool isLoadingNextPage() const { return m_isLoadingNextPage; }
    bool hasPendingStreamingRequest() const { return m_countdown != nullptr; }
    // The kept metadata objects that are of class T, in order.
    template <class T>
    std::vector<T*> metaDataOfType() const {
        std::vector<T*> found;
        for (const auto& object : m_metaData)
            if (auto* typed = dynamic_cast<T*>(object.get())) found.push_back(typed);
        return found;
    }
    // The record at a record row; null past the sections.
    core::Object* resourceAtIndexPath(const ui::IndexPath& path) const;
    // The first record with the same id: its section and position (plus one
    // when the section has a leading cell).
    std::optional<ui::IndexPath> firstIndexPathForResource(const core::Object* record) const;

    // ---- paging
    bool isDataPaginated();
    ui::IndexPath paginationCellIndexPath();
    void onTrailingCellWasClickedForSection(int section) override;
    void onTrailingCellWasClickedForSection(int section, const OFDelegate& success,
                                            const OFDelegate& failure);
    void doLoadMore(const OFDelegate& success, const OFDelegate& failure);
    // The streamed window's request, as the countdown sends it.
    void downloadCurrentStreamingPage();

    // ---- overridables of lists
    virtual void populateResourceMap(OFResourceControllerMap& map) = 0;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override = 0;
    virtual void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure);
    virtual void doIndexActionWithOffset(uint32_t offset, const OFDelegate& success,
                                         const OFDelegate& failure);
    virtual std::string cellControllerNameForStreamingCells();
    virtual void onBeforeResourcesProcessed(OFPaginatedSeries*) {}
    virtual void onSectionsCreated(Sections&) {}
    virtual void onResourcesDownloaded(OFPaginatedSeries*) {}
    virtual bool allowPagination() { return true; }
    virtual bool usesHeaderResource() { return false; }
    virtual int headerResourceSectionIndex() { return -1; }
    virtual void onHeaderResourceDownloaded(core::Object*) {}
    virtual bool usePlainTableSectionHeaders() { return isAlphabeticalList(); }
    // The failed load-more alert; shown as an alert view.
    virtual void showLoadMoreFailure(const std::string& message);

    // ---- the base's hooks
    void onRefreshingData() override { m_numLoadedPages = 1; }
    core::Object* resourceFor(OFPaginatedSeries& records, size_t row) override;
    std::string cellControllerNameFor(OFPaginatedSeries& records, size_t row) override;
    // Records are named through the resource map, by class: a page that
    // overrides cellControllerNameFor by anything but the record's class
    // (and its own state) answers false.
    bool namesCellsByRecordClass() override { return true; }
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    void configureCell(ui::TableViewCell* cell, bool leading, bool trailing, bool odd) override;
    void viewDidLoad() override;

    core::Ref<ui::View> tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    std::optional<float> tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    core::Ref<ui::View> tableViewViewForFooterInSection(ui::TableView*, int section) override;
    std::optional<float> tableViewHeightForFooterInSection(ui::TableView*, int section) override;
    void tableViewWillDisplayCell(ui::TableView*, ui::TableViewCell*, const ui::IndexPath&) override;

protected:
    OFTableSequenceControllerHelper() = default;
    ~OFTableSequenceControllerHelper() override;

    void reloadTableData() override;
    core::Ref<OFTableCellHelper> loadCell(const std::string& name) override;

private:
    Sections sectionsFromResources(OFPaginatedSeries* series);
    void createAndDisplayPaginationControls();
    void setPaginationCellIsLoading(bool loading);
    void paginationRequestSucceeded(core::Object* series, core::Object* chained);
    void paginationRequestFailed(core::Object* error, core::Object* chained);
    void streamingPaginationSucceeded(core::Object* series, core::Object*);

    core::Ref<OFResourceControllerMap> m_resourceMap;
    bool m_isLoadingNextPage = false;
    uint32_t m_numLoadedPages = 0;
    OFResourceRecords m_metaData;
    core::Ref<core::Timer> m_countdown;
};
