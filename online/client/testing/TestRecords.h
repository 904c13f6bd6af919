#pragma once
// A small record class for the client's tests and benchmarks: "high_score"
// with an id, a "score" text that counts its setter calls, a "note" field
// without a getter (never written) and a "rank" number.
#include <string>

#include "online/client/resource/OFResource.h"

namespace clienttesting {

class Score : public OFResource {
public:
    static core::Ref<core::Object> create();
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "high_score"; }
    const OFResourceDataMap& getDataMap() const override;

    void setScore(const std::string& v) {
        score = v;
        ++scoreSets;
    }
    std::string getScore() const { return score; }
    void setNote(const std::string& v) { note = v; }
    void setRank(const std::string& v);
    std::string getRank() const { return std::to_string(rank); }

    std::string score;
    std::string note;
    int scoreSets = 0;
    int64_t rank = -1;  // default until a "rank" converts

protected:
    Score() = default;
};

// A stand-in user record for the services that nest users: "user" with a
// "name" and an "online" flag (text kept as sent), announced as
// "zaruzudiv_user_discovered". install() makes it the OFUserRecord class.
class User : public OFResource {
public:
    static core::Ref<core::Object> create();
    static const OFResourceClass kClass;
    static void install();
    const char* getResourceName() const override { return "user"; }
    const char* getResourceDiscoveredNotification() const override { return "zaruzudiv_user_discovered"; }
    const OFResourceDataMap& getDataMap() const override;

    void setName(const std::string& v) { name = v; }
    std::string getName() const { return name; }
    void setOnline(const std::string& v) { online = v; }
    std::string getOnline() const { return online; }

    std::string name;
    std::string online;

protected:
    User() = default;
};

// A name map holding high_score.
OFPointer<OFResourceNameMap> scoreMap();

}  // namespace clienttesting
