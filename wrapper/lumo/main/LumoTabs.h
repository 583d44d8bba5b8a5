#pragma once
// The main window's three tabs (Home, Friend, Game) are navigation controllers that the tabs' own
// libraries make. They register a maker per tab here; until a tab has one, the window gets a
// placeholder: a navigation controller whose root screen only names the tab (the Home one also has
// the front page's "Login / Join" row, which opens the account window).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/navigation_controller.h"

namespace lumo {

class LumoMain;

// Tab numbers of the main window.
enum class LumoTab : int32_t { Home = 1, Friend = 2, Game = 3 };

// A tab's navigation controller as the main window sees it.
class LumoTabNavigationController : public ui::NavigationController {
 public:
  // The window's close button was pressed (the Friend tab closes its open panels).
  virtual void closePressed() {}
  // A login or a logout happened (the Friend tab refreshes).
  virtual void onLogin() {}
  virtual void onLogout() {}
  // The main module re-initialises its views (a language change, released tabs): the tab puts up a
  // new root screen, or reloads it. A placeholder keeps what it has.
  virtual void reInitializeRoot() {}
  // Lets the screens go to save memory (the next reInitializeRoot puts a new root up). A placeholder
  // keeps what it has, as it has no root to put up again.
  virtual void releaseRoot() {}

 protected:
  // Back to the root without animation, then an empty stack.
  void emptyStack() {
    popToRootViewControllerAnimated(false);
    setViewControllers({});
  }
};

using LumoTabMaker = std::function<std::shared_ptr<LumoTabNavigationController>(LumoMain& main)>;

// Process-wide; an empty maker brings the placeholder back.
void setTabMaker(LumoTab tab, LumoTabMaker maker);
// The tab's navigation controller for the module: its maker's, or the placeholder.
std::shared_ptr<LumoTabNavigationController> makeTab(LumoTab tab, LumoMain& main);

}  // namespace lumo
