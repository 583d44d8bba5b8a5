// The navigation controller: its stack, the order in which controllers and the delegate hear of a
// change, its bars, and the view-controller parts it relies on (navigation item, toolbar items,
// editing, a view replaced while shown, views let go on a memory warning).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notifications.h"
#include "platform/engine/renderer.h"
#include "platform/host/host.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

using NavigationTest = UiTest;
using Log = std::vector<std::string>;

// Logs each load, unload and appearance call with its name into a Log shared by all screens, so
// their order across controllers can be compared. The name is also the title the delegate log and
// titles() print.
struct Screen : ViewController {
  Log* log;
  std::string name;
  Screen(Log* l, std::string n) : log(l), name(std::move(n)) { setTitle(name); }
  void viewDidLoad() override { log->push_back(name + " loaded"); }
  void viewDidUnload() override { log->push_back(name + " unloaded"); }
  void viewWillAppear(bool) override { log->push_back(name + " will-appear"); }
  void viewDidAppear(bool) override { log->push_back(name + " did-appear"); }
  void viewWillDisappear(bool) override { log->push_back(name + " will-disappear"); }
  void viewDidDisappear(bool) override { log->push_back(name + " did-disappear"); }
};

// Delegate that logs will-show and did-show with the controller's title, adding "animated" only
// when the change was animated.
struct ShowRecorder : NavigationControllerDelegate {
  Log* log;
  explicit ShowRecorder(Log* l) : log(l) {}
  void navigationController_willShowViewController_animated(NavigationController&, ViewController& c,
                                                            bool animated) override {
    log->push_back("will-show " + c.title() + (animated ? " animated" : ""));
  }
  void navigationController_didShowViewController_animated(NavigationController&, ViewController& c,
                                                           bool animated) override {
    log->push_back("did-show " + c.title() + (animated ? " animated" : ""));
  }
};

// A navigation controller shown in the window, as a tab of the service's window is.
struct Fixture {
  // Members are built in declaration order, so the log exists before the screens and recorder take
  // its address, and A exists before it becomes the root.
  Log log;
  std::shared_ptr<Screen> a = std::make_shared<Screen>(&log, "A"), b = std::make_shared<Screen>(&log, "B"),
                          c = std::make_shared<Screen>(&log, "C");
  std::shared_ptr<ShowRecorder> recorder = std::make_shared<ShowRecorder>(&log);
  std::shared_ptr<NavigationController> nav = NavigationController::create(a);
  Fixture() {
    nav->setDelegate(recorder);
    // The 320 x 411 frame and the window are what the frame checks in the tests rely on; only
    // controllers in a window get appearance calls and slides.
    nav->view()->setFrame(Rect(0, 0, 320, 411));
    Window::shared().rootView()->addSubview(nav->view());
    // Cleared so the root's loading and first appearance are not in any test's log.
    log.clear();
  }
  // The titles of the stack from root to top.
  std::vector<std::string> titles() const {
    std::vector<std::string> t;
    for (auto& vc : nav->viewControllers()) t.push_back(vc->title());
    return t;
  }
};

// Each step is checked twice: what is logged as soon as the change is made, and what is logged
// once a full slide has run.
TEST_F(NavigationTest, EveryChangeOfTheTopRunsInOneOrder) {
  Fixture f;
  struct Step {
    const char* what;
    std::function<void(Fixture&)> change;
    Log atOnce, afterSlide;
    std::vector<std::string> stack;
  };
  // An animated push leaves the disappearance and did-show until the slide ends, while a still one
  // logs everything at once. Pushing a controller already on the stack, or setting a stack with
  // the same top, logs nothing. Duplicates and the null are dropped from a new stack, leaving B,
  // C. Popping or popping to root on the root alone returns nothing and changes nothing.
  const std::vector<Step> steps = {
      {"push animated", [](Fixture& f) { f.nav->pushViewController_animated(f.b, true); },
       {"B loaded", "will-show B animated", "A will-disappear", "B will-appear"},
       {"A did-disappear", "B did-appear", "did-show B animated"},
       {"A", "B"}},
      {"push still", [](Fixture& f) { f.nav->pushViewController_animated(f.c, false); },
       {"C loaded", "will-show C", "B will-disappear", "C will-appear", "B did-disappear", "C did-appear", "did-show C"},
       {},
       {"A", "B", "C"}},
      {"push a controller already in the stack", [](Fixture& f) { f.nav->pushViewController_animated(f.b, false); },
       {}, {}, {"A", "B", "C"}},
      {"pop", [](Fixture& f) { EXPECT_EQ(f.nav->popViewControllerAnimated(true), f.c); },
       {"will-show B animated", "C will-disappear", "B will-appear"},
       {"C did-disappear", "B did-appear", "did-show B animated"},
       {"A", "B"}},
      {"new stack", [](Fixture& f) { f.nav->setViewControllers({f.b, f.c, f.c, nullptr}); },
       {"will-show C", "B will-disappear", "C will-appear", "B did-disappear", "C did-appear", "did-show C"},
       {},
       {"B", "C"}},
      {"new stack, same top", [](Fixture& f) { f.nav->setViewControllers({f.a, f.b, f.c}); }, {}, {}, {"A", "B", "C"}},
      {"pop to root", [](Fixture& f) { EXPECT_EQ(f.nav->popToRootViewControllerAnimated(false).size(), 2u); },
       {"will-show A", "C will-disappear", "A will-appear", "C did-disappear", "A did-appear", "did-show A"},
       {},
       {"A"}},
      {"pop the root", [](Fixture& f) { EXPECT_EQ(f.nav->popViewControllerAnimated(true), nullptr); }, {}, {}, {"A"}},
      {"pop to root on the root", [](Fixture& f) { EXPECT_TRUE(f.nav->popToRootViewControllerAnimated(true).empty()); },
       {}, {}, {"A"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The log is cleared before the change and again before the slide, keeping the immediate calls
    // apart from the deferred ones.
    f.log.clear();
    step.change(f);
    EXPECT_EQ(f.log, step.atOnce);
    f.log.clear();
    advance(NavigationController::kSlideSeconds);
    EXPECT_EQ(f.log, step.afterSlide);
    EXPECT_EQ(f.titles(), step.stack);
    // Only the top controller's view is shown, filling the area under the bar.
    auto top = f.nav->topViewController();
    EXPECT_EQ(top->view()->frameInWindow(), Rect(0, NavigationBar::kHeight, 320, 411 - NavigationBar::kHeight));
    // Every other controller's view is either unloaded or out of the window, so exactly one view
    // is shown.
    for (auto& vc : {f.a, f.b, f.c})
      EXPECT_EQ(vc->isViewLoaded() && vc->view()->window() != nullptr, vc == top) << vc->title();
    EXPECT_EQ(top->navigationController(), f.nav.get());
  }
  // B left the stack at the pop to root and no longer points to the navigation controller.
  EXPECT_EQ(f.b->navigationController(), nullptr);  // off the stack
}

TEST_F(NavigationTest, AChangeDuringASlideEndsTheSlideFirst) {
  Fixture f;
  // The second push comes 0.1 seconds into B's slide, before it ends.
  f.nav->pushViewController_animated(f.b, true);
  advance(0.1);
  f.nav->pushViewController_animated(f.c, true);
  // B's slide is finished, with all its disappear, appear and did-show calls, before C's push logs
  // anything.
  EXPECT_EQ(f.log, (Log{"B loaded", "will-show B animated", "A will-disappear", "B will-appear", "A did-disappear",
                        "B did-appear", "did-show B animated", "C loaded", "will-show C animated", "B will-disappear",
                        "C will-appear"}));
  advance(NavigationController::kSlideSeconds);
  EXPECT_EQ(f.log.back(), "did-show C animated");
  // Once C's slide ends, B's view is taken out of the view tree.
  EXPECT_EQ(f.b->view()->superview(), nullptr);
}

TEST_F(NavigationTest, OutsideAWindowOnlyTheDelegateHears) {
  Log log;
  auto recorder = std::make_shared<ShowRecorder>(&log);
  auto root = std::make_shared<Screen>(&log, "root"), next = std::make_shared<Screen>(&log, "next");
  auto nav = NavigationController::create(root);
  nav->setDelegate(recorder);
  log.clear();
  // Though the push asks for animation, the delegate is told it was not animated and both of its
  // calls arrive at once.
  nav->pushViewController_animated(next, true);  // not shown: no slide, no appearance calls
  EXPECT_EQ(log, (Log{"next loaded", "will-show next", "did-show next"}));
  EXPECT_EQ(nav->topViewController(), next);
}

// A tab's navigation controller is its own delegate and sets up its stack while it is made.
struct SelfDelegating : NavigationController, NavigationControllerDelegate {
  Log* log;
  explicit SelfDelegating(Log* l, std::shared_ptr<ViewController> root) : log(l) { setViewControllers({std::move(root)}); }
  void navigationController_willShowViewController_animated(NavigationController&, ViewController& c, bool) override {
    log->push_back("own will-show " + c.title());
  }
};

TEST_F(NavigationTest, ASubclassCanBeItsOwnDelegate) {
  Log log;
  auto root = std::make_shared<Screen>(&log, "front");
  auto nav = std::make_shared<SelfDelegating>(&log, root);
  // Given as a weak pointer to the controller itself, after construction, so showing the root in
  // the constructor reaches no delegate.
  nav->setDelegate(std::weak_ptr<SelfDelegating>(nav));
  nav->pushViewController_animated(std::make_shared<Screen>(&log, "my page"), false);
  // The log holds will-show only for the page pushed after the delegate was set.
  EXPECT_EQ(log, (Log{"front loaded", "my page loaded", "own will-show my page"}));
}

TEST_F(NavigationTest, TheBarShowsTheStacksItemsAndItsBackButtonPops) {
  Fixture f;
  f.nav->navigationBar()->setBarStyle(BarStyle::Black);
  // The system Add item is drawn on the bar with the title "+".
  auto add = BarButtonItem::createWithSystemItem(BarButtonSystemItem::Add, nullptr);
  auto switcher = View::create(Rect(0, 0, 120, 30));
  f.a->navigationItem()->setLeftBarButtonItem(add);
  // A title view hides the title label and is placed on the bar itself.
  f.a->navigationItem()->setTitleView(switcher);
  auto backItem = BarButtonItem::create("Home", BarButtonItemStyle::Bordered, nullptr);
  // The back item belongs to A but is shown as the back button once a controller is pushed above
  // A.
  f.a->navigationItem()->setBackBarButtonItem(backItem);
  const auto& bar = *f.nav->navigationBar();
  EXPECT_EQ(bar.leftButton()->title(), "+");
  EXPECT_EQ(switcher->superview(), &bar);
  EXPECT_TRUE(bar.titleLabel()->isHidden());

  f.nav->pushViewController_animated(f.b, false);
  f.b->setTitle("My Page");  // the controller's title is its item's
  EXPECT_EQ(bar.titleLabel()->text(), "My Page");
  EXPECT_EQ(bar.leftButton()->title(), "Home");
  // The pushed controller has no title view, so A's view is taken off the bar.
  EXPECT_EQ(switcher->superview(), nullptr);

  // The edit button item switches the editing mode and the bar follows its title.
  f.b->navigationItem()->setRightBarButtonItem(f.b->editButtonItem());
  EXPECT_EQ(bar.rightButton()->title(), "Edit");
  ASSERT_TRUE(testkit::tap(bar.rightButton()));
  EXPECT_TRUE(f.b->isEditing());
  EXPECT_EQ(bar.rightButton()->title(), "Done");
  f.b->setEditing(false);
  EXPECT_EQ(bar.rightButton()->title(), "Edit");

  f.log.clear();
  // Back pops animated: the stack changes at once, and did-show arrives after the slide.
  ASSERT_TRUE(testkit::tap(bar.leftButton()));  // back
  advance(NavigationController::kSlideSeconds);
  EXPECT_EQ(f.titles(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(f.log.back(), "did-show A animated");
  EXPECT_EQ(bar.items().size(), 1u);
  // With A on top again, its own left item replaces the back button.
  EXPECT_EQ(bar.leftButton()->title(), "+");
}

TEST_F(NavigationTest, ADisabledBarButtonLooksFadedAndTakesNoTap) {
  Fixture f;
  f.nav->navigationBar()->setBarStyle(BarStyle::Black);
  int taps = 0;
  auto add = BarButtonItem::createWithSystemItem(BarButtonSystemItem::Add, [&taps](BarButtonItem&) { ++taps; });
  f.a->navigationItem()->setLeftBarButtonItem(add);
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  // The button's pixels as the player sees them, and their summed brightness.
  auto look = [&] {
    renderer->clear();
    window().draw(*renderer);
    const Button& button = *f.nav->navigationBar()->leftButton();
    const Point a = testkit::framePointOf(button, Point());
    const Point z = testkit::framePointOf(button, Point(button.bounds().size.width, button.bounds().size.height));
    std::vector<engine::Color4B> pixels;
    for (float y = std::min(a.y, z.y) + 0.5f; y < std::max(a.y, z.y); y += 1)
      for (float x = std::min(a.x, z.x) + 0.5f; x < std::max(a.x, z.x); x += 1)
        pixels.push_back(renderer->pixelAtPoint(Point(x, renderer->pointSize().height - y)));
    return pixels;
  };
  auto brightness = [](const std::vector<engine::Color4B>& pixels) {
    long sum = 0;
    for (const auto& p : pixels) sum += p.r + p.g + p.b;
    return sum;
  };
  const auto enabled = look();
  add->setEnabled(false);
  const auto disabled = look();
  // Both looks cover the same frame, so the brightness sums compare like with like.
  ASSERT_EQ(disabled.size(), enabled.size());
  EXPECT_LT(brightness(disabled), brightness(enabled)) << "a disabled button is drawn fainter";
  testkit::tap(f.nav->navigationBar()->leftButton());
  EXPECT_EQ(taps, 0);
  add->setEnabled(true);
  // Enabling again restores exactly the first look, pixel for pixel.
  EXPECT_EQ(look(), enabled);
  EXPECT_TRUE(testkit::tap(f.nav->navigationBar()->leftButton()));
  EXPECT_EQ(taps, 1);
}

TEST_F(NavigationTest, TheToolbarShowsTheTopControllersItems) {
  Fixture f;
  // Hidden until asked for; the next line shows it without animation.
  EXPECT_TRUE(f.nav->toolbar()->isHidden());
  f.nav->setToolbarHidden_animated(false, false);
  auto library = BarButtonItem::create("Photo Library", BarButtonItemStyle::Bordered, nullptr);
  auto camera = BarButtonItem::createWithSystemItem(BarButtonSystemItem::Camera, nullptr);
  auto space = BarButtonItem::createWithSystemItem(BarButtonSystemItem::FlexibleSpace, nullptr);
  f.a->setToolbarItems({library, space, camera});
  const auto& toolbar = *f.nav->toolbar();
  EXPECT_EQ(toolbar.frameInWindow(), Rect(0, 411 - Toolbar::kHeight, 320, Toolbar::kHeight));
  // The shown view loses the height of both bars.
  EXPECT_EQ(f.a->view()->frameInWindow().size.height, 411 - NavigationBar::kHeight - Toolbar::kHeight);
  // The flexible space pushes the camera to the right edge.
  EXPECT_EQ(toolbar.viewForItem(0)->frame().minX(), 5);
  EXPECT_EQ(toolbar.viewForItem(1), nullptr);
  EXPECT_EQ(toolbar.viewForItem(2)->frame().maxX(), 315);
  f.nav->pushViewController_animated(f.b, false);
  // The toolbar shows the top controller's items: B set none, and popping back brings A's three
  // again.
  EXPECT_TRUE(toolbar.items().empty());
  f.nav->popViewControllerAnimated(false);
  EXPECT_EQ(toolbar.items().size(), 3u);
  // Translucent bars let the screen run under them.
  f.nav->navigationBar()->setTranslucent(true);
  f.nav->toolbar()->setTranslucent(true);
  f.nav->view()->setFrame(Rect(0, 0, 320, 480));
  // With both bars translucent, A's view fills the whole 320 x 480 frame under them.
  EXPECT_EQ(f.a->view()->frameInWindow(), Rect(0, 0, 320, 480));
}

TEST_F(NavigationTest, AControllerReplacesItsViewWhileShown) {
  Fixture f;
  auto old = f.a->view();
  auto table = View::create(Rect(0, 0, 10, 10));
  // Replacing a shown view takes the old one out of the window and places the new one in its frame
  // below the bar.
  f.a->setView(table);
  EXPECT_EQ(old->superview(), nullptr);
  EXPECT_EQ(table->frameInWindow(), Rect(0, NavigationBar::kHeight, 320, 411 - NavigationBar::kHeight));
  f.nav->pushViewController_animated(f.b, false);
  f.nav->popViewControllerAnimated(false);
  // The replacement is kept and shown again after a push and pop.
  EXPECT_EQ(f.a->view(), table);
  EXPECT_NE(table->window(), nullptr);
}

TEST_F(NavigationTest, AMemoryWarningLetsTheViewsThatAreNotShownGo) {
  Fixture f;
  f.nav->pushViewController_animated(f.b, false);
  f.log.clear();
  foundation::NotificationCenter::defaultCenter().post(host::UIApplicationDidReceiveMemoryWarningNotification);
  // Only A's view is out of the window, so only A unloads.
  EXPECT_EQ(f.log, (Log{"A unloaded"}));  // B and the navigation controller are on screen
  EXPECT_FALSE(f.a->isViewLoaded());
  EXPECT_TRUE(f.b->isViewLoaded());
  f.log.clear();
  f.nav->popViewControllerAnimated(false);
  // The pop reloads A's view before the delegate hears will-show, so it is in the window once the
  // pop ends.
  EXPECT_EQ(f.log.front(), "A loaded");  // made again, before the delegate hears of it
  EXPECT_NE(f.a->view()->window(), nullptr);
}

}  // namespace
