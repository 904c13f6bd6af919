#include "online/pages/samples/OFChallengeSamples.h"

#include "online/pages/samples/OFDashboardSamples.h"

namespace {

struct SampleType {
    const char* id;
    const char* title;
    bool multiAttempt;
    const char* description;
};
constexpr SampleType kTypes[] = {
    {"11", "Beat My Distance", false, "Drive further than 12.4 km in one run."},
    {"12", "Race to the Bridge", true, "Reach the third bridge in under 2 minutes."},
    {"13", "Power Frenzy", true, "Pick up 40 power-ups in one run."},
};

struct SampleSender {
    int id;
    const char* name;
    const char* message;  // "" sends none: the row shows the description
};
constexpr SampleSender kSenders[] = {
    {1002, "Bo Lindqvist", "Catch me if you can!"},
    {41, "Marta", ""},
    {1003, "Cy Okafor", "Bet you can't."},
    {1004, "Di Moreau", "12.4 km. Your move."},
};

template <class Record>
core::Ref<Record> makeRecord() {
    return core::Ref<Record>(dynamic_cast<Record*>(Record::kClass.create().get()));
}

core::Ref<OFUser> samplePlayer(int id, const char* name) {
    return OFDashboardSamples::bannerPlayer(id, name, 1200 + uint32_t(id % 7) * 135, "Varnotrek",
                                            id % 2 == 0);
}

core::Ref<OFUser> localPlayer() {
    return OFDashboardSamples::bannerPlayer(1001, OFChallengeSamples::kLocalPlayerName, 1870, "Varnotrek",
                                            true);
}

core::Ref<OFChallenge> challengeOf(int type, const SampleSender& sender, int id) {
    core::Ref<OFChallenge> challenge = makeRecord<OFChallenge>();
    challenge->setResourceId(std::to_string(id));
    challenge->challengeDefinition = OFChallengeSamples::definition(type);
    challenge->challenger = samplePlayer(sender.id, sender.name);
    challenge->challengeDescription = kTypes[type].description;
    challenge->userMessage = sender.message;
    return challenge;
}

core::Ref<OFChallengeToUser> copyOf(OFChallenge* challenge, core::Ref<OFUser> recipient, int id) {
    core::Ref<OFChallengeToUser> copy = makeRecord<OFChallengeToUser>();
    copy->setResourceId(std::to_string(id));
    copy->challenge = core::keepAlive(challenge);
    copy->recipient = std::move(recipient);
    return copy;
}

}  // namespace

namespace OFChallengeSamples {

core::Ref<OFChallengeDefinition> definition(int which) {
    const SampleType& type = kTypes[which % 3];
    core::Ref<OFChallengeDefinition> made = makeRecord<OFChallengeDefinition>();
    made->setResourceId(type.id);
    made->title = type.title;
    made->clientApplicationId = kGameId;
    made->multiAttempt = type.multiAttempt;
    return made;
}

core::Ref<OFPaginatedSeries> pending(size_t count) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (size_t i = 0; i < count; ++i) {
        core::Ref<OFChallenge> challenge = challengeOf(int(i % 3), kSenders[i % 4], int(500 + i));
        core::Ref<OFChallengeToUser> copy = copyOf(challenge.get(), localPlayer(), int(900 + i));
        copy->hasBeenViewed = i > 0;
        series->addObject(copy.get());
    }
    return series;
}

core::Ref<OFPaginatedSeries> types(size_t count) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    const int results[][3] = {{3, 1, 0}, {2, 2, 1}, {0, 1, 0}};
    for (size_t i = 0; i < count; ++i) {
        core::Ref<OFChallengeDefinitionStats> stats = makeRecord<OFChallengeDefinitionStats>();
        stats->setResourceId(kTypes[i % 3].id);
        stats->challengeDefinition = definition(int(i % 3));
        stats->localUsersWins = results[i % 3][0];
        stats->localUsersLosses = results[i % 3][1];
        stats->localUsersTies = results[i % 3][2];
        series->addObject(stats.get());
    }
    return series;
}

core::Ref<OFChallengeToUser> ownCopy() {
    core::Ref<OFChallenge> challenge = challengeOf(1, kSenders[0], 777);
    return copyOf(challenge.get(), localPlayer(), 7771);
}

core::Ref<OFChallengeToUser> wonCopy() {
    core::Ref<OFChallenge> challenge = challengeOf(1, kSenders[0], 778);
    core::Ref<OFChallengeToUser> won = copyOf(challenge.get(), localPlayer(), 7781);
    won->isCompleted = true;
    won->hasBeenViewed = true;
    won->result = OFChallengeToUser::Won;
    won->resultDescription = "%@ won in 1:48!";
    won->attempts = 2;
    return won;
}

core::Ref<OFChallengeToUser> shortOneShotCopy() {
    core::Ref<OFChallenge> challenge = challengeOf(0, kSenders[3], 779);
    core::Ref<OFChallengeToUser> lost = copyOf(challenge.get(), localPlayer(), 7791);
    lost->isCompleted = true;
    lost->hasBeenViewed = true;
    lost->result = OFChallengeToUser::Lost;
    lost->resultDescription = "%@ ran out of road at 11.9 km.";
    lost->attempts = 1;
    return lost;
}

core::Ref<OFPaginatedSeries> receivers() {
    core::Ref<OFChallengeToUser> own = ownCopy();
    OFChallenge* challenge = own->challenge.get();
    core::Ref<OFChallengeToUser> cy = copyOf(challenge, samplePlayer(1003, "Cy Okafor"), 7772);
    cy->isCompleted = true;
    cy->result = OFChallengeToUser::Won;
    cy->resultDescription = "%@ beat the challenge by 4 seconds!";
    cy->attempts = 3;
    core::Ref<OFChallengeToUser> marta = copyOf(challenge, samplePlayer(41, "Marta"), 7773);
    marta->isCompleted = true;
    marta->result = OFChallengeToUser::Lost;
    marta->resultDescription = "%@ ran out of road.";
    marta->attempts = 1;
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (OFChallengeToUser* copy : {own.get(), cy.get(), marta.get()}) series->addObject(copy);
    return series;
}

core::Ref<OFPaginatedSeries> friends() {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (const SampleSender& sender : kSenders) series->addObject(samplePlayer(sender.id, sender.name).get());
    series->addObject(samplePlayer(1005, "Eli Nakamura").get());
    return series;
}

}  // namespace OFChallengeSamples
