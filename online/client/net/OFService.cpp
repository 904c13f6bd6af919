/*
 * Sends a service's actions through the provider and turns the replies into record series. The
 * verb methods all lead to performAction, which puts the service's own call-backs between the
 * provider and the caller's delegates. onActionSucceeded then decodes the body with the name map
 * and picks the success or the failure delegate, while onActionFailed only passes the loader on.
 * init has to run first, as it sets the provider, the front and the map that decoding relies on.
 */
#include "online/client/net/OFService.h"

#include "online/client/net/OFServiceCallbacks.h"
#include "platform/core/Log.h"

namespace {

// A null writer means an action without parameters. The collected pointers are borrowed from the
// writer's entries and serve only for the conversion within this call.
OAuthParameters parametersOf(const OFHttpNestedQueryStringWriter* writer) {
    if (!writer) return {};
    std::vector<const OFHttpQueryParameter*> parameters;
    for (const OFPointer<OFHttpQueryParameter>& p : writer->getQueryParameters())
        parameters.push_back(p.get());
    return OAuthURLRequestParameter::fromHttpQueryParameters(parameters);
}

}  // namespace

void OFService::init(OFProvider& provider, OFClientFront& front) {
    m_provider = &provider;
    m_front = &front;
    m_knownResources = OFPointer<OFResourceNameMap>(new OFResourceNameMap);
    // Called from here and not from the constructor, because a virtual call in a base constructor
    // would not reach the subclass's override. Another init() starts with a fresh map, so entries
    // do not pile up.
    populateKnownResources(*m_knownResources);
}

// Keeps nothing of parts.context. An override that stores it should still call this version, or
// the provider and the map stay unset.
void OFService::init(const OFServiceParts& parts) {
    init(parts.provider, parts.front);
}

// Reached when a subclass has no override. The map stays empty and the service goes on, so the log
// line is the only direct sign of it.
void OFService::populateKnownResources(OFResourceNameMap&) {
    core::log("Controller '%s' forgot to override '%s'", className().c_str(), "populateKnownResources");
}

// The four verb methods differ only in the method string and leave requiringAuthentication at its
// default, true. A request that has to go out before login must call performAction itself.
core::Ref<OFRequestHandle> OFService::getAction(const std::string& path,
                                                const OFHttpNestedQueryStringWriter* parameters,
                                                const OFDelegate& success, const OFDelegate& failure,
                                                int requestType, OFNotificationData* notice) {
    return performAction(path, parameters, "GET", success, failure, requestType, notice);
}

core::Ref<OFRequestHandle> OFService::postAction(const std::string& path,
                                                 const OFHttpNestedQueryStringWriter* parameters,
                                                 const OFDelegate& success, const OFDelegate& failure,
                                                 int requestType, OFNotificationData* notice) {
    return performAction(path, parameters, "POST", success, failure, requestType, notice);
}

core::Ref<OFRequestHandle> OFService::putAction(const std::string& path,
                                                const OFHttpNestedQueryStringWriter* parameters,
                                                const OFDelegate& success, const OFDelegate& failure,
                                                int requestType, OFNotificationData* notice) {
    return performAction(path, parameters, "PUT", success, failure, requestType, notice);
}

core::Ref<OFRequestHandle> OFService::deleteAction(const std::string& path,
                                                   const OFHttpNestedQueryStringWriter* parameters,
                                                   const OFDelegate& success, const OFDelegate& failure,
                                                   int requestType, OFNotificationData* notice) {
    return performAction(path, parameters, "DELETE", success, failure, requestType, notice);
}

core::Ref<OFRequestHandle> OFService::performAction(const std::string& path,
                                                    const OFHttpNestedQueryStringWriter* parameters,
                                                    const std::string& httpMethod, const OFDelegate& success,
                                                    const OFDelegate& failure, int requestType,
                                                    OFNotificationData* notice,
                                                    bool requiringAuthentication) {
    // Before init() an action is refused like one the provider refuses: a null handle, and neither
    // delegate runs.
    if (!m_provider) return nullptr;
    // The success side carries both of the caller's delegates, since a reply that arrived well can
    // still fail to decode. The failure side can end only one way and chains just the failure
    // delegate.
    return m_provider->performAction(path, parametersOf(parameters), httpMethod,
                                     OFDelegate(this, CORE_SELECTOR(OFService, onActionSucceeded),
                                                OFServiceCallbacks::with(success, failure).get()),
                                     OFDelegate(this, CORE_SELECTOR(OFService, onActionFailed), failure),
                                     requestType, notice, requiringAuthentication);
}

void OFService::onActionSucceeded(core::Object* result, core::Object* callbacks) {
    auto* next = dynamic_cast<OFServiceCallbacks*>(callbacks);
    auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(result);
    // Without the delegate pair there is nobody to answer, and without a loader there is no body
    // to decode.
    if (!next || !loader) return;
    OFDecodedResponse reply = decodeResponse(loader->data(), *m_knownResources, m_front, m_limits);
    if (!reply.series) {
        // A broken 2xx body is not a success: the caller hears of a failure.
        core::log("%s: reply to %s refused: %s", className().c_str(), loader->oauthRequest().url().c_str(),
                  reply.error.c_str());
        // The caller gets the loader here, the same kind of object as after a failed request, so
        // one failure delegate can handle both cases. The default notice is not shown on this
        // path.
        next->failure.invoke(loader);
        return;
    }
    // Copied only when a response is present, so a reply with status 201 gives a series that says
    // 201. Otherwise the series keeps the code it was made with.
    if (loader->oauthResponse().urlResponse) reply.series->setHttpResponseStatusCode(loader->statusCode());
    m_front->showDefaultNotice();
    // The local reply holds the series during this call; a delegate that needs it later has to
    // keep its own reference.
    next->success.invoke(reply.series.get());
}

void OFService::onActionFailed(core::Object* loader, core::Object* nextCall) {
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(loader);
}
