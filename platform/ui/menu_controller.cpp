/*
 * Keeps one shared menu state: a visible flag and a weak pointer to the view it points at, so the
 * menu counts as up only while that view is still alive.
 */
#include "platform/ui/menu_controller.h"

#include "platform/ui/view.h"

namespace ui {

MenuController& MenuController::sharedMenuController() {
  static MenuController menu;
  return menu;
}

const std::vector<std::string>& MenuController::editActions() {
  static const std::vector<std::string> actions{"cut:", "copy:", "paste:", "select:", "selectAll:"};
  return actions;
}

bool MenuController::isMenuVisible() const { return visible_ && !target_.expired(); }

void MenuController::setMenuVisible_animated(bool visible, bool) {
  visible_ = visible;
  // Only the flag and the target change; hiding drops the target, and showing with no target still
  // leaves isMenuVisible() false.
  if (!visible) target_.reset();
}

View* MenuController::targetView() const { return isMenuVisible() ? target_.lock().get() : nullptr; }

bool MenuController::showEditMenuFor(View& input) {
  bool allowed = false;
  for (const std::string& action : editActions()) {
    // Every action is asked, as the platform asks for each item it might show.
    if (input.canPerformAction_withSender(action, &input)) allowed = true;
  }
  if (!allowed) return false;
  target_ = input.weak_from_this();
  visible_ = true;
  return true;
}

void MenuController::reset() {
  visible_ = false;
  target_.reset();
}

}  // namespace ui
