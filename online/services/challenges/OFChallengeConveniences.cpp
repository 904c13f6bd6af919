// The challenge records' class-level operations, each through the running
// challenge service and reported to its record class's one delegate.
#include "online/client/front/OFClientServices.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/services/OFRecordPicture.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "online/services/challenges/OFChallengeService.h"

namespace {

// Reads the class's delegate at the moment of the message, so one set or cleared while a request
// was under way is respected. With no delegate set the message is dropped.
template <class D>
void tellChallengeDelegate(const std::function<void(D&)>& message) {
    if (D* d = OFClassDelegateOf<D>().get()) message(*d);
}

// A call-back that tells D `message` with the record while D is still the
// one set now.
template <class D, class R>
OFDelegate reportWith(core::Ref<R> record, void (D::*message)(R&)) {
    // The call-back holds its own reference, so the record outlives a caller who lets go of it
    // while the request runs. The reply object is ignored: the delegate gets the very record the
    // operation was called on.
    return OFClassDelegateOf<D>().reporting(
        [record, message](D& d, core::Object*) { (d.*message)(*record); });
}

// Looked up afresh for each operation and null while no such service runs, so a caller must test
// it before use.
OFChallengeService* challenges() {
    return OFClientServices::get<OFChallengeService>();
}

// Definitions have a service of their own, so these operations test this pointer and not the one
// from challenges().
OFChallengeDefinitionService* definitions() {
    return OFClientServices::get<OFChallengeDefinitionService>();
}

}  // namespace

// The class slot holds a bare pointer; without this it would dangle once the delegate is gone.
OFChallengeDefinitionDelegate::~OFChallengeDefinitionDelegate() {
    OFClassDelegateOf<OFChallengeDefinitionDelegate>().forget(this);
}

OFChallengeRecordDelegate::~OFChallengeRecordDelegate() {
    OFClassDelegateOf<OFChallengeRecordDelegate>().forget(this);
}

OFChallengeToUserDelegate::~OFChallengeToUserDelegate() {
    OFClassDelegateOf<OFChallengeToUserDelegate>().forget(this);
}

// ---- OFChallengeDefinition ----

void OFChallengeDefinition::setDelegate(OFChallengeDefinitionDelegate* delegate) {
    OFClassDelegateOf<OFChallengeDefinitionDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFChallengeDefinition::downloadChallengeDefinitionWithId(const std::string& id) {
    using D = OFChallengeDefinitionDelegate;
    // Serves both roads to failure: called directly when no service runs, and handed to the
    // service for a reply that fails or is empty. There is no record yet, so the message carries
    // none.
    auto failed = [] { tellChallengeDelegate<D>([](D& d) { d.didFailDownloadChallengeDefinition(); }); };
    OFChallengeDefinitionService* service = definitions();
    if (!service) {
        failed();
        return nullptr;
    }
    return OFClassDelegateOf<D>().file(service->downloadChallengeDefinitionWithId(
        id,
        [](OFChallengeDefinition& definition) {
            // Capturing by reference is enough because tellChallengeDelegate delivers the message
            // before it returns. The same holds for the list below.
            tellChallengeDelegate<D>([&](D& d) { d.didDownloadChallengeDefinition(definition); });
        },
        failed));
}

core::Ref<OFRequestHandle> OFChallengeDefinition::downloadAllChallengeDefinitions() {
    using D = OFChallengeDefinitionDelegate;
    auto failed = [] { tellChallengeDelegate<D>([](D& d) { d.didFailDownloadChallengeDefinitions(); }); };
    OFChallengeDefinitionService* service = definitions();
    if (!service) {
        failed();
        return nullptr;
    }
    return OFClassDelegateOf<D>().file(service->downloadAllChallengeDefinitions(
        [](const std::vector<core::Ref<OFChallengeDefinition>>& all) {
            // The list is only lent for the length of the message; a delegate that wants to keep
            // it copies it.
            tellChallengeDelegate<D>([&](D& d) { d.didDownloadAllChallengeDefinitions(all); });
        },
        failed));
}

core::Ref<OFRequestHandle> OFChallengeDefinition::getIcon() {
    using D = OFChallengeDefinitionDelegate;
    // The holder is passed as a pointer to member, so the download is kept in this record and
    // isDownloadingIcon() can tell from it whether one is running.
    return OFRecordPicture::reportTo(*this, &OFChallengeDefinition::m_iconDownload, iconUrl, &D::didGetIcon,
                                     &D::didFailGetIcon);
}

// ---- OFChallenge ----

void OFChallenge::setDelegate(OFChallengeRecordDelegate* delegate) {
    OFClassDelegateOf<OFChallengeRecordDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFChallenge::sendChallenge(const std::vector<std::string>& toUsers,
                                                      const OFChallengeToUser* respondingTo) {
    using D = OFChallengeRecordDelegate;
    core::Ref<OFChallenge> self = core::keepAlive(this);
    OFChallengeService* service = challenges();
    if (!service) {
        tellChallengeDelegate<D>([&](D& d) { d.didFailSendChallenge(*self); });
        return nullptr;
    }
    // A missing definition, or one without an id, becomes an empty id. The service refuses that
    // through failAtOnce, so the case needs no check here.
    const std::string definitionId =
        challengeDefinition ? challengeDefinition->resourceId().value_or("") : std::string();
    // This is the id of the recipient's copy, not of the challenge inside it. When it is empty the
    // service leaves the parameter out, and the challenge goes out as one that answers nothing.
    const std::string respondingToId = respondingTo ? respondingTo->resourceId().value_or("") : "";
    // userMessage is a plain string turned into an optional here, so it counts as present even
    // when empty and is always sent.
    return OFClassDelegateOf<D>().file(service->sendChallenge(
        definitionId, challengeDescription, challengeData, userMessage, hiddenText, toUsers, respondingToId,
        reportWith(self, &D::didSendChallenge), reportWith(self, &D::didFailSendChallenge)));
}

core::Ref<OFRequestHandle> OFChallenge::downloadChallengeData() {
    using D = OFChallengeRecordDelegate;
    core::Ref<OFChallenge> self = core::keepAlive(this);
    OFChallengeService* service = challenges();
    if (!service) {
        tellChallengeDelegate<D>([&](D& d) { d.didFailDownloadChallengeData(*self); });
        return nullptr;
    }
    // Built by hand instead of with reportWith because the delegate needs the reply's bytes as
    // well as the record.
    const OFDelegate got = OFClassDelegateOf<D>().reporting([self](D& d, core::Object* result) {
        auto* data = dynamic_cast<OFDataObject*>(result);
        // A reply of another type, or null, is told as a failure although the request itself
        // succeeded.
        if (!data) return d.didFailDownloadChallengeData(*self);
        // Copied by range, so zero bytes inside the data survive.
        d.didDownloadChallengeData(std::string(data->bytes.begin(), data->bytes.end()), *self);
    });
    return OFClassDelegateOf<D>().file(service->downloadChallengeData(
        challengeDataUrl, got, reportWith(self, &D::didFailDownloadChallengeData)));
}

void OFChallenge::displayAndSendChallenge() {
    // Sends nothing itself: the screen receives the definition id, the description and the data.
    // Without a service no screen opens and the delegate hears nothing.
    if (OFChallengeService* service = challenges())
        service->displaySendChallengeModal(
            challengeDefinition ? challengeDefinition->resourceId().value_or("") : std::string(),
            challengeDescription, challengeData);
}

// ---- OFChallengeToUser ----

void OFChallengeToUser::setDelegate(OFChallengeToUserDelegate* delegate) {
    OFClassDelegateOf<OFChallengeToUserDelegate>().set(delegate);
}

core::Ref<OFRequestHandle> OFChallengeToUser::reject() {
    using D = OFChallengeToUserDelegate;
    core::Ref<OFChallengeToUser> self = core::keepAlive(this);
    OFChallengeService* service = challenges();
    if (!service) {
        tellChallengeDelegate<D>([&](D& d) { d.didFailRejectChallenge(*self); });
        return nullptr;
    }
    // The local copy is left as it is; neither its result nor its completed flag changes on
    // rejection.
    return OFClassDelegateOf<D>().file(
        service->rejectChallenge(resourceId().value_or(""), reportWith(self, &D::didRejectChallenge),
                                 reportWith(self, &D::didFailRejectChallenge)));
}

core::Ref<OFRequestHandle> OFChallengeToUser::completeWithResult(int newResult) {
    using D = OFChallengeToUserDelegate;
    // Tested before the assignment, so a call with None keeps an earlier result: a copy at Won (1)
    // stays at 1. The delegate is not told.
    if (newResult == None) return nullptr;
    // Stored before the service is looked up, so the result stays on the record even if the
    // submission fails, and displayCompletionWithData can still show it.
    result = newResult;
    core::Ref<OFChallengeToUser> self = core::keepAlive(this);
    OFChallengeService* service = challenges();
    if (!service) {
        tellChallengeDelegate<D>([&](D& d) { d.didFailCompleteChallenge(*self); });
        return nullptr;
    }
    // resultDescription is read now, so it has to be set before this call.
    return OFClassDelegateOf<D>().file(service->submitChallengeResult(
        resourceId().value_or(""), result, resultDescription, reportWith(self, &D::didCompleteChallenge),
        reportWith(self, &D::didFailCompleteChallenge)));
}

bool OFChallengeToUser::displayCompletionWithData(const std::string& resultData,
                                                  const std::string& reChallengeDescription) {
    OFChallengeService* service = challenges();
    // A result must be on the record first, normally through completeWithResult.
    if (result == None || !service) return false;
    service->displayChallengeCompletedModal(*this, resultData, resultDescription, reChallengeDescription);
    return true;
}
