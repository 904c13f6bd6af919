#pragma once
// A fixture for tests that use nodes, actions, caches or the touch dispatcher
// without a director: it installs the engine's services first
// (engine::installEngineServices()), as making the director would.
#include <gtest/gtest.h>

#include "engine/director/EngineServices.h"

namespace enginetest {

class EngineServicesTest : public ::testing::Test {
protected:
    void SetUp() override { engine::installEngineServices(); }
};

}  // namespace enginetest
