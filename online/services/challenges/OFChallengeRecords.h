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
#include <vector>

#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFUser.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "platform/ui/images/Image.h"

class OFClientContext;
class OFChallengeDefinition;
class OFChallenge;
class OFChallengeToUser;

// The class-wide delegates of the records' operations (every message
// optional). Each operation goes through the running challenge service
// (OFClientServices); without one its failure is reported at once and no
// handle answered. Each request is filed under its class (OFClassDelegate):
// the delegate is not owned, clearing it cancels the class's requests, and a
// delegate clears itself when it goes.
class OFChallengeDefinitionDelegate {
public:
    virtual void didDownloadChallengeDefinition(OFChallengeDefinition&) {}
    virtual void didFailDownloadChallengeDefinition() {}
    virtual void didDownloadAllChallengeDefinitions(const std::vector<core::Ref<OFChallengeDefinition>>&) {}
    virtual void didFailDownloadChallengeDefinitions() {}
    virtual void didGetIcon(ui::Image&, OFChallengeDefinition&) {}
    virtual void didFailGetIcon(OFChallengeDefinition&) {}

protected:
    virtual ~OFChallengeDefinitionDelegate();
};

class OFChallengeRecordDelegate {
public:
    virtual void didSendChallenge(OFChallenge&) {}
    virtual void didFailSendChallenge(OFChallenge&) {}
    virtual void didDownloadChallengeData(const std::string&, OFChallenge&) {}
    virtual void didFailDownloadChallengeData(OFChallenge&) {}

protected:
    virtual ~OFChallengeRecordDelegate();
};

class OFChallengeToUserDelegate {
public:
    virtual void didRejectChallenge(OFChallengeToUser&) {}
    virtual void didFailRejectChallenge(OFChallengeToUser&) {}
    virtual void didCompleteChallenge(OFChallengeToUser&) {}
    virtual void didFailCompleteChallenge(OFChallengeToUser&) {}

protected:
    virtual ~OFChallengeToUserDelegate();
};

class OFChallengeDefinition : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "challenge_definition"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_challenge_definition_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    std::string title, clientApplicationId, iconUrl;
    // Completed for a recipient only when he wins.
    bool multiAttempt = false;

    static void setDelegate(OFChallengeDefinitionDelegate* delegate);
    // One definition / all of them; an empty reply is a failure.
    static core::Ref<OFRequestHandle> downloadChallengeDefinitionWithId(const std::string& id);
    static core::Ref<OFRequestHandle> downloadAllChallengeDefinitions();
    // The icon at iconUrl: from the shared image cache at once (reported
    // before this returns; null handle), else downloaded once
    // (OFRecordPicture). Releasing the record cancels its download.
    core::Ref<OFRequestHandle> getIcon();
    bool isDownloadingIcon() const { return !m_iconDownload.isEmpty(); }

protected:
    OFChallengeDefinition() = default;

private:
    OFImageDownloadHolder m_iconDownload;
};

class OFChallenge : public OFResource {
public:
    static const OFResourceClass kClass;
    // The sending side's record.
    static core::Ref<OFChallenge> withDefinition(core::Ref<OFChallengeDefinition> definition,
                                                 std::string description, std::string data);
    const char* getResourceName() const override { return "challenge"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_challenge_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;
    // False when the data URL is empty or "/empty.blob".
    bool usesChallengeData() const;

    core::Ref<OFChallengeDefinition> challengeDefinition;
    core::Ref<OFUser> challenger;
    std::string challengeDescription, userMessage, challengeDataUrl, hiddenText;
    std::string challengeData;  // the sender's data; never read from XML

    static void setDelegate(OFChallengeRecordDelegate* delegate);
    // Sends this record (definition id, description, data, message, hidden
    // text) to the users, as a reply to `respondingTo` when given.
    core::Ref<OFRequestHandle> sendChallenge(const std::vector<std::string>& toUsers,
                                             const OFChallengeToUser* respondingTo = nullptr);
    // The data at challengeDataUrl, unpacked.
    core::Ref<OFRequestHandle> downloadChallengeData();
    // The send-challenge screen for this record.
    void displayAndSendChallenge();

protected:
    OFChallenge() = default;
};

class OFChallengeToUser : public OFResource {
public:
    static const OFResourceClass kClass;
    enum Result { None = 0, Won = 1, Lost = 2, Tied = 3 };
    const char* getResourceName() const override { return "challenges_user"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_challenge_to_user_discovered";
    }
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

    static void setDelegate(OFChallengeToUserDelegate* delegate);
    core::Ref<OFRequestHandle> reject();
    // Keeps the result and submits it with resultDescription; a result of
    // None sends nothing and answers null.
    core::Ref<OFRequestHandle> completeWithResult(int newResult);
    // The completed-challenge screen for this copy ("Challenge Result"),
    // with the attempt's data and the text of a challenge sent back; nothing
    // while the copy has no result. False when no screen was asked for (no
    // result, or no challenge service running).
    bool displayCompletionWithData(const std::string& resultData, const std::string& reChallengeDescription);

protected:
    OFChallengeToUser() = default;
};

class OFChallengeDefinitionStats : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "challenge_definition_stats"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_challenge_definition_stats_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFChallengeDefinition> challengeDefinition;
    int32_t localUsersWins = 0, localUsersLosses = 0, localUsersTies = 0;
    int32_t comparedUsersWins = 0, comparedUsersLosses = 0;
    // True once a compared count was read.
    bool comparison = false;

protected:
    OFChallengeDefinitionStats() = default;
};
