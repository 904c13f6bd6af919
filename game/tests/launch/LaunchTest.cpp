// The game's start-up as the app runs it, headless: the score file made on a
// first launch, the director and its GL view set up, the menu as the first
// scene, and the online client initialised last.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "engine/textures/CCTexture2D.h"
#include "game/Menu.h"
#include "game/Online.h"
#include "game/ScoreFile.h"
#include "game/VarnotrekAppDelegate.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScreenPictures.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gl/Display.h"

namespace {

TEST(Launch, FirstLaunchMakesTheScoreFileAndRunsTheMenuBeforeTheOnlineClient) {
    VT_RUN_ALONE();  // the director's type is chosen once per process
    core::testing::TempDir home;
    const std::string documents = home.file("Documents");  // not made yet
    setenv("VARNOTREK_DOCUMENTS", documents.c_str(), 1);
    core::RunLoop::initMain();
    ASSERT_TRUE(gl::Display::openHeadless());
    core::ManualClock clock(1000);
    game::testing::ScreenPictures pictures;
    game::testing::RecordingOnline online;
    game::testing::RecordingSound sound;
    bool menuBuiltBeforeOnline = false;
    online.onInitialize = [&] { menuBuiltBeforeOnline = game::Menu::splashShown(); };
    core::LogCapture log{"the default rows replace it"};

    core::Ref<game::VarnotrekAppDelegate> delegate(new game::VarnotrekAppDelegate);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());

    // The score file, with the ten default rows.
    EXPECT_TRUE(std::filesystem::exists(documents + "/newScore.plist"));
    EXPECT_EQ(game::readScores(), game::defaultScoreRows());
    EXPECT_TRUE(log.contains("the default rows replace it")) << "the one line on the score file says why";
    EXPECT_FALSE(log.contains("Player10")) << "no line per name";

    // The director: the display link (the system is 3.1 or later), portrait,
    // 1/60 s, the counter on, the view RGB565 without depth, multiple touches.
    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_NE(dynamic_cast<CCDisplayLinkDirector*>(director), nullptr);
    EXPECT_EQ(director->deviceOrientation(), 1);
    EXPECT_DOUBLE_EQ(director->animationInterval(), 1.0 / 60);
    EXPECT_TRUE(director->displayFPS());
    EAGLView* view = director->openGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isMultipleTouchEnabled());
    EXPECT_EQ(view->superview(), delegate->window());
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), CCTexture2DPixelFormat::RGBA8888);

    // The online client last, after the menu was built, with the product's credentials.
    EXPECT_EQ(online.calls(), std::vector<std::string>{"initialize"});
    EXPECT_TRUE(menuBuiltBeforeOnline);
    EXPECT_EQ(online.credentials().key, game::productCredentials().key);
    EXPECT_EQ(online.credentials().displayName, "Varnotrek");
    for (const std::string& line : log.lines()) {  // the secret is never logged
        EXPECT_EQ(line.find(online.credentials().secret), std::string::npos);
        EXPECT_EQ(line.find(online.credentials().key), std::string::npos);
    }

    // The first frame shows the menu's splash.
    clock.advance(1.0 / 60);
    core::RunLoop::main()->runOnce(false);
    ASSERT_NE(director->runningScene(), nullptr);
    EXPECT_GT(view->layer()->presentedFrames(), 0u);

    delegate->applicationWillTerminate();
    EXPECT_EQ(director->runningScene(), nullptr);
    EAGLView::setPointerReceiver(nullptr);
    unsetenv("VARNOTREK_DOCUMENTS");
}

TEST(Launch, TheProductCredentialsComeFromTheSettings) {
    const game::ProductCredentials builtIn = game::productCredentials();
    EXPECT_EQ(builtIn.key.size(), 21u);
    EXPECT_EQ(builtIn.secret.size(), 41u);
    setenv("VARNOTREK_PRODUCT_KEY", "k", 1);
    setenv("VARNOTREK_PRODUCT_SECRET", "s", 1);
    EXPECT_EQ(game::productCredentials().key, "k");
    EXPECT_EQ(game::productCredentials().secret, "s");
    unsetenv("VARNOTREK_PRODUCT_KEY");
    unsetenv("VARNOTREK_PRODUCT_SECRET");
    EXPECT_EQ(game::productCredentials().secret, builtIn.secret);
}

}  // namespace
