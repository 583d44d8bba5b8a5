#pragma once
// A view controller: it makes its view on first use (loadView(), then viewDidLoad()), hears when
// the view appears and disappears, and can present another controller modally. Containers
// (navigation, popovers) build on it and pass the appearance calls on to their children.
//
// For a navigation controller it carries a navigation item (title, title view, bar buttons) and
// toolbar items; it has an editing mode with an edit button item that switches it. On a memory
// warning (the application's did-receive-memory-warning notification) a controller whose view is
// loaded but in no superview lets the view go and hears viewDidUnload(); the view is made again,
// with viewDidLoad(), the next time it is asked for. A controller that replaces its view with
// setView() while the view is shown puts the new view in the old one's place.
//
// A modally presented controller's view covers the screen less the status bar, in the status
// bar's orientation, above the window's own views; animated, it rises from the bottom in 0.3
// seconds. The presented controller hears viewWillAppear at once and viewDidAppear at the end of
// the rise; the presenter hears viewWillDisappear / viewDidDisappear around them, and the reverse
// on dismissal.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  static std::shared_ptr<ViewController> create();
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, made on first use.
  const std::shared_ptr<View>& view();
  // Replaces the view; while the old one is in a superview, the new one takes its place there
  // (same superview, position among its siblings, frame and resizing).
  void setView(std::shared_ptr<View> view);
  bool isViewLoaded() const { return view_ != nullptr; }
  // Makes the view; the default is an empty view of the application frame's size.
  virtual void loadView();
  virtual void viewDidLoad() {}
  // After the view was let go on a memory warning.
  virtual void viewDidUnload() {}
  // The default lets the view go when it is loaded and in no superview (not shown).
  virtual void didReceiveMemoryWarning();
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  // The platform's default: portrait only.
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait;
  }
  virtual void willRotateToInterfaceOrientation_duration(InterfaceOrientation o, double duration) {}
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}

  const std::string& title() const { return title_; }
  // Also the navigation item's title.
  virtual void setTitle(const std::string& t);

  // ---- navigation ----
  // Made on first use, titled with the controller's title.
  const std::shared_ptr<NavigationItem>& navigationItem();
  // The navigation controller this one is in (through the controllers that contain or presented
  // it), or null.
  NavigationController* navigationController() const;
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  // The navigation controller's toolbar shows them while this controller is on top.
  void setToolbarItems_animated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated);
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items) { setToolbarItems_animated(std::move(items), false); }

  // ---- editing ----
  bool isEditing() const { return editing_; }
  // Subclasses (tables) do their part after calling this one, which sets the flag and turns the
  // edit button item into "Done" (done style) or back into "Edit" (bordered).
  virtual void setEditing_animated(bool editing, bool animated);
  void setEditing(bool editing) { setEditing_animated(editing, false); }
  // An "Edit" item whose tap switches the editing mode (animated); made on first use.
  const std::shared_ptr<BarButtonItem>& editButtonItem();
  Size contentSizeForViewInPopover() const { return popoverSize_; }
  void setContentSizeForViewInPopover(Size s) { popoverSize_ = s; }

  // The controller that presented this one or contains it (not held).
  ViewController* parentViewController() const { return parent_; }
  void setParentViewController(ViewController* parent) { parent_ = parent; }
  const std::shared_ptr<ViewController>& modalViewController() const { return modal_; }
  void presentModalViewController_animated(std::shared_ptr<ViewController> controller, bool animated);
  // Dismisses the controller this one presented; asked of a presented controller, its
  // presenter's.
  void dismissModalViewControllerAnimated(bool animated);
  bool isBeingPresented() const { return presentedBy_ != nullptr; }

  // Whether the view is on screen (between did-appear and will-disappear).
  bool isViewVisible() const { return visible_; }
  // The appearance calls with their bookkeeping (containers call these for their children).
  void beginAppearance(bool appearing, bool animated);
  void endAppearance(bool appearing, bool animated);

 private:
  std::shared_ptr<View> view_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  std::shared_ptr<BarButtonItem> editButtonItem_;
  bool editing_ = false;
  Size popoverSize_{320, 1100};
  ViewController* parent_ = nullptr;
  ViewController* presentedBy_ = nullptr;
  std::shared_ptr<ViewController> modal_;
  bool visible_ = false;
};

}  // namespace ui
