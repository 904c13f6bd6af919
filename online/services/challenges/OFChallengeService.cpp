/*
 * Builds the requests for challenges and their definitions, saves and reloads a recipient's copy,
 * and opens the challenge screens. The request methods gather parameters and pass them with the
 * caller's call-backs to the inherited send; those that address a single record by id turn an
 * empty id away through failAtOnce. Replies come back as a series of records, of which the
 * single-record handlers take the first. Challenge data takes another road, through m_httpService,
 * which serves one download at a time. The definition service adds typed call-backs on top of its
 * plain requests by way of nonEmpty.
 */
#include "online/services/challenges/OFChallengeService.h"

#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "online/services/social/OFUserRecords.h"
#include "platform/core/Documents.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

namespace {

constexpr const char* kDownloadError = "Error downloading challenge.";
constexpr const char* kChallengeInformation = "Downloaded Challenge Information";
constexpr const char* kChallengeHistory = "Downloading Challenge Information";

// The first record of a reply's series, or null.
core::Object* firstRecord(core::Object* series) {
    // The cast yields null for a null reply or another type, so those cases and an empty series
    // all end as null. The record still belongs to the series; whoever keeps it longer takes a
    // reference.
    auto* page = dynamic_cast<OFPaginatedSeries*>(series);
    return page && page->count() > 0 ? page->objectAtIndex(0) : nullptr;
}

}  // namespace

// The table serves more than replies: readChallengeToUserFromFile decodes saved copies with it, so
// removing "challenges_user" would break loading as well.
void OFChallengeService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("challenge", &OFChallenge::kClass);
    map.addResource("challenges_user", &OFChallengeToUser::kClass);
    addUserRecord(map);
}

core::Ref<OFRequestHandle> OFChallengeService::getUsersToChallenge(const std::string& challengerUserId,
                                                                   int page, const OFDelegate& success,
                                                                   const OFDelegate& failure) {
    OFRequestParams p;
    // The list is asked for on behalf of the local player ("me"), for this game, and without
    // sections.
    p.number("page", page)
        .text("user_id", "me")
        .text("scope", "people-of-interest")
        .text("with_client_application", context().clientApplicationId())
        .text("not_sectioned", "yes");
    // Left out when empty instead of being sent as an empty value; the optional ids in the other
    // listings are treated the same way.
    if (!challengerUserId.empty()) p.text("challenger_user_id", challengerUserId);
    return send("GET", "users.xml", &p, success, failure, 2, "Downloaded Friends");
}

core::Ref<OFRequestHandle> OFChallengeService::getUsersWhoReceivedChallengeWithId(
    const std::string& challengeId, const std::string& clientApplicationId, int page,
    const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    // An empty application id stands for this game here, while getPendingChallenges and
    // getChallengeHistoryForType omit the parameter in that case.
    p.text("challenge_id", challengeId)
        .text("client_application_id",
              clientApplicationId.empty() ? context().clientApplicationId() : clientApplicationId)
        .number("page", page);
    return send("GET", "challenges_users.xml", &p, success, failure, 0);
}

core::Ref<OFRequestHandle> OFChallengeService::getPendingChallenges(const std::string& clientApplicationId,
                                                                    int page,
                                                                    const std::string& comparedToUserId,
                                                                    const OFDelegate& success,
                                                                    const OFDelegate& failure) {
    OFRequestParams p;
    // Pending, completed and past challenges share one address and differ by their flag:
    // "incomplete", "complete" or "history". Of these listings only this one also carries
    // "mark_as_viewed", so it is more than a plain read, and calling it in the background would
    // carry that flag too.
    p.flag("incomplete").number("page", page).flag("mark_as_viewed");
    if (!clientApplicationId.empty()) p.text("client_application_id", clientApplicationId);
    if (!comparedToUserId.empty()) p.text("compared_user_id", comparedToUserId);
    return send("GET", "challenges_users.xml", &p, success, failure, 2, kChallengeInformation);
}

core::Ref<OFRequestHandle> OFChallengeService::getCompletedChallengesForLocalUserAndLocalApplication(
    int page, const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    p.flag("complete").number("page", page);
    return send("GET", "challenges_users.xml", &p, success, failure, 2, kChallengeInformation);
}

core::Ref<OFRequestHandle> OFChallengeService::getSentChallengesForLocalUserAndLocalApplication(
    int page, const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    p.number("page", page);
    // Sent challenges are listed from challenges.xml; the recipients' copies come from
    // challenges_users.xml.
    return send("GET", "challenges.xml", &p, success, failure, 2, kChallengeInformation);
}

core::Ref<OFRequestHandle> OFChallengeService::getChallengeHistoryForType(
    const std::string& definitionId, const std::string& clientApplicationId, int page,
    const std::string& comparedToUserId, const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    // The definition id is sent as given, even when empty; to ask for every type use
    // getChallengeHistoryAcrossAllTypes, which has no such parameter.
    p.flag("history").number("page", page).text("challenge_definition_id", definitionId);
    if (!clientApplicationId.empty()) p.text("client_application_id", clientApplicationId);
    if (!comparedToUserId.empty()) p.text("compared_user_id", comparedToUserId);
    return send("GET", "challenges_users.xml", &p, success, failure, 2, kChallengeHistory);
}

core::Ref<OFRequestHandle> OFChallengeService::getChallengeHistoryAcrossAllTypes(int page,
                                                                                 const OFDelegate& success,
                                                                                 const OFDelegate& failure) {
    OFRequestParams p;
    p.flag("history").number("page", page);
    return send("GET", "challenges_users.xml", &p, success, failure, 2, kChallengeHistory);
}

core::Ref<OFRequestHandle> OFChallengeService::getChallengeToUserWithId(const std::string& id,
                                                                        const OFDelegate& success,
                                                                        const OFDelegate& failure) {
    // The id becomes part of the path, so an empty one would ask for an address that names no
    // record. The caller learns of it through the failure call-back.
    if (id.empty()) return failAtOnce(failure);
    return send("GET", "challenges_users/" + OFPathSegment(id) + ".xml", nullptr, success, failure, 0);
}

core::Ref<OFRequestHandle> OFChallengeService::sendChallenge(
    const std::string& definitionId, const std::string& challengeText, const std::string& challengeData,
    const std::optional<std::string>& userMessage, const std::string& hiddenText,
    const std::vector<std::string>& toUsers, const std::string& respondingTo, const OFDelegate& success,
    const OFDelegate& failure) {
    // A challenge needs its definition, but an empty list of users is not refused here.
    if (definitionId.empty()) return failAtOnce(failure);
    OFRequestParams p;
    p.text("challenge_hidden_text", hiddenText)
        .text("challenger_id", "me")
        .text("challenge_description", challengeText)
        .text("challenge_definition_id", definitionId);
    // Present only for a reply, where it is the id of the recipient's copy being answered.
    if (!respondingTo.empty()) p.text("challenge_response_to_challenge_id", respondingTo);
    // Only an absent message is left out; an empty one is sent as an empty value.
    if (userMessage) p.text("challenge_user_message", *userMessage);
    // The data goes out in OFCompressableData's serialized form, not as raw bytes, so whatever
    // reads it at the other end has to unpack it.
    p.blob("challenge_user_data", OFCompressableData::serializedDataFromData(challengeData));
    p.series("challenge_user_ids", "user_ids", toUsers);
    // Held in a local reference because send is given only the bare pointer; the notice must live
    // at least until that call returns.
    core::Ref<OFNotificationData> notice =
        OFNotificationData::dataWithTextCategoryAndType("Challenge Sent", 3, 1);
    return send("POST", "challenges.xml", &p, success, failure, 1, notice.get());
}

core::Ref<OFRequestHandle> OFChallengeService::rejectChallenge(const std::string& challengeToUserId,
                                                               const OFDelegate& success,
                                                               const OFDelegate& failure) {
    if (challengeToUserId.empty()) return failAtOnce(failure);
    OFRequestParams p;
    // Rejecting is an update of the copy, posted to the same address as a result; the field inside
    // the scope is what tells the two apart. Each openScope needs its closeScope before the
    // request is sent.
    p.openScope("challenges_user").flag("ignored").closeScope();
    return send("POST", "challenges_users/" + OFPathSegment(challengeToUserId) + "/update.xml", &p, success,
                failure, 2, "Rejected Challenge");
}

core::Ref<OFRequestHandle> OFChallengeService::submitChallengeResult(const std::string& challengeToUserId,
                                                                     int result,
                                                                     const std::string& resultDescription,
                                                                     const OFDelegate& success,
                                                                     const OFDelegate& failure) {
    if (challengeToUserId.empty()) return failAtOnce(failure);
    OFRequestParams p;
    p.openScope("challenges_user").text("result_text", resultDescription);
    // resultText gives "" for None or an unknown code, and the test of its first character then
    // drops the field: Tied (3) sends "tie", while 0 or 7 sends the description alone. This has to
    // happen before closeScope so that the field belongs to the copy.
    if (*OFChallengeToUser::resultText(result)) p.text("result", OFChallengeToUser::resultText(result));
    p.closeScope();
    return send("POST", "challenges_users/" + OFPathSegment(challengeToUserId) + "/update.xml", &p, success,
                failure, 2, "Submitted Challenge");
}

core::Ref<OFRequestHandle> OFChallengeService::downloadChallengeData(const std::string& url,
                                                                     const OFDelegate& success,
                                                                     const OFDelegate& failure) {
    // Answers null without calling either call-back. OFChallenge::usesChallengeData() tells
    // beforehand whether a record has data to fetch.
    if (url.empty()) return nullptr;
    // Starting a download cancels the one still running, so two records' data cannot be fetched
    // side by side.
    if (m_httpService) m_httpService->cancelAllRequests();
    // A data URL may be absolute (another host) or relative to the server.
    const bool absolute = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Made anew for each call since the base address depends on the URL: an absolute one already
    // names its host and gets an empty base, while a path such as "/data/1.blob" is resolved
    // against the "server-url" setting. The prefix test is case-sensitive, and rfind from position
    // 0 can match only at the start.
    m_httpService =
        OFHttpService::service(absolute ? "" : OFSettings::Instance()->getSettingOr("server-url"), false);
    OFPointer<OFHttpServiceObserver> observer(new OFBlobDownloadObserver(success, failure, false));
    auto request = m_httpService->startRequest(url, "GET", std::nullopt, observer.get());
    return OFRequestHandle::requestHandle(request.get());
}

bool OFChallengeService::writeChallengeToUserToFile(const std::string& path,
                                                    const OFChallengeToUser& record) {
    // Written as an array holding one record, the shape of a server reply, so that the reader can
    // use the reply decoder and take the first entry.
    const std::string xml = record.toResourceArrayXml();
    return core::writeFileAtomically(path, std::vector<uint8_t>(xml.begin(), xml.end()));
}

core::Ref<OFChallengeToUser> OFChallengeService::readChallengeToUserFromFile(const std::string& path) const {
    const auto bytes = core::readFile(path);
    // A file that cannot be read gives null without a log line; one that reads but does not decode
    // is logged below.
    if (!bytes) return nullptr;
    const OFDecodedResponse decoded = decodeResponse(*bytes, getKnownResources(), nullptr);
    if (!decoded.series) {
        core::log("OFChallengeService: %s holds no challenge: %s", path.c_str(), decoded.error.c_str());
        return nullptr;
    }
    // The reference is taken while `decoded` still holds the series; once this returns, the series
    // is gone and the record lives on through the reference. A first record of another type gives
    // null.
    return core::Ref<OFChallengeToUser>(dynamic_cast<OFChallengeToUser*>(firstRecord(decoded.series.get())));
}

void OFChallengeService::displaySendChallengeModal(const std::string& definitionId,
                                                   const std::string& challengeText,
                                                   const std::string& challengeData) {
    // The screen's values all travel as text, hence "0" for a challenge not yet completed. The
    // same screen is opened with other keys after a multi-attempt win.
    context().presentModal({"SendChallenge",
                            {{"challengeDefinitionId", definitionId},
                             {"challengeText", challengeText},
                             {"challengeData", challengeData},
                             {"title", "Challenge Friends"},
                             {"isCompleted", "0"}}});
}

// Updates the record first and then picks the screen from its result. A won multi-attempt
// challenge leads to the send screen, so the player can challenge back; everything else leads to
// the result screen. resultData and reChallengeDescription are used only on the first road.
void OFChallengeService::displayChallengeCompletedModal(OFChallengeToUser& record,
                                                        const std::string& resultData,
                                                        const std::string& resultDescription,
                                                        const std::string& reChallengeDescription) {
    // Borrowed from the record. A copy without challenge or definition is treated as
    // single-attempt.
    const OFChallengeDefinition* definition =
        record.challenge ? record.challenge->challengeDefinition.get() : nullptr;
    const bool multi = definition && definition->multiAttempt;
    // A single-attempt copy is completed whatever the result. With several attempts, Lost or Tied
    // leaves it open and only Won completes it.
    record.isCompleted = multi ? record.result == OFChallengeToUser::Won : true;
    // Called from displayCompletionWithData, the argument is this very string; assigning a
    // std::string to itself is allowed.
    record.resultDescription = resultDescription;
    // The screen gets a counted reference, so the record stays alive while the screen holds it,
    // even if the caller lets go.
    const core::Ref<core::Object> copy = core::keepAlive<core::Object>(&record);
    // multi is true only when a definition exists, so the pointer needs no further test inside.
    if (multi && record.result == OFChallengeToUser::Won) {
        context().presentModal({"SendChallenge",
                                {{"challengeDefinitionId", definition->resourceId().value_or("")},
                                 {"challengeText", reChallengeDescription},
                                 {"resultData", resultData},
                                 {"isCompleted", record.isCompleted ? "1" : "0"},
                                 {"title", kResultTitle}},
                                {{"userChallenge", copy}}});
        return;
    }
    context().presentModal({"CompletedChallengeHeader", {{"title", kResultTitle}}, {{"challenge", copy}}});
}

void OFChallengeService::getChallengeToUserAndShowNotification(const std::string& challengeToUserId) {
    // The request's handle is dropped, so the caller cannot cancel it. Both outcomes come back to
    // this service, and an empty id also ends in onDownloadError.
    getChallengeToUserWithId(challengeToUserId,
                             OFDelegate(this, CORE_SELECTOR(OFChallengeService, onShowNotification)),
                             OFDelegate(this, CORE_SELECTOR(OFChallengeService, onDownloadError)));
}

void OFChallengeService::onShowNotification(core::Object* series, core::Object*) {
    // A reply without any record shows nothing; it is not reported as an error.
    if (core::Object* record = firstRecord(series)) context().showChallengeNotice(*record);
}

// Neither argument is used. They are there to fit the call-back's form, which is why the
// bootstrap's failure can call this with nulls.
void OFChallengeService::onDownloadError(core::Object*, core::Object*) {
    context().showBackgroundNotice(*OFNotificationData::dataWithTextCategoryAndType(kDownloadError, 3, 3), 3,
                                   false);
}

// Online, the copy is fetched at once. Offline, the fetch is tied to the bootstrap, and a failed
// bootstrap shows the same error notice as a failed download.
void OFChallengeService::getChallengeToUserAndShowDetailView(const std::string& challengeToUserId) {
    if (context().isOnline()) {
        fetchAndShowDetail(challengeToUserId);
        return;
    }
    // The lambdas may run much later, so they hold a reference to the service instead of a bare
    // this.
    const auto self = core::keepAlive(this);
    context().addBootstrapDelegates(
        [self, challengeToUserId](std::function<void()> continueBootstrap) {
            // The fetch is started before the bootstrap is told to go on. The continuation may be
            // empty, and calling an empty std::function would throw, hence the test.
            self->fetchAndShowDetail(challengeToUserId);
            if (continueBootstrap) continueBootstrap();
        },
        [self] { self->onDownloadError(nullptr, nullptr); });
}

void OFChallengeService::fetchAndShowDetail(const std::string& challengeToUserId) {
    getChallengeToUserWithId(challengeToUserId,
                             OFDelegate(this, CORE_SELECTOR(OFChallengeService, onShowDetail)),
                             OFDelegate(this, CORE_SELECTOR(OFChallengeService, onDownloadError)));
}

void OFChallengeService::onShowDetail(core::Object* series, core::Object*) {
    // dynamic_cast passes null through, so an empty reply and a record of another type both stop
    // at the next line.
    auto* record = dynamic_cast<OFChallengeToUser*>(firstRecord(series));
    if (!record) return;
    // The detail screen is opened by the challenge's own id, which is not the copy's id that was
    // fetched. Without a challenge it is an empty string.
    const std::string challengeId = record->challenge ? record->challenge->resourceId().value_or("") : "";
    // Two screens are named in order, the list and then the detail with its id.
    context().launchDashboard(kDashboardTabNowPlaying,
                              {{"ChallengeList", {}}, {"ChallengeDetail", {{"challengeId", challengeId}}}});
}

void OFChallengeDefinitionService::populateKnownResources(OFResourceNameMap& map) {
    // Both kinds are registered because definitions and stats are asked for at the same address.
    map.addResource("challenge_definition", &OFChallengeDefinition::kClass);
    map.addResource("challenge_definition_stats", &OFChallengeDefinitionStats::kClass);
}

core::Ref<OFRequestHandle> OFChallengeDefinitionService::getIndex(const OFDelegate& success,
                                                                  const OFDelegate& failure) {
    return send("GET", "challenge_definitions.xml", nullptr, success, failure, 0);
}

core::Ref<OFRequestHandle> OFChallengeDefinitionService::getChallengeDefinitionWithId(
    const std::string& id, const OFDelegate& success, const OFDelegate& failure) {
    if (id.empty()) return failAtOnce(failure);
    return send("GET", "challenge_definitions/" + OFPathSegment(id) + ".xml", nullptr, success, failure, 0);
}

core::Ref<OFRequestHandle> OFChallengeDefinitionService::getChallengeDefinitionStatsForLocalUser(
    int page, const std::string& clientApplicationId, const std::string& comparedToUserId,
    const OFDelegate& success, const OFDelegate& failure) {
    OFRequestParams p;
    // This flag is what separates the request from getIndex, which uses the same address without
    // parameters to list the definitions themselves.
    p.flag("challenge_definition_stats")
        .number("per_page", 20)
        .number("page", page)
        .text("client_application_id",
              clientApplicationId.empty() ? context().clientApplicationId() : clientApplicationId);
    // Adds a second player whose counts are to be compared; the record's comparison flag shows
    // whether any came back.
    if (!comparedToUserId.empty()) p.text("compared_user_id", comparedToUserId);
    return send("GET", "challenge_definitions.xml", &p, success, failure, 2, kChallengeHistory);
}

core::Ref<OFRequestHandle> OFChallengeDefinitionService::downloadChallengeDefinitionWithId(
    const std::string& id, std::function<void(OFChallengeDefinition&)> got, std::function<void()> failed) {
    // nonEmpty is handed a function that starts the request with the call-backs it supplies. An
    // empty reply goes to `failed`, so the handler may take front() without a test. `failed` is
    // copied into the handler, not moved, because it is also the last argument.
    return nonEmpty([this, id](const OFDelegate& s,
                               const OFDelegate& f) { return getChallengeDefinitionWithId(id, s, f); },
                    [got = std::move(got), failed](const Records& records) {
                        auto* definition = dynamic_cast<OFChallengeDefinition*>(records.front().get());
                        // A first record of another type is a failure too. Both call-backs may be
                        // empty and are tested before use.
                        if (!definition) return failed ? failed() : void();
                        // The definition is lent for the call; a receiver that keeps it takes its
                        // own reference.
                        if (got) got(*definition);
                    },
                    failed);
}

core::Ref<OFRequestHandle> OFChallengeDefinitionService::downloadAllChallengeDefinitions(
    std::function<void(const std::vector<core::Ref<OFChallengeDefinition>>&)> got,
    std::function<void()> failed) {
    return nonEmpty([this](const OFDelegate& s, const OFDelegate& f) { return getIndex(s, f); },
                    [got = std::move(got)](const Records& records) {
                        std::vector<core::Ref<OFChallengeDefinition>> definitions;
                        // Records of other types are skipped, so two definitions and one stranger
                        // give a list of two. Each entry takes its own reference and outlives the
                        // reply.
                        for (const auto& r : records)
                            if (auto* d = dynamic_cast<OFChallengeDefinition*>(r.get()))
                                definitions.emplace_back(d);
                        // Called even if the filter left nothing: only a reply with no records at
                        // all counts as empty.
                        if (got) got(definitions);
                    },
                    failed);
}
