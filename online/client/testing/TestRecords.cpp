/*
 * Defines how two test records are made and filled. The path for a score runs from the name map's
 * "high_score" entry to its class object, through create() to a new record, and from that record's
 * data map to the setters that take each field's text. The user record has no entry in the name
 * map; install() makes its class the one used for users instead.
 */
#include "online/client/testing/TestRecords.h"

#include "online/client/resource/OFFieldConversion.h"
#include "online/client/resource/OFUserRecord.h"

namespace clienttesting {

const OFResourceClass Score::kClass{"Score", &Score::create};

core::Ref<core::Object> Score::create() {
    return core::Ref<core::Object>(new Score);
}

void Score::setRank(const std::string& v) {
    setIntegerField(v, rank, "Score", "rank");
}

const OFResourceDataMap& Score::getDataMap() const {
    // Built on the first call and then shared by every Score: the entries name member functions,
    // not one object, so one map serves them all.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("score", OFResourceDataMap::makeSetter(&Score::setScore),
                    OFResourceDataMap::makeGetter(&Score::getScore));
        m->addField("note", OFResourceDataMap::makeSetter(&Score::setNote), nullptr);
        m->addField("rank", OFResourceDataMap::makeSetter(&Score::setRank), nullptr);
        return m;
    }();
    return *map;
}

const OFResourceClass User::kClass{"User", &User::create};

core::Ref<core::Object> User::create() {
    return core::Ref<core::Object>(new User);
}

void User::install() {
    OFUserRecord::install(&kClass);
}

const OFResourceDataMap& User::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("name", OFResourceDataMap::makeSetter(&User::setName),
                    OFResourceDataMap::makeGetter(&User::getName));
        m->addField("online", OFResourceDataMap::makeSetter(&User::setOnline),
                    OFResourceDataMap::makeGetter(&User::getOnline));
        return m;
    }();
    return *map;
}

OFPointer<OFResourceNameMap> scoreMap() {
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    map->addResource("high_score", &Score::kClass);
    return map;
}

}  // namespace clienttesting
