#include "online/client/front/OFGameCenter.h"

#include "online/client/resource/OFTableSectionDescription.h"
#include "platform/core/Log.h"

void OFGameCenter::initializeGameCenter() {
    static bool logged = false;
    if (logged) return;
    logged = true;
    core::log("Game centre: not available on this platform");
}

namespace {

// A copy of the page holding at most its first `limit` records.
core::Ref<OFPaginatedSeries> firstRecords(const OFPaginatedSeries* page, size_t limit) {
    core::Ref<OFPaginatedSeries> copy =
        page ? OFPaginatedSeries::paginatedSeriesFromSeries(*page) : OFPaginatedSeries::paginatedSeries();
    if (copy->count() > limit) {
        OFResourceRecords kept(copy->objects().begin(),
                               copy->objects().begin() + static_cast<std::ptrdiff_t>(limit));
        copy->setObjects(std::move(kept));
    }
    return copy;
}

}  // namespace

core::Ref<OFPaginatedSeries> OFGameCenter::combinedForLeaderboardId(const std::string&, int,
                                                                    const OFPaginatedSeries& globals,
                                                                    const OFPaginatedSeries& friends) {
    // Without an adapter no game-centre scope is merged in. Sections are
    // copied, so the caller's series stay as they were.
    core::Ref<OFPaginatedSeries> result = OFPaginatedSeries::paginatedSeriesFromSeries(globals);
    OFResourceRecords sections;
    for (const auto& object : globals.objects()) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(object.get());
        if (!section) {
            sections.push_back(object);
            continue;
        }
        core::Ref<OFTableSectionDescription> copy = OFTableSectionDescription::sectionWithTitle(
            section->title, firstRecords(section->page.get(), kMergedPageSize).get());
        copy->identifier = section->identifier;
        sections.emplace_back(copy.get());
    }
    // An empty global series has no index 1: the section goes first.
    const auto at = static_cast<std::ptrdiff_t>(std::min<size_t>(1, sections.size()));
    sections.insert(sections.begin() + at,
                    core::Ref<core::Object>(OFTableSectionDescription::sectionWithTitle(
                        "Friends", firstRecords(&friends, kMergedPageSize).get())));
    result->setObjects(std::move(sections));
    return result;
}
