// The platform core's process-wide slots (the main bundle, the main run loop,
// the standard user defaults) are never destroyed: a static made before them
// and so destroyed after them at exit can still use them. The test's static
// is made at start-up, before any slot; in a child that has used every slot,
// its destructor asks each again after main() has returned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/TempDir.h"

namespace {

constexpr const char* kSlotsChild = "VT_PROCESS_SLOTS_CHILD";
constexpr int kSlotMissingAtExit = 3;

// Armed in the child only; a slot that does not answer at exit ends the
// process with kSlotMissingAtExit (a destroyed one is reported by the sanitizer).
struct UsesTheCoreSlotsAtExit {
    bool armed = false;
    ~UsesTheCoreSlotsAtExit() {
        if (!armed) return;
        const bool answered = !core::Bundle::mainBundle()->bundlePath().empty() &&
                              core::RunLoop::mainOrNull() != nullptr &&
                              !core::UserDefaults::standard().path().empty();
        if (!answered) std::_Exit(kSlotMissingAtExit);
    }
};
UsesTheCoreSlotsAtExit gUsesTheCoreSlotsAtExit;

TEST(ProcessSlots, AnswerInTheDestructorsOfStaticsAtExit) {
    if (std::getenv(kSlotsChild)) {
        core::RunLoop::initMain();
        EXPECT_FALSE(core::Bundle::mainBundle()->bundlePath().empty());
        core::UserDefaults::standard().setInteger("launches", 1);
        gUsesTheCoreSlotsAtExit.armed = true;
        return;
    }
    core::testing::TempDir config;
    EXPECT_EQ(
        core::testing::runTestInChild("ProcessSlots.AnswerInTheDestructorsOfStaticsAtExit",
                                      {std::string(kSlotsChild) + "=1", "XDG_CONFIG_HOME=" + config.path()}),
        0);
}

}  // namespace
