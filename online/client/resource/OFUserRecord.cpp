/*
 * Creates user records through a class installed at run time; the pointer is looked up at each
 * creation, is not owned, and gives a null record while none is installed.
 */
#include "online/client/resource/OFUserRecord.h"

namespace {
const OFResourceClass* g_userClass = nullptr;

core::Ref<core::Object> createInstalled() {
    return g_userClass ? g_userClass->create() : nullptr;
}
}  // namespace

const OFResourceClass OFUserRecord::kClass{"OFUser", &createInstalled};

void OFUserRecord::install(const OFResourceClass* userClass) {
    g_userClass = userClass;
}

const OFResourceClass* OFUserRecord::installed() {
    return g_userClass;
}
