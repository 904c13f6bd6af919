#pragma once
// Asks one server path at a fixed period for records newer than the newest
// already seen, and announces each kind of new record by a notification.
//
// Services register record classes (registerResourceClass); each poll sends,
// per registered class, "last_seen_<name>_id" = the largest id seen so far
// ("0" at first). The answer's records of each class are posted under the
// class's discovery notification; the records travel as the notification's
// object, an OFPaginatedSeries (the user info holds only values). A failed
// poll posts "OFPollingFailed" with the poller as its object and is not
// retried: the next heartbeat polls again with the same ids.
//
// A poll asked for while one is in flight is remembered once and sent as
// soon as the answer arrives, however many heartbeats fired meanwhile. An
// unauthenticated provider makes pollNow() do nothing at all.
//
// The poller is created idle; changePollingFrequency(s) runs a repeating
// run-loop timer (the stepped clock in tests), 0 stops it.
//
// Ownership: the poller keeps the provider alive; the timer holds the poller
// weakly, so dropping the poller stops it. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/client/net/OFProvider.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFResource.h"
#include "online/kernel/resource/OFResourceNameMap.h"
#include "platform/core/Timer.h"

// The key the records would carry in a user info; kept for callers that
// name it.
inline constexpr const char* OFPollerNotificationKeyForResources = "OFPollerNotificationKeyResources";
inline constexpr const char* OFPollerNotificationPollingFailed = "OFPollingFailed";

// One registered record class: its name, id parameter, notification, the
// largest id seen and the records of the current answer.
class OFPollerResourceType : public core::Object {
public:
    static core::Ref<OFPollerResourceType> typeWithName(std::string name, std::string discoveryNotification);

    const std::string& name() const { return m_name; }
    const std::string& idParameterName() const { return m_idParameterName; }
    const std::string& discoveryNotification() const { return m_discoveryNotification; }
    int64_t lastSeenId() const { return m_lastSeenId; }
    const OFResourceRecords& newResources() const { return m_newResources; }

    // Appends the record; its id (read as a signed 64-bit number, text that
    // is not one counting as 0) raises the last seen id when larger.
    void addResource(OFResource* record);
    void markNewResourcesOld() { m_newResources.clear(); }
    void clearLastSeenId() { m_lastSeenId = 0; }
    void forceLastSeenId(int64_t id) { m_lastSeenId = id; }

protected:
    OFPollerResourceType() = default;

private:
    std::string m_name;
    std::string m_idParameterName;
    std::string m_discoveryNotification;
    int64_t m_lastSeenId = 0;
    OFResourceRecords m_newResources;
};

class OFPoller : public core::Object, public OFCallbackable {
public:
    // `notifications` receives the server notifications found in answers
    // (may be null; it must outlive the poller).
    static core::Ref<OFPoller> pollerWithProvider(OFProvider* provider, std::string sourceUrl,
                                                  OFServerNotificationSink* notifications = nullptr);
    ~OFPoller() override;

    // Registers a record class; false (logged "'<class>' must derive from
    // OFResource to be work with the Polling system.") when its factory does
    // not make OFResource records.
    bool registerResourceClass(const OFResourceClass* recordClass);
    const OFResourceClass* getRegisteredResourceClassWithName(const std::string& name) const;
    // The type of a registered class (tests, services); null when unknown.
    OFPollerResourceType* typeForClass(const OFResourceClass* recordClass) const;

    void pollNow();
    void changePollingFrequency(double seconds);
    // The client's default period (the user option, 30 s unless the
    // bootstrap said otherwise), asked of `defaultFrequency`.
    void resetToDefaultPollingFrequency();
    void setDefaultFrequencySource(std::function<double()> defaultFrequency) {
        m_defaultFrequency = std::move(defaultFrequency);
    }
    // The running period; 0 when stopped.
    double getPollingFrequency() const;
    void stopPolling();

    void clearCacheForResourceClass(const OFResourceClass* recordClass);
    void clearCacheAndForceLastSeenId(int64_t id, const OFResourceClass* recordClass);

    const std::string& sourceUrl() const { return m_sourceUrl; }
    bool isPollInFlight() const { return m_inPoll; }
    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFPoller() = default;

private:
    void onSucceededDownloading(core::Object* loader, core::Object*);
    void onFailedDownloading(core::Object* loader, core::Object*);
    void onPollComplete();

    core::Ref<OFProvider> m_provider;
    OFServerNotificationSink* m_notifications = nullptr;
    OFResourceNameMap m_registeredResources;
    struct Registration {
        const OFResourceClass* recordClass;
        core::Ref<OFPollerResourceType> type;
    };
    std::vector<Registration> m_types;  // in registration order
    core::Ref<core::Timer> m_heartbeat;
    std::function<double()> m_defaultFrequency;
    bool m_inPoll = false;
    bool m_queuedPoll = false;
    std::string m_sourceUrl;
};
