/*
 * Helpers shared by the account pages: the account values to show, the setting aside of access
 * tokens, plain view builders, and switches for location and presence. What has to last between
 * calls lives in objects, namely the overrides in ShownAccount and the token pair in
 * SetAsideTokens. The running frame, provider, context and services are looked up anew at each
 * call, and where one may be absent the helper falls back or does nothing. SetAsideTokens depends
 * on order: setAside() takes the pair, and putBack() hands it back once.
 */
#include "online/pages/account/OFAccountFlow.h"

#include "online/pages/shell/OFPageViews.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/presence/OFPresenceService.h"
#include "platform/core/Format.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/views/Application.h"

namespace OFAccountFlow {

void setIntroFrameFullscreen(bool fullscreen) {
    if (OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController())
        frame->setFullscreenFrame(fullscreen);
}

// Compares identity, not content: the stack must be the very one inside the active intro frame. A
// null stack or no active frame gives false.
bool isFirstRunStack(const ui::NavigationController* stack) {
    const OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController();
    return stack && frame && frame->navController() == stack;
}

// An override that is set wins even if its text is empty; only an unset one falls back to the
// application's display name.
std::string ShownAccount::applicationName() const {
    return m_name ? *m_name : ZaruZudiv::applicationDisplayName();
}

// Falls back to the stored name and not to localUser(), so a name can be given without a local
// user object.
std::string ShownAccount::userName() const {
    return m_user ? m_user->name() : ZaruZudiv::lastLoggedInUserName();
}

// The override is preferred, then the local user; with neither, the score is 0.
uint32_t ShownAccount::gamerScore() const {
    const core::Ref<OFUser> user = m_user ? m_user : ZaruZudiv::localUser();
    return user ? user->gamerScore() : 0;
}

namespace {
// Null when there is no shared instance as well as when it has no provider, so callers need just
// one check.
OFProvider* runningProvider() {
    return ZaruZudiv::sharedInstance() ? ZaruZudiv::sharedInstance()->provider() : nullptr;
}
}  // namespace

// The pair is kept only if both halves are present, since putBack() needs both. The local
// credentials are destroyed either way.
void SetAsideTokens::setAside() {
    // Dropped before the provider check, so that putBack() can never restore a pair left from an
    // earlier setAside().
    m_tokens.reset();
    OFProvider* provider = runningProvider();
    if (!provider) return;
    auto* store = provider->oauth().credentials();
    // The values are taken before destroyLocalCredentials() runs below; reading them afterwards
    // would be too late.
    if (store && store->accessToken() && store->accessTokenSecret())
        m_tokens = std::make_pair(*store->accessToken(), *store->accessTokenSecret());
    provider->destroyLocalCredentials();
}

// Works once per setAside(): the pair is dropped even when no provider is there to take it, and a
// call with nothing set aside leaves the provider's tokens alone.
void SetAsideTokens::putBack() {
    OFProvider* provider = runningProvider();
    if (provider && m_tokens) provider->setAccessToken(m_tokens->first, m_tokens->second);
    m_tokens.reset();
}

void pushUnableToLogIn(ui::NavigationController* stack) {
    core::Ref<OFDeadEndErrorController> deadEnd =
        OFDeadEndErrorController::deadEndErrorWithMessage(OFExistingAccountController::kUnableToLogIn);
    if (deadEnd && stack) stack->pushViewController(deadEnd.get(), true);
}

// Picks the player as gamerScore() does; with neither user the address is an empty string.
std::string ShownAccount::profilePictureUrl() const {
    const core::Ref<OFUser> user = m_user ? m_user : ZaruZudiv::localUser();
    return user ? user->profilePictureUrl() : std::string();
}

std::string nowPlayingText(const std::string& applicationName) {
    return core::format("Now Playing %s", applicationName.c_str());
}

// The parent must not be null, because the label is added to it without a check.
core::Ref<ui::Label> addLabel(ui::View* parent, const gfx::Rect& frame, float size, bool bold) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
    label->setFont(
        (bold ? gfx::SystemFont::boldSystemFontOfSize(size) : gfx::SystemFont::systemFontOfSize(size)).get());
    // Dark enough to read at 4.5 : 1 under a warning sheet's dimming too.
    label->setTextColor(gfx::Color{0.08f, 0.1f, 0.14f, 1});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(0);
    parent->addSubview(label.get());
    return label;
}

core::Ref<ui::Button> addButton(ui::View* parent, const gfx::Rect& frame, const std::string& title,
                                const gfx::Color& color) {
    return OFPageViews::addButton(parent, frame, title, color, 17);
}

core::Ref<ui::TextField> addField(ui::View* parent, const gfx::Rect& frame, int32_t tag,
                                  const std::string& placeholder, bool secure) {
    core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(frame);
    field->setTag(tag);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(ui::Color::whiteColor());
    parent->addSubview(field.get());
    return field;
}

// The forms' positions assume this width of 320: a label at x 20 and 280 wide leaves 20 on either
// side, a field at 30 and 260 wide leaves 30.
core::Ref<ui::View> screenView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    root->setBackgroundColor(ui::Color::colorWithRed(0.9f, 0.91f, 0.94f, 1));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    return root;
}

// Returns a reference, so callers need no null check: the current context if there is one, else
// the one ZaruZudiv holds.
OFClientContext& clientContext() {
    OFClientContext* current = OFClientContext::current();
    return current ? *current : ZaruZudiv::context();
}

bool playerHasEmailSignIn() {
    return ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential);
}

bool isDashboardInLandscape() {
    const int orientation = OFDashboard::dashboardOrientation();
    return orientation == static_cast<int>(ui::Orientation::LandscapeLeft) ||
           orientation == static_cast<int>(ui::Orientation::LandscapeRight);
}

// Switching off also clears the user's location, so no earlier position stays behind once the unit
// says that sharing is off.
void setLocationSharing(bool on) {
    ZaruZudiv::setUserDistanceUnit(on ? kLocationSharingOnNoFix : kLocationSharingOff);
    if (on)
        ZaruZudiv::startLocationManagerIfAllowed();
    else
        ZaruZudiv::setUserLocation(nullptr);
}

void setPresenceConnected(bool connected) {
    auto* presence = OFClientServices::get<presence::OFPresenceService>();
    if (!presence) {
        core::log("Account pages: no presence service is running; presence stays as it is");
        return;
    }
    if (connected)
        presence->connect();
    else
        presence->disconnect();
}

// A given stack wins; the dashboard's active target is looked up only without one. With no form or
// nowhere to push, it returns before the form is marked.
void pushAddingCredential(OFAccountSetupBaseController* form, ui::NavigationController* nav) {
    OFNavigationTarget* active = nav ? nullptr : OFDashboard::activeNavigationTarget();
    if (!form || (!nav && !active)) return;
    // Marked before the push, so that the form already knows its mode when its view is loaded or
    // shown.
    form->setAddingAdditionalCredential(true);
    if (nav)
        nav->pushViewController(form, true);
    else
        active->pushViewController(form, true);
}

void showInTopLevelView(ui::ActionSheet& sheet, ui::View* fallback) {
    ui::View* top = OFDashboard::getTopLevelView();
    sheet.showInView(top ? top : fallback);
}

void showAlert(const std::string& title, const std::string& message) {
    core::Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle(title, message, nullptr, std::string("OK"), {});
    if (alert) alert->show();
}

}  // namespace OFAccountFlow
