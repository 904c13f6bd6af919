/*
 * Runs a form page: it gathers the values of the page's fields, sends them as one request and
 * reports the outcome. A submission goes from onSubmitForm to submitForm and ends in
 * requestResponded or requestErrored, with m_isSubmitting holding off a second one in between.
 * While the page is on screen, keyboard notifications shorten the scroll container or, on a page
 * without one, shift the page's bounds so that the active field stays visible. Subclasses supply
 * the resource name, the address and the reaction to success, and register their actions and
 * fields during viewDidLoad.
 */
#include "online/dashboard/forms/OFFormControllerHelper.h"

#include <algorithm>
#include <vector>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFErrorText.h"
#include "online/client/net/OFProvider.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/dashboard/forms/OFKeyboardFit.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFViewHelper.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace {

// Room kept between the field being edited and the keyboard's top (and the
// page's top) when a plain page scrolls for the keyboard.
constexpr float kKeyboardFieldGap = 8;
// How much of the field being edited a plain page keeps above the keyboard
// at least: all of a one-line field, the first lines of a text view.
constexpr float kKeyboardFieldShownHeight = 44;

// False for null too, since dynamic_cast of a null pointer gives null.
bool isTextEntry(const ui::View* view) {
    return dynamic_cast<const ui::TextField*>(view) || dynamic_cast<const ui::TextView*>(view);
}

// Every view of the tree, depth first, subviews in order.
void collect(ui::View* view, std::vector<ui::View*>& out) {
    // A parent comes before its children, so a search through the list meets an outer view before
    // those inside it. The pointers own nothing and hold only while the tree stays as it is.
    out.push_back(view);
    for (const core::Ref<ui::View>& child : view->subviews()) collect(child.get(), out);
}

// "a" with every `from` replaced by `to`, once, left to right.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement is not itself replaced:
    // "&amp;amp;" becomes "&amp;" when "&amp;" turns into "&". An empty `from` would match without
    // end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

OFFormControllerHelper::~OFFormControllerHelper() {
    stopObservingKeyboard();
    if (m_httpService) m_httpService->cancelAllRequests();
}

// ---- actions ----

void OFFormControllerHelper::registerActionForTag(int32_t tag, std::function<void()> action) {
    m_tagActions.emplace(tag, std::move(action));  // an existing action stays
}

void OFFormControllerHelper::onTriggerAction(ui::View* sender) {
    if (!sender) return;
    auto it = m_tagActions.find(sender->tag());
    // A tag without an action, or with an empty one, is ignored.
    if (it == m_tagActions.end() || !it->second) return;
    // The action may close the page and drop the last other reference to it, so one is held until
    // the action returns.
    const auto self = core::keepAlive(this);
    auto action = it->second;  // the action may register others
    action();
}

// ---- life ----

void OFFormControllerHelper::viewDidLoad() {
    // In place of the page's own: the container fits its content tightly.
    ui::ViewController::viewDidLoad();
    m_httpService = OFProvider::createHttpService();
    // Cleared first because registerActionForTag keeps an existing action; a reloaded view would
    // otherwise run the old ones.
    m_tagActions.clear();
    registerActionsNow();
    // submitForm reads this map to find the fields' values, so the subclass fills it here, before
    // anything can be sent.
    m_viewDataMap = OFPointer<OFViewDataMap>(new OFViewDataMap);
    populateViewDataMap(m_viewDataMap.get());

    // A field with a delegate of its own keeps it (the expandable field
    // grows through its text view's).
    OFViewHelper::setAsDelegateForAllTextFields(this, view());
    std::vector<ui::View*> views;
    collect(view(), views);
    for (ui::View* v : views) {
        // A text view is a scroll view, never the container.
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(v); scroll && !dynamic_cast<ui::TextView*>(v)) {
            // The first match in depth-first order wins, so a page whose root is a scroll view
            // uses the root. If none is found the member stays unset, and the keyboard code moves
            // the page instead.
            m_scrollContainer = core::keepAlive(scroll);
            break;
        }
    }
    OFViewHelper::setReturnKeyForAllTextFields(ui::ReturnKeyType::Send, view());
    if (m_scrollContainer)
        m_scrollContainer->setContentSize(OFViewHelper::sizeThatFitsTight(m_scrollContainer.get()));
}

void OFFormControllerHelper::viewDidAppear(bool) {
    // Appearing twice without disappearing in between would otherwise leave two sets of observers.
    stopObservingKeyboard();
    // The blocks hold the form weakly, so being registered does not keep it alive.
    core::Weak<OFFormControllerHelper> weak(this);
    auto& center = core::NotificationCenter::defaultCenter();
    m_keyboardShowObserver =
        center.addObserverForName(ui::kKeyboardDidShowNotification, nullptr, [weak](core::Notification* n) {
            if (auto form = weak.lock()) form->keyboardDidShow(n->userInfo());
        });
    m_keyboardHideObserver =
        center.addObserverForName(ui::kKeyboardDidHideNotification, nullptr, [weak](core::Notification*) {
            if (auto form = weak.lock()) form->keyboardDidHide();
        });
    // At a desktop the form opens ready for typing.
    if (isViewLoaded()) ui::focusFirstFieldAtADesktop(*view());
}

void OFFormControllerHelper::viewWillDisappear(bool animated) {
    OFViewController::viewWillDisappear(animated);
    if (m_httpService) m_httpService->cancelAllRequests();
    // The keyboard observers stay until viewDidDisappear, so if the hide notice caused by this
    // arrives before then, it still restores the container's height.
    if (isViewLoaded()) OFViewHelper::resignFirstResponder(view());
}

void OFFormControllerHelper::viewDidDisappear(bool) {
    stopObservingKeyboard();
    hideLoadingScreen();
}

// Clears each token after removing it, so a further call finds nothing to do. The destructor,
// viewDidAppear and viewDidDisappear all rely on that.
void OFFormControllerHelper::stopObservingKeyboard() {
    auto& center = core::NotificationCenter::defaultCenter();
    for (core::Ref<core::Object>* token : {&m_keyboardShowObserver, &m_keyboardHideObserver}) {
        if (*token) center.removeObserver(token->get());
        *token = nullptr;
    }
}

bool OFFormControllerHelper::canReceiveCallbacksNow() {
    // A form that left the screen (and its navigation stack) hears no replies;
    // one still on screen does, in a navigation stack or not.
    return navigationController() != nullptr || (isViewLoaded() && view()->window() != nullptr);
}

// ---- editing ----

void OFFormControllerHelper::beginEditing(ui::View* v) {
    // Held weakly, as the field may be taken off the page while it is being edited.
    m_activeTextField = core::Weak<ui::View>(v);
    scrollToActiveTextField();
    // Going from one field to another with the keyboard up brings no new adjustment from
    // keyboardDidShow, which ignores repeats, so the page is shifted here.
    if (m_isKeyboardShown) liftActiveFieldAboveKeyboard();
}

void OFFormControllerHelper::endEditing(ui::View* v) {
    // Cleared only if this field is still the active one: when the next field's begin arrives
    // before this one's end, the new field must stay recorded.
    if (m_activeTextField.lock().get() == v) m_activeTextField = core::Weak<ui::View>();
}

bool OFFormControllerHelper::textFieldShouldReturn(ui::TextField* field) {
    // Fields are chained by consecutive tags: return in the field tagged 3 looks for tag 4. A text
    // entry there gets the focus, another kind of view only closes the keyboard, and if there is
    // no such view the form is submitted.
    ui::View* next = isViewLoaded() ? view()->viewWithTag(field->tag() + 1) : nullptr;
    if (next && isTextEntry(next))
        next->becomeFirstResponder();
    else if (next)
        field->resignFirstResponder();
    else
        onSubmitForm(field);
    return true;
}

void OFFormControllerHelper::keyboardDidShow(const core::Value& userInfo) {
    // A repeated notice must not get further, or the height already shortened would be saved as
    // the height to restore.
    if (m_isKeyboardShown) return;
    ui::Window* window = m_scrollContainer ? m_scrollContainer->window() : nullptr;
    if (!ui::Screen::mainScreen().isLargeScreen() && window) {
        const gfx::Size keyboard = ui::keyboardSizeFromUserInfo(userInfo);
        m_viewHeightWithoutKeyboard = m_scrollContainer->frame().size.height;
        // The content offset is the visible top left corner in the container's own coordinates, so
        // converting it gives the container's visible top in the window. With a window 480 high, a
        // keyboard of 216 and a top of 64, the container becomes 480 - 216 - 64 = 200 high.
        const float top =
            m_scrollContainer->convertPointToView(m_scrollContainer->contentOffset(), nullptr).y;
        core::Ref<ui::View> active = m_activeTextField.lock();
        OFAnimateScrollViewHeight(
            *m_scrollContainer, window->bounds().size.height - keyboard.height - top,
            active ? std::optional(OFRectInScrollView(*active, *m_scrollContainer)) : std::nullopt);
    }
    // The flag and the frame are set before the lift, which reads both.
    m_isKeyboardShown = true;
    m_keyboardFrame = ui::keyboardRectFromUserInfo(userInfo, ui::kKeyboardFrameEndUserInfoKey);
    liftActiveFieldAboveKeyboard();
}

void OFFormControllerHelper::keyboardDidHide() {
    if (!m_isKeyboardShown) return;
    // Large screens are left out here as in keyboardDidShow, which saves no height for them.
    if (!ui::Screen::mainScreen().isLargeScreen() && m_scrollContainer)
        OFAnimateScrollViewHeight(*m_scrollContainer, m_viewHeightWithoutKeyboard, std::nullopt);
    // With the flag cleared the lift comes out as 0, which moves a plain page back to its place.
    m_isKeyboardShown = false;
    m_keyboardFrame = gfx::Rect{};
    liftActiveFieldAboveKeyboard();
}

void OFFormControllerHelper::liftActiveFieldAboveKeyboard() {
    // Only for pages without a scroll container on a small screen; with a container, its height is
    // changed instead.
    if (m_scrollContainer || !isViewLoaded() || ui::Screen::mainScreen().isLargeScreen()) return;
    ui::View* page = view();
    gfx::Rect bounds = page->bounds();
    // The page moves by its bounds origin, so a positive value shifts the content up and the frame
    // stays. A field at y 300, 31 high, with the keyboard's top at 264, needs 331 + 8 - 264 = 75
    // points.
    float lift = 0;
    const core::Ref<ui::View> active = m_activeTextField.lock();
    if (m_isKeyboardShown && m_keyboardFrame.size.height > 0 && active && active->window()) {
        // The converted point includes the lift already in force, and subtracting the origin takes
        // it out again. With a lift of 75 the keyboard's top converts to 339 and still gives 264,
        // so repeated calls do not add up.
        const float keyboardTop =
            page->convertPointFromWindow({m_keyboardFrame.minX(), m_keyboardFrame.minY()}).y -
            bounds.origin.y;
        const gfx::Rect field = active->convertRectToView(active->bounds(), page);
        // A tall text view needs only its first lines in view.
        const float bottom = std::min(field.maxY(), field.minY() + kKeyboardFieldShownHeight);
        const float needed = bottom + kKeyboardFieldGap - keyboardTop;
        // Never below 0, and never so far that the field's top comes closer than the gap to the
        // page's top. A field that starts within the gap is not lifted at all.
        lift = std::clamp(needed, 0.f, std::max(0.f, field.minY() - kKeyboardFieldGap));
    }
    if (bounds.origin.y == lift) return;
    bounds.origin.y = lift;
    page->setBounds(bounds);
}

void OFFormControllerHelper::scrollToActiveTextField() {
    core::Ref<ui::View> active = m_activeTextField.lock();
    if (!active || !m_scrollContainer) return;
    m_scrollContainer->scrollRectToVisible(OFRectInScrollView(*active, *m_scrollContainer), true);
}

// ---- submitting ----

void OFFormControllerHelper::onSubmitForm(ui::View*) {
    // A second tap on send, or return in the last field, does nothing while a request is under
    // way. Every way out of a submission has to clear the flag, or the form could not be sent
    // again.
    if (m_isSubmitting) return;
    if (shouldShowLoadingScreenWhileSubmitting()) showLoadingScreen();
    if (shouldDismissKeyboardWhenSubmitting() && isViewLoaded()) OFViewHelper::resignFirstResponder(view());
    m_isSubmitting = true;
    submitForm();
}

void OFFormControllerHelper::submitForm() {
    // A non-empty text is the reason shown to the player. The loading screen and the flag were set
    // by onSubmitForm, so both are undone before returning.
    if (const std::string refusal = refusalBeforeSending(); !refusal.empty()) {
        hideLoadingScreen();
        m_isSubmitting = false;
        presentErrorAlert(kErrorTitle, refusal, "Ok.");
        return;
    }
    OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
    {
        // The name is kept in a variable because the scope is given a pointer into it. The block
        // ends the scope before the hidden parameters are added, so these are written outside the
        // resource.
        const std::string resource = singularResourceName();
        OFISerializer::Scope scope(writer.get(), resource.c_str());
        OFViewDataGetter(view(), m_viewDataMap.get()).serialize(writer.get());
    }
    addHiddenParameters(writer.get());
    onBeforeFormSubmitted();

    // A provider set on the form goes before the one of the shared online client.
    OFProvider* provider = m_provider ? m_provider.get() : nullptr;
    if (!provider && ZaruZudiv::sharedInstance()) provider = ZaruZudiv::sharedInstance()->provider();
    if (!provider) {
        core::log("OFFormControllerHelper: no online client to send the form through");
        hideLoadingScreen();
        m_isSubmitting = false;
        presentErrorAlert(kErrorTitle, "The form could not be sent: the online service is not running.",
                          "Ok.");
        return;
    }
    // These pointers borrow from the writer, which therefore has to live until the request
    // parameters have been made from them.
    std::vector<const OFHttpQueryParameter*> parameters;
    for (const auto& p : writer->getQueryParameters()) parameters.push_back(p.get());
    core::Ref<OFNotificationData> notice = OFNotificationData::foreGroundDataWithText(getLoadingScreenText());
    provider->performAction(getFormSubmissionUrl(),
                            OAuthURLRequestParameter::fromHttpQueryParameters(parameters), getHTTPMethod(),
                            OFDelegate(this, CORE_SELECTOR(OFFormControllerHelper, requestResponded)),
                            OFDelegate(this, CORE_SELECTOR(OFFormControllerHelper, requestErrored)), 2,
                            notice.get(), shouldUseOAuth());
    // Runs once the request has been handed over, not when the reply is in; onFormSubmitted is the
    // hook for success.
    onAfterFormSubmitted();
}

void OFFormControllerHelper::requestResponded(core::Object*, core::Object*) {
    // onFormSubmitted may take the page off the stack and release it, while the flag below is
    // still to be written.
    const auto self = core::keepAlive(this);
    hideLoadingScreen();
    onFormSubmitted();
    // Cleared only after the hook, so a submission started from within onFormSubmitted is ignored.
    m_isSubmitting = false;
}

void OFFormControllerHelper::requestErrored(core::Object* result, core::Object*) {
    const auto self = core::keepAlive(this);
    hideLoadingScreen();
    // Cleared before the dialog, so the player can correct the form and send it again.
    m_isSubmitting = false;
    auto* refused = dynamic_cast<OAuthAPIRequestLoader*>(result);
    if (refused && !refused->error() && refused->statusCode() == kExtendedCredentialsStatus)
        return;  // the credential screens have the request and send it again: no error to show
    onPresentingErrorDialog();
    std::string body;
    // Stays in use only when the result is not a request loader. Otherwise a loader's error gives
    // its own text, and a plain status such as 500 reads "The server answered with status 500
    // (HTTP[500])".
    std::string fallback = "The request failed (HTTP[0])";
    if (auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(result)) {
        body = loader->data();
        if (const std::optional<core::Error>& error = loader->error())
            fallback = OFErrorText::forPlayer(*error);
        else
            fallback = "The server answered with status " + std::to_string(loader->statusCode()) + " (HTTP[" +
                       std::to_string(loader->statusCode()) + "])";
    }
    const ErrorText text = errorTextForReply(body, fallback);
    presentErrorAlert(kErrorTitle, text.message, text.button);
}

OFFormControllerHelper::ErrorText OFFormControllerHelper::errorTextForReply(const std::string& body,
                                                                            const std::string& fallback) {
    // Each element inside "errors" adds one line. Field "name" with reason "is taken" gives "-
    // name: is taken", while field "base", an error of the form as a whole, gives the reason
    // alone.
    std::string lines;
    core::Ref<OFXmlDocument> document =
        OFXmlDocument::xmlDocumentWithData(body, OFResponseLimits{}.parseBudget());
    // A body that yields no document, or has no "errors" element, leaves the lines empty and so
    // ends in the fallback.
    if (document && document->pushNextUnreadScopeWithNameIfAvailable("errors")) {
        while (OFPointer<OFXmlElement> element = document->readNextElement()) {
            std::string field;
            std::string reason;
            if (const OFXmlElement::Attributes* attributes = element->getAttributes()) {
                if (auto it = attributes->find("field"); it != attributes->end()) field = it->second;
                if (auto it = attributes->find("reason"); it != attributes->end()) reason = it->second;
            }
            // Once each, in this order: "&amp;lt;" ends as the text "&lt;".
            reason = replaceAll(reason, "&lt;", "<");
            reason = replaceAll(reason, "&gt;", ">");
            reason = replaceAll(reason, "&amp;", "&");
            lines += field == "base" ? reason + "\n" : "- " + field + ": " + reason + "\n";
        }
        document->popScope();
    }
    if (lines.empty()) return {fallback, "Ok."};
    return {lines, "Ok"};
}

void OFFormControllerHelper::presentErrorAlert(const std::string& title, const std::string& message,
                                               const std::string& button) {
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(title, message, nullptr, button, {});
    if (alert) alert->show();
}

void OFFormControllerHelper::showLoadingScreen() {
    // Takes down an overlay that is still up first, so two are never stacked by this call.
    hideLoadingScreen();
    if (dashboardNavigationController())
        OFViewController::showLoadingScreen();
    else if (isViewLoaded())  // outside a dashboard stack: the page's own overlay, with the text
        showLoadingScreenWithMessage(getLoadingScreenText());
}

void OFFormControllerHelper::hideLoadingScreen() {
    // The screen may have been shown by either branch of showLoadingScreen, and the page may have
    // changed stacks since, so both kinds are hidden.
    OFViewController::hideLoadingScreen();
    if (OFLoadingController* overlay = loadingScreen()) overlay->hide();
}

bool OFFormControllerHelper::isShowingLoadingScreen() const {
    // Looks at the page's own overlay first, then at the dashboard's indicator, matching the two
    // ways of showing it.
    if (const OFLoadingController* overlay = loadingScreen(); overlay && overlay->isShowing()) return true;
    const OFNavigationController* nav = dashboardNavigationController();
    return nav && nav->isShowingLoadingIndicator();
}

// ---- what subclasses provide ----

void OFFormControllerHelper::forgotToOverride(const char* operation) const {
    // The class name is that of the actual controller, so the log points to the subclass lacking
    // the override; the program carries on with the base version's empty result.
    core::log("Controller '%s' forgot to override '%s'", className().c_str(), operation);
}

std::string OFFormControllerHelper::singularResourceName() {
    forgotToOverride("singularResourceName");
    return {};
}

std::string OFFormControllerHelper::getFormSubmissionUrl() {
    forgotToOverride("getFormSubmissionUrl");
    return {};
}

void OFFormControllerHelper::onFormSubmitted() {
    // A subclass with nothing to do on success still needs an empty override to keep this line out
    // of the log.
    forgotToOverride("onFormSubmitted");
}
