/*
 * Describes the offline record to the resource code: how an empty one is made, and which setter
 * takes each of its three nested lists.
 */
#include "online/services/store/OFOffline.h"

const OFResourceClass OFOffline::kClass{"OFOffline", &OFOffline::create};

core::Ref<core::Object> OFOffline::create() {
    return core::Ref<core::Object>(new OFOffline);
}

const OFResourceDataMap& OFOffline::getDataMap() const {
    // Built at the first call and shared by the records, since it holds setters of the class and
    // nothing of one object.
    static const OFPointer<OFResourceDataMap> map = [] {
        using Map = OFResourceDataMap;
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addNestedResourceArrayField("achievements", Map::makeSetter(&OFOffline::setAchievements), nullptr);
        m->addNestedResourceArrayField("leaderboards", Map::makeSetter(&OFOffline::setLeaderboards), nullptr);
        m->addNestedResourceArrayField("leaderboard_aggregations",
                                       Map::makeSetter(&OFOffline::setLeaderboardAggregations), nullptr);
        return m;
    }();
    return *map;
}
