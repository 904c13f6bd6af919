// The resume button view: it takes its picture's size with the picture
// placed by the orientation, and a touch that ends on it performs the
// action once (a touch that ends elsewhere, or a gone target, nothing).
#include <gtest/gtest.h>

#include "online/dashboard/dashboard/OFResumeView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

class ResumeTarget : public core::Object {
public:
    void resume() { ++resumed; }
    int resumed = 0;
};

class ResumeView : public ::testing::Test {
protected:
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        target = core::Ref<ResumeTarget>(new ResumeTarget);
    }
    void TearDown() override { core::Bundle::setMainBundle(nullptr); }
    core::Ref<OFResumeView> shownResume() {
        core::Ref<OFResumeView> view =
            OFResumeView::viewWithAction(CORE_SELECTOR(ResumeTarget, resume), target.get());
        view->setFrame(gfx::makeRect(100, 200, view->frame().size.width, view->frame().size.height));
        window->addSubview(view.get());
        ui.frame();
        return view;
    }

    OFControllerLoader::Settings loaderSettings;  // the loader's for the test
    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
    core::Ref<ResumeTarget> target;
};

TEST_F(ResumeView, ItTakesItsPicturesSizeWithThePicturePlacedByTheOrientation) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        OFControllerLoader::setDeviceQuery([landscape] {
            return OFControllerLoader::Device{false, landscape};
        });
        core::Ref<OFResumeView> view =
            OFResumeView::viewWithAction(CORE_SELECTOR(ResumeTarget, resume), target.get());
        ASSERT_NE(view->backgroundView()->image(), nullptr) << "the picture is in the bundle";
        EXPECT_EQ(view->frame().size, (gfx::Size{64, 30}));
        EXPECT_EQ(view->backgroundView()->frame(), gfx::makeRect(5, (landscape ? 39 : 44) - 30, 64, 30));
    }
}

TEST_F(ResumeView, ATouchEndingOnItPerformsTheActionOnce) {
    core::Ref<OFResumeView> view = shownResume();
    ui.tap(view.get());
    EXPECT_EQ(target->resumed, 1);

    // Pressed on it, let go elsewhere: nothing.
    ui.press(gfx::Point{110, 210});
    ui.move(gfx::Point{250, 400});
    ui.release(gfx::Point{250, 400});
    ui.frame();
    EXPECT_EQ(target->resumed, 1);

    core::Weak<ResumeTarget> gone(target.get());
    target = nullptr;
    ASSERT_EQ(gone.lock(), nullptr);
    ui.tap(view.get());  // the target went: nothing is called
}

}  // namespace
