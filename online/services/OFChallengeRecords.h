#pragma once
// The records of challenges: a kind of challenge the game defines
// (OFChallengeDefinition, "challenge_definition"), one challenge as its
// sender made it (OFChallenge, "challenge"), one recipient's copy with its
// result (OFChallengeToUser, "challenges_user") and the local player's
// record against one definition (OFChallengeDefinitionStats,
// "challenge_definition_stats"). Definitions, challenges and copies are
// written back as XML (a copy is saved to a file that way); stats are read
// only. The requests belong to the challenge services.
//
// Main thread, like every record.
#include <string>

#include "online/client/OFResource.h"
#include "online/client/OFUser.h"

class OFClientContext;

class OFChallengeDefinition : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "challenge_definition"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string title, clientApplicationId, iconUrl;
    // Completed for a recipient only when he wins.
    bool multiAttempt = false;

protected:
    OFChallengeDefinition() = default;
};

class OFChallenge : public OFResource {
public:
    static const OFResourceClass kClass;
    // The sending side's record.
    static core::Ref<OFChallenge> withDefinition(core::Ref<OFChallengeDefinition> definition,
                                                 std::string description, std::string data);
    const char* getResourceName() const override { return "challenge"; }
    const OFResourceDataMap& getDataMap() const override;
    // False when the data URL is empty or "/empty.blob".
    bool usesChallengeData() const;

    core::Ref<OFChallengeDefinition> challengeDefinition;
    core::Ref<OFUser> challenger;
    std::string challengeDescription, userMessage, challengeDataUrl, hiddenText;
    std::string challengeData;  // the sender's data; never read from XML

protected:
    OFChallenge() = default;
};

class OFChallengeToUser : public OFResource {
public:
    static const OFResourceClass kClass;
    enum Result { None = 0, Won = 1, Lost = 2, Tied = 3 };
    const char* getResourceName() const override { return "challenges_user"; }
    const OFResourceDataMap& getDataMap() const override;

    // "win", "lose", "tie", or "" for any other value.
    static const char* resultText(int result);
    // The icon of a result, or null.
    static const char* getChallengeResultIconName(int result);
    std::string getResultAsString() const { return resultText(result); }
    // resultDescription with its one "%@" replaced by "You" (no recipient,
    // or the local player) or the recipient's name; unchanged without "%@".
    std::string formattedResultDescription(OFClientContext& context) const;

    core::Ref<OFChallenge> challenge;
    core::Ref<OFUser> recipient;
    int32_t result = None;
    std::string resultDescription;
    uint32_t attempts = 0;
    bool isCompleted = false, hasBeenViewed = false;
    bool hasDecrementedChallengeCount = false;  // the client's own; never in XML

protected:
    OFChallengeToUser() = default;
};

class OFChallengeDefinitionStats : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "challenge_definition_stats"; }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFChallengeDefinition> challengeDefinition;
    int32_t localUsersWins = 0, localUsersLosses = 0, localUsersTies = 0;
    int32_t comparedUsersWins = 0, comparedUsersLosses = 0;
    // True once a compared count was read.
    bool comparison = false;

protected:
    OFChallengeDefinitionStats() = default;
};
