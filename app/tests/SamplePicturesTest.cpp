// The scenes' sample pictures: every picture address the sample records
// give (games, categories, news items, featured banners, chat lines) is a
// picture in the bundle the build draws, so no sample shows the default
// icon; and addresses outside the sample folder answer nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SamplePictures.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/messaging/MessagingRecords.h"
#include "online/pages/samples/OFCommunitySamples.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"
#include "online/services/social/OFProfileRecords.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/images/Image.h"

namespace {

// The picture addresses of a series' records, sections opened.
void addPictureUrls(const OFPaginatedSeries& series, std::vector<std::string>& urls) {
    for (const auto& object : series) {
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(object.get())) {
            if (section->page) addPictureUrls(*section->page, urls);
        } else if (auto* game = dynamic_cast<OFPlayedGame*>(object.get())) {
            urls.push_back(game->iconUrl);
        } else if (auto* category = dynamic_cast<OFGameDiscoveryCategory*>(object.get())) {
            urls.push_back(category->iconUrl);
        } else if (auto* news = dynamic_cast<OFGameDiscoveryNewsItem*>(object.get())) {
            urls.push_back(news->iconUrl);
        } else if (auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(object.get())) {
            urls.push_back(link->imageUrl);
        } else if (auto* line = dynamic_cast<messaging::OFChatMessage*>(object.get())) {
            urls.push_back(line->playerCurrentGameIconUrl);
        }
    }
}

TEST(SamplePictures, EverySamplePictureAddressIsAPictureInTheBundle) {
    core::testing::useBuildAssetsAsMainBundle();
    std::vector<std::string> urls;
    addPictureUrls(*OFGameDiscoverySamples::discoveryIndex(), urls);
    addPictureUrls(*OFGameDiscoverySamples::playedGames("1"), urls);
    addPictureUrls(*OFGameDiscoverySamples::featuredLinks(), urls);
    addPictureUrls(*OFCommunitySamples::chatLines(12), urls);
    ASSERT_GE(urls.size(), 20u);
    for (const std::string& url : urls) {
        ASSERT_FALSE(url.empty()) << "a sample record without its picture";
        const std::optional<std::string> bytes = app::samplePictureBytes(url);
        ASSERT_TRUE(bytes) << url;
        EXPECT_TRUE(ui::Image::fromData(bytes->data(), bytes->size())) << url << " is not a picture";
    }
}

TEST(SamplePictures, OnlyRelativeAddressesInsideTheSampleFolderAnswer) {
    core::testing::useBuildAssetsAsMainBundle();
    const struct {
        const char* url;
        bool answers;
    } cases[] = {
        {"icons/game-1.png", true},
        {"http://api.zz.test/icons/game-1.png", false},  // absolute: the server's, not the bundle's
        {"www.zz.test/icons/game-1.png", false},
        {"file:icons/game-1.png", false},  // another scheme
        {"icons/game-999.png", false},     // not drawn
        {"../stamp.png", false},           // the bundle's own art, outside the folder
        {"icons/../../stamp.png", false},
        {"icons", false},  // a folder
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::samplePictureBytes(c.url).has_value(), c.answers) << c.url;
}

}  // namespace
