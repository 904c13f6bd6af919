/*
 * Files request handles in per-module groups inside one registry that is built on first use.
 * addHandle() creates the registry and the module's group on demand, completeRequest() thins the
 * groups out, and the two cancel functions remove a whole group. A handle's cancel() reaches its
 * request through a weak reference, so filing a handle does not prolong the request's life.
 */
#include "online/kernel/net/OFRequestHandle.h"

#include <algorithm>
#include <memory>

namespace {
using Registry = std::vector<core::Ref<OFRequestHandlesForModule>>;
std::unique_ptr<Registry>& handleRegistry() {
    static std::unique_ptr<Registry> groups;
    return groups;
}
}  // namespace

core::Ref<OFRequestHandle> OFRequestHandle::requestHandle(core::Object* request) {
    core::Ref<OFRequestHandle> handle(new OFRequestHandle);
    handle->m_request = core::Weak<core::Object>(request);
    return handle;
}

void OFRequestHandle::cancel() {
    // The strong reference holds the request while it cancels itself, even if that drops its last
    // other owner. A request that is gone yields null here, and the cast of null is null too.
    core::Ref<core::Object> request = m_request.lock();
    if (auto* cancellable = dynamic_cast<OFCancellable*>(request.get())) cancellable->cancelFromHandle();
}

void OFRequestHandlesForModule::addHandle(OFRequestHandle* handle, const core::Object* module) {
    if (!handle) return;
    if (!handleRegistry()) {
        handleRegistry() = std::make_unique<Registry>();
        handleRegistry()->reserve(64);
    }
    Registry& groups = *handleRegistry();
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g->m_module == module; });
    if (it == groups.end()) {
        core::Ref<OFRequestHandlesForModule> group(new OFRequestHandlesForModule);
        group->m_module = module;
        // Owning the module keeps its address from being reused by another object while the group
        // is still looked up by that address.
        group->m_retainedModule = core::keepAlive(const_cast<core::Object*>(module));
        group->m_handles.reserve(8);
        groups.push_back(group);
        // push_back() invalidates the end iterator held in `it`, so it is taken anew.
        it = groups.end() - 1;
    }
    (*it)->m_handles.push_back(core::keepAlive(handle));
}

void OFRequestHandlesForModule::completeRequest(const core::Object* request) {
    if (!handleRegistry()) return;
    for (auto& group : *handleRegistry())
        std::erase_if(group->m_handles, [&](const auto& h) { return h->refersTo(request); });
}

void OFRequestHandlesForModule::cancelAllRequestsForModule(const core::Object* module) {
    if (!handleRegistry()) return;
    std::erase_if(*handleRegistry(), [&](const auto& g) { return g->m_module == module; });
    if (handleRegistry()->empty()) handleRegistry().reset();
}

void OFRequestHandlesForModule::cancelAndDropRequestsForModule(const core::Object* module) {
    // Cancelling completes a request, which edits the group: work on a copy.
    for (const auto& group : groups())
        if (group->m_module == module) {
            const std::vector<core::Ref<OFRequestHandle>> handles = group->m_handles;
            for (const auto& handle : handles) handle->cancel();
        }
    // Comes after the cancels, since completing the requests empties the group but leaves it in
    // the registry.
    cancelAllRequestsForModule(module);
}

std::vector<core::Ref<OFRequestHandlesForModule>> OFRequestHandlesForModule::groups() {
    return handleRegistry() ? *handleRegistry() : Registry{};
}

bool OFRequestHandlesForModule::registryExists() {
    return handleRegistry() != nullptr;
}
