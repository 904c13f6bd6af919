// Draws made while a separate state is in place leave the seeded sequence as
// it was: rand() and random() go on with the numbers they would have given.
#include "platform/core/SeparateRandomState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<int> draws(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(i % 2 ? std::rand() : int(random()));
    return out;
}

TEST(SeparateRandomState, TheCallersSeededSequenceResumesWhereItWas) {
    std::srand(7);
    const std::vector<int> expected = draws(6);

    std::srand(7);
    std::vector<int> seen = draws(2);
    {
        const core::SeparateRandomState keep;
        const std::vector<int> inside = draws(1344);  // as many as the sound server's client draws
        EXPECT_NE(std::vector<int>(inside.begin(), inside.begin() + 4),
                  std::vector<int>(expected.begin() + 2, expected.end()));
    }
    const std::vector<int> after = draws(4);
    seen.insert(seen.end(), after.begin(), after.end());
    EXPECT_EQ(seen, expected);
}

}  // namespace
