#pragma once
// The offline record (XML "offline"): the second record of a bootstrap reply
// and the content of the shipped configuration file. Its lists hold
// OFAchievement, OFLeaderboard_Sync and OFLeaderboardAggregation records.
//
// Main thread.
#include "online/client/resource/OFResource.h"

class OFOffline : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    const char* getResourceName() const override { return "offline"; }
    const OFResourceDataMap& getDataMap() const override;

    void setAchievements(const OFResourceRecords& v) { achievements = v; }
    void setLeaderboards(const OFResourceRecords& v) { leaderboards = v; }
    void setLeaderboardAggregations(const OFResourceRecords& v) { leaderboardAggregations = v; }

    OFResourceRecords achievements;
    OFResourceRecords leaderboards;
    OFResourceRecords leaderboardAggregations;

protected:
    OFOffline() = default;
};
