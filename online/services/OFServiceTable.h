#pragma once
// The service table of the running client: one line (registry name → maker)
// for every service the client's registry makes itself (OFClientServices):
// the social, account, messaging and cloud-storage services, and the front
// object's own bootstrap service. Each is made from the front's parts
// (OFServiceParts) once the client has started and is found with
// OFClientServices::get<S>().
//
// The other names of the start order are registered by their owners:
// "OFOfflineService" by the offline store's session
// (OFOfflineStoreSession), the store's leaderboard, achievement, user and
// high-score services by the store while it is open, and
// "OFPresenceService" by the running client's presence link.
//
// A challenge in a remote notification or the launch options is routed to
// the running challenge service (ZaruZudiv::setRemoteChallengeHandler):
// its notice on arrival, its detail when the game was launched by it.
//
// registerWithClient() before the client starts; unregisterFromClient()
// removes the registrations and the routing. Main thread.
#include <span>

#include "online/client/front/OFClientServices.h"

namespace OFServiceTable {

// Every line of the table.
std::span<const OFClientServices::TableEntry> entries();
void registerWithClient();
void unregisterFromClient();

}  // namespace OFServiceTable
