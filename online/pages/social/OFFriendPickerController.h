#pragma once
// The friend picker ("FriendPicker"): the players the local player follows,
// alphabetical in one section of "User" rows under a "PlainTableHeader" that
// shows the prompt; tapping a player closes the picker and hands the player
// to the delegate. It can be limited to friends who have a given game.
//
// Opening (launchPickerWithDelegate), only while the client is online (the
// program's client context says so):
//   - no dashboard open: in a framed stack shown as a dashboard of its own;
//   - a large screen: in a popover from the delegate's right bar button (a
//     delegate that is a view controller with one; else as on a small
//     screen), without a close button of its own;
//   - else: in a framed stack the dashboard presents over its page.
// While it shows the client's own error screens are held back; closing it
// allows them again. An empty list shows the "ImportFriends" page; a failed
// download pushes a dead end ("Unable to download your friends list.") whose
// close button cancels the picker.
//
// The friends service is the client's running one, looked up when the view
// loads; setService gives it another (tests). Ownership: the picker retains
// its delegate (kept alive for the pick or the cancel) and its service; the
// popover it shows in retains it while up. Main thread only.
#include <string>

#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/frame/OFFriendPickerDelegate.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/social/OFFriendsService.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/popover/Popover.h"

class OFFriendPickerController : public OFTableSequenceControllerHelper,
                                 public OFFramedNavigationControllerBehavior,
                                 public ui::PopoverDelegate {
public:
    static constexpr const char* kName = "FriendPicker";
    static constexpr const char* kTitle = "Select Friend";
    static constexpr const char* kDefaultPrompt = "Select Friend";
    static constexpr const char* kEmptyMessage = "There are no friends.";
    static constexpr const char* kLoadFailedMessage = "Unable to download your friends list.";

    static void registerClasses(ui::ClassRegistry& registry);

    // Loads a picker by name and opens it (openFor); null (nothing shown, no
    // delegate call) while the client is offline or no picker loads.
    static core::Ref<OFFriendPickerController> launchPickerWithDelegate(
        OFFriendPickerDelegate* delegate, const std::string& promptText = kDefaultPrompt,
        const std::string& mustHaveApplicationId = {});
    // prepare(), then shows the picker as the header says.
    void openFor(OFFriendPickerDelegate* delegate, const std::string& promptText,
                 const std::string& mustHaveApplicationId);
    // Gives this picker the delegate, prompt, title, game (empty: none) and a
    // close button.
    void prepare(OFFriendPickerDelegate* delegate, const std::string& promptText,
                 const std::string& mustHaveApplicationId);

    bool initWithStyle(ui::TableViewStyle style) override;

    OFFriendPickerDelegate* delegate() const { return m_delegate; }
    // Retains the delegate while it is set (when it is a core::Object).
    void setDelegate(OFFriendPickerDelegate* delegate);
    const std::string& promptText() const { return m_promptText; }
    void setPromptText(std::string text) { m_promptText = std::move(text); }
    // Empty: every followed player.
    const std::string& scopedByApplicationId() const { return m_scopedByApplicationId; }
    void setScopedByApplicationId(std::string id) { m_scopedByApplicationId = std::move(id); }
    ui::Popover* owningPopoverController() const { return m_owningPopover; }
    OFFriendsService* service() const override { return m_service.get(); }
    void setService(OFFriendsService* service) { m_service = core::keepAlive(service); }

    // Closes the picker, then tells the delegate pickerCancelled.
    void cancel();
    // Closes the picker: its popover, else the dashboard's modal page (or
    // the dashboard it came as); error screens are allowed again.
    void dismiss();

    // ---- the table's hooks
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    std::optional<std::string> tableHeaderControllerName() override;
    void onTableHeaderCreated(ui::ViewController* header) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowPagination() override { return false; }
    bool shouldShowNavBar() override { return true; }
    std::string noDataFoundMessage() override { return kEmptyMessage; }
    core::Ref<ui::ViewController> noDataFoundViewController() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // Answers only fill its own list; a late one does no harm.
    bool canReceiveCallbacksNow() override { return true; }

    // The player closed the popover by touching outside it.
    void popoverControllerDidDismissPopover(ui::Popover* popover) override;

protected:
    OFFriendPickerController() = default;

private:
    void customFailHandler(core::Object* failure, core::Object* userParam);
    void closeButtonPressed(core::Object* sender) { (void)sender, cancel(); }
    void addCloseButton();
    // The delegate's right bar button, when the delegate is a page with one.
    ui::BarButtonItem* delegateRightButton() const;

    OFFriendPickerDelegate* m_delegate = nullptr;
    core::Ref<core::Object> m_delegateKept;  // the delegate as an object, when it is one
    std::string m_promptText = kDefaultPrompt;
    std::string m_scopedByApplicationId;
    ui::Popover* m_owningPopover = nullptr;  // not retained: the popover retains the picker's stack
    core::Ref<OFFriendsService> m_service;
};
