/*
 * Polls a server path for records newer than those seen and posts them by kind. pollNow sends the
 * last seen ids, the success call-back decodes the answer, sorts its records into their registered
 * types and posts one notification per type, and onPollComplete then sends a poll that was queued
 * meanwhile. The in-flight and queued flags keep polls from overlapping. Classes must be
 * registered before a poll for their ids to be sent and their records recognised.
 */
#include "online/client/net/OFPoller.h"

#include <charconv>

#include "online/client/resource/OFResponseDecoder.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Parses the leading digits: "42" gives 42, while a missing id, "abc" or a number beyond 64 bits
// gives 0, which never raises a last seen id.
int64_t idValue(const std::optional<std::string>& id) {
    int64_t value = 0;
    if (!id) return 0;
    const char* first = id->data();
    const char* last = first + id->size();
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() ? value : 0;
}

}  // namespace

core::Ref<OFPollerResourceType> OFPollerResourceType::typeWithName(std::string name,
                                                                   std::string discoveryNotification) {
    core::Ref<OFPollerResourceType> type(new OFPollerResourceType);
    // Built before the move on the next line empties `name`.
    type->m_idParameterName = "last_seen_" + name + "_id";
    type->m_name = std::move(name);
    type->m_discoveryNotification = std::move(discoveryNotification);
    return type;
}

void OFPollerResourceType::addResource(OFResource* record) {
    if (!record) return;
    const int64_t id = idValue(record->resourceId());
    // Keeps the maximum whatever the order of arrival: ids 5, 9, 7 leave 9. The record is kept
    // even when its id is not larger.
    if (id > m_lastSeenId) m_lastSeenId = id;
    m_newResources.emplace_back(record);
}

core::Ref<OFPoller> OFPoller::pollerWithProvider(OFProvider* provider, std::string sourceUrl,
                                                 OFServerNotificationSink* notifications) {
    core::Ref<OFPoller> poller(new OFPoller);
    poller->m_provider = core::keepAlive(provider);
    poller->m_sourceUrl = std::move(sourceUrl);
    poller->m_notifications = notifications;
    return poller;
}

OFPoller::~OFPoller() {
    stopPolling();
}

bool OFPoller::registerResourceClass(const OFResourceClass* recordClass) {
    // The class description offers only a factory here, so a throwaway record is made to learn its
    // type, resource name and notification.
    core::Ref<core::Object> sample = recordClass && recordClass->create ? recordClass->create() : nullptr;
    auto* record = dynamic_cast<OFResource*>(sample.get());
    if (!record) {
        core::log("'%s' must derive from OFResource to be work with the Polling system.",
                  recordClass ? recordClass->name : "(null)");
        return false;
    }
    // The name map lets the decoder build records of this class; the list below carries the id and
    // batch state for each registration.
    m_registeredResources.addResource(record->getResourceName(), recordClass);
    m_types.push_back(
        {recordClass, OFPollerResourceType::typeWithName(record->getResourceName(),
                                                         record->getResourceDiscoveredNotification())});
    return true;
}

const OFResourceClass* OFPoller::getRegisteredResourceClassWithName(const std::string& name) const {
    return m_registeredResources.getTypeNamed(name);
}

OFPollerResourceType* OFPoller::typeForClass(const OFResourceClass* recordClass) const {
    for (const Registration& r : m_types)
        if (r.recordClass == recordClass) return r.type.get();
    return nullptr;
}

void OFPoller::pollNow() {
    // Returns before touching the flags, so a poll asked for while signed out is not remembered.
    if (!m_provider || !m_provider->isAuthenticated()) return;
    if (m_inPoll) {
        // A flag, not a count: three calls during one flight lead to a single further poll.
        m_queuedPoll = true;
        return;
    }
    m_queuedPoll = false;
    // Set before sending, so a call-back arriving during performAction would find the poll marked
    // and could clear it.
    m_inPoll = true;
    OAuthParameters parameters;
    // A type named "score" that has seen id 42 adds last_seen_score_id=42.
    for (const Registration& r : m_types)
        parameters.push_back(
            OAuthURLRequestParameter::text(r.type->idParameterName(), std::to_string(r.type->lastSeenId())));
    auto handle =
        m_provider->performAction(m_sourceUrl, std::move(parameters), "GET",
                                  OFDelegate(this, CORE_SELECTOR(OFPoller, onSucceededDownloading)),
                                  OFDelegate(this, CORE_SELECTOR(OFPoller, onFailedDownloading)), 0, nullptr);
    // Refused (not approved, disabled): nothing is in flight.
    if (!handle) m_inPoll = false;
}

void OFPoller::onSucceededDownloading(core::Object* result, core::Object*) {
    auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(result);
    // A result that is not a loader is decoded as empty text instead of being dereferenced.
    OFDecodedResponse decoded = decodeResponse(loader ? std::string_view(loader->data()) : std::string_view(),
                                               m_registeredResources, m_notifications);
    if (!decoded.series) {
        core::log("OFPoller: %s: %s", m_sourceUrl.c_str(), decoded.error.c_str());
        core::NotificationCenter::defaultCenter().postNotificationName(OFPollerNotificationPollingFailed,
                                                                       this);
        onPollComplete();
        return;
    }
    // Distinct types in order of first appearance: records of kinds A, B, A give two
    // notifications, A's with both of its records.
    std::vector<OFPollerResourceType*> touched;
    for (size_t i = 0; i < decoded.series->count(); ++i) {
        auto* record = dynamic_cast<OFResource*>(decoded.series->objectAtIndex(i));
        if (!record) continue;
        // Records are matched by resource name; one whose name belongs to no registered type is
        // skipped and raises no id.
        OFPollerResourceType* type = nullptr;
        for (const Registration& r : m_types)
            if (r.type->name() == record->getResourceName()) type = r.type.get();
        if (!type) continue;
        type->addResource(record);
        if (std::find(touched.begin(), touched.end(), type) == touched.end()) touched.push_back(type);
    }
    const auto keep = core::keepAlive(this);  // an observer may drop the poller
    for (OFPollerResourceType* type : touched) {
        core::Ref<OFPaginatedSeries> records =
            OFPaginatedSeries::paginatedSeriesFromArray(type->newResources());
        core::NotificationCenter::defaultCenter().postNotificationName(type->discoveryNotification(),
                                                                       records.get());
        // Drops the batch so the next answer does not announce it again. The last seen id stays,
        // so the next poll asks from there.
        type->markNewResourcesOld();
    }
    // Comes after the posts: a poll that an observer asks for is queued while the in-flight flag
    // is still set, then sent here with the raised ids.
    onPollComplete();
}

void OFPoller::onFailedDownloading(core::Object*, core::Object*) {
    // An observer of the failure may release the poller, and onPollComplete still uses its members
    // afterwards.
    const auto keep = core::keepAlive(this);
    core::NotificationCenter::defaultCenter().postNotificationName(OFPollerNotificationPollingFailed, this);
    onPollComplete();
}

void OFPoller::onPollComplete() {
    // Must be cleared before pollNow, which would otherwise see a poll in flight and queue itself
    // again. If the provider has lost its session by then, the queued poll is dropped.
    m_inPoll = false;
    if (m_queuedPoll) {
        m_queuedPoll = false;
        pollNow();
    }
}

void OFPoller::changePollingFrequency(double seconds) {
    // The old timer goes first, so at most one heartbeat runs. A zero or negative period ends
    // here, with polling stopped.
    stopPolling();
    if (seconds <= 0) return;
    core::Weak<OFPoller> weak(this);
    m_heartbeat = core::Timer::scheduledTimer(
        seconds,
        [weak](core::Timer*) {
            // The lock holds the poller for the length of the call. A strong capture would form a
            // cycle, as the poller owns the timer.
            if (core::Ref<OFPoller> poller = weak.lock()) poller->pollNow();
        },
        true);
}

void OFPoller::resetToDefaultPollingFrequency() {
    // A source that returns 0 stops polling; the 30 seconds apply only when no source is set.
    changePollingFrequency(m_defaultFrequency ? m_defaultFrequency() : 30.0);
}

double OFPoller::getPollingFrequency() const {
    return m_heartbeat && m_heartbeat->isValid() ? m_heartbeat->interval() : 0.0;
}

// Ends the heartbeat only: a poll in flight is still answered, and one already queued behind it is
// still sent.
void OFPoller::stopPolling() {
    if (m_heartbeat) m_heartbeat->invalidate();
    m_heartbeat = nullptr;
}

// The next poll sends 0 for this class, as if nothing had been seen. An unregistered class is
// ignored.
void OFPoller::clearCacheForResourceClass(const OFResourceClass* recordClass) {
    if (OFPollerResourceType* type = typeForClass(recordClass)) {
        type->markNewResourcesOld();
        type->clearLastSeenId();
    }
}

void OFPoller::clearCacheAndForceLastSeenId(int64_t id, const OFResourceClass* recordClass) {
    if (OFPollerResourceType* type = typeForClass(recordClass)) {
        type->markNewResourcesOld();
        // Assigned without comparison, so the id can also go down. After forcing 100, records up
        // to id 100 leave it unchanged and 101 raises it.
        type->forceLastSeenId(id);
    }
}
