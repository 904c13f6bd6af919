#pragma once
// The services that take part in the session register here (the offline
// store, presence, announcements, …), so the front object and the bootstrap
// need not know them:
//  - shareKnownResources: adds the records the bootstrap's answer may carry
//    besides the bootstrap record (the offline store's offline record) to
//    the bootstrap service's name map, when that service is made;
//  - addBootstrapParameters: adds to every bootstrap request, after the
//    device's parameters and before the statistics (the offline store's
//    "achievements_sync_date" and "leaderboards_sync_date"; when no
//    participant adds them both are sent empty);
//  - bootstrapAnswered: the answer, after the front stored it (presence
//    queue and pipe, the offline store's sync record: the answer's second
//    record, or null);
//  - loginChecked: after every logged-in step, with the last logged-in
//    user's id (pending offline data, announcements).
// Participants are called in the order they were added; each has empty
// defaults.
//
// Not owned: a participant stays alive until it removes itself. Main thread.
#include <string>
#include <vector>

class OFBootstrap;
class OFHttpNestedQueryStringWriter;
class OFResource;
class OFResourceNameMap;

class OFSessionParticipant {
public:
    virtual void shareKnownResources(OFResourceNameMap& /*map*/) {}
    virtual void addBootstrapParameters(OFHttpNestedQueryStringWriter& /*writer*/,
                                        const std::string& /*userId*/) {}
    virtual void bootstrapAnswered(OFBootstrap& /*bootstrap*/, OFResource* /*secondRecord*/) {}
    virtual void loginChecked(const std::string& /*userId*/) {}

protected:
    virtual ~OFSessionParticipant() = default;
};

namespace OFSessionParticipants {

// Adding one already added does nothing.
void add(OFSessionParticipant* participant);
void remove(OFSessionParticipant* participant);
// A copy, so a participant may remove itself while called.
std::vector<OFSessionParticipant*> all();

}  // namespace OFSessionParticipants
