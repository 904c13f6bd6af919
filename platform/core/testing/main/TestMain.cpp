// The test suites' main. Each test process gets a home folder of its own
// (OwnHome.h), removed when it ends. Every test is held to the lines it logs
// (core::testing::checkTheLogOfEveryTest).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/OwnHome.h"

int main(int argc, char** argv) {
    const core::testing::OwnHome home;
    testing::InitGoogleMock(&argc, argv);
    core::testing::checkTheLogOfEveryTest();
    return RUN_ALL_TESTS();
}
