/*
 * Registers the profile screens, then installs a maker that builds the Friend tab's navigation
 * controller from the main module whenever the tab is created.
 */
#include "wrapper/lumo/friends/FriendTabScreens.h"

#include "wrapper/lumo/friends/FriendNavigationController.h"
#include "wrapper/lumo/friends/UserProfileTableController.h"

namespace lumo {

void registerFriendTab() {
  UserProfileTableController::registerScreens();
  setTabMaker(LumoTab::Friend, [](LumoMain& main) -> std::shared_ptr<LumoTabNavigationController> {
    return FriendNavigationController::create(&main);
  });
}

}  // namespace lumo
