#pragma once
// Handles of running requests, through which a caller cancels them, and a
// registry that files handles under a module (any object, compared by
// identity) so that an owner whose delegate goes away can drop all of its
// handles at once.
//
// A handle refers to its request weakly: cancelling after the request has
// ended and been released does nothing. The request is an OFCancellable (the
// request loader and the plain HTTP request are); a handle without one does
// nothing when cancelled.
//
// completeRequest() removes, from every group, every handle of that request
// (groups left empty stay); cancelAllRequestsForModule() drops the module's
// group without cancelling its requests (their callbacks still arrive);
// cancelAndDropRequestsForModule() cancels each of them first, so no callback
// follows (class-wide delegates cleared by their owner use it); the
// registry's storage is released when the last group goes.
//
// Main thread only; not locked.
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

// A request that can be stopped through a handle.
class OFCancellable {
public:
    virtual void cancelFromHandle() = 0;

protected:
    ~OFCancellable() = default;
};

class OFRequestHandle : public core::Object {
public:
    // `request` is a core::Object that may also be an OFCancellable.
    static core::Ref<OFRequestHandle> requestHandle(core::Object* request);
    // Null once the request is gone.
    core::Ref<core::Object> request() const { return m_request.lock(); }
    bool refersTo(const core::Object* request) const { return m_request.address() == request; }
    void cancel();

protected:
    OFRequestHandle() = default;

private:
    core::Weak<core::Object> m_request;
};

class OFRequestHandlesForModule : public core::Object {
public:
    // A null handle is ignored.
    static void addHandle(OFRequestHandle* handle, const core::Object* module);
    static void completeRequest(const core::Object* request);
    static void cancelAllRequestsForModule(const core::Object* module);
    static void cancelAndDropRequestsForModule(const core::Object* module);

    // The registry as it stands (tests): groups in filing order.
    static std::vector<core::Ref<OFRequestHandlesForModule>> groups();
    static bool registryExists();

    const core::Object* module() const { return m_module; }
    const std::vector<core::Ref<OFRequestHandle>>& handles() const { return m_handles; }

protected:
    OFRequestHandlesForModule() = default;

private:
    const core::Object* m_module = nullptr;
    core::Ref<core::Object> m_retainedModule;
    std::vector<core::Ref<OFRequestHandle>> m_handles;
};
