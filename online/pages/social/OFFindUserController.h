#pragma once
// Finding players by name ("FindUser"): a search bar in the table's header
// ("FindUserHeader"), the players whose names match a page at a time in
// "User" rows, and a tap that opens the player's profile. Nothing is asked
// before the first search; each search replaces the name (an empty text is
// still sent) and starts again from page 1, and further pages use the same
// name.
//
// The page finds the client's user service when its view loads; setService
// gives it another (tests). Ownership: the page holds its service; the
// header holds its search bar, whose delegate (the page) is weak. Main
// thread only.
#include <string>

#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/users/OFUserService.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

// The header holding the search bar (built in code when no interface file
// names it).
class OFFindUserHeaderController : public ui::ViewController, public OFTableControllerHeader {
public:
    ui::SearchBar* searchBar() const { return m_searchBar.get(); }
    void setSearchBar(ui::View* view) { m_searchBar = core::keepAlive(dynamic_cast<ui::SearchBar*>(view)); }
    // The header's view: the page's width, down to the search bar's bottom.
    void resizeView(ui::View* view) override;
    void loadView() override;

private:
    core::Ref<ui::SearchBar> m_searchBar;
};

class OFFindUserController : public OFTableSequenceControllerHelper, public ui::SearchBarDelegate {
public:
    static constexpr const char* kName = "FindUser";
    static constexpr const char* kHeaderName = "FindUserHeader";
    static constexpr const char* kNotLoadedYetMessage = "Search for friends by their Ruzez name.";
    static constexpr const char* kNoMatchMessage = "No user with that name was found.";

    // Registers "OFFindUserController" and "OFFindUserHeaderController".
    static void registerClasses(ui::ClassRegistry& registry);

    OFUserService* service() const override { return m_service.get(); }
    void setService(OFUserService* service) { m_service = core::keepAlive(service); }
    const std::string& currentName() const { return m_currentName; }

    // The search: the loading screen, the keyboard down, the bar's text as
    // the name, the list again from page 1.
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override;

    void viewDidLoad() override;
    // At a desktop the page opens with its search bar ready for typing.
    void viewDidAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    bool autoLoadData() override { return false; }
    std::string dataNotLoadedYetMessage() override { return kNotLoadedYetMessage; }
    std::string noDataFoundMessage() override { return kNoMatchMessage; }
    std::optional<std::string> tableHeaderControllerName() override { return std::string(kHeaderName); }
    void onTableHeaderCreated(ui::ViewController* header) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFFindUserController() = default;

private:
    core::Ref<OFUserService> m_service;
    std::string m_currentName;
};
