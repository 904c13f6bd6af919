#pragma once
// The one delegate of a record class (OFHighScore's, OFAbridgedHighScore's,
// …): the class-level calls report to it, and the requests they start are
// filed under the class's module (OFRequestHandlesForModule).
//
// set(nullptr) cancels and drops every request of the module, so no reply
// reaches anyone. A reply reaches the delegate only when the delegate is
// still the one set when the request started: a delegate replaced meanwhile
// (or cleared and set again) hears nothing of the earlier requests.
//
// The delegate is not owned. A delegate interface clears itself from its
// destructor (forget(this)), so a delegate that goes while its requests run
// is never called.
//
// Main thread only.
#include <functional>

#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFRequestHandle.h"

class OFClassDelegateBase {
public:
    class State;  // the delegate, its generation and the module (opaque)

    // The object the class's requests are filed under.
    const core::Object* module() const;
    // Files the handle under the module; answers it (null stays null).
    core::Ref<OFRequestHandle> file(core::Ref<OFRequestHandle> handle) const;

    OFClassDelegateBase(const OFClassDelegateBase&) = delete;
    OFClassDelegateBase& operator=(const OFClassDelegateBase&) = delete;

protected:
    OFClassDelegateBase();
    ~OFClassDelegateBase();
    void setRaw(void* delegate);
    void* raw() const;
    void forgetRaw(const void* delegate);
    // A call-back that runs `report` with the delegate and the result when
    // the delegate is still the one set now.
    OFDelegate reportingRaw(std::function<void(void* delegate, core::Object* result)> report) const;

private:
    core::Ref<State> m_state;
};

template <class Delegate>
class OFClassDelegate : public OFClassDelegateBase {
public:
    void set(Delegate* delegate) { setRaw(delegate); }
    Delegate* get() const { return static_cast<Delegate*>(raw()); }
    // Clears the delegate when it is `delegate` (its destructor calls this).
    void forget(const Delegate* delegate) { forgetRaw(delegate); }
    // A call-back for one request: `report(delegate, result)` when the
    // delegate set now is still set at delivery.
    OFDelegate reporting(std::function<void(Delegate&, core::Object* result)> report) const {
        return reportingRaw([report = std::move(report)](void* delegate, core::Object* result) {
            report(*static_cast<Delegate*>(delegate), result);
        });
    }
};

// The class delegate that reports to `Delegate`, one for the process. It is
// never destroyed, so a delegate destroyed at exit can still clear itself.
template <class Delegate>
OFClassDelegate<Delegate>& OFClassDelegateOf() {
    static auto* classDelegate = new OFClassDelegate<Delegate>;
    return *classDelegate;
}
