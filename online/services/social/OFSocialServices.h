#pragma once
// The social, account and messaging services in the running client: each is
// registered under its class name in the client's service registry
// (OFClientServices), so the front object starts and shuts it down in the
// registry's orders, and OFClientServices::instance(name) answers it. A
// started service sends through the front object's provider, with the front
// as its OFClientFront and the front's client context
// (ZaruZudiv::context()); as the front makes its provider after starting
// the services, a started service is made on the main loop's next pass, or
// at its first look-up, whichever comes first.
//
// A challenge in a remote notification or the launch options is routed to
// the running challenge service (ZaruZudiv::setRemoteChallengeHandler):
// its notice on arrival, its detail when the game was launched by it.
//
// registerWithClient() before the client starts; unregisterFromClient()
// removes the registrations and the routing. Main thread.
#include <span>

namespace OFSocialServices {

// The registry names these registrations serve.
std::span<const char* const> names();
void registerWithClient();
void unregisterFromClient();

}  // namespace OFSocialServices
