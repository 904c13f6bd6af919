// Scripts of serialiser calls written through the query-string writer and
// both keyed binary writers, and read back: the hostile scripts the fuzz
// target starts from, and the writers' refusals as the readers see them.
#include <gtest/gtest.h>

#include <string>

#include "online/kernel/testing/SerializerScripts.h"
#include "platform/core/Log.h"

TEST(SerializerRoundTrip, HostileScriptsComeBackAsWritten) {
    for (const auto& [name, bytes] : kernel::testing::hostileSerializerScripts()) {
        SCOPED_TRACE(name);
        // The writers' refusals of what the script holds.
        const core::LogCapture refusals{"left out: ", "has characters the NeXTSTEP set lacks",
                                        "is not UTF-8; sent empty"};
        const auto script =
            kernel::testing::decodeScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(kernel::testing::encodeScript(script), bytes);
        EXPECT_EQ(kernel::testing::roundTripFailure(script), "");
    }
}

TEST(SerializerRoundTrip, ScopesPastTheReadersDepthAreLeftOutByTheWriter) {
    using kernel::testing::ScriptOp;
    using kernel::testing::ScriptStep;
    std::vector<ScriptStep> script;
    for (int i = 0; i < 70; ++i) script.push_back({ScriptOp::Push, "s", {}, 0});
    script.push_back({ScriptOp::Int, "deep", {}, 1});
    for (int i = 0; i < 70; ++i) script.push_back({ScriptOp::Pop, {}, {}, 0});
    script.push_back({ScriptOp::Int, "shallow", {}, 2});
    core::LogCapture log{"nested deeper than the readers accept"};
    EXPECT_EQ(kernel::testing::roundTripFailure(script), "");
    EXPECT_TRUE(log.contains("nested deeper than the readers accept"));
}
