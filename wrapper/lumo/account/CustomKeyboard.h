#pragma once
// The keyboard companion of the join pages on the phone: while the keyboard is up it shrinks the
// page's scrolling area by the keyboard's lift and puts a black bar just above the keyboard with
// "Prev" / "Next" and "Done", which it reports to its delegate (the page moves the focus or
// closes the keyboard). The bar is hidden while a Chinese or Japanese input method is active:
// those keyboards bring their own candidate row where the bar would stand.
//
// It follows every keyboard of the application (the notifications are observed without a
// sender filter), so a hidden page still resizes and places its hidden bar.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/notifications.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"

namespace lumo {

// What a join page may answer; every operation is optional (the defaults say "not answered").
class CustomKeyboardDelegate {
 public:
  virtual ~CustomKeyboardDelegate() = default;
  // The view to shrink and grow with the keyboard (the pages answer their scroll view); nullopt:
  // the target view itself.
  virtual std::optional<ui::View*> setSubView() { return std::nullopt; }
  // Answer true to take the keyboard's coming or going over entirely (the bar is only disabled,
  // and for coming also hidden, first).
  virtual bool willShowKeyboard(const foundation::Notification&) { return false; }
  virtual bool willHideKeyboard(const foundation::Notification&) { return false; }
  // A whole bar to use instead of the standard one; null: the standard one.
  virtual std::shared_ptr<ui::Toolbar> setToolbarItems() { return nullptr; }
  // "Prev" (segment 0) or "Next" (segment 1) was touched; the control is momentary.
  virtual void onSegmentedControl(ui::SegmentedControl&) {}
  virtual void onDoneButton() {}
};

class CustomKeyboard {
 public:
  // The keyboard's lift before system 3.2, and the lift over the keyboard's height after.
  static constexpr float kOldKeyboardLift = 216, kLiftOverKeyboard = 25;
  static constexpr float kBarY = 220, kParkedBarY = 480;
  static constexpr double kDefaultShowSeconds = 0.25;

  // Null on the tablet and for a view that is not a join page. The keyboard bar does not hold
  // the view: the page holds its keyboard bar.
  static std::unique_ptr<CustomKeyboard> initWithTargetView(ui::View* view);
  ~CustomKeyboard();
  CustomKeyboard(const CustomKeyboard&) = delete;
  CustomKeyboard& operator=(const CustomKeyboard&) = delete;

  void setDelegate(std::weak_ptr<CustomKeyboardDelegate> delegate) { delegate_ = std::move(delegate); }
  ui::SegmentedControl* segmentedControl() const { return segmentedControl_; }
  void setSegmentedControl(ui::SegmentedControl* control) { segmentedControl_ = control; }
  double keyboardTimerinterval() const { return keyboardTimerinterval_; }
  const std::shared_ptr<ui::Toolbar>& keyboardToolbar() const { return keyboardToolbar_; }
  ui::View* subView() const { return subView_; }

  // Exactly the input languages whose keyboards hide the bar.
  static bool doesNotSupportLanguage(const std::string& language);

 private:
  explicit CustomKeyboard(ui::View* target) : targetView_(target) {}
  void keyboardWillShow(const foundation::Notification& n);
  void keyboardDidShow(const foundation::Notification& n);
  void keyboardWillHide(const foundation::Notification& n);
  void keyboardDidHide(const foundation::Notification& n);
  void willChangeKeyboardLanguage();
  void onDoneButton();
  void onSegmentedControl(ui::SegmentedControl& control);
  std::shared_ptr<ui::Toolbar> standardBar();
  void setBarShown(bool shown);
  // The lift for a notification: the keyboard's starting height plus a little from system 3.2.
  static float liftFor(const foundation::Notification& n);
  ui::View* resizedView();

  ui::View* targetView_;
  ui::View* subView_ = nullptr;
  std::shared_ptr<ui::Toolbar> keyboardToolbar_;
  ui::SegmentedControl* segmentedControl_ = nullptr;
  std::weak_ptr<CustomKeyboardDelegate> delegate_;
  double keyboardTimerinterval_ = 0;
  foundation::NotificationCenter::ObserverId inputModeObserver_ = 0;
};

// The label's height becomes its text's, for its width and height as bounds and its own line
// breaking: the text then starts at the label's top. Origin and width stay.
void alignToTop(ui::Label& label);

}  // namespace lumo
