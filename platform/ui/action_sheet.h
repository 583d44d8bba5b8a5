#pragma once
// A sheet of buttons that rises from the bottom of the screen over a dimmed background; one of
// them may be destructive (red) and one the cancel button. Button indexes: the destructive button
// first, then the other buttons in order, then the cancel button. A tapped button's index goes to
// the delegate, then the sheet goes. Showing it cancels the touches in progress.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheet_clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {}
  virtual void actionSheetCancel(ActionSheet& sheet) {}
  virtual void willPresentActionSheet(ActionSheet& sheet) {}
  virtual void didPresentActionSheet(ActionSheet& sheet) {}
  virtual void actionSheet_willDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {}
  virtual void actionSheet_didDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View, public Cancellable {
 public:
  static std::shared_ptr<ActionSheet> create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::string& destructiveButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles = {});
  ActionSheet();

  const std::string& title() const { return title_; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  ActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }
  int numberOfButtons() const { return int(buttons_.size()); }
  int cancelButtonIndex() const { return cancelIndex_; }        // -1: none
  int destructiveButtonIndex() const { return destructiveIndex_; }  // -1: none
  int firstOtherButtonIndex() const;
  std::string buttonTitleAtIndex(int index) const;
  std::shared_ptr<Button> buttonAtIndex(int index) const;
  // Adds a button (before the cancel button); answers its index.
  int addButtonWithTitle(const std::string& title);

  // Shows the sheet; the view only says where (it stands at the bottom of the screen).
  void showInView(View* view);
  bool isVisible() const;
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
  void clickButtonAtIndex(int index);
  bool cancelFromKeyboard() override;
  std::string visibleText() const override { return title_; }

 private:
  void rebuild();
  void dismiss(int index);

  std::string title_;
  std::vector<std::string> titles_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  int cancelIndex_ = -1, destructiveIndex_ = -1;
  ActionSheetStyle style_ = ActionSheetStyle::Automatic;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
