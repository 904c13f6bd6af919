// The device's identifier (made once, kept private, replaced when damaged),
// its orientation notification, and the screen's application frame and size
// class.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"

using gfx::makeRect;

namespace {

// Points the documents folder at `path` for the scope.
class DocumentsAt {
public:
    // The third argument makes setenv overwrite a value that is already there. The destructor
    // removes the variable and does not put an earlier value back, so two of these scopes must not
    // be nested.
    explicit DocumentsAt(const std::string& path) { setenv("VARNOTREK_DOCUMENTS", path.c_str(), 1); }
    ~DocumentsAt() { unsetenv("VARNOTREK_DOCUMENTS"); }
};

// Exactly 40 characters, each a digit or a lower-case a to f; find_first_not_of gives npos when no
// other character occurs.
bool isHexIdentifier(const std::string& id) {
    return id.size() == 40 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The mask drops the file type bits and keeps the permissions. A file that cannot be examined
// gives 0, which cannot pass for the expected 0600.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Stream-buffer iterators skip no white space, so a stray line break in the file would show up in
// the comparison. A missing file reads as an empty string.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(UiDeviceIdentifier, IsMadeOnceKeptPrivateAndReplacedWhenDamaged) {
    core::testing::TempDir dir;
    DocumentsAt documents(dir.path());
    const std::string file = dir.path() + "/" + ui::Device::kIdentifierFileName;
    ui::Device& device = ui::Device::currentDevice();

    const std::string first = device.uniqueIdentifier();
    EXPECT_TRUE(isHexIdentifier(first)) << first;
    EXPECT_EQ(device.uniqueIdentifier(), first);
    EXPECT_EQ(contentsOf(file), first);
    EXPECT_EQ(modeOf(file), 0600u);

    struct Case {
        const char* what;
        std::string contents;
    };
    // Each row breaks the format in its own way: 39 characters, the right length in capitals, 41
    // characters with the line break, and none. Two rows are built from `first`, so trimming the
    // text or reusing a remembered identifier would be caught by the check that the replacement
    // differs.
    const Case cases[] = {
        {"too short", first.substr(0, 39)},
        {"upper case", std::string(40, 'A')},
        {"a line break after it", first + "\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block closes the stream, so the damaged text is on disk before the device
            // reads the file.
            std::ofstream out(file, std::ios::trunc);
            out << c.contents;
        }
        // The mode is loosened on purpose: the 0600 check below then shows that replacing the
        // identifier also makes the file private again.
        chmod(file.c_str(), 0644);
        // Captured anew for each case, so a message from an earlier row cannot satisfy this one.
        core::LogCapture log{"damaged"};
        const std::string replaced = device.uniqueIdentifier();
        EXPECT_TRUE(isHexIdentifier(replaced));
        EXPECT_NE(replaced, first);
        EXPECT_EQ(contentsOf(file), replaced);
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_TRUE(log.contains("damaged"));
    }
}

TEST(UiDeviceIdentifier, LastsForTheRunWhenItCannotBeKept) {
    VT_RUN_ALONE();
    core::testing::TempDir dir;
    const std::string blocker = dir.path() + "/file";
    // The temporary stream closes at the end of the statement, leaving a regular file where the
    // path below needs a folder.
    std::ofstream(blocker) << "x";
    DocumentsAt documents(blocker + "/Documents");  // under a file: nothing can be made there
    core::LogCapture log{"the device identifier cannot be kept"};
    const std::string id = ui::Device::currentDevice().uniqueIdentifier();
    EXPECT_TRUE(isHexIdentifier(id));
    // With nothing on disk to read back, an equal second answer has to come from memory. The
    // single log line below also shows that the second call does not complain again.
    EXPECT_EQ(ui::Device::currentDevice().uniqueIdentifier(), id);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(UiDevice, OrientationChangesArePostedOnce) {
    ui::Device& device = ui::Device::currentDevice();
    int posts = 0;
    // The block holds a reference to the local `posts`, so the observer has to be removed before
    // the test returns.
    core::Ref<core::Object> token = core::NotificationCenter::defaultCenter().addObserverForName(
        ui::kDeviceOrientationDidChangeNotification, nullptr, [&](core::Notification*) { ++posts; });
    // The repeated value posts nothing, so three calls give two posts. The last call also leaves
    // the shared device in portrait for later tests.
    device.setOrientation(ui::Orientation::LandscapeLeft);
    device.setOrientation(ui::Orientation::LandscapeLeft);
    EXPECT_EQ(device.orientation(), ui::Orientation::LandscapeLeft);
    device.setOrientation(ui::Orientation::Portrait);
    EXPECT_EQ(posts, 2);
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(UiScreen, ApplicationFrameLeavesOutTheStatusBar) {
    ui::Application& app = ui::Application::sharedApplication();
    ui::Screen& screen = ui::Screen::mainScreen();
    struct Case {
        bool hidden;
        ui::Orientation orientation;
        gfx::Rect frame;
    };
    // The status bar takes 20 points from the edge it lies on: in portrait 480 - 20 = 460 high
    // from y 20, in LandscapeRight 320 - 20 = 300 wide from x 20.
    const Case cases[] = {
        {false, ui::Orientation::Portrait, makeRect(0, 20, 320, 460)},
        {false, ui::Orientation::LandscapeRight, makeRect(20, 0, 300, 480)},
        {true, ui::Orientation::Portrait, makeRect(0, 0, 320, 480)},
    };
    for (const Case& c : cases) {
        app.setStatusBarHidden(c.hidden);
        app.setStatusBarOrientation(c.orientation);
        EXPECT_EQ(screen.applicationFrame(), c.frame);
    }
    // The application and the screen are shared objects, so the bar and, at the end, the bounds
    // are set back for the tests that follow.
    app.setStatusBarHidden(false);
    app.setStatusBarOrientation(ui::Orientation::Portrait);

    EXPECT_FALSE(screen.isLargeScreen());
    // A width of 768 already counts as large, and half a point less does not.
    screen.setBounds(makeRect(0, 0, 768, 1024));
    EXPECT_TRUE(screen.isLargeScreen());
    screen.setBounds(makeRect(0, 0, 767.5f, 1024));
    EXPECT_FALSE(screen.isLargeScreen());
    screen.setBounds(makeRect(0, 0, 320, 480));
}
