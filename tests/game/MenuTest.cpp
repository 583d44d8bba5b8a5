/*
 * Tests the game's Menu touch handling through the engine's test host. An item fires on
 * touch-down, the menu claims that touch ahead of the screen layer and tracks it until it ends,
 * sliding only moves the highlight, and touches that hit no usable item fall through to the
 * screen. Each test builds a screen layer holding a menu of two 40 by 40 items at (100, 100) and
 * (200, 100), whose actions append their names to a shared log.
 */
#include <gtest/gtest.h>

#include "game/shell/Menu.h"
#include "platform/engine/testing.h"

using namespace game;

namespace {

// A plain 40 x 40 item (no images needed) that records its actions.
std::shared_ptr<MenuItemSprite> button(engine::Point at, std::vector<std::string>& log, const std::string& name) {
  auto face = engine::Node::create();
  face->setContentSize(engine::Size(40, 40));
  // The action captures log by reference, so the vector must outlive the item. The fixture's log
  // member is declared before the items, so it is destroyed after them.
  auto item = MenuItemSprite::create(face, nullptr, nullptr, [&log, name](MenuItem*) { log.push_back(name); });
  item->setPosition(at);
  return item;
}

// The screen's own all-touches handling.
class Screen : public engine::Layer {
 public:
  // Counts the touches that reached the screen's own began handler, that is, those the menu did
  // not claim.
  int began = 0;
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) override {
    began += int(touches.size());
  }
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    screen = std::make_shared<Screen>();
    screen->setTouchEnabled(true);
    a = button(engine::Point(100, 100), log, "a");
    b = button(engine::Point(200, 100), log, "b");
    menu = Menu::create({a, b});
    screen->addChild(menu);
    host.runScene(engine::sceneWith(screen));
  }
  engine::TestHost host;
  std::vector<std::string> log;
  std::shared_ptr<Screen> screen;
  std::shared_ptr<MenuItemSprite> a, b;
  std::shared_ptr<Menu> menu;
};

}  // namespace

TEST_F(MenuTest, FiresWhenTheFingerGoesDownAndKeepsTheTouch) {
  host.touchDown(1, engine::Point(100, 100));
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_TRUE(a->isSelected());
  EXPECT_EQ(menu->state(), Menu::State::Tracking);
  EXPECT_EQ(screen->began, 0);  // claimed: the screen never sees it
  // sliding off and lifting elsewhere runs nothing more
  host.touchMove(1, engine::Point(300, 300));
  host.touchUp(1, engine::Point(300, 300));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(a->isSelected());
  // The menu goes back to Waiting when the tracked touch ends, ready to claim the next one.
  EXPECT_EQ(menu->state(), Menu::State::Waiting);
}

TEST_F(MenuTest, SlidingToAnotherButtonHighlightsItWithoutRunningIt) {
  host.touchDown(1, engine::Point(95, 105));
  // The highlight follows the finger from a to b, but only the action from the touch-down has run.
  host.touchMove(1, engine::Point(205, 95));
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  EXPECT_EQ(menu->selectedItem(), b.get());
  host.touchUp(1, engine::Point(205, 95));
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_FALSE(b->isSelected());
}

TEST_F(MenuTest, TouchBesideTheButtonsReachesTheScreen) {
  // (150, 100) lies between the two items, so the menu claims nothing and the screen receives the
  // touch.
  host.touchDown(1, engine::Point(150, 100));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(screen->began, 1);
  EXPECT_EQ(menu->state(), Menu::State::Waiting);
}

TEST_F(MenuTest, ASecondTouchWhileTrackingIsNotClaimed) {
  host.touchDown(1, engine::Point(100, 100));
  // While touch 1 is being tracked, touch 2 on b is left to the screen and b does not fire.
  host.touchDown(2, engine::Point(200, 100));
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_EQ(screen->began, 1);
  host.touchUp(1, engine::Point(100, 100));
  host.touchUp(2, engine::Point(200, 100));
  // Once both touches have ended, a new touch on b is claimed and fires b.
  host.touchDown(3, engine::Point(200, 100));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MenuTest, InvisibleOrDisabledItemsAndHiddenMenusClaimNothing) {
  a->setVisible(false);
  b->setEnabled(false);
  host.tap(engine::Point(100, 100), 1);
  host.tap(engine::Point(200, 100), 2);
  EXPECT_TRUE(log.empty());
  // Both taps fall through to the screen, because a hidden item and a disabled item each claim
  // nothing.
  EXPECT_EQ(screen->began, 2);
  a->setVisible(true);
  b->setEnabled(true);
  screen->setVisible(false);  // an ancestor
  host.tap(engine::Point(100, 100), 3);
  EXPECT_TRUE(log.empty());
  screen->setVisible(true);
  menu->setVisible(false);
  host.tap(engine::Point(200, 100), 4);
  EXPECT_TRUE(log.empty());
}

TEST_F(MenuTest, AMenuBeforeTheScreenAtPriorityMinus128) {
  auto other = std::make_shared<Screen>();
  other->setTouchEnabled(true);
  // This second touch-enabled layer is added after the menu, yet the menu still takes the touch
  // first.
  screen->addChild(other);
  host.touchDown(1, engine::Point(200, 100));
  EXPECT_EQ(log, std::vector<std::string>{"b"});
  EXPECT_EQ(other->began, 0);
}

TEST_F(MenuTest, ItemShowsItsSelectedImage) {
  auto normal = engine::Node::create();
  normal->setContentSize(engine::Size(30, 20));
  auto selected = engine::Node::create();
  auto disabled = engine::Node::create();
  auto item = MenuItemSprite::create(normal, selected, disabled, nullptr);
  // The item's size comes from its normal image, 30 by 20.
  EXPECT_EQ(item->contentSize(), engine::Size(30, 20));
  EXPECT_TRUE(normal->visible());
  EXPECT_FALSE(selected->visible());
  // Selecting the item swaps the normal image for the selected one; disabling it shows the
  // disabled image and hides the normal one.
  item->selected();
  EXPECT_FALSE(normal->visible());
  EXPECT_TRUE(selected->visible());
  item->unselected();
  item->setEnabled(false);
  EXPECT_TRUE(disabled->visible());
  EXPECT_FALSE(normal->visible());
}
