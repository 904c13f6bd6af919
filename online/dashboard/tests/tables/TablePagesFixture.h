#pragma once
// A list page of players on a 320 × 440 table in a shown window, fed by
// hand: the page records every request it makes and keeps the delegates so
// a test can answer them with the shared sample records (OFDashboardSamples).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerLoadMoreCell.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Window.h"

namespace tables_test {

// The shared sample records: players counting down, the 95-driver leaderboard.
using OFDashboardSamples::leaderboardPage;
using OFDashboardSamples::player;
using OFDashboardSamples::players;

// Shows the record's name.
class PlayerCell : public OFTableCellHelper {
public:
    static core::Ref<PlayerCell> make(const std::string& name) {
        core::Ref<PlayerCell> cell(new PlayerCell);
        cell->initWithStyle(ui::TableViewCellStyle::Default, name);
        cell->setFrame(gfx::makeRect(0, 0, 320, 44));
        return cell;
    }
    void onResourceChanged(core::Object* record) override {
        ++changes;
        auto* user = dynamic_cast<OFUser*>(record);
        textLabel()->setText(user ? user->name() : "");
    }
    bool hasConstantHeight() const override { return constant; }
    int changes = 0;
    bool constant = false;
};

class PlayerList : public OFTableSequenceControllerHelper {
public:
    static core::Ref<PlayerList> make() {
        core::Ref<PlayerList> page(new PlayerList);
        page->initWithStyle(ui::TableViewStyle::Plain);
        page->setCellMaker([raw = page.get()](const std::string& name) {
            ++raw->cellsMade;
            core::Ref<PlayerCell> cell = PlayerCell::make(name);
            if (auto height = raw->heightByName.find(name); height != raw->heightByName.end())
                cell->setFrame(gfx::makeRect(0, 0, 320, height->second));
            cell->constant = raw->constantHeights;
            return core::Ref<OFTableCellHelper>(cell.get());
        });
        return page;
    }

    bool canReceiveCallbacksNow() override { return true; }
    void populateResourceMap(OFResourceControllerMap& map) override {
        map.addResource<OFUser>("Player");
        map.addResource<OFGameProfilePageInfo>("Game");
    }
    // A player's cell named by the page's mode when set, as a page may.
    std::string cellControllerNameFor(OFPaginatedSeries& records, size_t row) override {
        if (playerCellName && dynamic_cast<OFUser*>(resourceFor(records, row))) return *playerCellName;
        return OFTableSequenceControllerHelper::cellControllerNameFor(records, row);
    }
    void doIndexAction(const OFDelegate& s, const OFDelegate& f) override {
        requests.push_back("index");
        if (answersAtOnce) {
            if (*answersAtOnce)
                s.invoke(answersAtOnce->get());
            else
                f.invoke(nullptr);
            return;
        }
        success = s;
        failure = f;
    }
    void doIndexActionWithPage(uint32_t page, const OFDelegate& s, const OFDelegate& f) override {
        requests.push_back("page " + std::to_string(page));
        success = s;
        failure = f;
    }
    void doIndexActionWithOffset(uint32_t offset, const OFDelegate& s, const OFDelegate&) override {
        requests.push_back("offset " + std::to_string(offset));
        success = s;
    }
    std::string cellControllerNameForStreamingCells() override { return "Placeholder"; }
    std::string noDataFoundMessage() override {
        ++messagesAsked;
        return "No data results were found";
    }
    core::Ref<ui::ViewController> noDataFoundViewController() override { return ownEmptyPage; }
    void onTableFooterCreated(ui::ViewController* footer) override { footersCreated.push_back(footer); }
    using OFTableControllerHelper::scrollToTableHead;
    std::string actionCellClassName() override { return "Actions"; }
    std::optional<std::string> leadingCellControllerNameForSection(int) override { return leadingName; }
    bool hasStreamingSections() override { return streaming; }
    bool isNewContentShownAtBottom() override { return bottomUp; }
    bool allowEditing() override { return editable; }
    bool shouldConfirmResourceDeletion() override { return confirmDeletion; }
    std::string resourceDeletePromptText(core::Object* record) override {
        auto* user = dynamic_cast<OFUser*>(record);
        return "remove " + (user ? user->name() : std::string("nothing")) + "?";
    }
    void onResourceWasDeleted(core::Object* record) override {
        deleted.push_back(dynamic_cast<OFUser*>(record)->name());
    }
    void onCellWasClicked(core::Object* record, const ui::IndexPath&) override {
        auto* user = dynamic_cast<OFUser*>(record);
        clicked.push_back(user ? user->name() : "(none)");
    }
    void onCellResourceChanged(OFTableCellHelper*, core::Object*) override { ++resourceNotices; }
    void showLoadMoreFailure(const std::string& message) override { alerts.push_back(message); }
    void reloadTableData() override {
        ++reloads;
        OFTableSequenceControllerHelper::reloadTableData();
    }

    std::vector<std::string> requests, deleted, clicked, alerts;
    core::Ref<ui::ViewController> ownEmptyPage;  // the page's own empty-data page, when set
    std::vector<ui::ViewController*> footersCreated;
    int messagesAsked = 0;
    OFDelegate success, failure;
    std::optional<std::string> leadingName;
    // Cells of these names are made this high (else 44), and say their
    // height is constant when constantHeights is set.
    std::map<std::string, float> heightByName;
    bool constantHeights = false;
    std::optional<std::string> playerCellName;
    // Set: the index request is answered before doIndexAction returns, with
    // these records, or (null) with a failure.
    std::optional<core::Ref<OFPaginatedSeries>> answersAtOnce;
    bool streaming = false, editable = false, confirmDeletion = false;
    bool bottomUp = false;  // rows counted from the bottom
    int cellsMade = 0, reloads = 0, resourceNotices = 0;

protected:
    PlayerList() = default;
};

class TablePages : public core::testing::LogChecked<> {
protected:
    TablePages() {
        core::RunLoop::initMain();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setHidden(false);
        page = PlayerList::make();
    }
    ~TablePages() override {
        if (page) release(*page);
    }
    // The page's kept delegates hold the page: let them go.
    static void release(PlayerList& list) {
        list.success = OFDelegate();
        list.failure = OFDelegate();
    }
    void newPage() {
        release(*page);
        page = PlayerList::make();
    }
    // Loads the view into the window and makes it appear (the first request).
    void show() {
        page->view()->setFrame(gfx::makeRect(0, 20, 320, 440));
        window->addSubview(page->view());
        page->viewWillAppear(false);
        page->viewDidAppear(false);
        table()->layoutSubviews();
    }
    ui::TableView* table() { return page->tableView(); }
    void answer(OFPaginatedSeries* series) {
        OFDelegate success = page->success;
        release(*page);
        success.invoke(series);
    }
    void fail() {
        OFDelegate failure = page->failure;
        release(*page);
        failure.invoke(nullptr);
    }
    int rows(int section = 0) { return table()->numberOfRowsInSection(section); }
    // The text of the row's cell, scrolled into view.
    std::string textAt(ui::IndexPath path) {
        table()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        table()->layoutSubviews();
        ui::TableViewCell* cell = table()->cellForRowAtIndexPath(path);
        return cell ? cell->textLabel()->text() : "(no cell)";
    }
    void tap(ui::IndexPath path) { page->tableViewDidSelectRowAtIndexPath(table(), path); }

    core::ManualClock clock;
    core::Ref<ui::Window> window;
    core::Ref<PlayerList> page;
};

}  // namespace tables_test
