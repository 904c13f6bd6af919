/*
 * Describes a game's profile page as a record of named fields, and offers three ways to make one:
 * blank, with defaults, or from an archive. All three start from info(), and getDataMap names the
 * fields the record knows.
 */
#include "online/client/resource/OFGameProfilePageInfo.h"

// Pairs the record's name with a function that makes a blank one, so code holding only the class
// entry can create the record.
const OFResourceClass OFGameProfilePageInfo::kClass{
    "OFGameProfilePageInfo", [] { return core::Ref<core::Object>(OFGameProfilePageInfo::info()); }};

core::Ref<OFGameProfilePageInfo> OFGameProfilePageInfo::info() {
    return core::Ref<OFGameProfilePageInfo>(new OFGameProfilePageInfo);
}

// Fills ten of the eleven mapped fields, leaving only icon_url unset. Flags and the topic id are
// given as text, such as "false" and "0".
core::Ref<OFGameProfilePageInfo> OFGameProfilePageInfo::defaultInfo(const std::string& name,
                                                                    const std::string& shortName) {
    core::Ref<OFGameProfilePageInfo> p = info();
    p->setText("name", name);
    p->setText("short_name", shortName);
    for (const char* f : {"has_chat_rooms", "has_leaderboards", "has_challenges", "has_achievements",
                          "has_ipurchase", "has_featured_application"})
        p->setText(f, "false");
    p->setText("is_owned_by_local_player", "true");
    p->setText("suggestions_topic_id", "0");
    return p;
}

core::Ref<OFGameProfilePageInfo> OFGameProfilePageInfo::fromArchive(const core::Value::Dictionary& archive) {
    core::Ref<OFGameProfilePageInfo> p = info();
    p->unarchive(archive);
    return p;
}

const OFResourceDataMap& OFGameProfilePageInfo::getDataMap() const {
    // Built on the first call and shared by every record of this class, so it must hold nothing
    // that belongs to one instance.
    static const OFPointer<OFResourceDataMap> map =
        fieldMap({"name", "short_name", "icon_url", "has_chat_rooms", "has_leaderboards", "has_challenges",
                  "has_achievements", "has_ipurchase", "is_owned_by_local_player", "suggestions_topic_id",
                  "has_featured_application"});
    return *map;
}
