/*
 * Decides whether a status banner may be shown and passes an allowed one to its view class. The
 * paths share one order: ask the host and its delegate, find a window, announce the banner, then
 * show it; a refusal goes to the delegate's disallowed call instead. The view gets a share of the
 * same host, so it can go on asking after this object has gone. One default notice is also held
 * here until it is shown, cleared or displaced by a server notification.
 */
#include "online/dashboard/banners/OFNotification.h"

#include "online/dashboard/banners/OFAchievementNotificationView.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "online/dashboard/banners/OFServerNotificationView.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

// The answers without a client instance.
class BuiltInHost final : public OFNotificationHost {
public:
    // The interface's destructor is protected and not virtual, so a host can't be deleted through
    // it. The shared_ptr from make_shared destroys the concrete type instead.
    virtual ~BuiltInHost() = default;
    bool isDashboardHubOpen() override { return false; }
    bool isDisabled() override { return false; }
    ui::View* topApplicationWindow() override {
        ui::Application& app = ui::Application::sharedApplication();
        if (ui::Window* key = app.keyWindow()) return key;
        // With no windows the answer is null, which callers take as nowhere to show a banner.
        return app.windows().empty() ? nullptr : app.windows().front();
    }
    int notificationPosition() override { return 1; }
    int dashboardOrientation() override { return 1; }
    OFNotificationDelegate* notificationDelegate() override { return nullptr; }
};

}  // namespace

OFNotification::OFNotification(std::shared_ptr<OFNotificationHost> host)
    : m_host(host ? std::move(host) : builtInHost()) {}

std::shared_ptr<OFNotificationHost> OFNotification::builtInHost() {
    // Built on first use and then shared; it holds no state, so dispatchers can't affect each
    // other through it.
    static const std::shared_ptr<OFNotificationHost> builtIn = std::make_shared<BuiltInHost>();
    return builtIn;
}

void OFNotification::setDefaultBackgroundNotice(OFNotificationData* notice, std::string status) {
    m_defaultNotice = core::keepAlive(notice);
    m_defaultStatus = std::move(status);
}

void OFNotification::clearDefaultNotice() {
    m_defaultNotice = nullptr;
    m_defaultStatus.clear();
}

void OFNotification::showDefaultNotice() {
    // Taken out and cleared before showing, so a second call finds nothing, and a new default set
    // by the delegate during the call isn't wiped afterwards.
    core::Ref<OFNotificationData> notice = m_defaultNotice;
    const std::string status = m_defaultStatus;
    clearDefaultNotice();
    if (notice) showBackgroundNotice(*notice, status);
}

bool OFNotification::allowNotice(const OFNotificationData& data) {
    // A disabled client refuses before the delegate is asked.
    if (host().isDisabled()) return false;
    OFNotificationDelegate* delegate = host().notificationDelegate();
    if (!delegate) return true;
    // A delegate that gives no answer (an empty optional) allows the notice; only an explicit
    // false refuses it.
    return delegate->isZaruZudivNotificationAllowed(data).value_or(true);
}

void OFNotification::onNotificationWillShow(const OFNotificationData& data) {
    if (OFNotificationDelegate* delegate = host().notificationDelegate())
        delegate->notificationWillShow(data);
}

void OFNotification::handleDisallowedNotification(const OFNotificationData& data) {
    if (OFNotificationDelegate* delegate = host().notificationDelegate())
        delegate->handleDisallowedNotification(data);
}

void OFNotification::showBackgroundNotice(OFNotificationData& data, const std::string& status) {
    core::Ref<OFNotificationData> keep(&data);
    // With the hub open the notice is dropped silently: the delegate hears neither will-show nor
    // disallowed.
    if (host().isDashboardHubOpen()) return;
    if (!allowNotice(data)) {
        handleDisallowedNotification(data);
        return;
    }
    ui::View* window = host().topApplicationWindow();
    // Checked before will-show, so the delegate isn't told of a banner that has no window.
    if (!window) return;
    onNotificationWillShow(data);
    OFNotificationView::showNotificationWithText(data.notificationText(), data.imageName(), status, window,
                                                 m_host);
}

void OFNotification::showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                                   OFNotificationData* notice) {
    // A null notice becomes one with empty text, so the delegate has an object to judge.
    core::Ref<OFNotificationData> data =
        notice ? core::Ref<OFNotificationData>(notice) : OFNotificationData::dataWithText("", 0);
    if (!allowNotice(*data)) {
        // The view normally starts the request. On the paths that end without a view it must be
        // started here, or the caller's request would never go out.
        loader.loadSynchronously(false);
        handleDisallowedNotification(*data);
        return;
    }
    ui::View* window = host().topApplicationWindow();
    if (!window) {
        loader.loadSynchronously(false);
        return;
    }
    onNotificationWillShow(*data);
    OFNotificationView::showNotificationWithRequest(loader, data->notificationText(), window, m_host);
}

void OFNotification::showServerNotification(OFServerNotification& notification) {
    // The server supplies the text, while the pending default notice lends its category and type;
    // without one they are 8 and 0.
    core::Ref<OFNotificationData> data =
        m_defaultNotice ? OFNotificationData::dataWithTextCategoryAndType(
                              notification.text, m_defaultNotice->notificationCategory(),
                              m_defaultNotice->notificationType())
                        : OFNotificationData::dataWithTextCategoryAndType(notification.text, 8, 0);
    if (!allowNotice(*data)) {
        handleDisallowedNotification(*data);
        return;
    }
    ui::View* window = host().topApplicationWindow();
    if (!window) return;
    onNotificationWillShow(*data);
    // Reached only when the banner is allowed and has a window, so a refused server notification
    // leaves the default notice pending.
    clearDefaultNotice();  // the server's banner takes its place
    OFServerNotificationView::showServerNotification(&notification, window, m_host);
}

template <class Data>
void OFNotification::offer(Data& data, void (*show)(Data*, ui::View*, std::shared_ptr<OFNotificationHost>)) {
    // Holds the data through the delegate's calls, whatever they release.
    core::Ref<Data> keep(&data);
    if (!allowNotice(data)) {
        handleDisallowedNotification(data);
        return;
    }
    ui::View* window = host().topApplicationWindow();
    if (!window) return;
    onNotificationWillShow(data);
    show(&data, window, m_host);
}

void OFNotification::showAchievementNotice(OFUnlockedAchievementNotificationData& data) {
    // Data is deduced from both arguments, so the notice and the view's show function must agree
    // on its type.
    offer(data, &OFAchievementNotificationView::showAchievementNotice);
}

void OFNotification::showChallengeNotice(OFReceivedChallengeNotificationData& data) {
    offer(data, &OFChallengeNotificationView::showChallengeNotice);
}
