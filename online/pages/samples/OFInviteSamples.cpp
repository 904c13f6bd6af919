/*
 * Makes invitation records in memory: the definition an invite is sent from, a page of received
 * invites, and address book contacts. The invites and the definition come from their resource
 * classes through made(), while contacts have their own factory. Senders are players from the
 * dashboard samples.
 */
#include "online/pages/samples/OFInviteSamples.h"

#include "online/pages/samples/OFDashboardSamples.h"

namespace OFInviteSamples {

namespace {

// Creates through the resource class, which returns a general object, and narrows it to Record.
// The local `object` holds the new record until the typed reference has been made.
template <class Record>
core::Ref<Record> made() {
    core::Ref<core::Object> object = Record::kClass.create();
    return core::Ref<Record>(dynamic_cast<Record*>(object.get()));
}

// The number becomes text because resource ids are strings. The read state is also text,
// "unviewed" or "viewed", not a flag.
core::Ref<OFInvite> invite(int id, core::Ref<OFUser> sender, const std::string& message, bool unviewed) {
    core::Ref<OFInvite> record = made<OFInvite>();
    record->setResourceId(std::to_string(id));
    record->senderUser = std::move(sender);
    record->clientApplicationName = "Varnotrek";
    record->userMessage = message;
    record->state = unviewed ? "unviewed" : "viewed";
    return record;
}

}  // namespace

core::Ref<OFInviteDefinition> primaryDefinition() {
    core::Ref<OFInviteDefinition> definition = made<OFInviteDefinition>();
    definition->setResourceId("1");
    definition->clientApplicationName = "Varnotrek";
    definition->inviteIdentifier = "primary";
    definition->senderIncentiveText =
        "Invite your friends to race you on the coast road. Each friend who joins unlocks a night road for "
        "you "
        "both.";
    definition->suggestedSenderMessage = "Come race with me";
    return definition;
}

core::Ref<OFPaginatedSeries> receivedInvites() {
    // The order of the array is the order of the page, so the ids fall from 12 to 9; only the
    // first is unviewed.
    return OFPaginatedSeries::paginatedSeriesFromArray({
        invite(12, OFDashboardSamples::bannerPlayer(41, "Ann Mare", 1240, "Varnotrek", true),
               "Beat my 12 kms on the coast road!", true),
        invite(11, OFDashboardSamples::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false),
               "Night league starts Friday", false),
        invite(9, OFDashboardSamples::bannerPlayer(43, "Chidi Okafor", 530, "Harbour Hop", false), "Race me",
               false),
    });
}

core::Ref<OFDeviceContact> contact(int32_t recordId, const std::string& name, const std::string& number,
                                   const std::string& email) {
    core::Ref<OFDeviceContact> c = OFDeviceContact::make();
    c->recordId = recordId;
    c->name = name;
    c->number = number;
    c->email = email;
    return c;
}

OFResourceRecords addedContacts() {
    // Listed by name, not by record id (3, 1, 4). Each contact has either a number or an e-mail
    // address, with the other left empty, so both kinds of row appear.
    return {contact(3, "Ann Mare", "", "ann@example.org"), contact(1, "Bo Lindqvist", "+46 70 123 45 67", ""),
            contact(4, "Zoe Adams", "", "zoe@example.org")};
}

}  // namespace OFInviteSamples
