#pragma once
// Sample invitation records made in memory for the scenes: the game's
// primary invite definition as the test server sends it, received
// invitations from three drivers (the newest unviewed), and contacts added
// from an address book (a phone number, e-mail addresses). Main thread only.
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/community/OFInviteService.h"
#include "online/services/community/OFTickerService.h"

namespace OFInviteSamples {

core::Ref<OFInviteDefinition> primaryDefinition();
// A page of received invitations, newest first.
core::Ref<OFPaginatedSeries> receivedInvites();
core::Ref<OFDeviceContact> contact(int32_t recordId, const std::string& name, const std::string& number,
                                   const std::string& email);
// Three contacts added from the address book.
OFResourceRecords addedContacts();

}  // namespace OFInviteSamples
