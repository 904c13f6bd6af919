#pragma once
// Where the social services meet the client's user record (OFUser,
// "user"): registering it in a service's name map and a nested user field
// of a record. The credential record ("users_credential")
// has its own line so the services register it where their lists ask.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/kernel/resource/OFResourceDataMap.h"
#include "online/kernel/resource/OFResourceNameMap.h"

void addUserRecord(OFResourceNameMap& map);
void addCredentialRecord(OFResourceNameMap& map);

// A nested "user" (or other) field holding an OFUser, written back.
template <class R>
void addUserField(OFResourceDataMap& map, const char* name, core::Ref<OFUser> R::*member) {
    map.addNestedResourceField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* o = std::get_if<core::Ref<core::Object>>(&v))
                static_cast<R&>(r).*member = core::Ref<OFUser>(dynamic_cast<OFUser*>(o->get()));
        },
        [member](const core::Object& r) {
            return OFResourceValue(core::Ref<core::Object>((static_cast<const R&>(r).*member).get()));
        },
        &OFUser::kClass);
}
