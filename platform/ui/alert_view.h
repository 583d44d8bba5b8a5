#pragma once
// A modal alert: a title, a message and one or more buttons, drawn over the game in the view
// toolkit's window. Showing it cancels the touches in progress and keeps every touch from the game
// until a button is tapped. The tapped button's index goes to the delegate, then the alert goes.
//
// Button indexes: the cancel button (when it has a title) is 0 and the other buttons follow in
// their order; without a cancel button the other buttons start at 0.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  // A button was tapped; the alert is dismissed right after.
  virtual void alertView_clickedButtonAtIndex(AlertView& alertView, int buttonIndex) {}
  // The platform cancelled the alert (no button was tapped).
  virtual void alertViewCancel(AlertView& alertView) {}
  virtual void willPresentAlertView(AlertView& alertView) {}
  virtual void didPresentAlertView(AlertView& alertView) {}
  // Around every dismissal: a tap (after the click), dismissWithClickedButtonIndex and cancel.
  virtual void alertView_willDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
  virtual void alertView_didDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
};

class AlertView : public View, public Cancellable {
 public:
  // The delegate is not owned; an alert whose delegate has gone only dismisses itself.
  static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles = {});
  AlertView();

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const std::string& message() const { return message_; }
  void setMessage(const std::string& message);
  // The label that shows the message (centred, as the title's), for an owner that lays it out
  // otherwise.
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  // Adds a button after the others; answers its index.
  int addButtonWithTitle(const std::string& title);
  // The first button that is not the cancel button, or -1.
  int firstOtherButtonIndex() const;
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // -1 when the alert has no cancel button.
  int cancelButtonIndex() const { return cancelIndex_; }
  std::string buttonTitleAtIndex(int index) const;
  // The button's view (for tests and drawing); null for an index out of range.
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  void show();
  bool isVisible() const;
  // Dismisses without telling the delegate of a tap (it hears will- and did-dismiss).
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
  // Escape on the desktop: the cancel button's tap, when the alert has one.
  bool cancelFromKeyboard() override;
  std::string visibleText() const override { return title_; }
  void drawRect(const DrawContext& context, const Rect& rect) const override;
  // The platform's cancel: dismisses and tells the delegate alertViewCancel.
  void cancel();
  // What a tap on button `index` does: the delegate hears of it, then the alert is dismissed.
  void clickButtonAtIndex(int index);

 private:
  void layout();
  void addButton(const std::string& title, bool bold);
  void dismiss(int buttonIndex);

  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  int cancelIndex_ = -1;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
