#include "online/kernel/delegate/OFClassDelegate.h"

#include "online/kernel/delegate/OFCallbackBridge.h"

// The delegate and its generation; also the module the requests are filed
// under.
class OFClassDelegateBase::State : public core::Object {
public:
    void* delegate = nullptr;
    unsigned generation = 0;  // changes whenever the delegate does
};

OFClassDelegateBase::OFClassDelegateBase() : m_state(new State) {}

OFClassDelegateBase::~OFClassDelegateBase() = default;

const core::Object* OFClassDelegateBase::module() const {
    return m_state.get();
}

core::Ref<OFRequestHandle> OFClassDelegateBase::file(core::Ref<OFRequestHandle> handle) const {
    OFRequestHandlesForModule::addHandle(handle.get(), module());
    return handle;
}

void OFClassDelegateBase::setRaw(void* delegate) {
    m_state->delegate = delegate;
    ++m_state->generation;
    if (!delegate) OFRequestHandlesForModule::cancelAndDropRequestsForModule(module());
}

void* OFClassDelegateBase::raw() const {
    return m_state->delegate;
}

void OFClassDelegateBase::forgetRaw(const void* delegate) {
    if (delegate && m_state->delegate == delegate) setRaw(nullptr);
}

OFDelegate OFClassDelegateBase::reportingRaw(std::function<void(void*, core::Object*)> report) const {
    // One call-back for whichever way the request ends, so the result comes
    // untyped; it reports when the generation it was made in is still the
    // current one.
    auto reporter = OFCallbackBridge<core::Object>::make([state = m_state, generation = m_state->generation,
                                                          report = std::move(report)](core::Object* result) {
        if (state->delegate && generation == state->generation) report(state->delegate, result);
    });
    return reporter->onSuccess();
}
