#pragma once
// The shared edit menu (Cut, Copy, Paste, Select, Select All) that a long press on a text input
// brings up. The stand-in only keeps whether the menu is up and over which view: nothing is drawn,
// and typing, Backspace and the desktop's Ctrl+V stay the ways to change a text.
//
// Before the menu comes up, the pressed input is asked `canPerformAction_withSender` for each edit
// action; a view answers its superview's answer unless it overrides the question (the top of a tree
// allows them). The menu comes up only when at least one action is allowed. The desktop's Ctrl+V
// asks the same question for "paste:" before it pastes.
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

class MenuController {
 public:
  static MenuController& sharedMenuController();

  // The edit actions offered, by the platform's names ("cut:", "copy:", ...).
  static const std::vector<std::string>& editActions();
  // How long a finger stays on a text input before the menu comes up.
  static constexpr double kLongPressSeconds = 0.5;

  bool isMenuVisible() const;
  void setMenuVisible_animated(bool visible, bool animated);
  // The view the menu points at while it is up (null otherwise).
  View* targetView() const;
  // A long press on `input`: the menu comes up at it when the input allows an edit action;
  // otherwise it stays down. Answers whether it is up.
  bool showEditMenuFor(View& input);
  // Down again, with no target (tests; the window's reset).
  void reset();

 private:
  bool visible_ = false;
  std::weak_ptr<View> target_;
};

}  // namespace ui
