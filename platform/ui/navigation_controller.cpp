/*
 * Drives every change of the stack. Each public stack method first ends any running slide, then
 * edits stack_ and the parent links, then calls transition. transition syncs the bar and toolbar
 * items, sends the will-show and will-appear calls, and either ends at once or starts a slide
 * whose completion calls finishTransition. finishTransition does the rest: it takes off the old
 * view, sends the did-appear calls, unlinks a controller that left the stack and sends did-show.
 * Because each change ends the previous one first, at most one Pending exists.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace ui {

// The back button pops the controller; the pop takes the item off the bar itself.
class NavigationController::BarDelegate : public NavigationBarDelegate {
 public:
  explicit BarDelegate(NavigationController* owner) : owner_(owner) {}
  // Returns false so the bar never pops its own item; the controller's pop rebuilds the bar's
  // items from the stack through syncBars.
  bool navigationBar_shouldPopItem(NavigationBar&, NavigationItem&) override {
    if (owner_) owner_->popViewControllerAnimated(true);
    return false;
  }
  // Cleared by the controller's destructor, since the bar, which holds this delegate only weakly,
  // may outlive the controller.
  NavigationController* owner_;
};

// The controller's view: lays the bars and the content out whenever its size changes.
class NavigationController::ContainerView : public View {
 public:
  using View::View;
  void layoutSubviews() override {
    if (owner_) owner_->layoutContainer();
  }
  // Set by loadView and cleared in the destructor, so a container that outlives the controller
  // lays nothing out.
  NavigationController* owner_ = nullptr;
};

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  // The view is not loaded yet, so the transition this starts only makes the root's view and ends
  // at once because content_ is null.
  if (root) nav->setViewControllers({std::move(root)});
  return nav;
}

// The bars start 320 wide; layoutContainer later gives them the container's width.
NavigationController::NavigationController()
    : bar_(NavigationBar::create(Rect(0, 0, 320, NavigationBar::kHeight))),
      toolbar_(Toolbar::create(Rect(0, 0, 320, Toolbar::kHeight))),
      barDelegate_(std::make_shared<BarDelegate>(this)) {
  // The bar keeps only a weak reference; barDelegate_ is what keeps the delegate alive.
  bar_->setDelegate(barDelegate_);
  bar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
  toolbar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
  toolbar_->setHidden(true);
}

NavigationController::~NavigationController() {
  // Cuts the back-pointers held by the bar delegate and the container view, either of which may
  // outlive this object.
  barDelegate_->owner_ = nullptr;
  if (isViewLoaded())
    if (auto* container = dynamic_cast<ContainerView*>(view().get())) container->owner_ = nullptr;
  // Only controllers whose parent is still this one are unlinked; one already given to another
  // parent is left alone.
  for (auto& c : stack_)
    if (c->parentViewController() == this) c->setParentViewController(nullptr);
}

// ---------------------------------------------------------------- view

void NavigationController::loadView() {
  auto container = std::make_shared<ContainerView>(Rect(Point(), Window::shared().applicationFrame().size));
  container->owner_ = this;
  // Like a screen's view, it follows the size of what holds it (a screen that embeds it, a popover).
  container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  container->setBackgroundColor(Color{0, 0, 0, 255});
  content_ = View::create();
  content_->setClipsToBounds(true);
  container->addSubview(content_);
  // Added after the content so both bars draw above it; a translucent bar overlaps the content,
  // because contentFrame then starts at 0.
  container->addSubview(toolbar_);
  container->addSubview(bar_);
  setView(container);
  // A top controller set before the view existed only had its view made, so the view is put into
  // the content here.
  if (auto top = topViewController()) {
    const auto& v = top->view();
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    content_->addSubview(v);
  }
  layoutContainer();
}

void NavigationController::viewDidUnload() {
  // Ends a running slide first, so the leaving view is removed and its appearance calls are
  // balanced before content_ goes.
  finishTransition();
  if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->removeFromSuperview();
  bar_->removeFromSuperview();
  toolbar_->removeFromSuperview();
  // With content_ null, layoutContainer does nothing and transition ends at once until loadView
  // runs again; the bars survive and are added back there.
  content_.reset();
}

bool NavigationController::inWindow() { return isViewLoaded() && view()->window() != nullptr; }

Rect NavigationController::contentFrame() {
  const Size size = view()->bounds().size;
  float top = 0, bottom = size.height;
  // Example: a 320 x 480 view with an opaque bar and a hidden toolbar gives top 44, bottom 480, so
  // the frame is (0, 44, 320, 436). With a translucent bar the content starts at 0, under the bar.
  if (!barHidden_ && !bar_->isTranslucent()) top = NavigationBar::kHeight;
  if (!toolbarHidden_ && !toolbar_->isTranslucent()) bottom -= Toolbar::kHeight;
  // The clamp keeps the height at 0 when the view is shorter than both bars.
  return Rect(0, top, size.width, std::max(0.0f, bottom - top));
}

void NavigationController::layoutContainer() {
  if (!content_) return;
  const Size size = view()->bounds().size;
  bar_->setFrame(Rect(0, 0, size.width, NavigationBar::kHeight));
  bar_->setHidden(barHidden_);
  toolbar_->setFrame(Rect(0, size.height - Toolbar::kHeight, size.width, Toolbar::kHeight));
  toolbar_->setHidden(toolbarHidden_);
  const Rect frame = contentFrame();
  content_->setFrame(frame);
  // During a slide the two views' frames belong to the animation; finishTransition sets the final
  // frame.
  if (!pending_)
    if (auto top = topViewController(); top && top->isViewLoaded())
      top->view()->setFrame(Rect(Point(), frame.size));
}

void NavigationController::setNavigationBarHidden_animated(bool hidden, bool animated) {
  barHidden_ = hidden;
  if (isViewLoaded()) layoutContainer();
}

void NavigationController::setToolbarHidden_animated(bool hidden, bool animated) {
  toolbarHidden_ = hidden;
  if (isViewLoaded()) layoutContainer();
}

// ---------------------------------------------------------------- appearance of the container

void NavigationController::viewWillAppear(bool animated) {
  // Only the top controller hears the container's appearance, since the views of the controllers
  // under it are not in the window.
  if (auto top = topViewController()) top->beginAppearance(true, animated);
}
void NavigationController::viewDidAppear(bool animated) {
  if (auto top = topViewController()) top->endAppearance(true, animated);
}
void NavigationController::viewWillDisappear(bool animated) {
  if (auto top = topViewController()) top->beginAppearance(false, animated);
}
void NavigationController::viewDidDisappear(bool animated) {
  if (auto top = topViewController()) top->endAppearance(false, animated);
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (top && top->modalViewController()) return top->modalViewController();
  return top;
}

// ---------------------------------------------------------------- the stack

void NavigationController::pushViewController_animated(std::shared_ptr<ViewController> controller, bool animated) {
  // Ends any slide first so that old is the settled top, not a controller still sliding in.
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  finishTransition();
  auto old = topViewController();
  controller->setParentViewController(this);
  stack_.push_back(std::move(controller));
  transition(old, Direction::Push, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // The root is never popped: a stack of one returns null.
  if (stack_.size() < 2) return nullptr;
  finishTransition();
  auto old = stack_.back();
  // The popped controller keeps its parent link until finishTransition, so it still has it during
  // its disappear calls.
  stack_.pop_back();
  transition(old, Direction::Pop, animated);
  return old;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController_animated(
    const ViewController* controller, bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [controller](const auto& c) { return c.get() == controller; });
  // Example: with a stack of A, B, C, popping to B takes off C; popping to C returns empty because
  // C is on top; popping to A takes off B and C, unlinks B at once and slides C out.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  finishTransition();
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  auto old = popped.back();
  // Those under the leaving top never showed: they only leave the stack.
  for (size_t i = 0; i + 1 < popped.size(); ++i)
    if (popped[i]->parentViewController() == this) popped[i]->setParentViewController(nullptr);
  transition(old, Direction::Pop, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  // Guards front(), which an empty vector does not allow.
  if (stack_.empty()) return {};
  return popToViewController_animated(stack_.front().get(), animated);
}

void NavigationController::setViewControllers_animated(std::vector<std::shared_ptr<ViewController>> controllers,
                                                       bool animated) {
  std::vector<std::shared_ptr<ViewController>> list;
  // Keeps each controller's first place and drops later duplicates, in the given order.
  for (auto& c : controllers)
    if (c && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(std::move(c));
  finishTransition();
  auto old = topViewController();
  // The old top is not unlinked here: it still gets its disappear calls, and finishTransition or
  // the empty-stack branch of transition unlinks it.
  for (auto& c : stack_)
    if (std::find(list.begin(), list.end(), c) == list.end() && c != old && c->parentViewController() == this)
      c->setParentViewController(nullptr);
  for (auto& c : list) c->setParentViewController(this);
  const bool wasInStack = old && std::find(list.begin(), list.end(), old) != list.end();
  stack_ = std::move(list);
  // The same top, including an empty stack staying empty, only refreshes the bars, with no
  // appearance or delegate calls.
  if (topViewController() == old) {
    syncBars();
    return;
  }
  transition(old, wasInStack ? Direction::Pop : Direction::Push, animated);
}

// ---------------------------------------------------------------- changing the top

void NavigationController::syncBars() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  // One item per controller, bottom first, so the item under the top titles the back button.
  for (auto& c : stack_) items.push_back(c->navigationItem());
  bar_->setItems_animated(std::move(items), false);
  auto top = topViewController();
  toolbar_->setItems_animated(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{}, false);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& old, Direction direction, bool animated) {
  auto top = topViewController();
  syncBars();
  // Only a new empty stack gets here, since the pops never take off the root.
  if (!top) {  // an emptied stack: the old top just leaves
    if (old) {
      if (old->isViewLoaded()) old->view()->removeFromSuperview();
      if (old->parentViewController() == this) old->setParentViewController(nullptr);
    }
    return;
  }
  const bool appearance = inWindow();
  // Outside a window nothing would be seen, so the change ends without a slide and without
  // appearance calls.
  if (!appearance) animated = false;
  top->view();  // 1. made before anyone hears of it
  if (auto d = delegate()) d->navigationController_willShowViewController_animated(*this, *top, animated);
  if (appearance) {
    if (old) old->beginAppearance(false, animated);
    top->beginAppearance(true, animated);
  }
  // The serial lets the completion of a slide that was ended early recognise that it no longer
  // owns pending_.
  pending_ = std::make_unique<Pending>(Pending{old, top, appearance, animated, ++serial_});
  // Here inWindow was false, so appearance is false and finishTransition only sends the did-show
  // call.
  if (!content_) {  // the view is not made yet: it will show the top when it is
    finishTransition();
    return;
  }
  const Size size = content_->bounds().size;
  const auto& in = top->view();
  in->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  content_->addSubview(in);
  // Without a slide the new view goes straight to its place and the change ends at once.
  if (!animated || !old || !old->isViewLoaded() || direction == Direction::None) {
    in->setFrame(Rect(Point(), size));
    finishTransition();
    return;
  }
  const auto& out = old->view();
  // Example: 320 wide, a push gives dx 320, so the new view starts at x 320 and the old one leaves
  // to -320; a pop gives dx -320, so the new view comes from -320 and the old one leaves to 320.
  const float dx = direction == Direction::Push ? size.width : -size.width;
  View::performWithoutAnimation([&] { in->setFrame(Rect(dx, 0, size.width, size.height)); });
  // On a pop the leaving view stays above the one coming in.
  if (direction == Direction::Pop) content_->bringSubviewToFront(out.get());
  const uint64_t serial = serial_;
  // Not shared_from_this(): a subclass may set its stack while it is being made.
  std::weak_ptr<ViewController> weak = weak_from_this();
  View::animateWithDuration(
      kSlideSeconds,
      [&] {
        in->setFrame(Rect(0, 0, size.width, size.height));
        out->setFrame(Rect(-dx, 0, size.width, size.height));
      },
      [weak, serial](bool) {
        auto nav = std::static_pointer_cast<NavigationController>(weak.lock());
        // Ends only the slide this completion belongs to; a controller that is gone or has moved
        // on to another change is left alone.
        if (nav && nav->pending_ && nav->pending_->serial == serial) nav->finishTransition();
      });
}

void NavigationController::finishTransition() {
  if (!pending_) return;
  // pending_ is emptied before any callback, so a change started from a delegate or appearance
  // call does not finish this one again.
  auto p = std::move(pending_);
  pending_.reset();
  if (p->from && p->from != p->to && p->from->isViewLoaded()) {
    const auto& out = p->from->view();
    // Removes the old view only if it still sits in the content view.
    if (out->superview() == content_.get()) out->removeFromSuperview();
  }
  if (content_ && p->to->isViewLoaded() && p->to->view()->superview() == content_.get())
    p->to->view()->setFrame(Rect(Point(), content_->bounds().size));
  if (p->appearance) {
    if (p->from) p->from->endAppearance(false, p->animated);
    p->to->endAppearance(true, p->animated);
  }
  // A controller that left the stack lets go of its navigation controller once it is gone.
  if (p->from && std::find(stack_.begin(), stack_.end(), p->from) == stack_.end() &&
      p->from->parentViewController() == this)
    p->from->setParentViewController(nullptr);
  // Sent last, once views, appearance and parent links are settled.
  if (auto d = delegate()) d->navigationController_didShowViewController_animated(*this, *p->to, p->animated);
}

}  // namespace ui
