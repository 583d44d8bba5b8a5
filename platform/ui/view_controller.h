#pragma once
// A view controller: it makes its view on first use (loadView(), then viewDidLoad()), hears when
// the view appears and disappears, and can present another controller modally. Containers
// (navigation, tabs, popovers) build on it and pass the appearance calls on to their children.
//
// A modally presented controller's view covers the screen less the status bar, in the status
// bar's orientation, above the window's own views; animated, it rises from the bottom in 0.3
// seconds. The presented controller hears viewWillAppear at once and viewDidAppear at the end of
// the rise; the presenter hears viewWillDisappear / viewDidDisappear around them, and the reverse
// on dismissal.
#include <memory>
#include <string>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  static std::shared_ptr<ViewController> create();
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, made on first use.
  const std::shared_ptr<View>& view();
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Makes the view; the default is an empty view of the application frame's size.
  virtual void loadView();
  virtual void viewDidLoad() {}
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
  virtual void setTitle(const std::string& t) { title_ = t; }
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
  Size popoverSize_{320, 1100};
  ViewController* parent_ = nullptr;
  ViewController* presentedBy_ = nullptr;
  std::shared_ptr<ViewController> modal_;
  bool visible_ = false;
};

}  // namespace ui
