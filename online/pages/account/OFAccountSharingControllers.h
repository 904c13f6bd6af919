#pragma once
// Two switch pages of the player's sharing:
//
// OFNewsLetterController ("NewsLetter", listed by the fan club): e-mail news
// from the developer of the game in the stack's context (the game's own
// without one). Each time it shows it asks whether the player subscribes and
// sets the switch. Switching on without an e-mail and password puts the
// switch back off and offers "Enable Account Retrieval" (which opens
// "HttpCredentialsCreate", when registered, and subscribes once the player
// comes back with a credential). A change is sent at once; a refused one puts
// the switch back and says "Oops! There was a problem".
//
// OFShareLocationController ("ShareLocation", titled "Location Sharing"): location sharing on or off
// for a hosting page (its delegate, held weakly), told showLoadingScreen at
// each change. Off: sharing off and the location dropped. On: sharing on
// and a location search; 3 s later, then every second while no location has
// come (the distance unit still 0), at most 15 times from that switch-on,
// the page checks; when a location has come or the tries are spent the host
// is told userSharedLocation. Each switch-on starts its own wait and ends
// the one before.
//
// Ownership: each page holds its views, its sheet and its timer. Main
// thread only.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "online/dashboard/loader/OFViewController.h"
#include "online/services/community/OFUserSettingService.h"
#include "platform/core/Timer.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/WeakDelegate.h"

class OFNewsLetterController : public OFViewController,
                               public OFCallbackable,
                               public ui::ActionSheetDelegate {
public:
    static constexpr const char* kName = "NewsLetter";
    static constexpr const char* kRetrievalQuestion =
        "To subscribe you must first enable account retrieval with an e-mail and password.";
    static void registerClasses(ui::ClassRegistry& registry);

    // The service the subscription goes to (default: the running one).
    void setSettingService(OFUserSettingService* service) { m_service = core::keepAlive(service); }
    // Asks whether the player subscribes to the game's newsletter (the game
    // by its id, "" for this one): answers `success` with a series, empty
    // when not subscribed, or `failure`. Default: the setting service.
    using SubscriptionLookup = std::function<void(const std::string& clientApplicationId,
                                                  const OFDelegate& success, const OFDelegate& failure)>;
    void setSubscriptionLookup(SubscriptionLookup lookup) { m_lookup = std::move(lookup); }
    ui::Label* summaryLabel() const { return m_summary.get(); }
    ui::Label* descriptionLabel() const { return m_description.get(); }
    ui::Switch* subscriptionSwitch() const { return m_switch.get(); }
    ui::ActionSheet* retrievalSheet() const { return m_sheet.get(); }
    bool securingAccount() const { return m_securingAccount; }

    void subscriptionChanged();
    void setSubscriptionState(bool subscribe);
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) override;
    // A setting's answer only updates its own switch; a late one does no harm.
    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFNewsLetterController() = default;
    void loadView() override;

private:
    OFUserSettingService* service();
    // m_lookup, or the service's; null without either.
    SubscriptionLookup subscriptionLookup();
    std::string clientApplicationId() const;

    core::Ref<OFUserSettingService> m_service;
    SubscriptionLookup m_lookup;
    core::Ref<ui::Label> m_summary;
    core::Ref<ui::Label> m_description;
    core::Ref<ui::Switch> m_switch;
    core::Ref<ui::ActionSheet> m_sheet;
    bool m_securingAccount = false;
};

// What the page hosting the location switch hears.
class OFShareLocationControllerCallback {
public:
    virtual void showLoadingScreen() = 0;
    virtual void userSharedLocation() = 0;

protected:
    ~OFShareLocationControllerCallback() = default;
};

class OFShareLocationController : public OFViewController {
public:
    static constexpr const char* kName = "ShareLocation";
    static constexpr const char* kTitle = "Location Sharing";
    static constexpr double kFirstCheckSeconds = 3.0;
    static constexpr double kRetrySeconds = 1.0;
    static constexpr int kMaxRetries = 15;
    static void registerClasses(ui::ClassRegistry& registry);

    // `host`: a core::Object implementing the callback (null: none).
    template <class Host>
    void setDelegate(Host* host) {
        if (host)
            m_delegate.set(host);
        else
            m_delegate.reset();
    }
    ui::Label* descriptionLabel() const { return m_description.get(); }
    ui::Switch* shareLocationSwitch() const { return m_switch.get(); }
    // The checks left in the current wait.
    int retriesLeft() const { return m_retriesLeft; }

    void shareLocationChanged();
    void viewWillAppear(bool animated) override;

protected:
    OFShareLocationController() = default;
    ~OFShareLocationController() override;
    void loadView() override;

private:
    void reloadHostingView();
    void schedule(double seconds);

    ui::WeakDelegate<OFShareLocationControllerCallback> m_delegate;
    core::Ref<ui::Label> m_description;
    core::Ref<ui::Switch> m_switch;
    core::Ref<core::Timer> m_timer;
    int m_retriesLeft = 0;
};
