/*
 * Links the names "user" and "users_credential" to the record classes that represent them.
 */
#include "online/services/OFUserRecords.h"

#include "online/services/OFCredentials.h"

void addUserRecord(OFResourceNameMap& map) {
    map.addResource("user", &OFUser::kClass);
}

void addCredentialRecord(OFResourceNameMap& map) {
    map.addResource("users_credential", &OFUsersCredential::kClass);
}
