#pragma once
// The requests of challenges. OFChallengeService: the users to challenge,
// the pending, completed, sent and past challenges, one recipient's copy,
// sending a challenge with its data packed in the blob container, rejecting
// one, submitting a result, downloading a challenge's data, saving and
// loading one copy in a file, the two modal screens of the game's challenge
// flow, and a received challenge shown as a banner or opened in the
// dashboard (after the bootstrap when the client is not online yet).
// OFChallengeDefinitionService: the definitions and the local player's
// stats against them (20 per page).
//
// An operation that cannot start (a required id empty) calls the failure
// delegate with nothing and answers null. A data download with no URL
// answers null and calls nothing back; a second download ends the first.
//
// Main thread; see OFContextService for ownership. The data download's
// HTTP service is the challenge service's own.
#include <functional>
#include <string>
#include <vector>

#include "online/kernel/net/OFHttpService.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "online/services/social/OFContextService.h"

class OFChallengeService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFChallengeService";
    // The title of the completed-challenge screen, either form.
    static constexpr const char* kResultTitle = "Challenge Result";
    static core::Ref<OFChallengeService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFChallengeService>(new OFChallengeService), parts);
    }

    // challengerUserId "": none sent.
    core::Ref<OFRequestHandle> getUsersToChallenge(const std::string& challengerUserId, int page,
                                                   const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getUsersWhoReceivedChallengeWithId(const std::string& challengeId,
                                                                  const std::string& clientApplicationId,
                                                                  int page, const OFDelegate& success,
                                                                  const OFDelegate& failure);
    core::Ref<OFRequestHandle> getPendingChallenges(const std::string& clientApplicationId, int page,
                                                    const std::string& comparedToUserId,
                                                    const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getCompletedChallengesForLocalUserAndLocalApplication(
        int page, const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getSentChallengesForLocalUserAndLocalApplication(int page,
                                                                                const OFDelegate& success,
                                                                                const OFDelegate& failure);
    core::Ref<OFRequestHandle> getChallengeHistoryForType(const std::string& definitionId,
                                                          const std::string& clientApplicationId, int page,
                                                          const std::string& comparedToUserId,
                                                          const OFDelegate& success,
                                                          const OFDelegate& failure);
    core::Ref<OFRequestHandle> getChallengeHistoryAcrossAllTypes(int page, const OFDelegate& success,
                                                                 const OFDelegate& failure);
    core::Ref<OFRequestHandle> getChallengeToUserWithId(const std::string& id, const OFDelegate& success,
                                                        const OFDelegate& failure);

    // The data goes packed as the binary part "challenge_user_data"; the
    // recipients as "challenge_user_ids[]". respondingTo "": not a reply.
    core::Ref<OFRequestHandle> sendChallenge(
        const std::string& definitionId, const std::string& challengeText, const std::string& challengeData,
        const std::optional<std::string>& userMessage, const std::string& hiddenText,
        const std::vector<std::string>& toUsers, const std::string& respondingTo, const OFDelegate& success,
        const OFDelegate& failure);
    core::Ref<OFRequestHandle> rejectChallenge(const std::string& challengeToUserId,
                                               const OFDelegate& success, const OFDelegate& failure);
    // A result outside 1-3 sends only the text.
    core::Ref<OFRequestHandle> submitChallengeResult(const std::string& challengeToUserId, int result,
                                                     const std::string& resultDescription,
                                                     const OFDelegate& success, const OFDelegate& failure);
    // Success gets an OFDataObject with the unpacked data; a failed
    // request, another status or a damaged container the failure delegate.
    core::Ref<OFRequestHandle> downloadChallengeData(const std::string& url, const OFDelegate& success,
                                                     const OFDelegate& failure);

    // The copy as XML, written atomically; false when it could not be.
    static bool writeChallengeToUserToFile(const std::string& path, const OFChallengeToUser& record);
    // The first copy in the file, or null (no file, nothing decodable).
    core::Ref<OFChallengeToUser> readChallengeToUserFromFile(const std::string& path) const;

    // The "SendChallenge" screen as the modal root.
    void displaySendChallengeModal(const std::string& definitionId, const std::string& challengeText,
                                   const std::string& challengeData);
    // Marks the copy completed and shows "SendChallenge" (a won
    // multi-attempt challenge) or "CompletedChallengeHeader", titled
    // kResultTitle.
    void displayChallengeCompletedModal(OFChallengeToUser& record, const std::string& resultData,
                                        const std::string& resultDescription,
                                        const std::string& reChallengeDescription);
    void getChallengeToUserAndShowNotification(const std::string& challengeToUserId);
    // Waits for the bootstrap when the client is not online yet.
    void getChallengeToUserAndShowDetailView(const std::string& challengeToUserId);

protected:
    OFChallengeService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    void fetchAndShowDetail(const std::string& challengeToUserId);
    void onShowNotification(core::Object* series, core::Object*);
    void onShowDetail(core::Object* series, core::Object*);
    void onDownloadError(core::Object*, core::Object*);

    core::Ref<OFHttpService> m_httpService;
};

class OFChallengeDefinitionService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFChallengeDefinitionService";
    static core::Ref<OFChallengeDefinitionService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFChallengeDefinitionService>(new OFChallengeDefinitionService), parts);
    }
    core::Ref<OFRequestHandle> getIndex(const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getChallengeDefinitionWithId(const std::string& id, const OFDelegate& success,
                                                            const OFDelegate& failure);
    // The class-level downloads: the first definition / all of them; an
    // empty reply is a failure.
    core::Ref<OFRequestHandle> downloadChallengeDefinitionWithId(
        const std::string& id, std::function<void(OFChallengeDefinition&)> got, std::function<void()> failed);
    core::Ref<OFRequestHandle> downloadAllChallengeDefinitions(
        std::function<void(const std::vector<core::Ref<OFChallengeDefinition>>&)> got,
        std::function<void()> failed);
    core::Ref<OFRequestHandle> getChallengeDefinitionStatsForLocalUser(int page,
                                                                       const std::string& clientApplicationId,
                                                                       const std::string& comparedToUserId,
                                                                       const OFDelegate& success,
                                                                       const OFDelegate& failure);

protected:
    OFChallengeDefinitionService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};
