#pragma once
// The one place where the social services meet the user record (the player
// as the server describes him, "user", and his credentials): registering it
// in a service's name map and declaring a nested "user" field of a record.
// Until the user record is built these add nothing, so replies decode
// without their user parts.
#include <string>

#include "online/kernel/OFResourceDataMap.h"
#include "online/kernel/OFResourceNameMap.h"

// Register the user record ("user") and the credential record
// ("users_credential") in a service's map.
void addUserRecord(OFResourceNameMap& map);
void addCredentialRecord(OFResourceNameMap& map);

// A user record's name ("" for anything else).
std::string recipientName(const core::Object& user);

// A nested user field of record class R.
template <class R, class T>
void addUserField(OFResourceDataMap&, const char*, T R::*) {}
