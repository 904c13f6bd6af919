#include "online/services/OFUserRecords.h"

void addUserRecord(OFResourceNameMap&) {}

void addCredentialRecord(OFResourceNameMap&) {}
