// The "newest owner alive" chain (OFNewestAlive): the newest link's owner
// answers, and ending links in any order leaves the newest still alive,
// never one that ended (an older owner may go first).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "online/kernel/smart/OFNewestAlive.h"

namespace {

struct Owner {
    char name;
};

TEST(NewestAlive, TheNewestStillAliveAnswersWhateverTheOrderTheyEndIn) {
    using Chain = OFNewestAlive<Owner>;
    const std::array<std::string, 6> endOrders = {"abc", "acb", "bac", "bca", "cab", "cba"};
    for (const std::string& order : endOrders) {
        SCOPED_TRACE("ended in the order " + order);
        Chain::Head head = nullptr;
        EXPECT_EQ(Chain::newest(head), nullptr) << "an empty chain";
        std::array<Owner, 3> owners{{{'a'}, {'b'}, {'c'}}};
        std::array<std::optional<Chain>, 3> links;
        for (size_t i = 0; i < owners.size(); ++i) {
            links[i].emplace(head, owners[i]);
            ASSERT_EQ(Chain::newest(head), &owners[i]) << "the one just made";
        }
        for (char ended : order) {
            links[size_t(ended - 'a')].reset();
            // The newest is the last made of those not ended yet.
            const Owner* expected = nullptr;
            for (size_t i = 0; i < owners.size(); ++i)
                if (links[i]) expected = &owners[i];
            EXPECT_EQ(Chain::newest(head), expected) << "after " << ended << " ended";
        }
        EXPECT_EQ(head, nullptr) << "all ended: the head is empty again";
    }
}

}  // namespace
