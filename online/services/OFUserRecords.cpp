#include "online/services/OFUserRecords.h"

void addUserRecord(OFResourceNameMap&) {}

void addCredentialRecord(OFResourceNameMap&) {}

std::string recipientName(const core::Object&) {
    return {};
}
