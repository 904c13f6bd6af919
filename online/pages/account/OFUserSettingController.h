#pragma once
// The local player's settings ("UserSetting"), opened from the player's own
// page: the server's titled sections of on/off rows (OFUserSetting, cell
// "UserSetting") and of rows that open another page
// (OFUserSettingPushController, cell "UserSettingAction"), downloaded again
// each time the page shows, under plain section headers. The row "Stream
// Integration" of "Twitter Permissions" and the row "News Feed Integration"
// of "Fanbase Permissions" never show. With no sections: "There are no
// settings available right now".
//
// A switch row: the change is sent at once (setUserSettingWithId) and its
// effect in the client is applied at once (OFUserSettingDelegate). The
// answer is matched to the record that was changed, held by the request, not
// to the cell (cells are reused while a request runs). Accepted: the record
// takes the new value. Refused: the record keeps its value, the switch shows
// it again, an effect of switching on is undone (switching off only ever
// shares less, so it stays), and the alert "Oops! There was a problem" says
// so.
//
// An action row opens the page the server names, only when a page is
// registered under that name (the loader answers null, logged, otherwise),
// after the set-up action the row names when that action is registered for
// that page (OFUserSettingPushController::registerSettingAction); the login
// forms are told they add a credential, the e-mail login that it hides its
// intro spacer. The page is pushed on this page's stack.
//
// "Logout" (the bar's right button) asks first in an action sheet; "Logout"
// there logs the player out and closes the dashboard. A rotation of the
// dashboard while the sheet shows cancels it.
//
// Ownership: the page holds the logout sheet while it shows and the
// orientation observer while it is on screen; the settings service is
// looked up when needed unless set. Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/community/OFUserSettingService.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFUserSettingController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "UserSetting";
    static constexpr const char* kNoSettingsMessage = "There are no settings available right now";
    static constexpr const char* kLogoutQuestion =
        "Logging out will disable all Ruzez features.  Are you sure?";
    static constexpr const char* kRefusedTitle = "Oops! There was a problem";
    static constexpr const char* kRefusedMessage =
        "Something went wrong and we weren't able to save your change. Please try again later.";

    // Registers the page, both cells and the removal page's set-up actions.
    static void registerClasses(ui::ClassRegistry& registry);
    // Removes every record of `section` named `name` (with its expanded flag).
    static void removeSettingNamed(const std::string& name, OFTableSectionDescription& section);

    // The service the changes go to (default: the running one).
    void setSettingService(OFUserSettingService* service) { m_service = core::keepAlive(service); }
    // The player switched `setting` to `on`: see the header comment.
    void settingSwitched(OFUserSetting& setting, bool on);

    void logout();
    ui::ActionSheet* logoutSheet() const { return m_logoutSheet.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void onSectionsCreated(Sections& sections) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    std::string noDataFoundMessage() override { return kNoSettingsMessage; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, int32_t index) override;

protected:
    OFUserSettingController() = default;

private:
    OFUserSettingService* service() const override;
    void settingChangeRefused(OFUserSetting& setting, bool attempted);
    void orientationDidChange();

    core::Ref<OFUserSettingService> m_service;
    core::Ref<ui::ActionSheet> m_logoutSheet;
    core::Ref<core::Object> m_orientationObserver;
};

// A switch row: the setting's name and a switch that follows its value
// ("1" on, anything else off) for value type "bool"; any other type shows
// the switch off and disabled. A newsletter setting stored on for a player
// without an e-mail and password shows off (the record is corrected).
class OFUserSettingCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "UserSetting";

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;
    // The switch's action: the owning page sends the change.
    void switchToggled();

    ui::Label* nameLabel() const { return m_name.get(); }
    ui::Switch* booleanSwitch() const { return m_switch.get(); }

protected:
    friend class OFUserSettingController;  // registers it
    OFUserSettingCell() = default;

private:
    core::Ref<ui::Label> m_name;
    core::Ref<ui::Switch> m_switch;
};

// An action row: the record's title in its tag-1 label, with the disclosure
// arrow.
class OFUserSettingActionCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "UserSettingAction";

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

protected:
    friend class OFUserSettingController;  // registers it
    OFUserSettingActionCell() = default;
};

// The effects of a setting in the client, by its key:
//   "location"   off: sharing off (distance unit 1), the location dropped;
//                on: sharing on (unit 0), a location search started;
//   "fanbasestream" / "twitterstream"  on without that network linked: its
//                login form ("FanbaseAccountLogin" / "TwitterAccountLogin")
//                adding a credential, pushed on the active stack;
//   "presence"   on: connect the presence service; off: disconnect it;
//   "newsletter_open_ruzez"  on without an e-mail and password: the alert
//                "Enable Account Retrieval" and the page creating one
//                ("HttpCredentialsCreate", when registered).
// Any other key: nothing. Main thread only.
class OFUserSettingDelegate {
public:
    static constexpr const char* kLocationKey = "location";
    static constexpr const char* kPresenceKey = "presence";
    static constexpr const char* kFanbaseStreamKey = "fanbasestream";
    static constexpr const char* kTwitterStreamKey = "twitterstream";
    static constexpr const char* kNewsletterKey = "newsletter_open_ruzez";
    static constexpr const char* kRetrievalTitle = "Enable Account Retrieval";
    static constexpr const char* kRetrievalMessage =
        "In order to subscribe, you must first enable account retrieval with an email address and password.";

    static void settingValueToggled(const OFUserSetting& setting, bool value);
    // Undoes what switching on did (presence, location); nothing for other
    // keys or for a refused switch-off.
    static void settingChangeRefused(const OFUserSetting& setting, bool attempted);
};
