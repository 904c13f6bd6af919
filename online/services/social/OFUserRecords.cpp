/*
 * Ties two record names to their classes in the map the caller passes in.
 */
#include "online/services/social/OFUserRecords.h"

#include "online/services/users/OFCredentials.h"

void addUserRecord(OFResourceNameMap& map) {
    map.addResource("user", &OFUser::kClass);
}

void addCredentialRecord(OFResourceNameMap& map) {
    map.addResource("users_credential", &OFUsersCredential::kClass);
}
