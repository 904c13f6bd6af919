// The art contract: every file the game loads is in the generated bundle
// under its exact name, with its size, PNG colour type, frames, character
// cells and road seams; and the generator writes the same bytes every time.
//
// The table below is written out here, not taken from the generator, so a
// name misspelt in both places is still caught.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/PropertyList.h"
#include "platform/core/ReadFile.h"
#include "platform/core/testing/ProgramBeside.h"
#include "platform/gfx/Image.h"
#include "tools/gameassets/Paint.h"

namespace fs = std::filesystem;

namespace {

// Checks the built asset bundle against a hand-written table, then runs the generator again and
// checks that it repeats itself. Table-driven tests compare the bundle's file names, raw image
// headers and decoded images with the table's rows; further tests look inside the images at sprite
// frames, glyph cells, road seams and button sizes. Files are found through this one folder path,
// set before the tests start, and the helpers below turn a bundle-relative name into raw bytes, a
// decoded image or a map of frames. The tests share no mutable state, so they can run alone or in
// any order. The last two exercise the generator program and its text drawing directly.
const std::string kBundle = core::Bundle::buildAssetsPath();

// The first four kinds select the header checks and the expected alpha and colour space. PLIST and
// SOUND entries are checked here for their presence in the bundle, and the picture test skips
// them.
enum class Kind { RGB, RGBA, GA, JPEG, PLIST, SOUND };  // sounds: tools/gamesounds/tests/bundle/
// One expected file. The name is its path relative to the bundle with forward slashes, so files
// under samples/ carry their folders, and it must match letter for letter, including an upper-case
// extension such as .PNG.
struct Entry {
    const char* name;
    Kind kind;
    // Size in pixels. Property lists and sounds have none and carry 0, which is never compared.
    int w, h;
};

// The bundle must match this table in both directions, so adding, renaming or dropping a generated
// file means changing a row here too. Row order has no effect, because the names go into a sorted
// set and the picture test takes each row by itself.
const Entry kTable[] = {
    // Roads
    {"Road1.png", Kind::RGB, 320, 960},
    {"Road2.png", Kind::RGB, 320, 960},
    {"Road3.png", Kind::RGB, 320, 960},
    {"Road4.png", Kind::RGB, 320, 960},
    {"6 track mix.png", Kind::RGB, 320, 960},
    {"desert road file3 copy.png", Kind::RGB, 320, 960},
    {"4 track mix.png", Kind::RGB, 320, 960},
    {"4 track1.png", Kind::RGB, 320, 960},
    {"4 track2.png", Kind::RGB, 320, 960},
    // Bridges
    {"bridgeWithShadow.png", Kind::RGBA, 200, 640},
    {"bridge 3 track.png", Kind::RGBA, 320, 120},
    // Cars
    {"enemy (1).png", Kind::RGBA, 16, 32},
    {"enemy (2).png", Kind::RGBA, 16, 32},
    {"enemy (3).png", Kind::RGBA, 16, 32},
    {"enemy (4).png", Kind::RGBA, 16, 32},
    {"enemy (5).png", Kind::RGBA, 16, 32},
    {"enemy (6).png", Kind::RGBA, 16, 32},
    {"enemy (7).png", Kind::RGBA, 16, 32},
    {"enemy (8).png", Kind::RGBA, 16, 32},
    {"enemy (9).png", Kind::RGBA, 16, 32},
    {"enemy (10).png", Kind::RGBA, 16, 32},
    {"enemy (11).png", Kind::RGBA, 18, 36},
    // Power-ups, ring, bullet
    {"bombSmall2.png", Kind::RGBA, 24, 24},
    {"arrow.png", Kind::RGBA, 24, 24},
    {"4.png", Kind::RGBA, 24, 24},
    {"apple.png", Kind::RGBA, 24, 24},
    {"fruit.png", Kind::RGBA, 24, 24},
    {"ringpower4.png", Kind::RGBA, 48, 64},
    {"bullet2.png", Kind::RGBA, 6, 14},
    {"PowersAnime.png", Kind::RGBA, 84, 168},
    {"PowersAnime.plist", Kind::PLIST, 0, 0},
    // Explosion
    {"varnotrek.png", Kind::RGBA, 208, 104},
    {"varnotrek.plist", Kind::PLIST, 0, 0},
    // Head-up display, controls, overlays
    {"pause.png", Kind::RGBA, 32, 32},
    {"leftButton.png", Kind::RGBA, 80, 50},
    {"rightButton.png", Kind::RGBA, 80, 50},
    {"leftshadow.png", Kind::RGBA, 80, 50},
    {"rightshadow.png", Kind::RGBA, 80, 50},
    {"button.png", Kind::RGBA, 320, 480},
    {"tuffy_bold_italic-charmap.png", Kind::RGBA, 192, 96},
    {"black.png", Kind::GA, 320, 480},
    {"black2.png", Kind::RGBA, 320, 480},
    // Particles
    {"Unknown.jpeg", Kind::JPEG, 32, 32},
    {"images-1.jpeg", Kind::JPEG, 32, 32},
    {"fire.png", Kind::RGBA, 32, 32},
    // Screens and buttons
    {"mainscreen2.png", Kind::RGB, 320, 480},
    {"car5.png", Kind::RGB, 320, 480},
    {"play 1.png", Kind::RGBA, 180, 60},
    {"play 2.png", Kind::RGBA, 180, 60},
    {"high core 1.png", Kind::RGBA, 180, 60},
    {"high core 2.png", Kind::RGBA, 180, 60},
    {"instructions 1.png", Kind::RGBA, 180, 60},
    {"instructions 2.png", Kind::RGBA, 180, 60},
    {"stamp.png", Kind::RGBA, 120, 60},
    {"high score.jpg", Kind::JPEG, 320, 480},
    {"instruction.png", Kind::RGB, 320, 480},
    {"back2.PNG", Kind::RGBA, 60, 30},
    {"back1.PNG", Kind::RGBA, 60, 30},
    {"fient1.PNG", Kind::RGBA, 160, 30},
    {"fient2.PNG", Kind::RGBA, 160, 30},
    // Data
    {"newScore.plist", Kind::PLIST, 0, 0},
    // Sounds and music
    {"car racing background music.mp3", Kind::SOUND, 0, 0},
    {"bgmusic.mp3", Kind::SOUND, 0, 0},
    {"Flyby2.mp3", Kind::SOUND, 0, 0},
    {"pickup.caf", Kind::SOUND, 0, 0},
    {"powerReceived.caf", Kind::SOUND, 0, 0},
    {"blast.wav", Kind::SOUND, 0, 0},
    {"shoot.wav", Kind::SOUND, 0, 0},
    {"spark.wav", Kind::SOUND, 0, 0},
    {"footpath.wav", Kind::SOUND, 0, 0},
    // The online client's banners and icons, and its interface files
    {"OFNotificationBackgroundIPhoneTop.png", Kind::RGBA, 320, 50},
    {"OFNotificationBackgroundIPhoneBottom.png", Kind::RGBA, 320, 50},
    {"OFNotificationBackgroundIPadTopLeft.png", Kind::RGBA, 480, 50},
    {"OFNotificationBackgroundIPadTopRight.png", Kind::RGBA, 480, 50},
    {"OFNotificationBackgroundIPadBottomLeft.png", Kind::RGBA, 480, 50},
    {"OFNotificationBackgroundIPadBottomRight.png", Kind::RGBA, 480, 50},
    {"OFNotificationBackground.png", Kind::RGBA, 320, 50},
    {"ZaruZudivStatusIconNotificationFailure.png", Kind::RGBA, 24, 24},
    {"ZaruZudivStatusIconNotificationSuccess.png", Kind::RGBA, 24, 24},
    {"OFProfileIconDefaultSelf.png", Kind::RGBA, 32, 32},
    {"OFUnlockedAchievementIcon.png", Kind::RGBA, 32, 32},
    {"HighScoreNotificationIcon.png", Kind::RGBA, 32, 32},
    {"ZaruZudivLogoNotificationIcon.png", Kind::RGBA, 32, 32},
    {"OFDefaultChallengeIcon.png", Kind::RGBA, 32, 32},
    {"OFRuzezPointsWhite.png", Kind::RGBA, 16, 16},
    {"ORuzezPercentLockWhite.png", Kind::RGBA, 16, 16},
    {"ZaruZudivDashboardNotificationBackground.png", Kind::RGBA, 320, 21},
    {"ZaruZudivNotificationDisclosureArrow.png", Kind::RGBA, 9, 13},
    {"OFTableDisclosureArrow.png", Kind::RGBA, 9, 13},
    {"OFMapButton.png", Kind::RGBA, 30, 30},
    {"OFHighScoreDataButton.png", Kind::RGBA, 28, 28},
    {"ZaruZudivAccountSetupTwitterConnectButton.png", Kind::RGBA, 180, 36},
    {"ZaruZudivAccountSetupFBAuthButton.png", Kind::RGBA, 180, 36},
    {"OFBlankIcon.png", Kind::RGBA, 34, 34},
    // The dashboard framework's badges, bars and segments
    {"OFBadgeLeftRed.png", Kind::RGBA, 12, 27},
    {"OFBadgeRightRed.png", Kind::RGBA, 12, 27},
    {"OFBadgeCenterRed.png", Kind::RGBA, 2, 27},
    {"OFBadgeLeftGreen.png", Kind::RGBA, 12, 27},
    {"OFBadgeRightGreen.png", Kind::RGBA, 12, 27},
    {"OFBadgeCenterGreen.png", Kind::RGBA, 2, 27},
    {"OFNavBar.png", Kind::RGBA, 320, 44},
    {"OFLoadingScreenCenter.png", Kind::RGBA, 120, 56},
    {"OFLoadingScreenEdge.png", Kind::RGBA, 30, 56},
    {"OFPlainTableHeader.png", Kind::RGBA, 23, 45},
    // The achievement list's icons and progress bar
    {"OFUnlockedAchievementIconNotSquare.png", Kind::RGBA, 40, 40},
    {"OFLockedAchievementIcon.png", Kind::RGBA, 40, 40},
    {"OFTableRuzezPoints.png", Kind::RGBA, 16, 16},
    {"OFTableRuzezPointsWin.png", Kind::RGBA, 16, 16},
    {"OFFavoriteStar.png", Kind::RGBA, 10, 10},
    {"OFShoppingCart.png", Kind::RGBA, 32, 28},
    {"OFGameDiscoveryGreyBG.png", Kind::RGBA, 8, 8},
    {"OFGameDiscoveryGreyBGSelected.png", Kind::RGBA, 8, 8},
    {"OFGameDiscoveryDividerTop.png", Kind::RGBA, 8, 1},
    {"OFGameDiscoveryDividerBottom.png", Kind::RGBA, 8, 1},
    {"OFGameDiscoveryIconFrame.png", Kind::RGBA, 44, 40},
    {"OFCustomDisclosure.png", Kind::RGBA, 9, 13},
    {"OFCustomDisclosureIPad.png", Kind::RGBA, 12, 17},
    {"OFNowPlayingBanner.png", Kind::RGBA, 320, 42},
    {"OFButtonStarFilled.png", Kind::RGBA, 80, 80},
    {"OFButtonStarEmpty.png", Kind::RGBA, 80, 80},
    {"OFFavoriteThisGameIconRateOn.png", Kind::RGBA, 100, 100},
    {"OFFavoriteThisGameIconRateOff.png", Kind::RGBA, 100, 100},
    {"OFFanClubIconStar.png", Kind::RGBA, 32, 32},
    {"OFFanClubIconSendInvite.png", Kind::RGBA, 32, 32},
    {"OFFanClubIconDevAnnouncements.png", Kind::RGBA, 32, 32},
    {"OFFanClubIconNewsLetter.png", Kind::RGBA, 32, 32},
    {"OFFanClubIconIdea.png", Kind::RGBA, 32, 32},
    {"OFFanClubIconMoreGames.png", Kind::RGBA, 32, 32},
    {"OFAchievementProgressBackground.png", Kind::RGBA, 24, 10},
    {"OFAchievementProgressBar.png", Kind::RGBA, 24, 10},
    {"OFDefaultApplicationIcon.png", Kind::RGBA, 40, 40},
    // The forum and chat pages' icons and buttons
    {"OFForumTopicSmall.png", Kind::RGBA, 28, 28},
    {"OFIconChat.png", Kind::RGBA, 28, 28},
    {"OFIconChatFull.png", Kind::RGBA, 28, 28},
    {"OFButtonReplyToThread.png", Kind::RGBA, 36, 30},
    {"OFButtonStarFilledSmall.png", Kind::RGBA, 16, 16},
    {"OFButtonStarEmptySmall.png", Kind::RGBA, 16, 16},
    {"OFIconLocked.png", Kind::RGBA, 20, 20},
    {"OFKeyboardUp.png", Kind::RGBA, 36, 33},
    {"OFKeyboardDown.png", Kind::RGBA, 36, 33},
    {"OFCustomBottomViewBackgroundIPad.png", Kind::RGBA, 64, 43},
    // The inbox's icons and the conversation's bubbles
    {"OFConversationBubbleGreen.png", Kind::RGBA, 24, 40},
    {"OFConversationBubbleGrey.png", Kind::RGBA, 24, 40},
    {"OFConversationArrowGreen.png", Kind::RGBA, 9, 14},
    {"OFConversationArrowGrey.png", Kind::RGBA, 9, 14},
    {"OFInboxAcceptInviteIcon.png", Kind::RGBA, 32, 32},
    {"OFInboxIMIcon.png", Kind::RGBA, 32, 32},
    {"OFInboxForumsIcon.png", Kind::RGBA, 32, 32},
    {"OFForumThreadNormalIcon.png", Kind::RGBA, 40, 40},
    {"OFForumThreadLockedIcon.png", Kind::RGBA, 40, 40},
    {"OFPlayerFrameIM.png", Kind::RGBA, 65, 44},
    {"OFButtonArrowUp.png", Kind::RGBA, 24, 24},
    {"OFButtonArrowDown.png", Kind::RGBA, 24, 24},
    {"OFIMActionInlay.png", Kind::RGBA, 40, 50},
    {"OFTabBarOverlappingSegment.png", Kind::RGBA, 64, 33},
    {"OFTabBarOverlappingSegmentActive.png", Kind::RGBA, 64, 33},
    {"OFTabBarOverlappingSegmentIPad.png", Kind::RGBA, 64, 40},
    {"OFTabBarOverlappingSegmentActiveIPad.png", Kind::RGBA, 64, 40},
    {"OFIntroPattern.png", Kind::RGBA, 16, 16},
    {"OFButtonPanelBackgroundPattern.png", Kind::RGBA, 12, 12},
    {"OFProfileBackgroundPattern.png", Kind::RGBA, 8, 8},
    {"OFContentFrameBorder.png", Kind::RGBA, 51, 51},
    {"OFContentFrameBorderRound.png", Kind::RGBA, 51, 51},
    {"OFDashboardShadow.png", Kind::RGBA, 61, 61},
    {"OFPlayerBanner.png", Kind::RGBA, 64, 44},
    {"OFNowPlayingBannerOffline.png", Kind::RGBA, 320, 42},
    {"OFPlayerRuzezPts.png", Kind::RGBA, 2, 4},
    {"OFPlayerFrame.png", Kind::RGBA, 42, 42},
    {"OFPlayerFrameIPad.png", Kind::RGBA, 58, 58},
    {"OFTabBarBackground.png", Kind::RGBA, 320, 49},
    {"OFTabBarActiveItem.png", Kind::RGBA, 80, 49},
    {"OFRoundedRectBorder.png", Kind::RGBA, 21, 21},
    // The ticker strip's bar and close button
    {"OFTickerBar.png", Kind::RGBA, 64, 24},
    {"OFTickerBarIPad.png", Kind::RGBA, 64, 24},
    {"OFTickerClose.png", Kind::RGBA, 29, 24},
    {"OFTickerCloseIPad.png", Kind::RGBA, 29, 24},
    {"ZaruZudivResumeButtonBackground.png", Kind::RGBA, 64, 30},
    // The tabbed dashboard's image tabs and their divider
    {"OFDashboardTabNowPlayingPortrait.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabNowPlayingPortraitHit.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabNowPlayingLandscape.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabNowPlayingLandscapeHit.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabNowPlayingIPad.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabNowPlayingIPadHit.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabMyRuzezPortrait.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabMyRuzezPortraitHit.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabMyRuzezPortraitDisabled.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabMyRuzezLandscape.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabMyRuzezLandscapeHit.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabMyRuzezLandscapeDisabled.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabMyRuzezIPad.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabMyRuzezIPadHit.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabMyRuzezIPadDisabled.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabDiscoveryPortrait.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabDiscoveryPortraitHit.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabDiscoveryPortraitDisabled.png", Kind::RGBA, 106, 36},
    {"OFDashboardTabDiscoveryLandscape.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabDiscoveryLandscapeHit.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabDiscoveryLandscapeDisabled.png", Kind::RGBA, 160, 36},
    {"OFDashboardTabDiscoveryIPad.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabDiscoveryIPadHit.png", Kind::RGBA, 213, 36},
    {"OFDashboardTabDiscoveryIPadDisabled.png", Kind::RGBA, 213, 36},
    {"OFTabBarDivider.png", Kind::RGBA, 2, 36},
    // The table rows' default backgrounds
    {"OFTableCellDefaultBackground.png", Kind::RGBA, 320, 44},
    {"OFTableCellDefaultBackgroundOdd.png", Kind::RGBA, 320, 44},
    {"OFTableCellDefaultBackgroundSelected.png", Kind::RGBA, 320, 44},
    {"OFTableCellDefaultBackgroundOddSelected.png", Kind::RGBA, 320, 44},
    {"OFLeadingCellBackground.png", Kind::RGBA, 320, 44},
    // The dashboard's buttons, frames, badges and marks
    {"OFButtonGreen.png", Kind::RGBA, 80, 37},
    {"OFButtonGreenHit.png", Kind::RGBA, 80, 37},
    {"OFButtonGreenIPad.png", Kind::RGBA, 120, 37},
    {"OFButtonGreenHitIPad.png", Kind::RGBA, 120, 37},
    {"OFButtonRed.png", Kind::RGBA, 80, 37},
    {"OFButtonRedHit.png", Kind::RGBA, 80, 37},
    {"OFButtonRedIPad.png", Kind::RGBA, 120, 37},
    {"OFButtonRedHitIPad.png", Kind::RGBA, 120, 37},
    {"OFButtonGrey.png", Kind::RGBA, 80, 37},
    {"OFButtonSmallGreen.png", Kind::RGBA, 60, 30},
    {"OFButtonSmallGreenHit.png", Kind::RGBA, 60, 30},
    {"OFButtonSmallGrey.png", Kind::RGBA, 60, 30},
    {"OFButtonSmallGreyHit.png", Kind::RGBA, 60, 30},
    {"OFButtonShadowGreen.png", Kind::RGBA, 41, 41},
    {"OFButtonShadowGrey.png", Kind::RGBA, 41, 41},
    {"OFButtonBevel.png", Kind::RGBA, 40, 32},
    {"OFButtonBevelHit.png", Kind::RGBA, 40, 32},
    {"OFGameProfileButtonTop.png", Kind::RGBA, 3, 3},
    {"OFGameProfileButtonTopHit.png", Kind::RGBA, 3, 3},
    {"OFGameProfileButtonMiddle.png", Kind::RGBA, 3, 3},
    {"OFGameProfileButtonMiddleHit.png", Kind::RGBA, 3, 3},
    {"OFGameProfileButtonBottom.png", Kind::RGBA, 3, 3},
    {"OFGameProfileButtonBottomHit.png", Kind::RGBA, 3, 3},
    {"OFProfilePhotoFrame.png", Kind::RGBA, 62, 64},
    {"OFGameCenterProfileFrame.png", Kind::RGBA, 62, 64},
    {"OFProfileIconDefault.png", Kind::RGBA, 32, 32},
    {"OFUnknownProfilePicture.png", Kind::RGBA, 32, 32},
    {"OFProfilePictureFanbaseIcon.png", Kind::RGBA, 14, 14},
    {"OFFriendshipIndicatorFollowedByLocalUser.png", Kind::RGBA, 16, 16},
    {"OFTextViewFrame.png", Kind::RGBA, 15, 15},
    {"OFCheckBox.png", Kind::RGBA, 22, 22},
    {"OFCheckBoxSelected.png", Kind::RGBA, 22, 22},
    {"OFSelectInviteTypeLeaf.png", Kind::RGBA, 36, 36},
    {"OFSelectInviteTypePhone.png", Kind::RGBA, 36, 36},
    {"OFDefaultInviteIcon.png", Kind::RGBA, 64, 64},
    {"OFSelectInviteContactPhoneSmall.png", Kind::RGBA, 14, 14},
    {"OFSelectInviteContactMailSmall.png", Kind::RGBA, 14, 14},
    {"OFChallengeIconNew.png", Kind::RGBA, 26, 26},
    {"OFChallengeIconWon.png", Kind::RGBA, 26, 26},
    {"OFChallengeIconLost.png", Kind::RGBA, 26, 26},
    {"OFChallengeIconTied.png", Kind::RGBA, 26, 26},
    {"OFMultiPeopleChallengeIcon.png", Kind::RGBA, 32, 32},
    {"OFConnectToTwitter.png", Kind::RGBA, 24, 24},
    {"OFConnectedToTwitter.png", Kind::RGBA, 24, 24},
    {"OFConnectToFanbase.png", Kind::RGBA, 24, 24},
    {"OFConnectedToFanbase.png", Kind::RGBA, 24, 24},
    // The pictures the sample records point at (samples/, by their addresses)
    {"samples/icons/game-1.png", Kind::RGBA, 44, 44},
    {"samples/icons/game-2.png", Kind::RGBA, 44, 44},
    {"samples/icons/game-3.png", Kind::RGBA, 44, 44},
    {"samples/icons/game-4.png", Kind::RGBA, 44, 44},
    {"samples/icons/game-5.png", Kind::RGBA, 44, 44},
    {"samples/icons/game-6.png", Kind::RGBA, 44, 44},
    {"samples/icons/game-12.png", Kind::RGBA, 44, 44},
    {"samples/icons/category-201.png", Kind::RGBA, 104, 48},
    {"samples/icons/category-202.png", Kind::RGBA, 104, 48},
    {"samples/icons/category-203.png", Kind::RGBA, 104, 48},
    {"samples/icons/category-204.png", Kind::RGBA, 104, 48},
    {"samples/icons/news-301.png", Kind::RGBA, 40, 40},
    {"samples/icons/news-302.png", Kind::RGBA, 40, 40},
    {"samples/banners/featured-100.png", Kind::RGBA, 320, 42},
    {"samples/banners/featured-401.png", Kind::RGBA, 320, 42},
    {"samples/banners/featured-402.png", Kind::RGBA, 320, 42},
    {"samples/banners/featured-403.png", Kind::RGBA, 320, 42},
};

// An unreadable file comes back as an empty vector rather than an error, so a caller that indexes
// the result has to check its size first, as the picture test does.
std::vector<uint8_t> readBytes(const std::string& path) {
    const std::string bytes = core::readFile(path).value_or("");
    // The copy turns char into uint8_t. Where char is signed, a byte such as 0xFF would read as -1
    // from the string and would not equal 0xFF in the header checks.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// PNG stores its integers with the highest byte first. The bytes 00 00 01 40 give 1 << 8 | 0x40 =
// 320. Each shifted byte is widened to uint32_t beforehand, since a byte of 0x80 or more shifted
// by 24 as a plain int would run into the sign bit. The caller must supply four readable bytes.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Takes a name as written in the table. The tests assert that the returned reference is set before
// they use it, so a picture that fails to load ends the test with a message instead of a null
// access.
core::Ref<gfx::Image> load(const std::string& name) {
    return gfx::Image::imageWithContentsOfFile(kBundle + "/" + name);
}

// Straight RGBA of one pixel, rows from the top.
const uint8_t* at(const gfx::Image& image, int x, int row) {
    // The result points at four consecutive bytes: red, green, blue, then alpha at index 3, which
    // the ink counts below read. No bounds are checked here, so callers keep x and row inside the
    // image.
    return image.pixel(x, row);
}

// The generator's files: the bundle's top-level regular files and those
// under samples/, by their path in the bundle (other folders, such as ui/,
// hold checked-in data copied by the build).
std::set<std::string> generatedFiles(const fs::path& folder) {
    // A sorted set makes the result independent of the order in which the file system lists its
    // entries, so two folders can be compared directly.
    std::set<std::string> names;
    // This loop does not descend, and directories fail the regular-file test, so a subfolder
    // contributes nothing here.
    for (const auto& f : fs::directory_iterator(folder))
        if (f.is_regular_file()) names.insert(f.path().filename().string());
    // Names are made relative to the bundle, not to samples/, giving for example
    // "samples/icons/game-1.png", the form the table uses. The iterator throws if the samples
    // folder does not exist, which fails the calling test.
    for (const auto& f : fs::recursive_directory_iterator(folder / "samples"))
        if (f.is_regular_file()) names.insert(f.path().lexically_relative(folder).string());
    return names;
}

// Comparing whole sets catches both a listed file that was not produced and a stray file that no
// row mentions. Partial output left in the bundle's top level would therefore fail here as well.
TEST(GameAssets, BundleHoldsExactlyTheListedFiles) {
    std::set<std::string> expected;
    for (const Entry& e : kTable) expected.insert(e.name);
    const std::set<std::string> found = generatedFiles(kBundle);
    EXPECT_EQ(found, expected);
}

// Looks at each picture twice: first at the raw header bytes, which show how the file is stored,
// then through the engine's own loader, which shows what the game gets. Neither replaces the
// other, because a loader may hand out the same RGBA pixels for files stored in different ways.
TEST(GameAssets, PicturesHaveTheirSizeColourTypeAndAlpha) {
    for (const Entry& e : kTable) {
        if (e.kind == Kind::PLIST || e.kind == Kind::SOUND) continue;
        // Adds the file name to any failure below. A failed ASSERT leaves the whole test, so later
        // rows go unchecked until the first broken picture is mended.
        SCOPED_TRACE(e.name);
        const std::vector<uint8_t> bytes = readBytes(kBundle + "/" + e.name);
        // 33 bytes are the 8-byte PNG signature plus the complete IHDR chunk: 4 for length, 4 for
        // type, 13 of data and 4 of checksum. Passing this makes the fixed offsets up to 28 below
        // valid. An unreadable file has size 0 and stops here.
        ASSERT_GT(bytes.size(), 33u);
        if (e.kind == Kind::JPEG) {
            // FF D8 is the start-of-image marker that opens a JPEG stream.
            ASSERT_EQ(bytes[0], 0xFF);
            ASSERT_EQ(bytes[1], 0xD8);
            // Baseline frame header: precision, height, width, components.
            static const uint8_t kSof0[2] = {0xFF, 0xC0};
            // The frame header has no fixed offset, because other segments of varying length come
            // before it, so its marker FF C0 is searched for. A progressive JPEG uses FF C2
            // instead and is rejected by the next check.
            auto sof = std::search(bytes.begin(), bytes.end(), std::begin(kSof0), std::end(kSof0));
            ASSERT_NE(sof, bytes.end());
            // Offsets count from the marker: 0-1 marker, 2-3 segment length, 4 bits per sample,
            // 5-6 height, 7-8 width, 9 number of components. Height comes before width, the
            // reverse of PNG. A width of 320 is stored as 01 40, and 1 << 8 | 0x40 gives 320
            // again.
            const uint8_t* p = &*sof;
            EXPECT_EQ(p[4], 8);
            EXPECT_EQ((p[5] << 8) | p[6], e.h);
            EXPECT_EQ((p[7] << 8) | p[8], e.w);
            EXPECT_EQ(p[9], 3);
        } else {
            // After the 8-byte signature and the 4-byte chunk length, bytes 12 to 15 name the
            // first chunk, which PNG requires to be IHDR. Its data starts at 16 with the width,
            // followed by the height at 20.
            ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
            EXPECT_EQ(int(be32(&bytes[16])), e.w);
            EXPECT_EQ(int(be32(&bytes[20])), e.h);
            EXPECT_EQ(bytes[24], 8);  // bit depth
            // PNG colour types: 2 is RGB, 6 is RGB with alpha, 4 is grey with alpha. Other kinds
            // have been handled or skipped by now, so the last branch stands for GA alone; a new
            // PNG kind would need its own case here.
            const int colourType = e.kind == Kind::RGB ? 2 : e.kind == Kind::RGBA ? 6 : 4;
            EXPECT_EQ(bytes[25], colourType);
            EXPECT_EQ(bytes[28], 0);  // not interlaced
        }
        core::Ref<gfx::Image> image = load(e.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), e.w);
        EXPECT_EQ(image->height(), e.h);
        // Works in both directions: an RGB or JPEG picture that reports alpha fails just as an
        // RGBA picture without it does.
        EXPECT_EQ(image->hasAlpha(), e.kind == Kind::RGBA || e.kind == Kind::GA);
        // JPEG rows count as RGB, which agrees with the three components required of their frame
        // header above.
        EXPECT_EQ(image->colorSpace(), e.kind == Kind::GA ? gfx::ColorSpace::Gray : gfx::ColorSpace::RGB);
    }
}

// A frame's place in its texture, in pixels, with y counted downwards from the top row as in at().
struct FrameRect {
    int x, y, w, h;
};

// Reads a format-1 frame list: name → rectangle.
std::map<std::string, FrameRect> frames(const std::string& plist) {
    std::map<std::string, FrameRect> out;
    // A file that is missing or is not a dictionary yields an empty map without a failure of its
    // own. The callers notice: the frame-list test finds no names, and the pick-up test's lookup
    // throws.
    std::optional<core::Value> v = core::readPropertyListFile(kBundle + "/" + plist);
    if (!v || !v->isDictionary()) return out;
    const core::Value* meta = v->find("metadata");
    // Each step is tested before the next one uses it, so a list without metadata or without a
    // format is reported as a failure instead of dereferencing null.
    EXPECT_TRUE(meta && meta->find("format") && meta->find("format")->asInteger() == 1);
    const core::Value* list = v->find("frames");
    if (!list) return out;
    for (const auto& [name, frame] : list->asDictionary()) {
        // Zeroed so that a string that cannot be parsed leaves defined values, which then also
        // fail the size checks in the frame-list test.
        FrameRect r{};
        int sw = 0, sh = 0;
        // sscanf returns how many numbers it converted, so 4 means the whole rectangle was read.
        // frameList writes a 24-pixel frame in column 1, row 0 as "{{30,2},{24,24}}", since 2 +
        // (24 + 4) * 1 = 30, and this reads back as x 30, y 2, w 24, h 24.
        EXPECT_EQ(
            std::sscanf(frame.find("frame")->asString().c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h),
            4);
        EXPECT_EQ(std::sscanf(frame.find("sourceSize")->asString().c_str(), "{%d,%d}", &sw, &sh), 2);
        EXPECT_EQ(frame.find("offset")->asString(), "{0,0}");
        EXPECT_EQ(sw, r.w);  // untrimmed: content size is the frame size
        EXPECT_EQ(sh, r.h);
        out[name.str()] = r;
    }
    return out;
}

// Holds both sprite sheets to the layout rule of frameList: a 2-pixel margin around each frame,
// hence 4 pixels between neighbours. It also checks the drawing itself, with something visible
// inside each frame and nothing outside.
TEST(GameAssets, FrameListsHoldTheirFramesInsideTheTextureApart) {
    struct Sheet {
        const char* plist;
        const char* texture;
        std::vector<std::string> names;
        // Side length in pixels; the frames of both sheets are square.
        int size;
    };
    std::vector<std::string> powers;
    // Six kinds with three frames each make 18 names, from "Hit(1).png" to "Invisible(3).png". At
    // a pitch of 28 pixels they fill the 84 by 168 texture exactly, as 3 columns by 6 rows.
    for (const char* kind : {"Hit", "bullet", "Traffic", "blast", "Nitro", "Invisible"})
        for (int i = 1; i <= 3; ++i) powers.push_back(std::string(kind) + "(" + std::to_string(i) + ").png");
    std::vector<std::string> blasts;
    for (int i = 1; i <= 7; ++i) blasts.push_back("b(" + std::to_string(i) + ").png");
    // The second sheet has a pitch of 48 + 4 = 52, so its 208 by 104 texture offers 4 by 2 cells.
    // Seven are used and the eighth has to stay transparent, which the scan at the end of this
    // loop enforces.
    for (const Sheet& s : {Sheet{"PowersAnime.plist", "PowersAnime.png", powers, 24},
                           Sheet{"varnotrek.plist", "varnotrek.png", blasts, 48}}) {
        SCOPED_TRACE(s.plist);
        const auto list = frames(s.plist);
        std::vector<std::string> names;
        for (const auto& [name, r] : list) names.push_back(name);
        std::vector<std::string> want = s.names;
        // The map hands out its names in byte order, with capitals before small letters, so
        // "Traffic" comes before "blast". The wanted names are sorted the same way, or the
        // comparison would fail on order alone.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want);
        core::Ref<gfx::Image> texture = load(s.texture);
        ASSERT_TRUE(texture);
        for (const auto& [name, r] : list) {
            SCOPED_TRACE(name);
            EXPECT_EQ(r.w, s.size);
            EXPECT_EQ(r.h, s.size);
            // Inside the texture with its 2-px gutter, which holds no ink.
            EXPECT_GE(r.x, 2);
            EXPECT_GE(r.y, 2);
            // The same bound that frameList enforces when it writes the list. The third column of
            // the 24-pixel sheet starts at 58, and 58 + 24 + 2 = 84 just fits the width.
            EXPECT_LE(r.x + r.w + 2, texture->width());
            EXPECT_LE(r.y + r.h + 2, texture->height());
            for (const auto& [other, o] : list) {
                if (other == name) continue;
                // Two frames are far enough apart if one lies at least 4 pixels to the left,
                // right, above or below the other; one direction is enough. Neighbours in a row
                // meet the limit exactly: 2 + 24 + 4 = 30, the next frame's x.
                EXPECT_TRUE(r.x + r.w + 4 <= o.x || o.x + o.w + 4 <= r.x || r.y + r.h + 4 <= o.y ||
                            o.y + o.h + 4 <= r.y)
                    << other;
            }
            // Counts pixels with any alpha at all. A frame that was listed but left blank, or
            // drawn in a different cell, stays at or near 0 and fails.
            int ink = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) ink += at(*texture, x, y)[3] > 0;
            EXPECT_GT(ink, 10);
        }
        // Goes over the whole texture, not just the frame borders, so ink in the margins or in an
        // unused cell is found too. Filtered drawing can read texels just beyond a frame's edge,
        // and any ink there would show as a fringe on the sprite.
        for (int y = 0; y < texture->height(); ++y)
            for (int x = 0; x < texture->width(); ++x) {
                bool inFrame = false;
                for (const auto& [name, r] : list)
                    inFrame |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (!inFrame) {
                    // An ASSERT, so the first stray pixel ends the test instead of producing one
                    // message for each of them.
                    ASSERT_EQ(at(*texture, x, y)[3], 0) << "gutter ink at " << x << "," << y;
                }
            }
    }
}

// Four pick-ups exist both as a separate picture and as the first frame of their animation. The
// two must look alike, or the sprite would visibly change when one replaces the other.
TEST(GameAssets, PickUpBaseImagesMatchTheirFirstFrame) {
    const auto list = frames("PowersAnime.plist");
    core::Ref<gfx::Image> sheet = load("PowersAnime.png");
    ASSERT_TRUE(sheet);
    for (auto [base, frame] :
         {std::pair{"bombSmall2.png", "Hit(1).png"}, std::pair{"arrow.png", "bullet(1).png"},
          std::pair{"4.png", "Traffic(1).png"}, std::pair{"apple.png", "blast(1).png"}}) {
        SCOPED_TRACE(base);
        core::Ref<gfx::Image> image = load(base);
        ASSERT_TRUE(image);
        // The lookup throws if the frame is missing, which GoogleTest reports as a failure of this
        // test. The two size checks that follow keep the pixel loop inside both images.
        const FrameRect r = list.at(frame);
        ASSERT_EQ(image->width(), r.w);
        ASSERT_EQ(image->height(), r.h);
        // Compares all four channels, shifting the sheet's coordinates by the frame's corner.
        // Where the separate picture has some alpha, a channel may differ by up to 2; where it is
        // fully transparent the sheet must match exactly, so a faint pixel in the frame alone is
        // still an error.
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(at(*image, x, y)[k], at(*sheet, r.x + x, r.y + y)[k],
                                at(*image, x, y)[3] ? 2 : 0);
    }
}

// The map is a grid of 12 by 16 pixel cells, 16 across and 6 down, holding the 96 character codes
// from 32 to 127 in order. Ink outside the allowed part of a cell could show up beside a
// neighbouring character.
TEST(GameAssets, CharacterMapHasInkOnlyInsideItsCells) {
    core::Ref<gfx::Image> map = load("tuffy_bold_italic-charmap.png");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->width() / 12, 16);
    ASSERT_EQ(map->height() / 16, 6);
    // Characters that must have a visible glyph. Other codes may be blank or drawn, as long as
    // their ink stays within bounds. Add a character here when some text starts to depend on it.
    const std::string needed = " 0123456789:CEKORScemors";
    for (int code = 32; code < 128; ++code) {
        // Cell corner for a code. 'K' is 75, so its index is 43: column 43 % 16 = 11 gives cx 132,
        // and row 43 / 16 = 2 gives cy 32.
        const int cx = (code - 32) % 16 * 12, cy = (code - 32) / 16 * 16;
        int ink = 0, outside = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x) {
                if (at(*map, cx + x, cy + y)[3] == 0) continue;
                ++ink;
                // Ink may use columns 0 to 10 and rows 1 to 13 of the cell. Column 11 and rows 0,
                // 14 and 15 must be clear, which keeps glyphs apart in both directions.
                if (x > 10 || y < 1 || y > 13) ++outside;
            }
        SCOPED_TRACE(code);
        EXPECT_EQ(outside, 0);
        // Space and code 127, the delete control character, have nothing to show. This branch
        // comes first because the space is also in the needed list and would otherwise be required
        // to have ink.
        if (code == ' ' || code == 127) {
            EXPECT_EQ(ink, 0);
        } else if (needed.find(char(code)) != std::string::npos) {
            EXPECT_GT(ink, 12);
        }
    }
}

// Road seams: the 40-row bands at both ends are uniform row by row, and the
// bands of segments that can follow each other match pixel for pixel.
std::vector<uint8_t> bandRow(const gfx::Image& road, bool top) {
    // Copies the outermost row, four bytes per pixel. That one row can stand for its whole band
    // only because the test below first proves the band's 40 rows identical.
    const int row = top ? 0 : road.height() - 1;
    return std::vector<uint8_t>(road.pixel(0, row), road.pixel(0, row) + road.width() * 4);
}

// Works in two steps that depend on each other: each road's end bands are shown to be uniform,
// then outermost rows are compared between roads that meet. Uniform bands let two segments overlap
// or shift by some rows within the band without a visible seam.
TEST(GameAssets, RoadBandsAreUniformAndMatchTheirNeighbours) {
    const char* roads[] = {"Road1.png",       "Road2.png",       "Road3.png",
                           "Road4.png",       "6 track mix.png", "desert road file3 copy.png",
                           "4 track mix.png", "4 track1.png",    "4 track2.png"};
    std::map<std::string, core::Ref<gfx::Image>> images;
    for (const char* name : roads) {
        SCOPED_TRACE(name);
        core::Ref<gfx::Image> image = load(name);
        ASSERT_TRUE(image);
        for (bool top : {false, true}) {
            const std::vector<uint8_t> first = bandRow(*image, top);
            for (int i = 0; i < 40; ++i) {
                // Counts inwards from the chosen end. For a height of 960 the top band is rows 0
                // to 39 and the bottom band is rows 959 down to 920.
                const int row = top ? i : image->height() - 1 - i;
                ASSERT_EQ(0, std::memcmp(first.data(), image->pixel(0, row), first.size())) << "row " << row;
            }
        }
        // Kept for the pair check. A road that fails to load ends the test earlier, so the map
        // lookups below find an image for each name in the pairs, all of which appear in the list
        // above.
        images[name] = image;
    }
    // (lower segment, upper segment): the lower one's top band is the upper one's bottom band.
    const std::pair<const char*, const char*> pairs[] = {
        {"Road1.png", "Road1.png"},
        {"Road1.png", "Road2.png"},
        {"Road2.png", "Road4.png"},
        {"Road4.png", "Road3.png"},
        {"Road3.png", "Road4.png"},
        {"Road4.png", "6 track mix.png"},
        {"6 track mix.png", "desert road file3 copy.png"},
        {"desert road file3 copy.png", "desert road file3 copy.png"},
        {"desert road file3 copy.png", "4 track mix.png"},
        {"4 track mix.png", "4 track2.png"},
        {"4 track2.png", "4 track1.png"},
        {"4 track1.png", "4 track2.png"},
    };
    // The order within a pair matters: {"Road1.png", "Road2.png"} compares the top of Road1 with
    // the bottom of Road2 and says nothing about the reverse. A road paired with itself can
    // repeat. A new succession of roads in the game needs its pair added above.
    for (auto [lower, upper] : pairs)
        EXPECT_EQ(bandRow(*images[lower], true), bandRow(*images[upper], false)) << lower << " → " << upper;
}

// A colour near one of a set (each channel within 24).
bool near(const uint8_t* p, std::initializer_list<uint32_t> colours) {
    // Alpha is ignored. Each 0xRRGGBB value is split into channels and converted to int, because
    // subtracting unsigned values could wrap instead of going negative. For 0x4A5058 the red part
    // is 74, so reds from 50 to 98 pass if green and blue are close as well.
    for (uint32_t c : colours)
        if (std::abs(p[0] - int(c >> 16 & 0xFF)) <= 24 && std::abs(p[1] - int(c >> 8 & 0xFF)) <= 24 &&
            std::abs(p[2] - int(c & 0xFF)) <= 24)
            return true;
    return false;
}

// Ties the horizontal limits to the artwork: a road redrawn narrower or wider than these columns
// fails here. In each row the limits are symmetric about the middle of the 320-pixel picture, for
// instance 90 + 230 = 320.
TEST(GameAssets, SteeringLimitsLieOnTheRoadWithTheFootpathBeyond) {
    const struct {
        const char* road;
        // Columns in pixels; left is the first one on the road and right is one past the last,
        // hence the - 1 in the checks.
        int left, right;
    } looks[] = {{"Road3.png", 90, 230},
                 {"Road4.png", 90, 230},
                 {"desert road file3 copy.png", 105, 215},
                 {"4 track1.png", 122, 198},
                 {"4 track2.png", 122, 198}};
    // A pixel passes if it is near any one colour of its set. The u suffixes matter: they make
    // auto deduce a list of unsigned values, the type that near() takes.
    const auto surface = {0x4A5058u, 0x3A3F47u, 0x5E646Du, 0xE8E8E0u, 0xF2C230u};
    const auto footpath = {0xB9B4A8u, 0xA88F70u, 0xA7A39Au, 0x7F7B73u};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.road);
        core::Ref<gfx::Image> image = load(l.road);
        ASSERT_TRUE(image);
        // The two outermost rows suffice for the end bands, since the seam test shows that the
        // bands are uniform. The rows between the bands are not examined.
        for (int row : {0, image->height() - 1}) {
            EXPECT_TRUE(near(at(*image, l.left, row), surface));
            EXPECT_TRUE(near(at(*image, l.right - 1, row), surface));
            // Eleven columns out from the last road pixel on either side. For Road3 the road is
            // sampled at columns 90 and 229 and the footpath at 79 and 240.
            EXPECT_TRUE(near(at(*image, l.left - 11, row), footpath));
            EXPECT_TRUE(near(at(*image, l.right - 1 + 11, row), footpath));
        }
    }
}

// Pictures that stand in for one another must not change size, or a button would jump when its
// picture is swapped. The last three pairs link up, so both steering buttons and both of their
// shadows share one size.
TEST(GameAssets, PairedButtonsHaveOneSize) {
    const std::pair<const char*, const char*> pairs[] = {{"play 1.png", "play 2.png"},
                                                         {"high core 1.png", "high core 2.png"},
                                                         {"instructions 1.png", "instructions 2.png"},
                                                         {"back2.PNG", "back1.PNG"},
                                                         {"fient1.PNG", "fient2.PNG"},
                                                         {"leftButton.png", "leftshadow.png"},
                                                         {"rightButton.png", "rightshadow.png"},
                                                         {"leftButton.png", "rightButton.png"}};
    for (auto [a, b] : pairs) {
        core::Ref<gfx::Image> ia = load(a), ib = load(b);
        ASSERT_TRUE(ia && ib) << a;
        EXPECT_EQ(ia->width(), ib->width()) << a;
        EXPECT_EQ(ia->height(), ib->height()) << a;
    }
}

// Pictures their users stretch with a left cap of 0 are scaled across as a
// whole: any side or corner in them would be smeared over the width (the
// long buttons of the own page and the game profile looked stretched with
// dark bars). Each of their rows is one colour.
TEST(GameAssets, PicturesScaledAcrossAreTheSameInEveryColumn) {
    for (const char* name : {"OFButtonBevel.png", "OFButtonBevelHit.png"}) {
        SCOPED_TRACE(name);
        core::Ref<gfx::Image> image = load(name);
        ASSERT_TRUE(image);
        // Each column is compared with column 0, alpha included, so equality carries across the
        // whole row. Rows may differ from each other, which leaves room for shading from top to
        // bottom.
        for (int row = 0; row < image->height(); ++row)
            for (int x = 1; x < image->width(); ++x)
                ASSERT_EQ(0, std::memcmp(image->pixel(0, row), image->pixel(x, row), 4))
                    << "row " << row << ", column " << x;
        // Column 0 speaks for the entire row here, because the loop above has shown the row to be
        // one colour.
        EXPECT_EQ(image->pixel(0, 1)[3], 255) << "the stretched second row is opaque face";
    }
}

// Checks the score table the game starts with: two parallel arrays, where index i of one belongs
// to index i of the other.
TEST(GameAssets, DefaultScoreFileHoldsTheDefaultRows) {
    std::optional<core::Value> v = core::readPropertyListFile(kBundle + "/newScore.plist");
    ASSERT_TRUE(v && v->isDictionary());
    const char* kms[10] = {"20 Kms", "15 Kms", "13 Kms", "12 Kms", "10 Kms",
                           "9 Kms",  "7 Kms",  "6 Kms",  "4 Kms",  "1 Kms"};
    const core::Value::Array& names = v->find("bestName")->asArray();
    const core::Value::Array& distances = v->find("bestKms")->asArray();
    // Both lengths are asserted before the loop, so indexing up to 9 stays within either array.
    ASSERT_EQ(names.size(), 10u);
    ASSERT_EQ(distances.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        // Names count from 1 while the index counts from 0: the first row is "Player1" with "20
        // Kms", the last "Player10" with "1 Kms".
        EXPECT_EQ(names[i].asString(), "Player" + std::to_string(i + 1));
        EXPECT_EQ(distances[i].asString(), kms[i]);
    }
    // Order counts as well as content: bestName has to be the dictionary's first entry.
    EXPECT_EQ(v->asDictionary().entries().front().first, "bestName");
}

TEST(GameAssetsGenerator, TwoRunsWriteTheSameBytes) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("gameassets-" + std::to_string(::getpid()));
    // Runs the generator built beside this test. The quotes keep a path with spaces as one
    // argument. With no --only this is a full run, which fills "b.partial" and renames it to "b"
    // at the end, creating the parent folder on the way.
    const std::string command =
        "'" + core::testing::programBesideThisOne("make_game_assets") + "' '" + (dir / "b").string() + "'";
    // The generator returns 0 only when it has finished; a failed run or a bad argument gives 1 or
    // 2, and then there is no output worth comparing.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::set<std::string> names = generatedFiles(dir / "b");
    EXPECT_EQ(names, generatedFiles(kBundle));
    // The built bundle serves as the other run, so a single fresh run is enough. Anything that
    // varies between runs, such as a time stamp or an unseeded random number, would show up here.
    // The vectors are compared inside EXPECT_TRUE so that a mismatch prints the file's name and
    // not its entire contents.
    for (const std::string& name : names)
        EXPECT_TRUE(readBytes((dir / "b" / name).string()) == readBytes(kBundle + "/" + name)) << name;
    fs::remove_all(dir);
}

// Text that does not fit must raise an error rather than be clipped or shrunk unnoticed. The last
// argument is the width allowed: "OK" fits into 90 pixels, while the longer words at the same size
// do not fit into 60.
TEST(GameAssetsGenerator, WordsWiderThanTheirBoxStopTheGenerator) {
    gameassets::Canvas canvas(100, 40);
    gameassets::TextStyle style{gameassets::Face::Bold, 20};
    EXPECT_NO_THROW(canvas.text("test.png", "OK", style, 50, 20, 90));
    try {
        canvas.text("test.png", "FAR TOO LONG", style, 50, 20, 60);
        // Reached only if nothing was thrown. An exception of a type not derived from
        // GeneratorError passes the handler and is reported by GoogleTest as a failure.
        FAIL() << "no error";
    } catch (const gameassets::GeneratorError& e) {
        // The message has to carry both the picture's name and the offending words, because main
        // prints just this text before it exits with 1, and it must be enough to find the drawing
        // call.
        EXPECT_NE(std::string(e.what()).find("test.png"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("FAR TOO LONG"), std::string::npos);
    }
}

}  // namespace
