#pragma once
// Passes every reachability change of the game server to a delegate, as an
// OFReachabilityStatus holding the new status (0 not reachable, 1 mobile
// network, 2 Wi-Fi); also repeated reports, never the old status. Registered
// with the reachability singleton from construction to destruction, so the
// singleton must outlive it.
//
// OFSmartObject (held through OFPointer); main thread.
#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFReachability.h"
#include "online/kernel/smart/OFSmartObject.h"

class OFReachabilityStatus : public core::Object {
public:
    static core::Ref<OFReachabilityStatus> withStatus(int status) {
        core::Ref<OFReachabilityStatus> value(new OFReachabilityStatus);
        value->status = status;
        return value;
    }
    int status = 0;

protected:
    OFReachabilityStatus() = default;
};

class OFReachabilityObserver : public OFIReachabilityObserver, public OFSmartObject {
public:
    explicit OFReachabilityObserver(const OFDelegate& delegate) : m_delegate(delegate) {
        if (OFReachability* reachability = OFReachability::Instance()) reachability->addObserver(this);
    }
    ~OFReachabilityObserver() override {
        if (OFReachability* reachability = OFReachability::Instance()) reachability->removeObserver(this);
    }
    void onGameServerReachabilityChanges(NetworkReachability, NetworkReachability newStatus) override {
        m_delegate.invoke(OFReachabilityStatus::withStatus(newStatus).get());
    }

private:
    OFDelegate m_delegate;
};
