#pragma once
// The one class-wide delegate of a record class's class operations (the
// time stamp, the invite definition, the invite): a delegate of interface D
// (every message with an empty default), the module its requests are filed
// under (OFRequestHandlesForModule), and the delivery that reaches the
// delegate only while one is set.
//
// The delegate is not owned: it must clear itself (set(nullptr)) before it
// goes. Clearing it cancels and drops every request filed for the class,
// so nothing is delivered for them, also to a delegate set later. Main
// thread.
#include <utility>

#include "online/kernel/OFRequestHandle.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

template <class D>
class OFClassDelegate {
public:
    void set(D* delegate) {
        m_delegate = delegate;
        if (!delegate) OFRequestHandlesForModule::cancelAndDropRequestsForModule(module());
    }
    D* get() const { return m_delegate; }

    // Files a request's handle under the class's module and answers it.
    core::Ref<OFRequestHandle> file(core::Ref<OFRequestHandle> handle) const {
        if (handle) OFRequestHandlesForModule::addHandle(handle.get(), module());
        return handle;
    }
    // Calls `message` with the delegate when one is set.
    template <class F>
    void tell(F&& message) const {
        if (m_delegate) std::forward<F>(message)(*m_delegate);
    }
    const core::Object* module() const { return m_module.get(); }

private:
    struct Module : core::Object {};
    D* m_delegate = nullptr;
    core::Ref<core::Object> m_module{new Module};
};
