#pragma once
// A navigation controller: a stack of view controllers whose top one's view fills the content
// area under a navigation bar (and over a toolbar, when shown). The bar shows the stack's
// navigation items: the top one's title or title view and buttons, and a back button titled after
// the one below, which pops the top controller.
//
// Every change of the top controller (push, pop, pop to root or to a controller, a new stack)
// runs in this order:
//   1. the new top controller's view is made when it is not yet (viewDidLoad),
//   2. the delegate's navigationController_willShowViewController_animated,
//   3. viewWillDisappear of the old top, viewWillAppear of the new one,
//   4. the slide (0.35 s, new screens come in from the right, popped ones leave to the right),
//   5. viewDidDisappear of the old top, viewDidAppear of the new one,
//   6. the delegate's navigationController_didShowViewController_animated.
// The appearance calls (3, 5) are made while the navigation controller's view is in a window;
// the slide only then too (elsewhere an animated change ends at once). A change that comes while
// a slide runs first ends that slide. A new stack whose top is the old top changes the bar only.
//
// The controllers of the stack are held by it; each knows the navigation controller as its
// parent. The controllers under the top one have their views out of the window, so a memory
// warning lets those views go; they are made again when the controller comes back on top.
#include <memory>
#include <vector>

#include "platform/ui/navigation_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void navigationController_willShowViewController_animated(NavigationController& navigationController,
                                                                    ViewController& viewController, bool animated) {}
  virtual void navigationController_didShowViewController_animated(NavigationController& navigationController,
                                                                   ViewController& viewController, bool animated) {}
};

class NavigationController : public ViewController {
 public:
  static constexpr double kSlideSeconds = 0.35;

  // A stack with one controller (none: empty).
  static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);
  NavigationController();
  ~NavigationController() override;

  // A subclass may be its own delegate (held weakly).
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  // ---- the stack ----
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  // Duplicates and nulls are left out.
  void setViewControllers_animated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    setViewControllers_animated(std::move(controllers), false);
  }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top controller, or the controller it presents modally.
  std::shared_ptr<ViewController> visibleViewController() const;
  // A controller that is null or already in the stack is not pushed.
  void pushViewController_animated(std::shared_ptr<ViewController> controller, bool animated);
  // The controller taken off; null when only the root is left.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // The controllers taken off, bottom first; empty when the root is on top.
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  // Pops down to `controller`; empty when it is not in the stack or already on top.
  std::vector<std::shared_ptr<ViewController>> popToViewController_animated(const ViewController* controller,
                                                                            bool animated);

  // ---- bars ----
  const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden_animated(bool hidden, bool animated);
  // Hidden until asked for; shows the top controller's toolbar items.
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden_animated(bool hidden, bool animated);
  // Where the top controller's view goes, in the navigation controller's view.
  Rect contentFrame();

  // ---- as a controller ----
  void loadView() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  class BarDelegate;
  class ContainerView;
  enum class Direction { Push, Pop, None };
  // Shows the stack's new top (the order above); `old` is the controller that was on top.
  void transition(const std::shared_ptr<ViewController>& old, Direction direction, bool animated);
  void finishTransition();
  void syncBars();
  void layoutContainer();
  bool inWindow();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<Toolbar> toolbar_;
  std::shared_ptr<BarDelegate> barDelegate_;
  std::shared_ptr<View> content_;  // holds the top controller's view (and the leaving one's during a slide)
  bool barHidden_ = false, toolbarHidden_ = true;
  // The slide under way: what its end still has to do.
  struct Pending {
    std::shared_ptr<ViewController> from, to;
    bool appearance = false, animated = false;
    uint64_t serial = 0;
  };
  std::unique_ptr<Pending> pending_;
  uint64_t serial_ = 0;
};

}  // namespace ui
