#pragma once
// A caller's success and failure delegates carried together as the user
// parameter of one call-back, for steps that may still end either way (a 2xx
// reply that does not decode, a blob that does not unpack).
//
// Reference-counted; main thread.
#include "online/kernel/delegate/OFDelegate.h"

class OFServiceCallbacks : public core::Object {
public:
    static core::Ref<OFServiceCallbacks> with(const OFDelegate& success, const OFDelegate& failure) {
        core::Ref<OFServiceCallbacks> callbacks(new OFServiceCallbacks);
        callbacks->success = success;
        callbacks->failure = failure;
        return callbacks;
    }
    OFDelegate success;
    OFDelegate failure;

protected:
    OFServiceCallbacks() = default;
};
