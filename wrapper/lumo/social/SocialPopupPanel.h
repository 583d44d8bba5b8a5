#pragma once
// What the two pop-up panels of the social search screens share: they come up over the whole
// service window with a bounce (scale 0.001, then 1.1 in 0.2 s, 0.9 in 0.15 s and back to normal
// in 0.15 s), go with a 0.3 s fade, and report their buttons to the screen that made them by
// calling the operations it gave them. While a panel shows, the screen stops the main window's tab
// changes and its own table's scrolling.
#include <functional>
#include <memory>

#include "platform/ui/view.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"

namespace lumo {

// The screen behind a panel.
class SocialPanelDelegate {
 public:
  virtual ~SocialPanelDelegate() = default;
  // The view the panel goes on: the service's host view (above the main window); none: the panel
  // is not put anywhere.
  virtual std::shared_ptr<ui::View> panelHostView() = 0;
  // The panel came up (true) or went (false).
  virtual void panelShown(bool shown) = 0;
};

// An operation of the delegate that a panel's button calls.
using PanelSelector = std::function<void(SocialPanelDelegate& delegate)>;
template <class T>
PanelSelector panelSelectorOf(void (T::*method)()) {
  return [method](SocialPanelDelegate& delegate) {
    if (auto* screen = dynamic_cast<T*>(&delegate)) (screen->*method)();
  };
}

// The Friend tab's root screen holds a panel while it is open and hides it when the main window
// closes (FriendTabPanel).
class SocialPopupPanel : public ui::View, public FriendTabPanel {
 public:
  bool isShowing() const { return isShowing_; }
  // YES brings the panel up with its form reset, the first field holding the keyboard; NO takes
  // the keyboard away and fades the panel out. Asking for the state it is in does nothing.
  void show(bool shown) override;
  // Steps of the animations.
  void bounce1AnimationStopped();
  void bounce2AnimationStopped();
  void postDismissCleanup();

 protected:
  SocialPopupPanel(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate, PanelSelector cancelSelector);
  virtual void resetform() = 0;
  // The view that gets the keyboard when the panel comes up.
  virtual ui::View* firstField() const = 0;
  void perform(const PanelSelector& selector);
  // The Cancel button's action.
  void cancelPressed() { perform(cancelSelector_); }

 private:
  void scaleTo(float scale, double seconds, void (SocialPopupPanel::*next)());

  std::weak_ptr<SocialPanelDelegate> delegate_;
  PanelSelector cancelSelector_;
  bool isShowing_ = false;
};

}  // namespace lumo
