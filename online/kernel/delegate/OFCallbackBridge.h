#pragma once
// Functions as a request's call-backs: a bridge hands out the success and
// failure delegates a service call takes and calls
//
//   success(Record*)          the result as the record type asked for (null
//                             when the request answered nothing);
//   failure(const OFFailure&) one normalised failure, whatever failed.
//
// A success result of another kind is reported as a failure ("unexpected
// reply …"), never handed on as the wrong type. A bridge reports once: the
// first delivery drops both functions (and what they captured), and so does
// cancel(); later deliveries are dropped without a word.
//
//   auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
//       [this](OFPaginatedSeries* page) { show(page); },
//       [this](const OFFailure& failure) { alert(failure.message); });
//   service->getSubscriptionsPage(1, bridge->onSuccess(), bridge->onFailure());
//
// Ownership: the delegates retain the bridge, the bridge owns the functions;
// a function that captures its owner strongly keeps it alive until the
// request reports. Threads: as OFDelegate (delivered on the main thread).
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "online/kernel/delegate/OFDelegate.h"
#include "platform/core/Error.h"

// What a failed request tells its caller.
struct OFFailure {
    // The HTTP status that came back; 0 when none did.
    int statusCode = 0;
    // The connection's error when the connection failed.
    std::optional<core::Error> connectionError;
    // Why, in a line: the loader's message, else the connection's, else the
    // status ("HTTP 404"); empty when the failure said nothing.
    std::string message;

    // From a failure delegate's result (a request loader, or anything else).
    static OFFailure from(core::Object* result);
};

template <class Record>
class OFCallbackBridge final : public core::Object, public OFCallbackable {
public:
    using Success = std::function<void(Record*)>;
    using Failure = std::function<void(const OFFailure&)>;

    [[nodiscard]] static core::Ref<OFCallbackBridge> make(Success success, Failure failure = nullptr) {
        core::Ref<OFCallbackBridge> bridge(new OFCallbackBridge);
        bridge->m_success = std::move(success);
        bridge->m_failure = std::move(failure);
        return bridge;
    }

    OFDelegate onSuccess() { return OFDelegate(this, CORE_SELECTOR(OFCallbackBridge, deliverSuccess)); }
    OFDelegate onFailure() { return OFDelegate(this, CORE_SELECTOR(OFCallbackBridge, deliverFailure)); }
    // Neither function is called after this.
    void cancel() {
        m_success = nullptr;
        m_failure = nullptr;
        m_pending = false;
    }
    bool canReceiveCallbacksNow() override { return m_pending; }

private:
    OFCallbackBridge() = default;

    void deliverSuccess(core::Object* result, core::Object*) {
        auto* record = dynamic_cast<Record*>(result);
        if (result && !record) {
            OFFailure wrong;
            wrong.message = "unexpected reply " + result->className();
            report(nullptr, &wrong);
            return;
        }
        report(record, nullptr);
    }
    void deliverFailure(core::Object* result, core::Object*) {
        const OFFailure failure = OFFailure::from(result);
        report(nullptr, &failure);
    }
    // Takes the functions out first: one report, even if a function starts
    // another delivery.
    void report(Record* record, const OFFailure* failure) {
        Success success = std::move(m_success);
        Failure failed = std::move(m_failure);
        cancel();
        if (failure) {
            if (failed) failed(*failure);
        } else if (success) {
            success(record);
        }
    }

    Success m_success;
    Failure m_failure;
    bool m_pending = true;
};
