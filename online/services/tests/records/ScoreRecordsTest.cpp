// Score records decoded from replies: the display-text and rank-text
// fallbacks, empty texts kept as none, nested user and upload parameters,
// and the abridged row.
#include <gtest/gtest.h>

#include "online/client/resource/OFResponseDecoder.h"
#include "online/services/scores/OFHighScore.h"

namespace {

// Runs literal reply bodies through the response decoder and reads the resulting records, with no
// server or service involved. decode builds a fresh name map on each call, tying the two element
// names to their record classes. The tests assert that a series came back before indexing it, and
// a failed decode prints the reply's error text. Records are cast to references, so a record of
// another class throws std::bad_cast instead of handing on a null pointer.
OFDecodedResponse decode(const std::string& body) {
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    map->addResource("high_score", &OFHighScore::kClass);
    map->addResource("abridged_score", &OFAbridgedHighScore::kClass);
    return decodeResponse(body, *map, nullptr);
}

TEST(ScoreRecords, HighScoresDecodeWithTheirFallbacks) {
    const auto reply = decode(
        "<resources><high_score><id>9</id><score>1234</score><rank>3</rank><leaderboard_id>623114</"
        "leaderboard_id>"
        "<display_text></display_text><custom_data></custom_data><blob_url></blob_url><lat>51.5</lat>"
        "<user><id>7</id><name>Ann</name></user></high_score>"
        "<high_score><id>10</id><score>-5</score><display_text>5 km</display_text>"
        "<to_high_rank_text>Top!</to_high_rank_text><blob_url>https://blob.zz.test/b</blob_url>"
        "<blob_upload_parameters><action>https://blob.zz.test/uploads</action><key>k</key>"
        "<AWSAccessKeyId>A</AWSAccessKeyId><acl>public-read</acl><policy>P</policy><signature>S</signature>"
        "</blob_upload_parameters></high_score></resources>");
    ASSERT_TRUE(reply.series) << reply.error;
    ASSERT_EQ(reply.series->count(), 2u);
    auto& plain = dynamic_cast<OFHighScore&>(*reply.series->objectAtIndex(0));
    // An empty display_text counts as absent, so the text is the score written in decimal.
    EXPECT_EQ(plain.displayText(), "1234");
    // The reply has a rank of 3 but no to_high_rank_text; the fallback is this fixed text and is
    // not built from the rank.
    EXPECT_EQ(plain.toHighRankText(), "99.999+");
    EXPECT_FALSE(plain.customData.has_value());
    EXPECT_FALSE(plain.hasBlob());
    EXPECT_EQ(plain.rank, 3);
    EXPECT_EQ(plain.userId(), "7");
    EXPECT_DOUBLE_EQ(plain.latitude, 51.5);
    EXPECT_EQ(plain.leaderboardId, "623114");

    auto& full = dynamic_cast<OFHighScore&>(*reply.series->objectAtIndex(1));
    EXPECT_EQ(full.displayText(), "5 km");
    EXPECT_EQ(full.toHighRankText(), "Top!");
    EXPECT_TRUE(full.hasBlob());
    // The score is negative and still decodes, while the display text sent with it takes
    // precedence over the number.
    EXPECT_EQ(full.score, -5);
    ASSERT_TRUE(full.blobUploadParameters);
    EXPECT_EQ(full.blobUploadParameters->action(), "https://blob.zz.test/uploads");
    EXPECT_EQ(full.blobUploadParameters->acl(), "public-read");
}

TEST(ScoreRecords, AbridgedRowsKeepNoEmptyTexts) {
    const auto reply = decode(
        "<resources><abridged_score><id>1</id><score>77</score><user_name></user_name><user_id>4</user_id>"
        "<user_profile_picture_url></user_profile_picture_url><user_gamer_score>120</user_gamer_score>"
        "</abridged_score></resources>");
    ASSERT_TRUE(reply.series) << reply.error;
    auto& row = dynamic_cast<OFAbridgedHighScore&>(*reply.series->objectAtIndex(0));
    EXPECT_EQ(row.displayText(), "77");
    // The element is present but empty, which must read as no value rather than as an empty
    // string.
    EXPECT_FALSE(row.userName.has_value());
    EXPECT_FALSE(row.userProfilePictureUrl.has_value());
    EXPECT_EQ(row.userId, "4");
    EXPECT_EQ(row.userGamerScore, 120);
}

}  // namespace
