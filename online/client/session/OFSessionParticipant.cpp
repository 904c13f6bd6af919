/*
 * Keeps one ordered, process-wide list of borrowed participant pointers, created on first use so
 * that registration does not depend on the order of static initialisation.
 */
#include "online/client/session/OFSessionParticipant.h"

#include <algorithm>

namespace OFSessionParticipants {

namespace {

std::vector<OFSessionParticipant*>& participants() {
    static std::vector<OFSessionParticipant*> list;
    return list;
}

}  // namespace

void add(OFSessionParticipant* participant) {
    auto& list = participants();
    // Null is ignored, so callers of all() never meet a null entry.
    if (participant && std::find(list.begin(), list.end(), participant) == list.end())
        list.push_back(participant);
}

void remove(OFSessionParticipant* participant) {
    auto& list = participants();
    list.erase(std::remove(list.begin(), list.end(), participant), list.end());
}

std::vector<OFSessionParticipant*> all() {
    return participants();
}

}  // namespace OFSessionParticipants
