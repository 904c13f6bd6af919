// The parallax node: placement at add time, repositioning on visit only
// when the absolute position changed, records dropped with their children,
// and the refused plain add.
#include "engine/nodes/CCParallaxNode.h"
#include "engine/testing/ParticleTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

using core::testing::expectAssertion;

class ParallaxTest : public particletest::GLTest {};

TEST_F(ParallaxTest, ChildrenFollowTheAbsolutePositionByTheirRatio) {
    core::Ref<CCNode> root = CCNode::node();
    core::Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    root->addChild(parallax.get());
    parallax->setPosition(ccp(10, 20));
    struct Case {
        gfx::Point ratio, offset;
        gfx::Point atAdd;     // offset + ratio × own position (10, 20)
        gfx::Point inParent;  // after visits at absolute position (110, 220): p × ratio − p + offset
    };
    const Case cases[] = {
        {{1, 1}, {5, 6}, {15, 26}, {5, 6}},
        {{0, 0}, {5, 6}, {5, 6}, {-105, -214}},
        {{0.5f, 2}, {0, 0}, {5, 40}, {-55, 220}},
    };
    std::vector<core::Ref<CCNode>> children;
    for (const Case& c : cases) {
        children.push_back(CCNode::node());
        children.back()->setTag(int32_t(children.size()));
        EXPECT_EQ(parallax->addChild(children.back().get(), 1, c.ratio, c.offset), parallax.get());
        EXPECT_EQ(children.back()->position(), c.atAdd);
    }
    root->setPosition(ccp(100, 200));
    EXPECT_EQ(parallax->absolutePosition_(), ccp(110, 220));
    root->visit();
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i]->position(), cases[i].inParent);
        // On screen: p × ratio + offset.
        const gfx::Point screen = children[i]->convertToWorldSpace(gfx::Point{});
        EXPECT_FLOAT_EQ(screen.x, 110 * cases[i].ratio.x + cases[i].offset.x);
        EXPECT_FLOAT_EQ(screen.y, 220 * cases[i].ratio.y + cases[i].offset.y);
        EXPECT_EQ(parallax->getChildByTag(int32_t(i + 1)), children[i].get());
    }
}

TEST_F(ParallaxTest, RepositionsOnlyWhenTheAbsolutePositionChanges) {
    core::Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    core::Ref<CCNode> child = CCNode::node();
    parallax->addChild(child.get(), 0, ccp(0.5f, 0.5f), ccp(0, 0));
    parallax->visit();  // (0, 0) differs from the starting (-100, -100)
    EXPECT_EQ(child->position(), ccp(0, 0));
    child->setPosition(ccp(7, 7));
    parallax->visit();
    EXPECT_EQ(child->position(), ccp(7, 7));  // not moved: left alone
    parallax->setPosition(ccp(20, 40));
    parallax->visit();
    EXPECT_EQ(child->position(), ccp(-10, -20));

    // At exactly (-100, -100) the first visit does not reposition.
    core::Ref<CCParallaxNode> quirk = CCParallaxNode::node();
    quirk->setPosition(ccp(-100, -100));
    core::Ref<CCNode> other = CCNode::node();
    quirk->addChild(other.get(), 0, ccp(0, 0), ccp(3, 3));
    quirk->visit();
    EXPECT_EQ(other->position(), ccp(3, 3));
}

TEST_F(ParallaxTest, RemovingChildrenDropsTheirRecords) {
    core::Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    core::Ref<CCNode> a = CCNode::node(), b = CCNode::node(), c = CCNode::node();
    for (CCNode* n : {a.get(), b.get(), c.get()}) parallax->addChild(n, 0, ccp(1, 1), ccp(0, 0));
    parallax->removeChild(b.get(), true);
    ASSERT_EQ(parallax->parallaxArray().size(), 2u);
    EXPECT_EQ(parallax->parallaxArray()[0]->child(), a.get());
    EXPECT_EQ(parallax->parallaxArray()[1]->child(), c.get());
    EXPECT_EQ(b->parent(), nullptr);

    // A plain child has no record and is still removed.
    core::Ref<CCNode> plain = CCNode::node();
    parallax->CCNode::addChild(plain.get(), 0, 0);
    parallax->removeChild(plain.get(), true);
    EXPECT_EQ(plain->parent(), nullptr);
    EXPECT_EQ(parallax->parallaxArray().size(), 2u);

    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(parallax->parallaxArray().empty());
    EXPECT_EQ(parallax->children()->count(), 0u);
    parallax->setPosition(ccp(5, 5));
    parallax->visit();  // no record left pointing at a removed child
}

TEST_F(ParallaxTest, PlainAddAndNullChildAreRefused) {
    core::Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    core::Ref<CCNode> child = CCNode::node();
    expectAssertion([&] { parallax->addChild(child.get(), 0, 1); },
                    "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    expectAssertion([&] { parallax->addChild(child.get()); },
                    "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    expectAssertion([&] { parallax->addChild(nullptr, 0, ccp(1, 1), ccp(0, 0)); },
                    "Argument must be non-nil");
    EXPECT_TRUE(parallax->parallaxArray().empty());
    EXPECT_EQ(child->parent(), nullptr);

    // A child that belongs elsewhere is refused and leaves no record behind
    // (one that a later visit would follow to a node it does not hold).
    core::Ref<CCNode> elsewhere = CCNode::node();
    elsewhere->addChild(child.get());
    expectAssertion([&] { parallax->addChild(child.get(), 0, ccp(1, 1), ccp(0, 0)); },
                    "child already added. It can't be added again");
    EXPECT_TRUE(parallax->parallaxArray().empty());
}

}  // namespace
