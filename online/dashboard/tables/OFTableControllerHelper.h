#pragma once
// Sections: sections and rows · loading · the page's stack · header and container · deletion ·
// overridables · the table's questions
// The base of every dashboard table page. It owns the page's sections
// (OFTableSectionDescription), answers the table view's data source and
// delegate from them, makes each row's cell by cell controller name, paints
// the default cell backgrounds, shows the empty-data footer when a load
// brings no sections, handles expandable rows and (confirmed) deletion, and
// reloads itself from the server. Pages supply data and cell names through
// the overridable hooks below; the sequence, single and static helpers
// implement the common ones and add their own (each helper's header has its
// table).
//
// | hook                                   | a page                                        | checked     |
// |----------------------------------------|-----------------------------------------------|-------------|
// | doIndexAction, onDataLoaded,           | required of a page that loads; the list,      | by its      |
// | cellControllerNameFor, resourceFor     | single (and static: resourceFor) helpers      | helper      |
// |                                        | supply or require them                        |             |
// | noDataFoundMessage                     | required of a loading page unless             | registering |
// |                                        | noDataFoundViewController or                  | (list and   |
// |                                        | shouldDisplayEmptyDataSet is overridden       | single)     |
// | actionCellClassName                    | required when the page expands a row          | running     |
// | actionPressedForTag                    | required when one of its cells is an          | running     |
// |                                        | OFTableCellHelperActionCell                   |             |
// | service, and every other hook          | optional                                      |             |
//
// "registering": OFEmptyDataSetNamed, asked through the helper's kRegistrable
// when the page is registered (ui::ClassRegistry::add): a registered page
// without it does not compile. "running": the page expands rows and makes its
// cells by name at run time, so only the body's assertion "Controller
// '<class>' forgot to override '<hook>'" can say it, as it does for a hook a
// page made without registration (a test's page) leaves out.
//
// canReceiveCallbacksNow (server answers reach the page only while it is
// true) answers whether the page is on a navigation stack. A page may
// override it to answer true only when it is shown where no navigation stack
// holds it (a first-run frame, a sheet, a benchmark) or must hear its
// request's answer after leaving its stack; such a page then handles an
// answer that comes while it has no stack (no push, no loading indicator).
//
// Row heights come from one cached off-screen cell per cell controller name
// (a cell with constant height is measured once), a section's at a time: the
// section's layout and the page's answers about it are asked once for all
// its rows. On a page that names its
// cells by record class (namesCellsByRecordClass), a record row of the class
// measured last takes that cell's constant height without its name being
// asked: a height per row costs no name. A page whose heights follow its
// rows' content answers the table's tableViewHeightsForRowsInSection itself
// (measuredRowHeight gives the helper's height of a row); the per-row
// question is closed to pages, so that none answers it unheard.
//
// Loading: the page's dashboard navigation controller shows its loading
// indicator while a request runs (nothing outside a dashboard stack); a
// request answered before doIndexAction returns shows none. An
// empty answer shows the empty-data page as the table's footer: the page's
// own (noDataFoundViewController), else the interface file "EmptyDataSet"
// with the page's message; onTableFooterCreated hears of it. Leaving the
// page resigns the keyboard. The page asks its stack (OFPageContext) for the
// context user, comparison user and game, whether its tab is hidden, and
// where its badge goes; the table is an OFTableView.
//
// Deletion and record look-ups map table rows through the section's row
// layout (leading cell, static cells, expanded rows), so a page with a
// leading cell or an expanded row deletes and reports the record the user
// touched; only record rows can be deleted.
//
// A page given a record source (setRecordSource: a scene's sample records)
// answers its loads from it instead of requesting them: the page's own code
// runs on those records, with no server and no subclass.
//
// Cells are made by name through the controller loader (OFControllerLoader),
// or through a cell maker when the page is given one (pages that build
// their cells in code, tests).
//
// Ownership: the page owns its sections, measuring cells and footer; cells
// hold the page weakly. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "online/client/net/OFService.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFTabBar.h"
#include "online/dashboard/loader/OFPageHooks.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/navigation/TableViewController.h"

// A table header controller that fits itself to the page's view.
class OFTableControllerHeader {
public:
    virtual ~OFTableControllerHeader() = default;
    virtual void resizeView(ui::View* pageView) = 0;
};

class OFTableControllerHelper;

// A loading page names its empty-data page (see above).
template <class Page>
concept OFEmptyDataSetNamed =
    OFPageHooks::overridden<decltype(&Page::noDataFoundMessage), OFTableControllerHelper> ||
    OFPageHooks::overridden<decltype(&Page::noDataFoundViewController), OFTableControllerHelper> ||
    OFPageHooks::overridden<decltype(&Page::shouldDisplayEmptyDataSet), OFTableControllerHelper>;

class OFTableControllerHelper : public ui::TableViewController,
                                public OFCallbackable,
                                public ui::ActionSheetDelegate,
                                public OFTabBarItemOwner {
public:
    using Sections = std::vector<core::Ref<OFTableSectionDescription>>;
    using CellMaker = std::function<core::Ref<OFTableCellHelper>(const std::string& controllerName)>;

    // Throws core::AssertionFailure "Controller '<class>' forgot to override '<hook>'".
    [[noreturn]] static void forgotToOverride(const core::Object& self, const char* hook);

    // Replaces the controller loader for this page's cells.
    void setCellMaker(CellMaker maker) { m_cellMaker = std::move(maker); }

    bool canReceiveCallbacksNow() override;

    // ---- sections and rows
    const Sections& sections() const { return m_sections; }
    void setSections(Sections sections) { m_sections = std::move(sections); }
    OFTableSectionDescription* sectionForIndexPath(const ui::IndexPath& path) const;
    OFTableSectionDescription* sectionAt(int section) const;
    OFTableSectionDescription* sectionWithIdentifier(const std::string& identifier) const;
    void insertSection(OFTableSectionDescription* section, size_t index);
    int numCellsInSection(int section) const;
    // The records of every section's loaded page.
    size_t numCellsInTable() const;
    OFTableRowType cellTypeAtIndexPath(const ui::IndexPath& path) const;
    // The record shown at the path: null for leading, trailing and static
    // rows and past the loaded records.
    core::Object* recordAtIndexPath(const ui::IndexPath& path) const;
    bool isExpandedAtIndexPath(const ui::IndexPath& path) const;
    // Only record rows expand (anything else is a programming error); the
    // row below is inserted or deleted with the fade.
    void toggleExpansionAtIndexPath(const ui::IndexPath& path);
    size_t numItemsLoaded() const;
    size_t loadedBaseRowIndex() const;

    // ---- loading
    // Answers the page's loads in place of its requests: load N of the
    // list (1 for the first, as for every reload; a sequence page's "load
    // more" asks for the next) is answered with source(N) before it returns,
    // and the request hooks (doIndexAction, doIndexActionWithPage) are not
    // called. Null, the default: the page requests.
    using RecordSource = std::function<core::Ref<OFPaginatedSeries>(uint32_t page)>;
    void setRecordSource(RecordSource source) { m_recordSource = std::move(source); }
    void reloadDataFromServer() { refreshData(); }
    // The dashboard navigation controller's loading indicator (see above).
    bool isShowingLoadingScreen() const;
    virtual void showLoadingScreen();
    virtual void hideLoadingScreen();
    OFDelegate onSuccessDelegate();
    OFDelegate onFailureDelegate();
    // A poller notification's records: the valid ones are merged as an
    // incremental load.
    void refreshDataIncrementally(const OFResourceRecords& records);
    // The empty-data footer's message (null when the page gave its own
    // controller), while it is shown, and its controller.
    const std::optional<std::string>& emptyDataSetMessage() const { return m_emptyMessage; }
    ui::View* emptyDataSetView() const;
    ui::ViewController* emptyDataSetController() const { return m_emptyController.get(); }

    // ---- the page's stack (OFPageContext)
    OFUser* getPageContextUser() const;
    OFUser* getPageComparisonUser() const;
    OFResource* getPageContextGame() const;
    bool isInHiddenTab() const;
    void setBadgeValue(int value);
    OFTabBarItem* owningTabBarItem() const override { return m_owningItem; }
    void setOwningTabBarItem(OFTabBarItem* item) override { m_owningItem = item; }
    // The view "PlainTableSectionHeader" with the section's title in its
    // tag-1 label; null past the sections or for a section without a title.
    virtual core::Ref<ui::View> createPlainTableSectionHeader(int section);
    static constexpr float kTitledSectionHeaderHeight = 38;

    // ---- header and container
    // The table: the page's view, or the table inside the container the
    // page gave (backgroundView()).
    ui::TableView* tableView() override;
    ui::View* containerView() const { return m_containerView.get(); }
    // Makes the header the page names (a controller by name, else a view by
    // name, through OFControllerLoader) once and shows it as the table's
    // header; without a name any header goes. Runs after every load.
    void createAndDisplayTableHeader();
    ui::ViewController* tableHeaderController() const { return m_headerController.get(); }
    ui::View* tableHeaderView() const { return m_headerView.get(); }
    // Lets the header go, so that the next createAndDisplayTableHeader
    // makes it again (a header whose contents follow each load).
    void discardTableHeader() {
        m_headerController = nullptr;
        m_headerView = nullptr;
    }

    // ---- deletion
    // Deletes (or, with confirmation, asks about) the row; nothing for rows
    // that do not show a record.
    void beginDeletion(const ui::IndexPath& path);
    const std::optional<ui::IndexPath>& deletingIndexPath() const { return m_deletingIndexPath; }
    ui::ActionSheet* deleteConfirmation() const { return m_deleteSheet.get(); }
    void confirmDelete();

    // ---- overridables
    // The service the page's records come from: the running one it looked up
    // when its view loaded, or the one a test gave it (null: none is
    // running, or the page has none). The helper never asks it.
    virtual OFService* service() const { return nullptr; }
    // Given to the loading indicator while the page's request runs.
    virtual std::string textToShowWhileLoading() { return "Downloading"; }
    virtual void doIndexAction(const OFDelegate& success, const OFDelegate& failure);
    virtual void onDataLoaded(OFPaginatedSeries* series, bool incremental);
    virtual std::string cellControllerNameFor(OFPaginatedSeries& records, size_t row);
    // True when cellControllerNameFor answers by the record's class alone
    // (and the page's own state, which stays put while the table measures
    // its rows): rows of one class then share a height without each naming
    // its cell. Debug builds check each such row's name against the hook.
    virtual bool namesCellsByRecordClass() { return false; }
    virtual core::Object* resourceFor(OFPaginatedSeries& records, size_t row);
    virtual std::string actionCellClassName();
    virtual void actionPressedForTag(int tag, const ui::IndexPath& path);
    virtual std::string noDataFoundMessage();
    // The page's own empty-data controller (shown without a message); null
    // for the default "EmptyDataSet" page.
    virtual core::Ref<ui::ViewController> noDataFoundViewController() { return nullptr; }
    // With the empty-data controller, once its view is the table's footer.
    virtual void onTableFooterCreated(ui::ViewController*) {}
    virtual bool shouldDisplayEmptyDataSet() { return true; }
    virtual std::string dataNotLoadedYetMessage() { return ""; }
    virtual bool autoLoadData() { return true; }
    virtual bool shouldAlwaysRefreshWhenShown() { return false; }
    virtual void onRefreshingData() {}
    virtual bool isNotificationResourceValid(core::Object*) { return true; }
    // While shown, the page merges the records the poller posts under this
    // notification (an OFPaginatedSeries as the notification's object).
    virtual bool shouldRefreshAfterNotification() { return false; }
    virtual std::string notificationToRefreshAfter() { return ""; }
    virtual std::optional<std::string> tableHeaderControllerName() { return std::nullopt; }
    virtual std::optional<std::string> tableHeaderViewName() { return std::nullopt; }
    // With the header controller, or null for a header view.
    virtual void onTableHeaderCreated(ui::ViewController*) {}
    // A view to hold the table (the page's view becomes it), or null.
    virtual core::Ref<ui::View> backgroundView() { return nullptr; }
    virtual std::optional<std::string> leadingCellControllerNameForSection(int) { return std::nullopt; }
    virtual std::optional<std::string> trailingCellControllerNameForSection(int) { return std::nullopt; }
    virtual void onLeadingCellWasLoaded(OFTableCellHelper*, int) {}
    virtual void onTrailingCellWasLoaded(OFTableCellHelper*, int) {}
    virtual void onLeadingCellWasClickedForSection(int) {}
    virtual void onTrailingCellWasClickedForSection(int) {}
    virtual void onCellWasClicked(core::Object* /*record*/, const ui::IndexPath&) {}
    virtual void onCellResourceChanged(OFTableCellHelper*, core::Object*) {}
    virtual void configureCell(ui::TableViewCell* cell, bool leading, bool trailing, bool odd);
    // The list's own row look, as configureCell paints it by default: the
    // row pictures on OFTableCellBackgroundView backgrounds. A row the page
    // leaves as it is (the paged list's load-more row) paints itself so.
    static void paintDefaultRow(ui::TableViewCell& cell, bool leading, bool trailing, bool odd);
    virtual bool hasStreamingSections() { return false; }
    virtual bool isNewContentShownAtBottom() { return false; }
    virtual bool isAlphabeticalList() { return false; }
    virtual bool allowEditing() { return false; }
    virtual bool shouldConfirmResourceDeletion() { return false; }
    virtual std::string resourceDeletePromptText(core::Object*) { return "Are you sure?"; }
    virtual std::string resourceDeleteCancelText() { return "Cancel"; }
    virtual std::string resourceDeleteConfirmText() { return "Confirm"; }
    virtual void onResourceWasDeleted(core::Object*) {}

    // ---- the table's questions
    int numberOfSectionsInTableView(ui::TableView*) override;
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override;
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& path) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView*, int section) override;
    // The helper's own height of the row (measuredRowHeight).
    std::optional<float> tableViewHeightForRowAtIndexPath(ui::TableView* table,
                                                          const ui::IndexPath& path) final;
    bool tableViewHeightsForRowsInSection(ui::TableView* table, int section,
                                          std::span<float> heights) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView* table,
                                                           const ui::IndexPath& path) override;
    bool supportsRowDeletion() const override { return true; }
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) override;
    void tableViewCommitEditingStyle(ui::TableView*, ui::TableViewCellEditingStyle,
                                     const ui::IndexPath& path) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView*) override;
    int tableViewSectionForSectionIndexTitle(ui::TableView*, const std::string& title, int index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The helper's height of a row: its measuring cell's (a page answering
    // heights itself falls back on it).
    float measuredRowHeight(const ui::IndexPath& path);

    // Makes a cell: the page's record cell, or a measuring cell (one cached
    // per controller name) when `measuring`.
    core::Ref<ui::TableViewCell> cellForIndex(const ui::IndexPath& path, ui::TableView* table,
                                              bool measuring);

protected:
    OFTableControllerHelper() = default;

    // Success and failure of the page's request.
    void dataLoadedWrapper(core::Object* series, core::Object* userParam);
    void dataLoadedWrapperIncremental(OFPaginatedSeries* series, bool incremental);
    void dataFailedLoading(core::Object* error, core::Object* userParam);
    void refreshData();
    // With a record source: answers load `page` to `success` and true;
    // without one, false (the caller requests).
    bool answerFromRecordSource(uint32_t page, const OFDelegate& success);
    bool shouldRefresh();
    virtual void reloadTableData();
    virtual core::Ref<OFTableCellHelper> loadCell(const std::string& name);
    void changeResourceForCell(core::Object* record, OFTableCellHelper* cell, size_t rowIndex);
    void displayEmptyDataSet(core::Ref<ui::ViewController> controller, const std::string& message);
    core::Ref<ui::TableView> makeTableView(const gfx::Rect& frame, ui::TableViewStyle style) override;
    void removeEmptyDataSet();
    // The view of that name by OFControllerLoader (a plain one made in code
    // when there is no such file), its label tagged 1 showing `title`.
    core::Ref<ui::View> titledSectionHeader(const std::string& viewName, const std::string& title);
    bool isScrolledToHead();
    void scrollToTableHead(bool animated);
    // The table row showing row `rowIndex` of section `section` (turned for
    // tables counted from the bottom), as the section has its rows now.
    int tableRowOfRowIndex(int section, int rowIndex) const;

    Sections m_sections;

private:
    void createSectionLeadingAndTrailingCells();
    int rowIndexFor(OFTableSectionDescription& section, const ui::IndexPath& path) const;
    // What a row (already turned for bottom tables) shows, and its data index.
    OFTableRowType resolveRow(OFTableSectionDescription& section, size_t row, size_t& dataRow) const;
    static OFTableRowType resolveRow(OFTableSectionDescription& section, bool streaming, size_t row,
                                     size_t& dataRow);

    // A table row resolved: its section, type, data index, the row index in
    // the section (turned for bottom tables) and its cell controller name.
    struct RowContent {
        OFTableSectionDescription* section = nullptr;
        OFTableRowType type = OFTableRowType::Invalid;
        size_t dataRow = 0;
        int rowIndex = 0;
        bool odd = false;
        std::string name;
    };
    // What holds for all rows of a section: the page's answers about it,
    // asked once for a section's rows.
    struct SectionRows {
        OFTableSectionDescription* section = nullptr;
        int index = 0;
        bool streaming = false;
        // The row count when rows are counted from the bottom.
        std::optional<int> bottomUpCount;
        // A table row's index in the section (turned for bottom tables).
        int rowIndexOf(int tableRow) const {
            return bottomUpCount ? *bottomUpCount - tableRow - 1 : tableRow;
        }
    };
    // The section's row count when the page counts rows from the bottom.
    std::optional<int> bottomUpCount(OFTableSectionDescription& section, bool streaming) const;
    // Throws for a section the page does not have.
    SectionRows rowsOfSection(int section);
    // Throws for rows the section does not have.
    RowContent describeRow(const ui::IndexPath& path);
    // The same without the cell name (left empty), then the name alone.
    RowContent locateRow(const SectionRows& rows, int tableRow);
    std::string cellNameOf(const RowContent& row);
    // The record a row shows (its section for a leading or trailing cell).
    core::Object* recordFor(const RowContent& row);
    ui::TableViewCell* staticCellFor(const RowContent& row);
    // The cached measuring cell of the row's name, given the row's record
    // unless its height is known to be constant.
    OFTableCellHelper* measuringCellFor(const RowContent& row);
    // A constant-height cell's height is read once per name and kept;
    // `namedByClass`: namesCellsByRecordClass's answer.
    float rowHeight(const SectionRows& rows, int tableRow, bool namedByClass);
    float rowHeight(const RowContent& row, bool namedByClass, int section, int tableRow);

    struct MeasuringCell {
        core::Ref<OFTableCellHelper> cell;
        std::optional<float> constantHeight;
    };
    // Found or made (loaded by name) in the cache.
    MeasuringCell& measuringEntryFor(const std::string& name);
    OFTableCellHelper* measure(MeasuringCell& measuring, const RowContent& row);

    void observeRefreshNotification();
    void stopObservingRefreshNotification();

    CellMaker m_cellMaker;
    RecordSource m_recordSource;
    core::Ref<ui::TableView> m_myTableView;  // the table once a container holds it
    core::Ref<ui::View> m_containerView;
    core::Ref<ui::ViewController> m_headerController;
    core::Ref<ui::View> m_headerView;
    std::optional<std::string> m_observedNotification;
    std::map<std::string, MeasuringCell, std::less<>> m_helperCellsForHeight;
    // The entry found last (map nodes stay put), or null.
    std::pair<const std::string, MeasuringCell>* m_lastMeasuring = nullptr;
    // While the table measures (forgotten as it asks for the sections): the
    // record class whose cell was measured last with a constant height, and
    // that cell's entry. Null: none.
    const std::type_info* m_lastMeasuredClass = nullptr;
    std::pair<const std::string, MeasuringCell>* m_lastMeasuredClassEntry = nullptr;
    core::Ref<ui::ViewController> m_emptyController;
    std::optional<std::string> m_emptyMessage;
    std::optional<ui::IndexPath> m_deletingIndexPath;
    core::Ref<ui::ActionSheet> m_deleteSheet;
    OFTabBarItem* m_owningItem = nullptr;  // not owned: the tab outlives its page
    bool m_awaitingAnswer = false;         // a refresh's request not yet answered
};
