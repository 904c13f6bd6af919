#include "online/services/OFUserRecords.h"

void addUserRecord(OFResourceNameMap& map) {
    map.addResource("user", &OFUser::kClass);
}

void addCredentialRecord(OFResourceNameMap&) {}
