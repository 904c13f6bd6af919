/*
 * Fetches invite definitions and invites, and sends, ignores or displays invites. The requests
 * exist in layers: the delegate versions build the HTTP call, the function versions add the check
 * that a definition really came back, and the static and member operations of the two record
 * classes find the running service and report to a class-wide delegate. An invite needs its
 * definition to be sent or shown, since the definition supplies the key and the identifier. The
 * service stores no invites of its own; results go straight to the caller.
 */
#include "online/services/community/OFInviteService.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/services/OFRecordPicture.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/social/OFUserRecords.h"

OF_RECORD_CLASS(OFInviteDefinition);
OF_RECORD_CLASS(OFInvite);

namespace {

// The text fields both records share, in the order of their maps.
template <class R>
void addSharedInviteFields(OFResourceDataMap& m) {
    // Being a template lets the one list serve both records, with each member pointer taken from
    // the record class that is being mapped.
    offields::text(m, "client_application_name", &R::clientApplicationName, true);
    offields::text(m, "client_application_id", &R::clientApplicationID, true);
    offields::text(m, "invite_identifier", &R::inviteIdentifier, true);
    offields::text(m, "sender_parameter", &R::senderParameter, true);
    offields::text(m, "receiver_parameter", &R::receiverParameter, true);
    offields::text(m, "invite_icon_url", &R::inviteIconURL, true);
    offields::text(m, "developer_message", &R::developerMessage, true);
    offields::text(m, "receiver_notification", &R::receiverNotification, true);
    offields::text(m, "sender_notification", &R::senderNotification, true);
}

}  // namespace

const OFResourceDataMap& OFInviteDefinition::getDataMap() const {
    using R = OFInviteDefinition;
    // Built once, on first use, and shared by all definitions afterwards.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        addSharedInviteFields<R>(*m);
        offields::text(*m, "sender_incentive_text", &R::senderIncentiveText, true);
        offields::text(*m, "suggested_sender_message", &R::suggestedSenderMessage, true);
        return m;
    }();
    return *map;
}

// A null definition is accepted and gives an invite with an empty message, but such an invite can
// be neither sent nor displayed: those calls stop at the missing definition.
core::Ref<OFInvite> OFInvite::withDefinition(core::Ref<OFInviteDefinition> definition) {
    core::Ref<OFInvite> invite(new OFInvite);
    // The suggested message has to be copied before the next line moves the definition away and
    // leaves the parameter empty.
    if (definition) invite->userMessage = definition->suggestedSenderMessage;
    invite->inviteDefinition = std::move(definition);
    return invite;
}

const OFResourceDataMap& OFInvite::getDataMap() const {
    using R = OFInvite;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // The two user records come first, then the fields shared with the definition. The message
        // and state at the end exist only on an invite.
        addUserField(*m, "sender", &R::senderUser);
        addUserField(*m, "receiver", &R::receiverUser);
        addSharedInviteFields<R>(*m);
        offields::text(*m, "user_message", &R::userMessage, true);
        offields::text(*m, "state", &R::state, true);
        return m;
    }();
    return *map;
}

void OFInviteService::populateKnownResources(OFResourceNameMap& map) {
    // The sender and receiver of an invite are user records, so their class must be known to this
    // service as well.
    addUserRecord(map);
    map.addResource("invite", &OFInvite::kClass);
    map.addResource("invite_definition", &OFInviteDefinition::kClass);
}

core::Ref<OFRequestHandle> OFInviteService::getDefaultInviteDefinitionForApplication(
    const OFDelegate& success, const OFDelegate& failure) {
    return send("GET", "invite_definitions/primary", nullptr, success, failure, 0);
}

core::Ref<OFRequestHandle> OFInviteService::getInviteDefinition(const std::string& inviteIdentifier,
                                                                const OFDelegate& success,
                                                                const OFDelegate& failure) {
    // An empty identifier would ask for "invite_definitions/.xml", so the failure is reported
    // without sending a request.
    if (inviteIdentifier.empty()) return failAtOnce(failure);
    OFRequestParams none;
    return send("GET", "invite_definitions/" + OFPathSegment(inviteIdentifier) + ".xml", &none, success,
                failure, 0);
}

core::Ref<OFRequestHandle> OFInviteService::getInvites(int page, const OFDelegate& success,
                                                       const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page).text("mark_viewed", "true");
    return send("GET", "invites.xml", &p, success, failure, 0);
}

core::Ref<OFRequestHandle> OFInviteService::ignoreInvite(const std::string& inviteId,
                                                         const OFDelegate& success,
                                                         const OFDelegate& failure) {
    // Without an id the path would be "invites//ignore", which names no invite.
    if (inviteId.empty()) return failAtOnce(failure);
    return send("PUT", "invites/" + OFPathSegment(inviteId) + "/ignore", nullptr, success, failure, 0);
}

// Sorts mixed recipients into three lists by class and by the contact data they have. A user, a
// contact with number and email, and a contact with only an email give one entry each in
// receivers, sms_receivers and email_receivers. Recipients of other classes, and contacts with
// neither, are passed over silently.
core::Ref<OFRequestHandle> OFInviteService::sendInvite(const OFInviteDefinition& definition,
                                                       const std::string& message,
                                                       const std::vector<core::Ref<core::Object>>& recipients,
                                                       const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    // The key stands outside the "invite" scope; the message and the receiver lists stand inside
    // it.
    p.text("key", definition.resourceId().value_or("")).openScope("invite").text("sender_message", message);
    for (const auto& recipient : recipients) {
        if (auto* user = dynamic_cast<const OFUser*>(recipient.get())) {
            p.seriesItem("receivers", user->userId());
        } else if (auto* contact = dynamic_cast<const OFDeviceContact*>(recipient.get())) {
            // A contact is reached one way only, and the number wins over the email, so nobody is
            // invited twice through one contact.
            if (!contact->number.empty())
                p.seriesItem("sms_receivers", contact->number);
            else if (!contact->email.empty())
                p.seriesItem("email_receivers", contact->email);
        }
    }
    // The scope is closed only after the loop, because the receiver lists belong to the invite.
    p.closeScope();
    return send("POST", "invites.xml", &p, success, failure, 0);
}

core::Ref<OFRequestHandle> OFInviteService::sendInvite(const OFInvite& invite,
                                                       const std::vector<core::Ref<core::Object>>& recipients,
                                                       const OFDelegate& success, const OFDelegate& failure) {
    // Here the null handle is the only sign that nothing was sent: neither delegate is called.
    if (!invite.inviteDefinition) return nullptr;
    return sendInvite(*invite.inviteDefinition, invite.userMessage, recipients, success, failure);
}

void OFInviteService::displaySendInviteModal(const std::string& inviteIdentifier) {
    context().openInviteTypeModal(inviteIdentifier);
}

namespace {

// Hands the first record to `got` as a definition (another record fails).
std::function<void(const OFContextService::Records&)> firstDefinition(
    std::function<void(OFInviteDefinition&)> got, std::function<void()> failed) {
    // Both functions are moved into the result, since it runs only when the reply has arrived.
    return [got = std::move(got), failed = std::move(failed)](const OFContextService::Records& records) {
        // front() needs at least one record, so this function must only be used behind nonEmpty,
        // as both callers below do.
        auto* definition = dynamic_cast<OFInviteDefinition*>(records.front().get());
        // void() gives the conditional the same type on both sides, so a missing failure function
        // simply does nothing.
        if (!definition) return failed ? failed() : void();
        if (got) got(*definition);
    };
}

}  // namespace

core::Ref<OFRequestHandle> OFInviteService::getPrimaryInviteDefinition(
    std::function<void(OFInviteDefinition&)> got, std::function<void()> failed) {
    // The failure function is passed twice: firstDefinition uses it for a record of the wrong
    // class, nonEmpty for a failed or empty reply. It must not be moved into either argument, or
    // the other could receive an empty function.
    return nonEmpty([this](const OFDelegate& s,
                           const OFDelegate& f) { return getDefaultInviteDefinitionForApplication(s, f); },
                    firstDefinition(std::move(got), failed), failed);
}

core::Ref<OFRequestHandle> OFInviteService::getInviteDefinition(const std::string& inviteIdentifier,
                                                                std::function<void(OFInviteDefinition&)> got,
                                                                std::function<void()> failed) {
    // The identifier is captured by value, because the parameter is only a reference to the
    // caller's string. The inner call takes two OFDelegate arguments and so picks the delegate
    // version, not this one again.
    return nonEmpty(
        [this, inviteIdentifier](const OFDelegate& s, const OFDelegate& f) {
            return getInviteDefinition(inviteIdentifier, s, f);
        },
        firstDefinition(std::move(got), failed), failed);
}

// ---- class operations ----

namespace {

// Looks the delegate up at the moment of the message and does nothing when none is set. The
// delegate class must be named by the caller, since it cannot be deduced from the function.
template <class D, class F>
void tellInviteDelegate(F&& message) {
    if (D* delegate = OFClassDelegateOf<D>().get()) message(*delegate);
}

// Gives null while no invite service is running, so the result has to be tested before use.
OFInviteService* runningInviteService() {
    return OFClientServices::get<OFInviteService>();
}

}  // namespace

OFInviteDefinitionDelegate::~OFInviteDefinitionDelegate() {
    // The class does not own its delegate, so the pointer to it must be dropped before the object
    // is gone.
    OFClassDelegateOf<OFInviteDefinitionDelegate>().forget(this);
}

OFInviteDelegate::~OFInviteDelegate() {
    OFClassDelegateOf<OFInviteDelegate>().forget(this);
}

void OFInviteDefinition::setDelegate(OFInviteDefinitionDelegate* delegate) {
    OFClassDelegateOf<OFInviteDefinitionDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFInviteDefinition::getPrimaryInviteDefinition() {
    using D = OFInviteDefinitionDelegate;
    // Captures nothing, so the same function serves both for the immediate failure below and for
    // the one that arrives with the reply.
    auto failed = [] { tellInviteDelegate<D>([](D& d) { d.didFailGetPrimaryInviteDefinition(); }); };
    OFInviteService* service = runningInviteService();
    if (!service) {
        failed();
        return nullptr;
    }
    // Filing the handle ties the request to the class delegate, so that clearing the delegate can
    // cancel it.
    return OFClassDelegateOf<D>().file(service->getPrimaryInviteDefinition(
        [](OFInviteDefinition& definition) {
            tellInviteDelegate<D>([&](D& d) { d.didGetPrimaryInviteDefinition(definition); });
        },
        failed));
}

core::Ref<OFRequestHandle> OFInviteDefinition::getInviteDefinition(const std::string& inviteIdentifier) {
    using D = OFInviteDefinitionDelegate;
    auto failed = [] { tellInviteDelegate<D>([](D& d) { d.didFailGetInviteDefinition(); }); };
    OFInviteService* service = runningInviteService();
    if (!service) {
        failed();
        return nullptr;
    }
    // An empty identifier is not checked here; the service's own check turns it into a failure.
    return OFClassDelegateOf<D>().file(service->getInviteDefinition(
        inviteIdentifier,
        [](OFInviteDefinition& definition) {
            tellInviteDelegate<D>([&](D& d) { d.didGetInviteDefinition(definition); });
        },
        failed));
}

core::Ref<OFRequestHandle> OFInviteDefinition::getInviteIcon() {
    using D = OFInviteDefinitionDelegate;
    return OFRecordPicture::reportTo(*this, &OFInviteDefinition::m_iconDownload, inviteIconURL,
                                     &D::didGetInviteIcon, &D::didFailGetInviteIcon);
}

void OFInvite::setDelegate(OFInviteDelegate* delegate) {
    OFClassDelegateOf<OFInviteDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFInvite::sendInviteToUsers(
    const std::vector<core::Ref<core::Object>>& recipients) {
    using D = OFInviteDelegate;
    // A missing definition ends the call with a null handle and no message to the delegate,
    // whereas a missing service below does report didFailSendInvite.
    if (!inviteDefinition) return nullptr;
    // The delegate gets this invite back with either answer, so the functions hold a reference to
    // it until then.
    core::Ref<OFInvite> self = core::keepAlive(this);
    auto failed = [self] { tellInviteDelegate<D>([&](D& d) { d.didFailSendInvite(*self); }); };
    OFInviteService* service = runningInviteService();
    if (!service) {
        failed();
        return nullptr;
    }
    // The first function captures by reference and may only run during this call, while the
    // recipients and the local variables still exist. The two that answer later hold the invite by
    // value.
    return OFClassDelegateOf<D>().file(OFContextService::withFunctions(
        [&](const OFDelegate& s, const OFDelegate& f) {
            return service->sendInvite(*self, recipients, s, f);
        },
        [self](const OFContextService::Records&) {
            tellInviteDelegate<D>([&](D& d) { d.didSendInvite(*self); });
        },
        failed));
}

// Only the definition's identifier goes to the screen, so a userMessage set on this invite is not
// passed along. Without a definition or a running service nothing happens and nothing is reported.
void OFInvite::displayAndSendInviteScreen() {
    if (!inviteDefinition) return;
    if (OFInviteService* service = runningInviteService())
        service->displaySendInviteModal(inviteDefinition->inviteIdentifier);
}

core::Ref<OFRequestHandle> OFInvite::getInviteIcon() {
    using D = OFInviteDelegate;
    // The picture address is the invite's own inviteIconURL, not that of its definition, so an
    // invite made by withDefinition does not have one until it is set.
    return OFRecordPicture::reportTo(*this, &OFInvite::m_iconDownload, inviteIconURL, &D::didGetInviteIcon,
                                     &D::didFailGetInviteIcon);
}
