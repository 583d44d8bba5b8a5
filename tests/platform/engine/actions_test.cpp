/*
 * Tests node actions stepped by TestHost: interpolated values at fixed fractions, exact landing on
 * targets, and which of two actions wins a shared property. It also covers ordering inside
 * sequences and call functions, repeating that carries time between rounds, and stopping by tag or
 * all at once. Each test enters a node, runs actions on it and steps the host for a count of
 * frames, either of a given length or of the default 1/60 s.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/actions.h"
#include "platform/engine/node.h"
#include "platform/engine/testing.h"

namespace engine {
namespace {

// Every case runs one action of 1.0 s in steps of 0.25 s (exact in binary) and reads one property
// after the first step, at the midpoint and at the end.
struct ActionCase {
  // Passed to SCOPED_TRACE so that a failing row names itself.
  const char* name;
  // Runs before onEnter and sets the node's starting state; it does nothing for rows that start
  // from the defaults.
  std::function<void(Node&)> setup;
  // A factory, so the loop gets a new action every time it reads the row.
  std::function<std::shared_ptr<Action>()> make;
  std::function<float(const Node&)> read;
  // Values expected at 0.25 s, 0.5 s and 1.0 s. The first two are compared within 1e-3 and the end
  // exactly. Worked rows: EaseIn of rate 2 gives 100·t², so 6.25 and 25. EaseOut gives 100·√t, so
  // 50 and 70.71. RotateTo from 350 to 10 turns +20 through 355 and 360, then ends wrapped at 10.
  // FadeIn starts from 0 whatever the opacity was: 255·0.25 rounds to 64.
  float firstStep, midpoint, end;
};

float posX(const Node& n) { return n.position().x; }
float posY(const Node& n) { return n.position().y; }

// Built once on the first call; the function-local static keeps it for the rest of the run.
const std::vector<ActionCase>& actionCases() {
  static const std::vector<ActionCase> cases = {
      {"MoveTo x", [](Node&) {}, [] { return MoveTo::create(1, Point(100, 50)); }, posX, 25, 50, 100},
      {"MoveTo y", [](Node&) {}, [] { return MoveTo::create(1, Point(100, 50)); }, posY, 12.5f, 25, 50},
      {"MoveBy x", [](Node& n) { n.setPosition(10, 10); }, [] { return MoveBy::create(1, Point(-52, 25)); },
       posX, -3, -16, -42},
      {"MoveBy y", [](Node& n) { n.setPosition(10, 10); }, [] { return MoveBy::create(1, Point(-52, 25)); },
       posY, 16.25f, 22.5f, 35},
      {"ScaleTo", [](Node&) {}, [] { return ScaleTo::create(1, 3); }, [](const Node& n) { return n.scale(); },
       1.5f, 2, 3},
      {"ScaleTo y only", [](Node&) {}, [] { return ScaleTo::create(1, 1, 0); },
       [](const Node& n) { return n.scaleY(); }, 0.75f, 0.5f, 0},
      {"ScaleBy", [](Node& n) { n.setScale(2); }, [] { return ScaleBy::create(1, 1.5f); },
       [](const Node& n) { return n.scale(); }, 2.25f, 2.5f, 3},
      {"RotateTo short way", [](Node&) {}, [] { return RotateTo::create(1, -30); },
       [](const Node& n) { return n.rotation(); }, -7.5f, -15, -30},
      {"RotateTo across 360", [](Node& n) { n.setRotation(350); }, [] { return RotateTo::create(1, 10); },
       [](const Node& n) { return n.rotation(); }, 355, 360, 10},
      {"RotateBy", [](Node&) {}, [] { return RotateBy::create(1, 360); },
       [](const Node& n) { return n.rotation(); }, 90, 180, 360},
      {"FadeOut", [](Node&) {}, [] { return FadeOut::create(1); },
       [](const Node& n) { return float(n.opacity()); }, 191, 128, 0},
      {"FadeIn", [](Node& n) { n.setOpacity(200); }, [] { return FadeIn::create(1); },
       [](const Node& n) { return float(n.opacity()); }, 64, 128, 255},
      {"FadeTo", [](Node&) {}, [] { return FadeTo::create(1, 55); },
       [](const Node& n) { return float(n.opacity()); }, 205, 155, 55},
      {"TintTo", [](Node&) {}, [] { return TintTo::create(1, Color3B{0, 100, 255}); },
       [](const Node& n) { return float(n.color().r); }, 191, 128, 0},
      {"TintBy", [](Node& n) { n.setColor(Color3B{100, 100, 100}); }, [] { return TintBy::create(1, -100, 0, 40); },
       [](const Node& n) { return float(n.color().r); }, 75, 50, 0},
      {"JumpBy height", [](Node&) {}, [] { return JumpBy::create(1, Point(100, 0), 40, 1); }, posY, 30, 40, 0},
      {"JumpTo x", [](Node& n) { n.setPosition(20, 0); }, [] { return JumpTo::create(1, Point(100, 0), 40, 2); },
       posX, 40, 60, 100},
      {"DelayTime", [](Node& n) { n.setPosition(7, 7); }, [] { return DelayTime::create(1); }, posX, 7, 7, 7},
      {"EaseIn", [](Node&) {}, [] { return EaseIn(MoveTo::create(1, Point(100, 0)), 2); }, posX, 6.25f, 25, 100},
      {"EaseOut", [](Node&) {}, [] { return EaseOut(MoveTo::create(1, Point(100, 0)), 2); }, posX, 50, 70.710678f,
       100},
      {"Sequence", [](Node&) {},
       [] { return Sequence::create({MoveBy::create(0.5f, Point(10, 0)), MoveBy::create(0.5f, Point(0, 10))}); },
       posY, 0, 0, 10},
      {"Spawn (longest wins the time)", [](Node&) {},
       [] { return Spawn::create({MoveTo::create(1, Point(100, 0)), ScaleTo::create(0.5f, 2)}); },
       [](const Node& n) { return n.scale(); }, 1.5f, 2, 2},
      {"Repeat", [](Node&) {}, [] { return Repeat::create(MoveBy::create(0.5f, Point(10, 0)), 2); }, posX, 5, 10,
       20},
  };
  return cases;
}

TEST(ActionsTest, FirstStepMidpointAndEndTable) {
  TestHost host;
  for (const auto& c : actionCases()) {
    SCOPED_TRACE(c.name);
    auto node = Node::create();
    c.setup(*node);
    node->onEnter();
    node->runAction(c.make());
    // Two arguments mean count and frame length: one frame of 0.25 s.
    host.step(1, 0.25f);
    EXPECT_NEAR(c.read(*node), c.firstStep, 1e-3);
    host.step(1, 0.25f);
    EXPECT_NEAR(c.read(*node), c.midpoint, 1e-3);
    // Two more frames reach 1.0 s; after that the action must have removed itself from the node.
    host.step(2, 0.25f);
    EXPECT_EQ(c.read(*node), c.end);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->onExit();
  }
}

// With the default 1/60-s frames, neither 2.37 s nor 0.2 s is a whole number of frames. 200 frames
// run past both, and exact equality shows that the last step clamps to the target instead of
// piling up rounding.
TEST(ActionsTest, IntervalEndsExactlyOnTargetWithUnevenSteps) {
  TestHost host;
  auto node = Node::create();
  node->setPosition(500, 250);
  node->onEnter();
  const Point end(-23.5f, 250);
  node->runAction(MoveTo::create(2.37f, end));
  node->runAction(RotateBy::create(0.2f, 360));
  host.step(200);
  EXPECT_EQ(node->position(), end);
  EXPECT_EQ(node->rotation(), 360);
  node->onExit();
}

// Both actions write the position each frame in the order they started. At 0.5 s MoveBy sets start
// + delta·t = (0, 20) on the whole point, which overwrites MoveTo's x of 50.
TEST(ActionsTest, LaterPositionActionWinsEachFrame) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  node->runAction(MoveTo::create(1, Point(100, 0)));
  node->runAction(MoveBy::create(1, Point(0, 40)));
  host.step(2, 0.25f);
  EXPECT_EQ(node->position(), Point(0, 20));
  node->onExit();
}

TEST(ActionsTest, SequenceAndCallFunctionOrder) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  std::vector<std::string> log;
  // The call captures a raw pointer to the node, and each entry records the call's name with the
  // node's x at the moment it runs.
  auto note = [&](const char* what) {
    return CallFunc::create([&log, what, n = node.get()] {
      log.push_back(std::string(what) + "@" + std::to_string(int(n->position().x)));
    });
  };
  node->runAction(Sequence::create({note("a"), DelayTime::create(0.5f), note("b"),
                                    MoveBy::create(0.5f, Point(100, 0)), note("c"), note("d")}));
  // The first call runs at once, and the rest of the 0.25 s goes into the delay.
  host.step(1, 0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"a@0"}));
  host.step(1, 0.25f);  // the delay ends: b fires in the same frame and the move starts
  EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@0"}));
  // The move started at 0.5 s, so at 0.75 s it is halfway: 50.
  host.step(1, 0.25f);
  EXPECT_EQ(node->position().x, 50);
  host.step(1, 0.25f);  // the move lands and both calls see the end position in that frame
  EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@0", "c@100", "d@100"}));
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
  node->onExit();
}

// A call that removes its own node ends the sequence, and the call after it never runs.
TEST(ActionsTest, CallFunctionThatStopsOrRemovesEndsTheSequence) {
  TestHost host;
  auto parent = Node::create();
  parent->onEnter();
  auto node = Node::create();
  parent->addChild(node);
  int after = 0;
  std::weak_ptr<Node> weak = node;
  node->runAction(Sequence::create({ScaleBy::create(0.1f, 1.8f), DelayTime::create(0.2f),
                                    CallFunc::create([n = node.get()] { n->removeFromParent(); }),
                                    CallFunc::create([&after] { ++after; })}));
  // Drops the test's reference, leaving the parent as the only owner, so the removal inside the
  // sequence releases the node.
  node.reset();
  host.step(30);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(after, 0);
  parent->onExit();
}

// RepeatForever runs the inner sequence again each round, and its counter shows how many rounds
// have finished.
TEST(ActionsTest, RepeatForeverKeepsTimeAcrossRounds) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  int count = 0;
  auto forever = RepeatForever::create(
      Sequence::create({DelayTime::create(0.3f), CallFunc::create([&count] { ++count; })}));
  forever->setTag(5);
  node->runAction(forever);
  // Ten 0.3-s rounds need 3.0 s; the remaining 0.08 s is not enough for an eleventh.
  host.step(185);  // 3.08 s
  EXPECT_EQ(count, 10);
  // The lookup returns the same shared action that was tagged.
  EXPECT_EQ(node->getActionByTag(5), forever);
  node->stopActionByTag(5);
  host.step(60);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
  node->onExit();
}

// Samples the node's visibility every 0.125 s over two 0.5-s blinks.
TEST(ActionsTest, BlinkForeverAndVisibilityRestored) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  node->runAction(RepeatForever::create(Blink::create(0.5f, 1)));
  std::vector<bool> seen;
  for (int i = 0; i < 8; ++i) {
    host.step(1, 0.125f);
    seen.push_back(node->visible());
  }
  // Hidden in the first half of each 0.5-s blink, shown in the second.
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false, false, true, false}));
  node->stopAllActions();
  // Stopping the blink makes the node visible again, although the last sample saw it hidden.
  EXPECT_TRUE(node->visible());
  node->onExit();
}

TEST(ActionsTest, ActionStartedInsideAFrameFirstStepsInTheNext) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  // The action is started from a timer that fires inside the first frame.
  node->scheduleOnce("start", [&](float) { node->runAction(MoveBy::create(1, Point(60, 0))); }, 0.01f);
  host.step(1, 0.25f);
  // An action started during a frame does not advance in that frame.
  EXPECT_EQ(node->position().x, 0);
  host.step(1, 0.25f);
  // The next 0.25-s frame moves it a quarter of 60.
  EXPECT_EQ(node->position().x, 15);
  node->onExit();
}

TEST(ActionsTest, StopAllActionsAndByTag) {
  TestHost host;
  auto node = Node::create();
  node->onEnter();
  // runAction returns the action it was given, so the tag can be set after starting; b gets its
  // tag before it starts.
  auto a = node->runAction(MoveBy::create(1, Point(10, 0)));
  a->setTag(3);
  auto b = MoveBy::create(1, Point(0, 10));
  b->setTag(3);
  node->runAction(b);
  node->runAction(ScaleTo::create(1, 2));
  // Removes every action with tag 3, both moves here, and leaves the scale action.
  node->stopAllActionsByTag(3);
  EXPECT_EQ(node->numberOfRunningActions(), 1u);
  host.step(1, 0.5f);
  EXPECT_EQ(node->position(), Point(0, 0));
  EXPECT_EQ(node->scale(), 1.5f);
  node->stopAllActions();
  host.step(1, 0.5f);
  // Stopping keeps the value already reached; nothing is put back.
  EXPECT_EQ(node->scale(), 1.5f);
  node->onExit();
}

}  // namespace
}  // namespace engine
