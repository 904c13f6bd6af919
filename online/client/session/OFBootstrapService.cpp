/*
 * Builds the bootstrap POST and routes its outcome back to the caller. doBootstrap packs the
 * caller's two delegates into a BootstrapCall that travels with the request, so the service itself
 * keeps nothing per request. On an answer, onReceivedConfiguration picks out the records, runs the
 * answer hook and then the success delegate; onFailed passes the loader to the failure delegate.
 */
#include "online/client/session/OFBootstrapService.h"

#include "online/client/session/OFSessionParticipant.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/Log.h"

namespace {

// The caller's two delegates, carried as the user parameter of both handlers.
class BootstrapCall : public core::Object {
public:
    static core::Ref<BootstrapCall> make(const OFDelegate& success, const OFDelegate& failure) {
        core::Ref<BootstrapCall> c(new BootstrapCall);
        c->success = success;
        c->failure = failure;
        return c;
    }
    OFDelegate success;
    OFDelegate failure;
};

bool hasParameter(const OFHttpNestedQueryStringWriter& writer, const char* name) {
    for (const auto& p : writer.getQueryParameters())
        if (p->getName() == name) return true;
    return false;
}

}  // namespace

core::Ref<OFBootstrapService> OFBootstrapService::service(OFProvider& provider, OFClientFront& front,
                                                          AnswerHook answer) {
    core::Ref<OFBootstrapService> s(new OFBootstrapService);
    s->m_answer = std::move(answer);
    s->init(provider, front);
    return s;
}

void OFBootstrapService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("bootstrap", &OFBootstrap::kClass);
    // Only participants registered by now are asked, so one added later has no record names in
    // this map.
    for (OFSessionParticipant* participant : OFSessionParticipants::all())
        participant->shareKnownResources(map);
}

void OFBootstrapService::doBootstrap(const std::string& udid, bool forceCreateAccount,
                                     const std::optional<std::string>& userId, const OFDelegate& success,
                                     const OFDelegate& failure) {
    OFPointer<OFHttpNestedQueryStringWriter> params(new OFHttpNestedQueryStringWriter);
    OFText text = udid;
    params->io("udid", text);
    // An id of "0" counts as no user here and is left out of the request.
    if (userId && !userId->empty() && *userId != "0") {
        text = *userId;
        params->io("user_id", text);
    }
    if (forceCreateAccount) {
        bool yes = true;
        params->io("create_new_account", yes);
    }
    const OFSettings* settings = OFSettings::Instance();
    text = settings ? settings->deviceModel() : std::string();
    params->io("device_hardware_version", text);
    text = settings ? settings->systemVersion() : std::string();
    params->io("device_os_version", text);
    // The participants and the statistics hook get the id as the caller gave it: "0" reaches them
    // as "0" although no "user_id" was sent, and a missing id becomes an empty string.
    const std::string user = userId.value_or("");
    for (OFSessionParticipant* p : OFSessionParticipants::all()) p->addBootstrapParameters(*params, user);
    // Must follow the participants' loop, or a date could be sent twice. If a participant added
    // only "achievements_sync_date", just the leaderboards date is filled in empty.
    for (const char* date : {"achievements_sync_date", "leaderboards_sync_date"}) {
        if (hasParameter(*params, date)) continue;
        OFText none;
        params->io(date, none);
    }
    if (m_statisticsParameters) m_statisticsParameters(*params, user);

    core::Ref<BootstrapCall> call = BootstrapCall::make(success, failure);
    // No authentication is required because this request is the one that fetches the access token.
    // Both handlers receive the same call object.
    performAction("bootstrap.xml", params.get(), "POST",
                  OFDelegate(this, CORE_SELECTOR(OFBootstrapService, onReceivedConfiguration), call.get()),
                  OFDelegate(this, CORE_SELECTOR(OFBootstrapService, onFailed), call.get()), 0, nullptr,
                  /*requiringAuthentication=*/false);
}

void OFBootstrapService::onReceivedConfiguration(core::Object* result, core::Object* callObject) {
    auto* call = static_cast<BootstrapCall*>(callObject);
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    OFBootstrap* bootstrap = nullptr;
    OFResource* second = nullptr;
    // Takes the first OFBootstrap and then the first OFResource after it; records ahead of the
    // bootstrap record are passed over. A result that is not a series skips the loop and ends as a
    // failure.
    for (size_t i = 0; series && i < series->count(); ++i) {
        core::Object* record = series->objectAtIndex(i);
        if (!bootstrap) {
            bootstrap = dynamic_cast<OFBootstrap*>(record);
        } else if (!second) {
            second = dynamic_cast<OFResource*>(record);
        }
    }
    if (!bootstrap) {
        core::log("Bootstrap: the answer holds no bootstrap record; treated as a failed login");
        call->failure.invoke(nullptr);
        return;
    }
    // The hook comes first, so the caller's success delegate already finds the answer stored.
    if (m_answer) m_answer(*bootstrap, second);
    call->success.invoke();
}

void OFBootstrapService::onFailed(core::Object* loader, core::Object* callObject) {
    // The cast relies on doBootstrap having attached a BootstrapCall to the request.
    static_cast<BootstrapCall*>(callObject)->failure.invoke(loader);
}
