/*
 * Tests view animations under the shared UI fixture, whose advance() moves the clock the
 * animations run on. A change made inside an animation sets the view's model value at once.
 * Meanwhile the presentation values travel from the old value to the new one over the duration,
 * easing in and out. Completion and stop callbacks report whether the animation ran to its end.
 * Both the block form and the begin/commit form are covered, with delays, zero durations, a later
 * animation taking over a property, and animations turned off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_support.h"

using namespace ui;

namespace {

using AnimationTest = UiTest;

TEST_F(AnimationTest, ValuesChangeAtOnceAndShowMovingUntilTheEnd) {
  auto v = View::create(Rect(0, 0, 100, 100));
  bool done = false, finished = false;
  View::animateWithDuration(
      1.0, [&] { v->setFrame(Rect(200, 0, 100, 100)); v->setAlpha(0); },
      [&](bool f) { done = true; finished = f; });
  EXPECT_EQ(v->frame().origin.x, 200);  // the program sees the end value at once
  EXPECT_TRUE(v->isAnimating());
  // The presentation still shows the start: the 0..100 frame's centre is 50, and the end frame at
  // x 200 has its centre at 250.
  EXPECT_NEAR(v->presentationCenter().x, 50, 0.01);
  advance(0.5);
  EXPECT_NEAR(v->presentationCenter().x, 150, 0.01);  // half way (ease in and out is symmetric)
  EXPECT_NEAR(v->presentationAlpha(), 0.5, 0.01);
  EXPECT_FALSE(done);
  advance(0.5);
  EXPECT_TRUE(done);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(v->isAnimating());
  EXPECT_NEAR(v->presentationCenter().x, 250, 0.01);
}

TEST_F(AnimationTest, CompletionsRunInOrderOfTheirEnds) {
  auto a = View::create(Rect(0, 0, 10, 10)), b = View::create(Rect(0, 0, 10, 10));
  std::vector<std::string> order;
  // The changes between beginAnimations and commitAnimations form one animation under an id, which
  // the start and stop callbacks receive.
  View::beginAnimations("long");
  View::setAnimationDuration(1.0);
  View::setAnimationWillStart([&](const std::string& id) { order.push_back("start " + id); });
  View::setAnimationDidStop([&](const std::string& id, bool) { order.push_back("stop " + id); });
  a->setCenter(Point(100, 0));
  View::commitAnimations();
  EXPECT_EQ(order, std::vector<std::string>{"start long"});  // a movement starts as it is committed
  View::beginAnimations("delayed");
  View::setAnimationDuration(0.25);
  View::setAnimationDelay(0.25);
  View::setAnimationWillStart([&](const std::string& id) { order.push_back("start " + id); });
  View::setAnimationDidStop([&](const std::string& id, bool) { order.push_back("stop " + id); });
  b->setAlpha(0.5);
  View::commitAnimations();
  // This ends at 0.5, as the delayed one does (a 0.25 delay plus 0.25), and it reports after that
  // one because it was committed later.
  View::animateWithDuration(0.5, [&] { b->setCenter(Point(50, 50)); }, [&](bool) { order.push_back("stop same-end"); });
  View::animateWithDuration(0, [&] { b->setTag(3); }, [&](bool) { order.push_back("stop nothing"); });
  EXPECT_EQ(order.size(), 1u);  // even an empty animation ends on a later turn
  // The zero-length animation stops on the first step and the delayed one starts at 0.25. The two
  // ending at 0.5 stop in commit order, and the long one stops at 1.0.
  for (int i = 0; i < 8; ++i) advance(0.125);  // steps the clock can add exactly
  EXPECT_EQ(order, (std::vector<std::string>{"start long", "stop nothing", "start delayed", "stop delayed",
                                             "stop same-end", "stop long"}));
}

TEST_F(AnimationTest, ALaterAnimationTakesOverAndTheEarlierOneIsNotFinished) {
  auto v = View::create(Rect(0, 0, 10, 10));
  std::vector<std::pair<int, bool>> ends;
  View::animateWithDuration(1, [&] { v->setCenter(Point(100, 5)); }, [&](bool f) { ends.emplace_back(1, f); });
  advance(0.5);
  View::beginAnimations();
  View::setAnimationBeginsFromCurrentState(true);
  View::setAnimationDuration(1);
  View::setAnimationDidStop([&](const std::string&, bool f) { ends.emplace_back(2, f); });
  // Half way through the first movement, from centre x 5 to 100, the view shows (5 + 100) / 2 =
  // 52.5. Because it begins from the current state, the new movement to 0 starts there.
  v->setCenter(Point(0, 5));
  View::commitAnimations();
  EXPECT_NEAR(v->presentationCenter().x, 52.5, 0.01);  // from where it showed
  advance(0.5);
  advance(0.5);
  // The animation that was taken over reports false, and the one that took over and ran out
  // reports true.
  EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
  // Outside an animation a change shows at once.
  View::animateWithDuration(1, [&] { v->setAlpha(0); });
  // Setting the value directly after the block leaves no animation running.
  v->setAlpha(1);
  EXPECT_FALSE(v->isAnimating());
  // With animations off, the block's changes apply at once. The setting is global, so it is turned
  // back on before the test ends.
  View::setAnimationsEnabled(false);
  View::animateWithDuration(1, [&] { v->setAlpha(0.25f); });
  EXPECT_FALSE(v->isAnimating());
  View::setAnimationsEnabled(true);
}

}  // namespace
