#pragma once
// Posting to the player's social networks ("SendSocialNotification"): the
// text cell (the fixed line the opener prepared, the player's message and
// an icon), then one row per network: a linked network can be ticked for
// posting, an unlinked one opens its login page ("TwitterAccountLogin",
// "FanbaseAccountLogin") to link it. "Send" (the navigation bar's right
// button) posts one social notification (notifications.xml) naming the
// ticked, linked networks; it is enabled while at least one such network
// is ticked. The rows come from the player's linked credentials
// (users_credentials) each time the page is shown; the ticks survive.
//
// The opener sets the texts and the picture after the view has loaded: a
// fixed line of more than 100 characters is cut to 100 (on a character
// boundary) and leaves 120 minus its length for the message; an opener's
// message is cut to that. A sent post closes the page (or the whole
// dashboard after the opener's setDismissDashboardWhenSent(true) on this
// page); a failed one says so in an alert and enables "Send" again, keeping
// the text and ticks. The answer is taken once per post and only while the
// page is still on its stack: a page the player left meanwhile closes
// nothing and says nothing.
//
// The page finds the running credential and social-notification services
// when its view loads (setServices for tests) and holds them, its rows and
// its post. Main thread only.
#include <array>
#include <optional>
#include <string>

#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/pages/social/OFSendSocialNotificationCells.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "online/services/users/OFUsersCredentialService.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"

class OFSendSocialNotificationController : public OFTableControllerHelper {
public:
    static constexpr const char* kName = "SendSocialNotification";
    static constexpr const char* kTitle = "Post";
    static constexpr size_t kMaxPrepopulatedCharacters = 100;
    static constexpr size_t kMaxPostCharacters = 120;
    static constexpr const char* kFailedTitle = "Post Failed";
    static constexpr const char* kFailedMessage = "Your post was not sent. Please try again.";

    static void registerClasses(ui::ClassRegistry& registry);
    // The page made by name, its view loaded and its texts set
    // (setPrepopulatedText); null (logged by the loader) when none answers.
    static core::Ref<OFSendSocialNotificationController> pageWithText(
        const std::optional<std::string>& text, const std::optional<std::string>& message);
    // The first `count` characters (code points) of `text`.
    static std::string firstCharacters(const std::string& text, size_t count);

    void setServices(OFUsersCredentialService* credentials, OFSocialNotificationService* notifications);
    // A sent post closes the whole dashboard, not only this page (off at first).
    void setDismissDashboardWhenSent(bool dismiss) { m_dismissDashboardWhenSent = dismiss; }
    bool dismissDashboardWhenSent() const { return m_dismissDashboardWhenSent; }

    // The opener's configuration (see above); the view must have loaded.
    void setPrepopulatedText(const std::optional<std::string>& text,
                             const std::optional<std::string>& message);
    void setImageName(const std::string& imageName, const std::optional<std::string>& linkedUrl);
    void setImageType(const std::string& imageType, const std::string& imageId,
                      const std::optional<std::string>& linkedUrl);
    void setImageUrl(const std::optional<std::string>& url, const std::optional<std::string>& defaultImage);

    OFSendSocialNotificationSubmitTextCell* submitTextCell() const { return m_submitTextCell.get(); }
    OFSocialNotification* notification() const { return m_notification.get(); }
    ui::BarButtonItem* sendButton();
    // The network rows shown, in order.
    std::vector<OFSendSocialNotificationCell*> networkRows() const;
    // The bar button's action.
    void send();
    // How the post this page sent ended: from the request itself and from the
    // running client (its screens answer the service's word on every post);
    // the first answer of a post acts, the other does nothing.
    void postAnswered(bool sent);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    core::Object* resourceFor(OFPaginatedSeries&, size_t) override { return nullptr; }
    std::string cellControllerNameFor(OFPaginatedSeries&, size_t) override { return {}; }
    void configureCell(ui::TableViewCell* cell, bool leading, bool trailing, bool odd) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFSendSocialNotificationController() = default;

private:
    core::Ref<OFSendSocialNotificationCell> networkRow(int32_t type, bool connected);
    void updateSendButton();
    void openLogin(const OFSendSocialNotificationCell& row);
    void sendSucceeded(core::Object*, core::Object*);
    void sendFailed(core::Object*, core::Object*);

    core::Ref<OFUsersCredentialService> m_credentials;
    core::Ref<OFSocialNotificationService> m_notifications;
    std::array<bool, 2> m_initChecked{true, true};
    bool m_dismissDashboardWhenSent = false;
    bool m_postUnderWay = false;
    core::Ref<OFSendSocialNotificationSubmitTextCell> m_submitTextCell;
    core::Ref<OFSocialNotification> m_notification;
};
