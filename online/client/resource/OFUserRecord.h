#pragma once
// The user record as the records that nest one (forum posts and threads,
// conversations, subscriptions, chat messages) and the presence service
// name it. The user record's owner installs its class once at start-up;
// until then kClass makes no records, so "user" elements are skipped.
//
// Main thread (installation before any decoding).
#include "online/kernel/resource/OFResourceNameMap.h"

struct OFUserRecord {
    // Forwards to the installed class.
    static const OFResourceClass kClass;
    // Null uninstalls.
    static void install(const OFResourceClass* userClass);
    static const OFResourceClass* installed();
};
