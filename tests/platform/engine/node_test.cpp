/*
 * Tests the node tree and its scheduler. Children are ordered by z and then by arrival, and lookup
 * by tag and removal done twice are checked. It covers conversion between node and world space
 * with anchor, scale and rotation, and placing by the corner when the anchor is ignored. Timers
 * are keyed by name, can be unscheduled inside callbacks, repeat at intervals or fire once, pause
 * with their node, and stop when the node is removed.
 */
#include "platform/engine/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/actions.h"
#include "platform/engine/testing.h"

namespace engine {
namespace {

TEST(NodeTest, ChildrenInZThenArrivalOrder) {
  auto root = Node::create();
  auto a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
  root->addChild(a, 1);
  root->addChild(b, 0);
  root->addChild(c, 1);
  root->addChild(d, -1);
  std::vector<Node*> order;
  for (auto& child : root->children()) order.push_back(child.get());
  // z −1 comes first, then 0, then the two of z 1 in the order they arrived (a before c).
  EXPECT_EQ(order, (std::vector<Node*>{d.get(), b.get(), a.get(), c.get()}));
  // Reordering to the same z counts as a new arrival, so a moves behind c.
  root->reorderChild(a.get(), 1);  // goes after c
  EXPECT_EQ(root->children().back(), a);
}

TEST(NodeTest, TagLookupAndRemovalTwiceIsHarmless) {
  auto root = Node::create();
  auto a = Node::create();
  root->addChild(a, 0, 7);
  EXPECT_EQ(root->getChildByTag(7), a);
  EXPECT_EQ(root->getChildByTag(8), nullptr);
  root->removeChildByTag(7);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(root->childrenCount(), 0u);
  // The child is already detached, so each of these three removals does nothing.
  a->removeFromParent();
  root->removeChild(a);
  root->removeChildByTag(7);
  EXPECT_EQ(root->childrenCount(), 0u);
}

TEST(NodeTest, TransformsAndSpaceConversion) {
  auto parent = Node::create();
  parent->setPosition(100, 50);
  auto child = Node::create();
  child->setContentSize(Size(40, 20));
  child->setAnchorPoint(Point(0.5f, 0.5f));
  child->setPosition(10, 10);
  parent->addChild(child);
  // The child's centre sits at its position.
  Point centre = child->convertToWorldSpace(Point(20, 10));
  EXPECT_FLOAT_EQ(centre.x, 110);
  EXPECT_FLOAT_EQ(centre.y, 60);
  // In the parent's space: the position minus the anchor offset, 10 − 20 = −10 and 10 − 10 = 0.
  EXPECT_EQ(child->boundingBox(), Rect(-10, 0, 40, 20));
  // Scale and a clockwise quarter turn about the centre.
  child->setScale(2);
  child->setRotation(90);
  // 20 right of centre, scaled by 2, is 40. The clockwise quarter turn points it down, so y = 60 −
  // 40 = 20 while x stays 110.
  Point rightEdge = child->convertToWorldSpace(Point(40, 10));  // 20 right of centre, unscaled
  EXPECT_NEAR(rightEdge.x, 110, 1e-4);
  EXPECT_NEAR(rightEdge.y, 60 - 40, 1e-4);
  Point back = child->convertToNodeSpace(rightEdge);
  EXPECT_NEAR(back.x, 40, 1e-4);
  EXPECT_NEAR(back.y, 10, 1e-4);
  // A change of the parent reaches the cached world transform of the child.
  parent->setPosition(0, 0);
  // With the parent at the origin, the centre's x becomes the child's own 10.
  EXPECT_NEAR(child->convertToWorldSpace(Point(20, 10)).x, 10, 1e-4);
}

TEST(NodeTest, IgnoringAnchorPlacesTheCorner) {
  auto layer = Node::create();
  layer->setContentSize(Size(480, 320));
  layer->setAnchorPoint(Point(0.5f, 0.5f));
  layer->setIgnoreAnchorPointForPosition(true);
  // With the anchor ignored, the position places the bottom-left corner.
  EXPECT_EQ(layer->convertToWorldSpace(Point(0, 0)), Point(0, 0));
  layer->setScale(0.5f);  // pivot stays the centre
  Point corner = layer->convertToWorldSpace(Point(0, 0));
  // Scaling by 0.5 about the centre (240, 160) moves the corner to 240 − 120 and 160 − 80.
  EXPECT_FLOAT_EQ(corner.x, 120);
  EXPECT_FLOAT_EQ(corner.y, 80);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Timers are keyed by name: scheduling a key again replaces the callback but keeps the timer's
// place in the order.
TEST(TimerTest, SameKeyTwiceIsOneTimerAndOrderIsSchedulingOrder) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  std::vector<std::string> log;
  node->schedule("b", [&](float) { log.push_back("b"); });
  node->schedule("a", [&](float) { log.push_back("a"); });
  node->schedule("b", [&](float) { log.push_back("b2"); });  // same timer: only replaced
  host.step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b2", "a", "b2", "a"}));
  node->onExit();
}

TEST(TimerTest, UnscheduleFromInsideAndWhenNotRunning) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  node->unschedule("never");  // nothing happens
  int self = 0, other = 0;
  node->schedule("self", [&](float) {
    ++self;
    // A callback may unschedule itself and a timer due later in the same frame; here "other" never
    // runs.
    node->unschedule("self");
    node->unschedule("other");
  });
  node->schedule("other", [&](float) { ++other; });
  host.step(5);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(node->isScheduled("self"));
  node->onExit();
}

TEST(TimerTest, IntervalsOnceAndRescheduleInsideOwnCall) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  std::vector<float> calls;
  // Every 0.5 s over 2 s gives 4 calls, and dt is the time since the last call.
  node->schedule("tick", [&](float dt) { calls.push_back(dt); }, 0.5f);
  int once = 0;
  node->scheduleOnce("once", [&](float) {
    ++once;
    // Scheduling the same key inside its own call sets a new one-shot 1 s later, which fires
    // within the 2 s.
    if (once == 1) node->scheduleOnce("once", [&](float) { ++once; }, 1.0f);
  }, 1.0f);
  host.step(120);  // 2 s
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_NEAR(calls[0], 0.5f, 1e-4);
  EXPECT_EQ(once, 2);
  node->onExit();
}

TEST(TimerTest, PausedTargetStandsStillAndNodesOutsideTheSceneDoNotRun) {
  TestHost host;
  auto node = Node::create();  // never entered: paused
  int calls = 0;
  node->schedule("t", [&](float) { ++calls; });
  node->runAction(MoveBy::create(1, Point(10, 0)));
  // A node that has not entered is paused, so for 10 frames neither timers nor actions run.
  host.step(10);
  EXPECT_EQ(calls, 0);
  node->onEnter();
  host.step(1, 0.5f);
  EXPECT_EQ(calls, 1);
  // Half of the 1-s move.
  EXPECT_EQ(node->position().x, 5);
  node->pauseSchedulerAndActions();
  host.step(10, 0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(node->position().x, 5);
  node->resumeSchedulerAndActions();
  host.step(1, 0.5f);
  EXPECT_EQ(calls, 2);
  // After resume the move carries on from 5 and finishes at 10.
  EXPECT_EQ(node->position().x, 10);
  node->onExit();
}

TEST(TimerTest, RemovingWithCleanupStopsTimersAndActions) {
  TestHost host;
  auto root = Node::create();
  root->onEnter();
  auto child = Node::create();
  root->addChild(child);
  EXPECT_TRUE(child->isRunning());
  int calls = 0;
  child->schedule("t", [&](float) { ++calls; });
  child->runAction(MoveBy::create(1, Point(10, 0)));
  // Removal stops the child's timers and actions and takes it out of the running tree.
  root->removeChild(child);
  EXPECT_FALSE(child->isRunning());
  EXPECT_FALSE(child->isScheduled("t"));
  EXPECT_EQ(child->numberOfRunningActions(), 0u);
  root->onExit();
}

}  // namespace
}  // namespace engine
