#pragma once
// The bootstrap request: POST "bootstrap.xml", not needing a session, that
// names the device and, when known, the user, and answers the access token
// with the user, the game's profile, counters and flags.
//
// Parameters, in order: "udid" (the installation's random id, never a
// hardware id), "user_id" (only when given and not "0"),
// "create_new_account" (only when forced), "device_hardware_version",
// "device_os_version", what the session's participants add
// (OFSessionParticipant.h: the offline store's two sync dates, sent empty
// while nobody adds them), then the five "[user_stats]…" counters.
//
// The answer's first OFBootstrap record is handed to the answer hook (the
// front spreads it over the client's state), then the caller's success
// delegate runs. An answer without a bootstrap record is a failure: the
// failure delegate runs (with no loader), so a session never waits for a
// call that cannot come. A failed request reaches the failure delegate with
// the loader after the provider's own failure handling.
//
// Main thread. The provider and the front outlive the service.
#include <functional>
#include <optional>
#include <string>

#include "online/client/net/OFService.h"
#include "online/client/session/OFBootstrap.h"

class OFBootstrapService : public OFService {
public:
    using ParameterHook = std::function<void(OFHttpNestedQueryStringWriter&, const std::string& userId)>;
    using AnswerHook = std::function<void(OFBootstrap&, OFResource* secondRecord)>;
    // The front object makes its own at initialisation; the service table
    // answers it.
    static constexpr std::string_view kServiceName = "OFBootstrapService";

    // The service over `provider`; `answer` receives each bootstrap record.
    static core::Ref<OFBootstrapService> service(OFProvider& provider, OFClientFront& front,
                                                 AnswerHook answer);

    // The five statistics.
    void setStatisticsParameters(ParameterHook hook) { m_statisticsParameters = std::move(hook); }

    void doBootstrap(const std::string& udid, bool forceCreateAccount,
                     const std::optional<std::string>& userId, const OFDelegate& success,
                     const OFDelegate& failure);

protected:
    OFBootstrapService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    void onReceivedConfiguration(core::Object* series, core::Object* call);
    void onFailed(core::Object* loader, core::Object* call);

    AnswerHook m_answer;
    ParameterHook m_statisticsParameters;
};
