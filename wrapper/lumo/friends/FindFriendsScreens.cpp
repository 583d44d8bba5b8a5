/*
 * Fills the shared friend-screen factory's findFriends and invite makers with lambdas that build
 * this module's controllers. It then lets the contacts-scan module register its own screen.
 */
#include "wrapper/lumo/friends/FindFriendsScreens.h"

#include "wrapper/lumo/friends/AddFriendTableController.h"
#include "wrapper/lumo/friends/InviteTableController.h"
#include "wrapper/lumo/friends/ScanContactsTableController.h"

namespace lumo {

void registerFindFriendsScreens() {
  auto& factory = FriendScreenFactory::shared();
  factory.findFriends = [](std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
    // Upcasts so the result matches the factory slot's type. Calling the function again only
    // replaces the earlier lambdas with identical ones.
    return std::static_pointer_cast<FriendBaseTableController>(
        AddFriendTableController::create(std::move(service), std::move(root)));
  };
  factory.invite = [](const std::string& email, std::shared_ptr<FriendScreenService> service,
                      std::weak_ptr<ui::ViewController> root) {
    return std::static_pointer_cast<ui::ViewController>(
        InviteTableController::initWithEmail(email, std::move(service), std::move(root)));
  };
  registerScanContactsScreen();
}

}  // namespace lumo
