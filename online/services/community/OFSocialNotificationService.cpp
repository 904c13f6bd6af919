/*
 * Turns a game event's text, image and networks into a post to notifications.xml, and passes the
 * answer on to whoever needs it. The posting method puts the service's own two handlers in front
 * of the caller's delegates, so one answer reaches the screen, then the game's class-wide
 * delegate, then the caller. Game code comes in through static facade functions that look up the
 * running service on every call and keep nothing themselves. The link they set is held by the
 * service and is handed over only when the screen is launched; a post takes its link from the
 * notification object instead.
 */
#include "online/services/community/OFSocialNotificationService.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/kernel/delegate/OFClassDelegate.h"

OF_RECORD_CLASS(OFImageUrl);

core::Ref<OFSocialNotification> OFSocialNotification::withText(std::string text,
                                                               std::optional<std::string> imageType,
                                                               std::optional<std::string> imageIdentifier,
                                                               std::optional<std::string> linkedUrl) {
    core::Ref<OFSocialNotification> n(new OFSocialNotification);
    n->text = std::move(text);
    n->imageType = std::move(imageType);
    n->imageIdentifier = std::move(imageIdentifier);
    // An empty link leaves url unset, so "" and no argument give the same notification.
    if (linkedUrl && !linkedUrl->empty()) n->url = std::move(linkedUrl);
    return n;
}

core::Ref<OFSocialNotification> OFSocialNotification::withImageNamed(std::string text, std::string imageName,
                                                                     std::optional<std::string> linkedUrl) {
    // The fixed image type is what later makes sendSocialNotification send the identifier as
    // "image_name" rather than "image_id".
    return withText(std::move(text), std::string(kNamedImages), std::move(imageName), std::move(linkedUrl));
}

// Keeps the list free of duplicates in order of first mention: adding 1, 0, 1 leaves 1, 0.
// sendSocialNotification walks this list, so a repeated entry would name the same network twice in
// one post.
void OFSocialNotification::addSendToNetwork(int network) {
    for (int listed : sendToNetworks)
        if (listed == network) return;
    sendToNetworks.push_back(network);
}

const OFResourceDataMap& OFImageUrl::getDataMap() const {
    // Built on the first call and shared by all records of the class afterwards; the map describes
    // fields, not one record's values.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "url", &OFImageUrl::url);
        return m;
    }();
    return *map;
}

void OFSocialNotificationService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("image_url", &OFImageUrl::kClass);
}

core::Ref<OFRequestHandle> OFSocialNotificationService::getImageUrlForNotificationImageNamed(
    const std::string& imageName, const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    p.text("image_name", imageName);
    return send("GET",
                "client_applications/" + OFPathSegment(context().clientApplicationId()) +
                    "/notification_images/show.xml",
                &p, success, failure, 0);
}

core::Ref<OFRequestHandle> OFSocialNotificationService::sendSocialNotification(
    OFSocialNotification& notification, const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    // Unset optionals are handed over as empty text here and below, so a plain text notification
    // takes the same path as one with an image or link.
    p.text("msg", notification.text).text("image_type", notification.imageType.value_or(""));
    // Networks are added in list order. A number that is neither Fanbase nor Twitter adds no
    // entry, and the post still goes out.
    for (int network : notification.sendToNetworks) {
        if (network == OFSocialNotification::Fanbase) p.seriesItem("networks", "Fbauth");
        if (network == OFSocialNotification::Twitter) p.seriesItem("networks", "Twitter");
    }
    // This compares the text itself, not the pointer, and an unset type compares unequal. A
    // notification without an image therefore takes the "image_id" branch with an empty
    // identifier.
    const bool named = notification.imageType == OFSocialNotification::kNamedImages;
    p.text(named ? "image_name" : "image_id", notification.imageIdentifier.value_or(""));
    p.text("url", notification.url.value_or(""));
    core::Ref<OFNotificationData> notice =
        OFNotificationData::dataWithTextCategoryAndType("Published Game Event: " + notification.text, 7, 1);
    notice->setNotificationUserData(&notification);
    // The caller's delegates travel as the third argument of the wrapping ones and come back to
    // onSent or onFailed as nextCall. Passing them to send directly would leave the screen and the
    // game's delegate uninformed.
    return send("POST", "notifications.xml", &p,
                OFDelegate(this, CORE_SELECTOR(OFSocialNotificationService, onSent), success),
                OFDelegate(this, CORE_SELECTOR(OFSocialNotificationService, onFailed), failure), 1,
                notice.get());
}

// Runs for every post made through sendSocialNotification, whether or not the facade opened the
// screen. The caller comes last and gets the reply unchanged.
void OFSocialNotificationService::onSent(core::Object* result, core::Object* nextCall) {
    context().socialNotificationSent(true);
    OFSocialNotificationApi::sendSuccess();
    // The cast gives null when there is no chained delegate, and then the outcome ends with the
    // screen and the game's delegate.
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(result);
}

void OFSocialNotificationService::onFailed(core::Object* result, core::Object* nextCall) {
    context().socialNotificationSent(false);
    OFSocialNotificationApi::sendFailure();
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(result);
}

void OFSocialNotificationService::sendWithPrepopulatedText(const std::string& text,
                                                           const std::string& originalMessage,
                                                           const std::string& imageName) {
    // The custom link is read at this moment, so setCustomUrl has to come before the launch to
    // affect it.
    context().launchSocialNotification(text, originalMessage, imageName, m_customUrl);
}

// ---- the game's facade ----

namespace {

OFSocialNotificationService* runningSocialNotificationService() {
    return OFClientServices::get<OFSocialNotificationService>();
}

OFSocialNotificationApiDelegate* apiDelegate() {
    return OFClassDelegateOf<OFSocialNotificationApiDelegate>().get();
}

}  // namespace

OFSocialNotificationApiDelegate::~OFSocialNotificationApiDelegate() {
    // Without this, a later sendSuccess or sendFailure would call into a destroyed object.
    OFClassDelegateOf<OFSocialNotificationApiDelegate>().forget(this);
}

void OFSocialNotificationApi::setDelegate(OFSocialNotificationApiDelegate* delegate) {
    OFClassDelegateOf<OFSocialNotificationApiDelegate>().set(delegate);
}

// The link lives in the service, so one set while no service is running is dropped, not kept for a
// service started later.
void OFSocialNotificationApi::setCustomUrl(std::string url) {
    if (OFSocialNotificationService* service = runningSocialNotificationService())
        service->setCustomUrl(std::move(url));
}

void OFSocialNotificationApi::sendWithPrepopulatedText(const std::string& text,
                                                       const std::string& originalMessage,
                                                       const std::string& imageName) {
    if (OFSocialNotificationService* service = runningSocialNotificationService())
        service->sendWithPrepopulatedText(text, originalMessage, imageName);
}

void OFSocialNotificationApi::sendSuccess() {
    if (OFSocialNotificationApiDelegate* d = apiDelegate()) d->didSendSocialNotification();
}

void OFSocialNotificationApi::sendFailure() {
    if (OFSocialNotificationApiDelegate* d = apiDelegate()) d->didFailSendSocialNotification();
}
