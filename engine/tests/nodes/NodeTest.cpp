// Nodes without drawing: placement and its cached transforms, conversions,
// children in z order, tags, assertions, descriptions, scenes and cameras.
//
// Sections: transforms · nested conversions · dirty flags · defaults · children · assertions ·
//     descriptions and ownership · scenes and cameras
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScene.h"
#include "engine/tests/nodes/NodeProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using gfx::Point;
using nodetest::pointNear;
using nodetest::Recorder;

namespace {

// --- transforms --------------------------------------------------------------

struct TransformCase {
    // googletest finds this overload by argument-dependent lookup and prints the case name when a
    // test fails, instead of a byte dump of the struct.
    friend void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Point anchor;
    gfx::Size size;
    Point position;
    // In degrees, positive clockwise: at 90 the point (1, 0) lands on (0, -1).
    float rotation;
    float scaleX, scaleY;
    // True puts the anchor at position. False puts the corner of the untransformed node there, so
    // the anchor's pixel offset is added back after scaling and rotating.
    bool relative;
    Point local;     // a point of the node
    Point inParent;  // where it lands in the parent, by hand
    gfx::Rect box;   // boundingBox(), by hand
};

// The setters run in the same order for each case, so a case differs from another by its data
// alone.
class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

// The hand-worked points follow one order: subtract the anchor in pixels, scale, rotate, then add
// the position. In ScaleThenRotateThenMove, (10, 5) - (5, 5) = (5, 0); × 2 gives (10, 0);
// clockwise 90 gives (0, -10); + (100, 100) gives (100, 90).
TEST_P(NodeTransform, MapsLocalPointsBoundsAndBack) {
    const TransformCase& c = GetParam();
    Ref<CCNode> n = CCNode::node();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setRotation(c.rotation);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setIsRelativeAnchorPoint(c.relative);

    EXPECT_TRUE(pointNear(n->nodeToParentTransform().apply(c.local), c.inParent));
    // The inverse exists because no case uses a zero scale; a case with one could not map back to
    // its local point.
    EXPECT_TRUE(pointNear(n->parentToNodeTransform().apply(c.inParent), c.local));
    EXPECT_TRUE(pointNear(n->convertToWorldSpace(c.local), c.inParent))
        << "no parent: the parent is the world";
    // The box is axis-aligned in the parent's space and encloses the transformed content
    // rectangle. Turning 100 × 50 clockwise by 90 about its corner swaps the sides, giving x from
    // 0 to 50 and y from -100 to 0.
    const gfx::Rect box = n->boundingBox();
    EXPECT_TRUE(pointNear(box.origin, c.box.origin));
    // The size is packed into points so that the same tolerance check can compare it.
    EXPECT_TRUE(pointNear({box.size.width, box.size.height}, {c.box.size.width, c.box.size.height}));
}

// Non-relative cases add the anchor back: (10, 5) - (5, 5) = (5, 0), clockwise 90 gives (0, -5),
// then + (100, 100) + (5, 5) gives (105, 100). A negative scale flips about the anchor: (0, 0) -
// (10, 5) = (-10, -5), x × -1 gives (10, -5), and + (50, 50) gives (60, 45). The box keeps a
// positive width there, with its origin at the new left edge, 40.
INSTANTIATE_TEST_SUITE_P(Cases, NodeTransform,
                         ::testing::Values(TransformCase{"RelativeAnchorSitsAtPosition",
                                                         {0.5f, 0.5f},
                                                         {100, 50},
                                                         {10, 20},
                                                         0,
                                                         1,
                                                         1,
                                                         true,
                                                         {0, 0},
                                                         {-40, -5},
                                                         gfx::makeRect(-40, -5, 100, 50)},
                                           TransformCase{"NonRelativeCornerSitsAtPosition",
                                                         {0.5f, 0.5f},
                                                         {100, 50},
                                                         {10, 20},
                                                         0,
                                                         1,
                                                         1,
                                                         false,
                                                         {0, 0},
                                                         {10, 20},
                                                         gfx::makeRect(10, 20, 100, 50)},
                                           TransformCase{"PositiveRotationIsClockwise",
                                                         {0, 0},
                                                         {100, 50},
                                                         {0, 0},
                                                         90,
                                                         1,
                                                         1,
                                                         true,
                                                         {1, 0},
                                                         {0, -1},
                                                         gfx::makeRect(0, -100, 50, 100)},
                                           TransformCase{"ScaleAboutTheAnchor",
                                                         {0.5f, 0.5f},
                                                         {10, 10},
                                                         {0, 0},
                                                         0,
                                                         2,
                                                         3,
                                                         true,
                                                         {10, 10},
                                                         {10, 15},
                                                         gfx::makeRect(-10, -15, 20, 30)},
                                           TransformCase{"ScaleThenRotateThenMove",
                                                         {0.5f, 0.5f},
                                                         {10, 10},
                                                         {100, 100},
                                                         90,
                                                         2,
                                                         2,
                                                         true,
                                                         {10, 5},
                                                         {100, 90},
                                                         gfx::makeRect(90, 90, 20, 20)},
                                           TransformCase{"NonRelativeStillPivotsAboutTheAnchor",
                                                         {0.5f, 0.5f},
                                                         {10, 10},
                                                         {100, 100},
                                                         90,
                                                         1,
                                                         1,
                                                         false,
                                                         {10, 5},
                                                         {105, 100},
                                                         gfx::makeRect(100, 100, 10, 10)},
                                           TransformCase{"ThirtyDegrees",
                                                         {0, 0},
                                                         {0, 0},
                                                         {0, 0},
                                                         30,
                                                         1,
                                                         1,
                                                         true,
                                                         {2, 0},
                                                         {1.7320508f, -1},
                                                         gfx::makeRect(0, 0, 0, 0)},
                                           TransformCase{"NegativeScaleMirrors",
                                                         {0.5f, 0.5f},
                                                         {20, 10},
                                                         {50, 50},
                                                         0,
                                                         -1,
                                                         1,
                                                         true,
                                                         {0, 0},
                                                         {60, 45},
                                                         gfx::makeRect(40, 45, 20, 10)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- nested conversions ------------------------------------------------------

// A grandchild under a rotated child of a scaled parent.
class NodeNested : public ::testing::Test {
protected:
    // Each level contributes a different kind of transform: scale and offset from the parent,
    // rotation and offset from the child, anchor and offset from the grandchild. A wrong
    // multiplication order therefore changes the expected results.
    void SetUp() override {
        parent->setPosition({100, 100});
        parent->setScale(2);
        child->setPosition({10, 0});
        child->setRotation(90);
        grandchild->setPosition({5, 0});
        grandchild->setContentSize({4, 2});
        // The anchor is half of the 4 × 2 content size. The AR conversions measure from this
        // point, so (0, 0) there is the same place as (2, 1) in the plain ones.
        grandchild->setAnchorPoint({0.5f, 0.5f});  // (2, 1) in pixels, relative
        parent->addChild(child);
        child->addChild(grandchild);
    }
    // The provider is shared by the whole process. googletest runs TearDown after a failed check
    // too, so a director installed by one test does not reach the next.
    void TearDown() override { engine::DirectorInterface::setProvider(nullptr); }

    // googletest builds a new fixture object for each test, so these nodes start fresh and changes
    // made in one test do not carry over.
    Ref<CCNode> parent = CCNode::node(), child = CCNode::node(), grandchild = CCNode::node();
};

TEST_F(NodeNested, ConvertsThroughEveryAncestor) {
    // (2, 1) − anchor + (5, 0) = (5, 0); clockwise 90 → (0, −5); + (10, 0);
    // × 2 → (20, −10); + (100, 100).
    EXPECT_TRUE(pointNear(grandchild->convertToWorldSpace({2, 1}), {120, 90}));
    EXPECT_TRUE(pointNear(grandchild->convertToWorldSpaceAR({0, 0}), {120, 90}));
    EXPECT_TRUE(pointNear(grandchild->convertToNodeSpace({120, 90}), {2, 1}));
    EXPECT_TRUE(pointNear(grandchild->convertToNodeSpaceAR({120, 90}), {0, 0}));
    // The inverse walk from the world point (100, 100): the parent gives (0, 0); - (10, 0) gives
    // (-10, 0); undoing clockwise 90 gives (0, -10); - (5, 0) gives (-5, -10); adding the anchor
    // (2, 1) gives (-3, -9).
    EXPECT_TRUE(pointNear(grandchild->convertToNodeSpace({100, 100}), {-3, -9}));
    // A round trip with a point off the anchor, so that an error in rotation or scale cannot hide
    // behind a zero offset.
    EXPECT_TRUE(pointNear(
        grandchild->worldToNodeTransform().apply(grandchild->nodeToWorldTransform().apply(Point{7, 3})),
        {7, 3}));
}

TEST_F(NodeNested, FollowsAnAncestorThatMoves) {
    // This first conversion gives the nodes a chance to cache their transforms. Without it the
    // later check could pass even if a moved ancestor were ignored.
    EXPECT_TRUE(pointNear(grandchild->convertToWorldSpace({2, 1}), {120, 90}));
    parent->setPosition({0, 0});
    child->setRotation(0);
    // Now (2, 1) becomes (5, 0) relative to the child, + (10, 0) gives (15, 0), and the parent's ×
    // 2 gives (30, 0). The grandchild itself was not touched, so the result has to come from its
    // ancestors' current state.
    EXPECT_TRUE(pointNear(grandchild->convertToWorldSpace({2, 1}), {30, 0}));
}

// Stands in for a platform touch with the two members the conversions need. The view is an opaque
// pointer that is handed back to locationInView, which ignores it and returns the stored point.
struct FakeTouch {
    Point location;
    const void* view() const { return this; }
    Point locationInView(const void*) const { return location; }
};

TEST_F(NodeNested, WindowAndTouchConversionsGoThroughTheDirector) {
    // The test director's window is 480 high, so y = 390 from the top is y = 90 from the bottom.
    // That makes this touch the world point (120, 90), where the grandchild's anchor lies.
    FakeTouch touch{{120, 390}};  // view coordinates, origin top left
    // With no provider set, the window point falls back to (0, 0), and a touch is treated as the
    // world origin whatever its location.
    EXPECT_TRUE(pointNear(grandchild->convertToWindowSpace({2, 1}), {0, 0})) << "no director";
    EXPECT_TRUE(
        pointNear(grandchild->convertTouchToNodeSpace(&touch), grandchild->convertToNodeSpace({0, 0})));

    // Has to come after the checks without a director, and TearDown takes it out again.
    engine::DirectorInterface::setProvider(&nodetest::TestDirector::provide);
    EXPECT_TRUE(pointNear(grandchild->convertToWindowSpace({2, 1}), {120, 390}));
    EXPECT_TRUE(pointNear(grandchild->convertTouchToNodeSpace(&touch), {2, 1}));
    EXPECT_TRUE(pointNear(grandchild->convertTouchToNodeSpaceAR(&touch), {0, 0}));
}

// --- dirty flags -------------------------------------------------------------

// Which setters mark the cached transforms dirty.
struct DirtyCase {
    friend void PrintTo(const DirtyCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Receives a node that already has the values set at the top of the test, so a "Same" case
    // must repeat exactly those values.
    std::function<void(CCNode*)> change;
    bool dirty;
};

class NodeDirtyFlags : public ::testing::TestWithParam<DirtyCase> {};

// The three flags cover the node's transform, its inverse and the GL form. They are expected to
// change together, since leaving one clean after a change would let a stale matrix be used.
TEST_P(NodeDirtyFlags, MarkAllThreeOrNone) {
    Ref<Recorder> n = Recorder::make("n");
    n->setPosition({3, 4});
    n->setRotation(10);
    n->setScale(2);
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    // Must follow the setters above, which mark the flags themselves; otherwise the cases that
    // expect clean flags would fail.
    n->markClean();
    GetParam().change(n);
    EXPECT_EQ(n->transformDirty(), GetParam().dirty);
    EXPECT_EQ(n->inverseDirty(), GetParam().dirty);
    EXPECT_EQ(n->transformGLDirty(), GetParam().dirty);
}

// Position, rotation, scale and the relative flag mark the node dirty even when the value is
// unchanged. Anchor and content size compare with the current value first and leave the flags
// alone when it is equal. Vertex z and visibility leave these flags alone even when they change.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeDirtyFlags,
    ::testing::Values(DirtyCase{"SamePosition",
                                [](CCNode* n) {
                                    n->setPosition({3, 4});
                                },
                                true},
                      DirtyCase{"SameRotation", [](CCNode* n) { n->setRotation(10); }, true},
                      DirtyCase{"SameScale", [](CCNode* n) { n->setScale(2); }, true},
                      DirtyCase{"SameScaleX", [](CCNode* n) { n->setScaleX(2); }, true},
                      DirtyCase{"SameScaleY", [](CCNode* n) { n->setScaleY(2); }, true},
                      DirtyCase{"SameRelativeAnchor", [](CCNode* n) { n->setIsRelativeAnchorPoint(true); },
                                true},
                      DirtyCase{"SameAnchor",
                                [](CCNode* n) {
                                    n->setAnchorPoint({0.5f, 0.5f});
                                },
                                false},
                      DirtyCase{"NewAnchor",
                                [](CCNode* n) {
                                    // Differs from the starting anchor in y alone, so a comparison
                                    // that looked only at x would miss it.
                                    n->setAnchorPoint({0.5f, 0});
                                },
                                true},
                      DirtyCase{"SameContentSize",
                                [](CCNode* n) {
                                    n->setContentSize({100, 50});
                                },
                                false},
                      DirtyCase{"NewContentSize",
                                [](CCNode* n) {
                                    // Differs from the starting size in height alone, 51 against
                                    // 50.
                                    n->setContentSize({100, 51});
                                },
                                true},
                      DirtyCase{"VertexZ", [](CCNode* n) { n->setVertexZ(4); }, false},
                      DirtyCase{"Visibility", [](CCNode* n) { n->setVisible(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- defaults ----------------------------------------------------------------

TEST(Node, DefaultsOfInit) {
    Ref<CCNode> n = CCNode::node();
    EXPECT_EQ(n->tag(), kCCNodeTagInvalid);
    EXPECT_EQ(n->zOrder(), 0);
    EXPECT_TRUE(n->visible());
    EXPECT_TRUE(n->isRelativeAnchorPoint());
    EXPECT_FALSE(n->isRunning());
    // Reading the single scale is allowed here because both axes start equal; with different axes
    // it asserts.
    EXPECT_FLOAT_EQ(n->scale(), 1.0f);
    // The children array does not exist until a child is added, so callers have to allow for null.
    EXPECT_EQ(n->children(), nullptr);
    EXPECT_EQ(n->parent(), nullptr);
    EXPECT_EQ(n->grid(), nullptr);
    EXPECT_TRUE(n->nodeToParentTransform().isIdentity());
}

// The pixel anchor is the anchor times the content size, updated by either setter: 0.5 × 0 = 0,
// then 0.5 × 100 = 50 and 0.5 × 50 = 25, then 1 × 100 = 100 and 0 × 50 = 0. These products are
// exact in float, so plain equality works.
TEST(Node, AnchorInPixelsFollowsAnchorAndSize) {
    Ref<CCNode> n = CCNode::node();
    n->setAnchorPoint({0.5f, 0.5f});
    EXPECT_EQ(n->anchorPointInPixels(), (Point{0, 0}));
    n->setContentSize({100, 50});
    EXPECT_EQ(n->anchorPointInPixels(), (Point{50, 25}));
    n->setAnchorPoint({1, 0});
    EXPECT_EQ(n->anchorPointInPixels(), (Point{100, 0}));
}

// --- children ----------------------------------------------------------------

std::vector<int32_t> tagsOf(CCNode* parent) {
    // Call this only after a child has been added, because children() is dereferenced without a
    // null check.
    std::vector<int32_t> tags;
    for (CCNode* child : parent->children()->objectsAs<CCNode>()) tags.push_back(child->tag());
    return tags;
}

TEST(NodeChildren, KeptInZOrderThenInsertionOrder) {
    Ref<CCNode> parent = CCNode::node();
    // The tags are index + 1, so tags 2 and 5 have z -1, tags 1 and 3 have z 0, and tag 4 has z 1.
    // Equal z keeps the order of adding, which gives 2, 5, 1, 3, 4.
    const int32_t z[] = {0, -1, 0, 1, -1};
    for (int32_t i = 0; i < 5; ++i) parent->addChild(CCNode::node(), z[i], i + 1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int32_t>{2, 5, 1, 3, 4}));
    EXPECT_EQ(parent->getChildByTag(2)->zOrder(), -1);

    // Moved to an existing z: after the children already there.
    CCNode* moved = parent->getChildByTag(2);
    EXPECT_EQ(moved->retainCount(), 1u) << "only the children array owns it";
    // Tag 2 leaves the front and goes behind tags 1 and 3, which already have z 0, but stays ahead
    // of tag 4 at z 1.
    parent->reorderChild(moved, 0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int32_t>{5, 1, 3, 2, 4}));
    EXPECT_EQ(moved->zOrder(), 0);
    // The array held the sole reference, so the child has to be kept alive while it changes place.
    // A count of 1 afterwards shows that no extra reference was left behind.
    EXPECT_EQ(moved->retainCount(), 1u);
    EXPECT_EQ(moved->parent(), parent.get());
}

TEST(NodeChildren, AddFormsUseTheChildsOwnZAndTag) {
    Ref<CCNode> parent = CCNode::node();
    Ref<CCNode> a = CCNode::node(), b = CCNode::node();
    // Sets z directly on a node that has no parent yet, so there is no array to reorder.
    a->_setZOrder(3);
    a->setTag(7);
    b->setTag(8);
    EXPECT_EQ(parent->addChild(a), parent.get());
    // The z given here replaces the child's own 0, while the tag 8 is kept. At -2 it sorts ahead
    // of a, which was added first with its own z of 3.
    EXPECT_EQ(parent->addChild(b, -2), parent.get());
    EXPECT_EQ(tagsOf(parent), (std::vector<int32_t>{8, 7}));
    EXPECT_EQ(a->zOrder(), 3);
    EXPECT_EQ(a->parent(), parent.get());
    // One reference belongs to the local Ref and one to the children array.
    EXPECT_EQ(a->retainCount(), 2u);
}

TEST(NodeChildren, GetChildByTagFindsTheFirstOrNothing) {
    Ref<CCNode> parent = CCNode::node();
    EXPECT_EQ(parent->getChildByTag(3), nullptr) << "no children yet";
    Ref<CCNode> first = CCNode::node(), second = CCNode::node();
    // Both children share tag 3, but this one has the higher z, so the one added later comes first
    // in the array and is the one found.
    parent->addChild(first, 1, 3);
    parent->addChild(second, 0, 3);
    EXPECT_EQ(parent->getChildByTag(3), second.get()) << "first in array order";
    EXPECT_EQ(parent->getChildByTag(4), nullptr);
}

TEST(NodeChildren, RemovalReleasesAndIgnoresStrangers) {
    Ref<CCNode> parent = CCNode::node(), child = CCNode::node(), stranger = CCNode::node();
    parent->addChild(child, 0, 5);
    // Null, a node that is not a child and an unknown tag are all quiet no-ops, unlike the invalid
    // tag -1, which asserts.
    EXPECT_NO_THROW(parent->removeChild(nullptr, true));
    EXPECT_NO_THROW(parent->removeChild(stranger, true));
    EXPECT_NO_THROW(parent->removeChildByTag(6, true));
    EXPECT_EQ(parent->children()->count(), 1u);
    parent->removeChildByTag(5, false);
    // The array stays in place with a count of 0 after the last removal; it does not go back to
    // null.
    EXPECT_EQ(parent->children()->count(), 0u);
    EXPECT_EQ(child->parent(), nullptr);
    // Only the local Ref is left, so removal released the array's reference even though cleanup
    // was false.
    EXPECT_EQ(child->retainCount(), 1u);
    parent->addChild(child);  // may be added again once removed
    // Removal started from the child's side must drop the parent's reference as well.
    child->removeFromParentAndCleanup(true);
    EXPECT_EQ(child->retainCount(), 1u);
}

// The child outlives its parent through the local Ref, so a parent pointer that was not cleared
// would dangle.
TEST(NodeChildren, ADestroyedParentClearsItsChildrensParent) {
    Ref<Recorder> child = Recorder::make("c");
    {
        Ref<CCNode> parent = CCNode::node();
        parent->addChild(child);
        // Empties the shared event log just before the parent is destroyed, so what is read
        // afterwards comes from the destruction alone.
        nodetest::events().clear();
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->retainCount(), 1u);
    EXPECT_EQ(nodetest::joined(), "") << "no onExit or cleanup from a destructor";
}

// --- assertions --------------------------------------------------------------

struct NodeAssertCase {
    friend void PrintTo(const NodeAssertCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Both nodes are new for each case and start unattached; a case that needs them related has to
    // add the child itself.
    std::function<void(CCNode* parent, CCNode* child)> call;
    const char* message;
};

class NodeAssertions : public ::testing::TestWithParam<NodeAssertCase> {};

TEST_P(NodeAssertions, FailWithTheirMessage) {
    Ref<CCNode> parent = CCNode::node(), child = CCNode::node();
    // The call runs inside the helper, which checks that it asserts with the expected message.
    // Setup steps in a case's lambda therefore must not assert themselves.
    core::testing::expectAssertion([&] { GetParam().call(parent, child); }, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeAssertions,
    ::testing::Values(
        NodeAssertCase{"AddNil", [](CCNode* p, CCNode*) { p->addChild(nullptr); },
                       "Argument must be non-nil"},
        NodeAssertCase{"AddNilWithZ", [](CCNode* p, CCNode*) { p->addChild(nullptr, 1); },
                       "Argument must be non-nil"},
        NodeAssertCase{"AddNilWithZAndTag", [](CCNode* p, CCNode*) { p->addChild(nullptr, 1, 2); },
                       "Argument must be non-nil"},
        NodeAssertCase{"AddTwice",
                       [](CCNode* p, CCNode* c) {
                           p->addChild(c);
                           // The second add goes to a different node, which shows that having any
                           // parent is enough for refusal, not just having this one.
                           CCNode::node()->addChild(c);
                       },
                       "child already added. It can't be added again"},
        NodeAssertCase{"ReorderNil", [](CCNode* p, CCNode*) { p->reorderChild(nullptr, 1); },
                       "Child must be non-nil"},
        // Would have put the node in two children arrays.
        NodeAssertCase{"ReorderAStranger",
                       [](CCNode* p, CCNode* c) {
                           // Gives the parent a children array with another node in it, so the
                           // refusal is about c not being a child rather than about an empty
                           // parent.
                           p->addChild(CCNode::node());
                           p->reorderChild(c, 1);
                       },
                       "Child must be a child of this node"},
        NodeAssertCase{"GetChildByInvalidTag",
                       [](CCNode* p, CCNode*) { p->getChildByTag(kCCNodeTagInvalid); }, "Invalid tag"},
        NodeAssertCase{"RemoveChildByInvalidTag", [](CCNode* p, CCNode*) { p->removeChildByTag(-1, true); },
                       "Invalid tag"},
        NodeAssertCase{"StopActionByInvalidTag", [](CCNode* p, CCNode*) { p->stopActionByTag(-1); },
                       "Invalid tag"},
        NodeAssertCase{"GetActionByInvalidTag", [](CCNode* p, CCNode*) { p->getActionByTag(-1); },
                       "Invalid tag"},
        NodeAssertCase{"RunNilAction", [](CCNode* p, CCNode*) { p->runAction(nullptr); },
                       "Argument must be non-nil"},
        NodeAssertCase{"ScheduleNil", [](CCNode* p, CCNode*) { p->schedule(core::SchedulerSelector()); },
                       "Argument must be non-nil"},
        NodeAssertCase{"ScheduleNegativeInterval",
                       [](CCNode* p, CCNode*) { p->schedule(nodetest::kTick, -0.5f); },
                       "Arguemnt must be positive"},
        NodeAssertCase{"ScaleWhenAxesDiffer",
                       [](CCNode* p, CCNode*) {
                           // Leaves scaleY at its default of 1, so the two axes differ and a
                           // single scale has no answer.
                           p->setScaleX(2);
                           p->scale();
                       },
                       "CCNode#scale. ScaleX != ScaleY. Don't know which one to return"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- descriptions and ownership ----------------------------------------------

TEST(Node, DescriptionNamesClassAddressAndTag) {
    Ref<CCNode> n = CCNode::node();
    n->setTag(42);
    EXPECT_EQ(n->description(), "<CCNode = " + core::addressString(n.get()) + " | Tag = 42>");
    // The scene reports its own class name, and -1 is the invalid tag printed as it is when no tag
    // was set.
    Ref<CCScene> s = CCScene::node();
    EXPECT_EQ(s->description(), "<CCScene = " + core::addressString(s.get()) + " | Tag = -1>");
}

TEST(NodeOwnership, RetainsCameraAndGrid) {
    Ref<nodetest::TestGrid> first = nodetest::TestGrid::make(false), second = nodetest::TestGrid::make(false);
    // A weak reference watches the camera without keeping it alive, so its expiry after the block
    // shows that the node held the last reference.
    core::Weak<CCCamera> camera;
    {
        Ref<CCNode> n = CCNode::node();
        camera = n->camera();
        EXPECT_EQ(n->camera(), camera.lock().get()) << "made once";
        n->setGrid(first);
        EXPECT_EQ(first->retainCount(), 2u);
        // Replacing the grid must release the old one and retain the new one: first drops from 2
        // to 1, and second rises from 1 to 2.
        n->setGrid(second);
        EXPECT_EQ(first->retainCount(), 1u);
        EXPECT_EQ(second->retainCount(), 2u);
    }
    // The node's destruction gave back its reference to the grid, leaving the local one.
    EXPECT_EQ(second->retainCount(), 1u);
    EXPECT_TRUE(camera.expired());
}

// --- scenes and cameras ------------------------------------------------------

TEST(Scene, WithoutADirectorCoversNothing) {
    // Relies on no director provider being installed, which is why tests that set one reset it to
    // null when they finish.
    Ref<CCScene> scene = CCScene::node();
    EXPECT_EQ(scene->contentSize(), gfx::kSizeZero);
    EXPECT_EQ(scene->anchorPointInPixels(), gfx::kPointZero);
    // The anchor is the centre even with no size; only its pixel form is zero, as 0.5 × 0 = 0.
    EXPECT_EQ(scene->anchorPoint(), (Point{0.5f, 0.5f}));
    EXPECT_FALSE(scene->isRelativeAnchorPoint());
    EXPECT_FALSE(scene->isTransition());
}

TEST(Scene, CoversTheWindowAndTurnsAboutItsCentre) {
    // Installed before the scene is created, so that the scene finds a 320 × 480 window to cover.
    engine::DirectorInterface::setProvider(&nodetest::TestDirector::provide);
    Ref<CCScene> scene = CCScene::node();
    EXPECT_EQ(scene->contentSize(), (gfx::Size{320, 480}));
    EXPECT_EQ(scene->anchorPointInPixels(), (Point{160, 240}));
    // The scene is non-relative, so with no rotation or scale its corner stays at the origin
    // although its anchor is the centre.
    EXPECT_TRUE(pointNear(scene->convertToWorldSpace({0, 0}), {0, 0}));
    scene->setRotation(180);
    // (0, 0) - (160, 240) = (-160, -240); half a turn gives (160, 240); adding the anchor back
    // gives (320, 480), the opposite corner.
    EXPECT_TRUE(pointNear(scene->convertToWorldSpace({0, 0}), {320, 480}));
    // Undone first so that the next check measures scale alone.
    scene->setRotation(0);
    scene->setScale(0.5f);
    // (-160, -240) × 0.5 = (-80, -120), and adding the anchor (160, 240) gives (80, 120).
    EXPECT_TRUE(pointNear(scene->convertToWorldSpace({0, 0}), {80, 120}));
    // This test has no fixture to reset the provider for it. A failed EXPECT does not leave the
    // test early, so this line still runs after one.
    engine::DirectorInterface::setProvider(nullptr);
}

TEST(Camera, DefaultsDirtyUntilRestoreAndDescription) {
    Ref<CCCamera> camera = CCCamera::camera();
    float x, y, z;
    // The getters write through the three pointers, which is why x, y and z can start
    // uninitialised.
    camera->eyeX(&x, &y, &z);
    // The default eye sits a tiny distance off the plane instead of at 0, so that it does not
    // coincide with the centre at (0, 0, 0).
    EXPECT_EQ(z, FLT_EPSILON);
    EXPECT_EQ(CCCamera::getZEye(), FLT_EPSILON);
    camera->upX(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 1, 0}));
    // Checked after the reads above, so it also shows that reading the camera does not mark it
    // dirty.
    EXPECT_FALSE(camera->dirty());

    camera->setCenterX(1, 2.5f, -3);
    EXPECT_TRUE(camera->dirty());
    camera->centerX(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2.5f, -3}));
    // The centre is printed with two decimals, so -3 appears as -3.00.
    EXPECT_EQ(camera->description(),
              "<CCCamera = " + core::addressString(camera.get()) + " | center = (1.00,2.50,-3.00)>");

    // Puts the centre back to the origin and clears the dirty flag in one call.
    camera->restore();
    EXPECT_FALSE(camera->dirty());
    camera->centerX(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    camera->setEyeX(0, 0, 5);
    camera->setUpX(1, 0, 0);
    // One check after both setters, so it shows that at least one of them marks the camera, not
    // which one.
    EXPECT_TRUE(camera->dirty());
    // The flag can also be cleared by hand, without going through restore().
    camera->setDirty(false);
    EXPECT_FALSE(camera->dirty());
}

}  // namespace
