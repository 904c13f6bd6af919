#include "online/kernel/delegate/OFClassDelegate.h"

// The delegate and its generation; also the module the requests are filed
// under.
class OFClassDelegateBase::State : public core::Object {
public:
    void* delegate = nullptr;
    unsigned generation = 0;  // changes whenever the delegate does
};

namespace {

// One request's call-back: reports when the generation it was made in is
// still the current one.
class Reporter : public core::Object, public OFCallbackable {
public:
    Reporter(core::Object* state, std::function<void(void*, core::Object*)> report)
        : m_state(core::keepAlive(state)), m_report(std::move(report)) {}
    bool canReceiveCallbacksNow() override { return true; }
    void deliver(core::Object* result, core::Object* generation);

private:
    core::Ref<core::Object> m_state;
    std::function<void(void*, core::Object*)> m_report;
};

// The generation a call-back was made in, carried as its user parameter.
class Generation : public core::Object {
public:
    explicit Generation(unsigned v) : value(v) {}
    const unsigned value;
};

}  // namespace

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
    core::Ref<Reporter> reporter(new Reporter(m_state.get(), std::move(report)));
    core::Ref<Generation> generation(new Generation(m_state->generation));
    return OFDelegate(reporter.get(), CORE_SELECTOR(Reporter, deliver), generation.get());
}

void Reporter::deliver(core::Object* result, core::Object* generation) {
    auto* state = static_cast<OFClassDelegateBase::State*>(m_state.get());
    const auto* made = static_cast<Generation*>(generation);
    if (state->delegate && made && made->value == state->generation) m_report(state->delegate, result);
}
