#include "online/pages/samples/OFAchievementSamples.h"

namespace {

struct SampleAchievement {
    const char* id;
    const char* title;
    const char* description;
    uint32_t gamerscore;
    double percent;
    bool secret;
    bool unlockedByOther;
};

constexpr SampleAchievement kSamples[] = {
    {"101", "First Kilometre", "Drive a whole kilometre without a scratch.", 10, 100.0, false, true},
    {"102", "Power Hunter", "Pick up 50 power-ups in a single run.", 20, 64.0, false, false},
    {"103", "Night Rider", "Finish a run after the street lights come on.", 15, 100.0, false, true},
    {"104", "Bridge Jumper", "Clear ten bridges in one run.", 25, 0.5, false, true},
    {"105", "Ghost Driver", "Pass a whole convoy while invisible.", 50, 0.0, true, false},
};

core::Ref<OFAchievement> makeSample(const SampleAchievement& sample, uint32_t position) {
    core::Ref<OFAchievement> a = OFAchievement::withId(sample.id);
    a->title = sample.title;
    a->description = sample.description;
    a->gamerscore = sample.gamerscore;
    a->percentComplete = sample.percent;
    a->isSecret = sample.secret;
    a->position = position;
    a->startVersion = "0000.00.00";
    a->endVersion = "9999.99.99";
    return a;
}

}  // namespace

namespace OFAchievementSamples {

std::vector<core::Ref<OFAchievement>> localPlayers() {
    std::vector<core::Ref<OFAchievement>> all;
    uint32_t position = 1;
    for (const SampleAchievement& sample : kSamples) all.push_back(makeSample(sample, position++));
    return all;
}

core::Ref<OFPaginatedSeries> localPlayersPage() {
    OFResourceRecords records;
    for (const core::Ref<OFAchievement>& achievement : localPlayers()) records.push_back(achievement);
    return OFPaginatedSeries::paginatedSeriesFromArray(records);
}

core::Ref<OFPaginatedSeries> comparedWith(const std::string& comparedUserId) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    uint32_t position = 1;
    for (const SampleAchievement& sample : kSamples) {
        core::Ref<OFAchievement> a = makeSample(sample, position++);
        a->comparedToUserId = comparedUserId;
        a->isUnlockedByComparedToUser = sample.unlockedByOther;
        page->addObject(a.get());
    }
    return page;
}

}  // namespace OFAchievementSamples
