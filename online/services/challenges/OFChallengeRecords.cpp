/*
 * Binds the fields of the challenge records to their XML names and turns result codes into words,
 * icon names and display text. Each getDataMap builds its table on the first call and returns the
 * same one from then on; the table refers to members, not to an instance, so all records of a
 * class share it. The records nest: a recipient's copy holds its challenge, which holds its
 * definition, so one parsed copy can carry the whole chain. Result codes travel in XML as the
 * words of resultText, which reading and writing share.
 */
#include "online/services/challenges/OFChallengeRecords.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFRecordFields.h"
#include "online/services/social/OFUserRecords.h"
#include "platform/core/Format.h"

OF_RECORD_CLASS(OFChallengeDefinition);
OF_RECORD_CLASS(OFChallenge);
OF_RECORD_CLASS(OFChallengeToUser);
OF_RECORD_CLASS(OFChallengeDefinitionStats);

const OFResourceDataMap& OFChallengeDefinition::getDataMap() const {
    using R = OFChallengeDefinition;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // The XML names differ from the members here: "name" fills title and "image_url" fills
        // iconUrl, the address getIcon() downloads from.
        offields::text(*m, "name", &R::title, true);
        offields::text(*m, "client_application_id", &R::clientApplicationId, true);
        offields::text(*m, "image_url", &R::iconUrl, true);
        offields::flag(*m, "multi_attempt", &R::multiAttempt, offields::FlagText::OneZero);
        return m;
    }();
    return *map;
}

// The arguments are taken by value and moved in. Message, hidden text, sender and data URL stay
// empty for the caller to fill in before sending.
core::Ref<OFChallenge> OFChallenge::withDefinition(core::Ref<OFChallengeDefinition> definition,
                                                   std::string description, std::string data) {
    core::Ref<OFChallenge> c(new OFChallenge);
    c->challengeDefinition = std::move(definition);
    c->challengeDescription = std::move(description);
    c->challengeData = std::move(data);
    return c;
}

bool OFChallenge::usesChallengeData() const {
    // The placeholder is compared as a whole string, so an absolute URL that merely ends in it
    // still counts as data.
    return !challengeDataUrl.empty() && challengeDataUrl != "/empty.blob";
}

const OFResourceDataMap& OFChallenge::getDataMap() const {
    using R = OFChallenge;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "description", &R::challengeDescription, true);
        offields::text(*m, "hidden_text", &R::hiddenText, true);
        offields::text(*m, "user_message", &R::userMessage, true);
        // Only the address of the data is mapped; the bytes are fetched separately by
        // downloadChallengeData().
        offields::text(*m, "user_data_url", &R::challengeDataUrl, true);
        offields::nested(*m, "challenge_definition", &R::challengeDefinition, true);
        // Here "user" is the sender; in OFChallengeToUser the same element name is the recipient.
        addUserField(*m, "user", &R::challenger);
        return m;
    }();
    return *map;
}

// These words are also what submitChallengeResult sends and what the "result" field compares
// against, so changing one changes the exchange with the server and saved files. The answer is
// never null, which lets callers look at its first character.
const char* OFChallengeToUser::resultText(int result) {
    switch (result) {
        case Won:
            return "win";
        case Lost:
            return "lose";
        case Tied:
            return "tie";
        default:
            return "";
    }
}

// Unlike resultText this answers null for None or an unknown code, so test it before making a
// string of it.
const char* OFChallengeToUser::getChallengeResultIconName(int result) {
    switch (result) {
        case Won:
            return "OFChallengeIconWon.png";
        case Lost:
            return "OFChallengeIconLost.png";
        case Tied:
            return "OFChallengeIconTied.png";
        default:
            return nullptr;
    }
}

std::string OFChallengeToUser::formattedResultDescription(OFClientContext& context) const {
    // With the description "%@ won by 10", a copy without recipient gives "You won by 10"; another
    // player's copy puts that player's name there.
    std::string name = "You";
    if (recipient && !recipient->isLocalUser(context.lastLoggedInUserId())) name = recipient->name();
    return core::withObject(resultDescription, name);
}

const OFResourceDataMap& OFChallengeToUser::getDataMap() const {
    using R = OFChallengeToUser;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "result_text", &R::resultDescription, true);
        m->addField(
            "result",
            [](core::Object& r, const OFResourceValue& v) {
                auto* s = std::get_if<std::string>(&v);
                if (!s) return;
                // Inverts resultText by trying each code: "lose" fails against Won, matches Lost
                // and stores 2. An empty or unknown word matches nothing and leaves the result as
                // it was, None on a new record.
                for (int code : {Won, Lost, Tied})
                    if (*s == resultText(code)) static_cast<R&>(r).result = code;
            },
            [](const core::Object& r) {
                // None is written as an empty string, which the reader above passes over.
                return OFResourceValue(std::string(resultText(static_cast<const R&>(r).result)));
            });
        offields::flag(*m, "completed_at", &R::isCompleted, offields::FlagText::OneZero);
        offields::flag(*m, "viewed", &R::hasBeenViewed, offields::FlagText::OneZero);
        offields::number(*m, "attempts", &R::attempts, true);
        offields::nested(*m, "challenge", &R::challenge, true);
        addUserField(*m, "user", &R::recipient);
        return m;
    }();
    return *map;
}

const OFResourceDataMap& OFChallengeDefinitionStats::getDataMap() const {
    using R = OFChallengeDefinitionStats;
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::nested(*m, "challenge_definition", &R::challengeDefinition);
        offields::number(*m, "local_users_wins", &R::localUsersWins);
        offields::number(*m, "local_users_losses", &R::localUsersLosses);
        offields::number(*m, "local_users_ties", &R::localUsersTies);
        // A compared count given as text sets `comparison`; an empty one is 0.
        auto compared = [](int32_t R::*member) {
            // The member pointer is captured by value, so the reader stays valid after this lambda
            // has gone and one body serves both counts.
            return [member](core::Object& r, const OFResourceValue& v) {
                auto* s = std::get_if<std::string>(&v);
                auto& stats = static_cast<R&>(r);
                // Wins "3" with empty losses give 3, 0 and comparison true. The text "0" also sets
                // comparison, so a true zero can be told from no comparison at all.
                if (!s || s->empty()) {
                    stats.*member = 0;
                    return;
                }
                stats.comparison = true;
                stats.*member = core::intValue(*s);
            };
        };
        // No writer is given, so these two fields can only be read.
        m->addField("compared_users_wins", compared(&R::comparedUsersWins), nullptr);
        m->addField("compared_users_losses", compared(&R::comparedUsersLosses), nullptr);
        return m;
    }();
    return *map;
}
