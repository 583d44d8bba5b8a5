/*
 * Manages a controller's view and its modal presentation. The view is made lazily by view() and
 * can be replaced in place. A registry of live controllers and one memory-warning observer let
 * unseen views be released and rebuilt later. Appearance is split into begin and end halves:
 * present and dismiss call the begin halves at once and the end halves when the slide finishes (at
 * once when not animated). Modal links are kept as modal_ (owning) one way and raw
 * presentedBy_/parent_ pointers the other.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/foundation/notifications.h"
#include "platform/host/host.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/overlay.h"

namespace ui {

namespace {
// Length of both the rise on presenting and the fall on dismissal.
constexpr double kPresentSeconds = 0.3;
}

std::shared_ptr<ViewController> ViewController::create() { return std::make_shared<ViewController>(); }

namespace {

// Every live controller, in the order they were made. Never destroyed: controllers held by
// statics die after the statics of this library.
std::vector<ViewController*>& liveControllers() {
  static auto* list = new std::vector<ViewController*>;
  return *list;
}

// One observer tells every live controller of a memory warning. Made again with each controller,
// since the centre may have been emptied (tests) since the last one.
void observeMemoryWarnings() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  // The registry's address names the observer, so removing before adding leaves at most one
  // observer however many controllers are made.
  const void* owner = &liveControllers();
  center.removeObserversFor(owner);
  center.addObserver(
      host::UIApplicationDidReceiveMemoryWarningNotification,
      [](const foundation::Notification&) {
        // A controller that lets its view go may release others: ask only those still alive.
        auto snapshot = liveControllers();
        for (ViewController* c : snapshot) {
          const auto& live = liveControllers();
          if (std::find(live.begin(), live.end(), c) != live.end()) c->didReceiveMemoryWarning();
        }
      },
      owner);
}

}  // namespace

ViewController::ViewController() {
  liveControllers().push_back(this);
  observeMemoryWarnings();
}

ViewController::~ViewController() {
  auto& live = liveControllers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // The presented controller holds a raw back pointer; clearing it stops its isBeingPresented()
  // and dismissal reaching this destroyed controller.
  if (modal_) modal_->presentedBy_ = nullptr;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view == view_) return;
  std::shared_ptr<View> old = std::move(view_);
  view_ = std::move(view);
  View* super = old ? old->superview() : nullptr;
  // The new view is swapped in only when the old one had a superview and the new one is not null;
  // otherwise only the pointer changes.
  if (!super || !view_) return;
  const auto& siblings = super->subviews();
  // Example: old is the third subview, so index is 2; after old is removed, inserting at 2 puts
  // the new view in the same slot.
  size_t index = size_t(std::find(siblings.begin(), siblings.end(), old) - siblings.begin());
  view_->setFrame(old->frame());
  view_->setAutoresizingMask(old->autoresizingMask());
  old->removeFromSuperview();
  super->insertSubview_atIndex(view_, index);
}

void ViewController::didReceiveMemoryWarning() {
  // Only a view outside any superview and window is released; view() rebuilds it and calls
  // viewDidLoad again.
  if (!view_ || view_->superview() || view_->window()) return;
  view_.reset();
  viewDidUnload();
}

void ViewController::setTitle(const std::string& t) {
  title_ = t;
  if (navigationItem_) navigationItem_->setTitle(t);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
  // setTitle updates this item once it exists, so title and item stay in step.
  if (!navigationItem_) navigationItem_ = NavigationItem::create(title_);
  return navigationItem_;
}

NavigationController* ViewController::navigationController() const {
  // Walks up the parent_ chain; the nearest NavigationController wins.
  for (ViewController* c = parent_; c; c = c->parent_)
    if (auto* nav = dynamic_cast<NavigationController*>(c)) return nav;
  return nullptr;
}

void ViewController::setToolbarItems_animated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  toolbarItems_ = std::move(items);
  NavigationController* nav = navigationController();
  // When this controller is not on top, the items are only stored.
  if (nav && nav->topViewController().get() == this) nav->toolbar()->setItems_animated(toolbarItems_, animated);
}

void ViewController::setEditing_animated(bool editing, bool animated) {
  editing_ = editing;
  if (!editButtonItem_) return;
  editButtonItem_->setTitle(editing ? "Done" : "Edit");
  editButtonItem_->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
}

const std::shared_ptr<BarButtonItem>& ViewController::editButtonItem() {
  if (!editButtonItem_) {
    // Weak, because the item is owned by this controller: a strong capture would keep both alive
    // forever.
    std::weak_ptr<ViewController> weak = weak_from_this();
    editButtonItem_ = BarButtonItem::create(editing_ ? "Done" : "Edit",
                                            editing_ ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered,
                                            [weak](BarButtonItem&) {
                                              if (auto self = weak.lock()) self->setEditing_animated(!self->isEditing(), true);
                                            });
  }
  return editButtonItem_;
}

const std::shared_ptr<View>& ViewController::view() {
  if (!view_) {
    loadView();
    // Fallback when an overriding loadView sets no view, so viewDidLoad always finds one.
    if (!view_) view_ = View::create(Window::shared().applicationFrame());
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  Rect app = Window::shared().applicationFrame();
  view_ = View::create(Rect(Point(), app.size));
  view_->setBackgroundColor(Color{255, 255, 255, 255});
}

void ViewController::beginAppearance(bool appearing, bool animated) {
  if (appearing) viewWillAppear(animated);
  else {
    // visible_ is false from will-disappear and true only from did-appear.
    visible_ = false;
    viewWillDisappear(animated);
  }
}

void ViewController::endAppearance(bool appearing, bool animated) {
  if (appearing) {
    visible_ = true;
    viewDidAppear(animated);
  } else {
    viewDidDisappear(animated);
  }
}

void ViewController::presentModalViewController_animated(std::shared_ptr<ViewController> controller, bool animated) {
  // Refuses a null controller, a second modal while one is shown, or presenting itself.
  if (!controller || modal_ || controller.get() == this) return;
  installOverlay();
  Window& w = Window::shared();
  modal_ = controller;
  controller->presentedBy_ = this;
  controller->parent_ = this;
  auto self = shared_from_this();
  const auto& v = controller->view();
  // The screen less the status bar, in the status bar's orientation.
  Size s = w.size();
  float top = w.isStatusBarHidden() ? 0 : Window::kStatusBarHeight;
  // Example: status bar hidden on a 320x480 window gives end = (0,0,320,480).
  Rect end(0, top, s.width, s.height - top);
  controller->beginAppearance(true, animated);
  beginAppearance(false, animated);
  w.cancelAllTouches();
  w.presentationLayer()->addSubview(v);
  std::weak_ptr<ViewController> weakSelf = self, weakPresented = controller;
  auto done = [weakSelf, weakPresented, animated](bool) {
    auto presenter = weakSelf.lock();
    auto presented = weakPresented.lock();
    // A dismissal during the rise resets modal_, so the did-appear/did-disappear calls are skipped
    // then.
    if (presented && presenter && presenter->modal_ == presented) {
      presented->endAppearance(true, animated);
      presenter->endAppearance(false, animated);
    }
  };
  if (!animated) {
    v->setFrame(end);
    done(true);
    return;
  }
  // Placed just below the screen's bottom edge without animation, then raised to end.
  View::performWithoutAnimation([&] { v->setFrame(Rect(0, s.height, end.size.width, end.size.height)); });
  View::animateWithDuration(kPresentSeconds, [&] { v->setFrame(end); }, done);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
  if (!modal_) {
    // Asked of a presented controller, the request goes to the controller that presented it.
    if (presentedBy_) presentedBy_->dismissModalViewControllerAnimated(animated);
    return;
  }
  auto self = shared_from_this();
  auto presented = modal_;
  // The links are cut before the slide, so a new presentation may begin while the old view still
  // falls.
  modal_.reset();
  presented->presentedBy_ = nullptr;
  presented->parent_ = nullptr;
  presented->beginAppearance(false, animated);
  beginAppearance(true, animated);
  std::shared_ptr<View> v = presented->view();
  std::weak_ptr<ViewController> weakSelf = self;
  // The presented controller and its view are held strongly until the view is removed; the
  // presenter only weakly.
  auto done = [weakSelf, presented, v, animated](bool) {
    v->removeFromSuperview();
    presented->endAppearance(false, animated);
    if (auto presenter = weakSelf.lock()) presenter->endAppearance(true, animated);
  };
  if (!animated) {
    done(true);
    return;
  }
  Size s = Window::shared().size();
  Rect f = v->frame();
  // Falls to the window's bottom edge, keeping its x and size.
  View::animateWithDuration(kPresentSeconds, [&] { v->setFrame(Rect(f.minX(), s.height, f.size.width, f.size.height)); },
                            done);
}

}  // namespace ui
