#pragma once
// Small services and records: the ticker's short server messages
// (OFTicker, "ticker", its date kept as sent), the server's clock
// (OFTimeStamp, "server_timestamp"), the server-notification record's
// service, and a phone contact picked for an
// invitation (OFDeviceContact: never from the server; the contact picker
// fills it and the invite service reads its number and e-mail address).
//
// Main thread; see OFContextService for ownership.
#include <cstdint>
#include <string>

#include "online/services/social/OFContextService.h"

class OFTicker : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "ticker"; }
    const char* getResourceDiscoveredNotification() const override { return "zaruzudiv_ticker_discovered"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string message, date;

protected:
    OFTicker() = default;
};

class OFTimeStamp;

// The class-wide delegate of OFTimeStamp::getServerTime (every message
// optional).
class OFTimeStampDelegate {
public:
    virtual void didGetServerTime(OFTimeStamp&) {}
    virtual void didFailGetServerTime() {}

protected:
    // Clears it as the class's delegate.
    virtual ~OFTimeStampDelegate();
};

class OFTimeStamp : public OFResource {
public:
    static const OFResourceClass kClass;
    // The server's time through the running time-stamp service
    // (OFClientServices), reported to the class-wide delegate: the first
    // time stamp, or a failure for an empty reply, a failed request or no
    // running service (then at once, with no handle). The request is filed
    // under the class; the delegate is not owned and clearing it cancels the
    // class's requests, so nothing more is delivered for them.
    static void setDelegate(OFTimeStampDelegate* delegate);
    static core::Ref<OFRequestHandle> getServerTime();
    const char* getResourceName() const override { return "server_timestamp"; }
    const OFResourceDataMap& getDataMap() const override;

    // Seconds since 1970 read from "timestamp" (server date format); null
    // when the text is not such a date.
    std::optional<int64_t> time;
    int32_t secondsSinceEpoch = 0;

protected:
    OFTimeStamp() = default;
};

class OFDeviceContact : public OFResource {
public:
    static core::Ref<OFDeviceContact> make() { return core::Ref<OFDeviceContact>(new OFDeviceContact); }

    int32_t recordId = 0;
    std::string name, number, email, imageData;

protected:
    OFDeviceContact() = default;
};

class OFTickerService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFTickerService";
    static core::Ref<OFTickerService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFTickerService>(new OFTickerService), parts);
    }
    // Silent (type 3).
    core::Ref<OFRequestHandle> getPage(int page, const OFDelegate& success, const OFDelegate& failure);

protected:
    OFTickerService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

class OFTimeStampService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFTimeStampService";
    static core::Ref<OFTimeStampService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFTimeStampService>(new OFTimeStampService), parts);
    }
    core::Ref<OFRequestHandle> getServerTime(const OFDelegate& success, const OFDelegate& failure);
    // The first time stamp of the reply; an empty reply is a failure.
    core::Ref<OFRequestHandle> getServerTime(std::function<void(OFTimeStamp&)> got,
                                             std::function<void()> failed);

protected:
    OFTimeStampService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

// Teaches reply parsing the server-notification record (the client's
// OFServerNotification); it sends nothing. The reply decoder hands every
// "server_notification" element to the front as that record whichever
// service asked.
class OFServerNotificationService : public OFService {
public:
    static core::Ref<OFServerNotificationService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFServerNotificationService>(new OFServerNotificationService), parts);
    }

protected:
    OFServerNotificationService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};
