/*
 * Fetches ticker pages and the server's clock, and teaches reply parsing the records these
 * services expect. The clock can be asked for at three levels, each built on the one before: raw
 * delegates, callbacks that receive a typed time stamp, and a static call that reports to one
 * class-wide delegate. The static call needs a running time-stamp service and files its request
 * under the class, which ties the request to that delegate.
 */
#include "online/services/community/OFTickerService.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFServerNotification.h"
#include "online/kernel/delegate/OFClassDelegate.h"

#include "online/client/resource/OFRecordFields.h"
#include "online/services/community/OFDateFormats.h"

OF_RECORD_CLASS(OFTicker);
OF_RECORD_CLASS(OFTimeStamp);

const OFResourceDataMap& OFTicker::getDataMap() const {
    using R = OFTicker;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "message", &R::message);
        offields::text(*m, "date", &R::date);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFTimeStamp::getDataMap() const {
    using R = OFTimeStamp;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField(
            "timestamp",
            [](core::Object& r, const OFResourceValue& v) {
                // A value that is not text leaves time as it was, while text that is no server
                // date sets it to null. Readers must therefore check time before using it.
                if (auto* s = std::get_if<std::string>(&v)) static_cast<R&>(r).time = OFParseServerDate(*s);
            },
            nullptr);
        offields::number(*m, "seconds_since_epoch", &R::secondsSinceEpoch);
        return m;
    }();
    return *map;
}

void OFTickerService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("ticker", &OFTicker::kClass);
}

core::Ref<OFRequestHandle> OFTickerService::getPage(int page, const OFDelegate& success,
                                                    const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page);
    return send("GET", "tickers.xml", &p, success, failure, 3);
}

void OFTimeStampService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("server_timestamp", &OFTimeStamp::kClass);
}

core::Ref<OFRequestHandle> OFTimeStampService::getServerTime(const OFDelegate& success,
                                                             const OFDelegate& failure) {
    return send("GET", "server_timestamp", nullptr, success, failure, 0);
}

// Builds on the delegate overload: nonEmpty supplies the two delegates and turns the reply into a
// record list. The failure callback is needed twice, once for nonEmpty and once inside the success
// path for a first record of the wrong type.
core::Ref<OFRequestHandle> OFTimeStampService::getServerTime(std::function<void(OFTimeStamp&)> got,
                                                             std::function<void()> failed) {
    return nonEmpty([this](const OFDelegate& s, const OFDelegate& f) { return getServerTime(s, f); },
                    [got = std::move(got), failed](const Records& records) {
                        // Taking front() relies on nonEmpty calling this only with at least one
                        // record. Further records are ignored.
                        auto* stamp = dynamic_cast<OFTimeStamp*>(records.front().get());
                        // Either callback may be empty, and its outcome is then silently dropped.
                        if (!stamp) return failed ? failed() : void();
                        if (got) got(*stamp);
                    },
                    failed);
}

namespace {

OFClassDelegate<OFTimeStampDelegate>& timeStampDelegate() {
    return OFClassDelegateOf<OFTimeStampDelegate>();
}

// Looks the delegate up when the message is delivered, not when the request was made, so callbacks
// need not hold a pointer that could go stale. With no delegate set the message is skipped.
template <class F>
void tellTimeStampDelegate(F&& message) {
    if (OFTimeStampDelegate* delegate = timeStampDelegate().get()) message(*delegate);
}

}  // namespace

OFTimeStampDelegate::~OFTimeStampDelegate() {
    timeStampDelegate().forget(this);
}

void OFTimeStamp::setDelegate(OFTimeStampDelegate* delegate) {
    timeStampDelegate().set(delegate);
}

// With no running service the failure is delivered before this returns, so a delegate must be
// ready for didFailGetServerTime while its own call is still in progress.
core::Ref<OFRequestHandle> OFTimeStamp::getServerTime() {
    auto failed = [] { tellTimeStampDelegate([](OFTimeStampDelegate& d) { d.didFailGetServerTime(); }); };
    auto* service = OFClientServices::get<OFTimeStampService>();
    if (!service) {
        failed();
        return nullptr;
    }
    return timeStampDelegate().file(service->getServerTime(
        [](OFTimeStamp& stamp) {
            tellTimeStampDelegate([&](OFTimeStampDelegate& d) { d.didGetServerTime(stamp); });
        },
        failed));
}

// Uses the element name constant of OFResource instead of a literal, so the name registered here
// cannot drift from that constant.
void OFServerNotificationService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource(OFResource::kServerNotificationElement, &OFServerNotification::kClass);
}
