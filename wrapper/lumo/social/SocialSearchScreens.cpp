/*
 * Fills the factory's three search-screen slots. Each slot gets a lambda that builds the concrete
 * screen with its create and upcasts the result to FriendBaseTableController, the type the factory
 * hands out. Calling this again replaces the slots with the same makers.
 */
#include "wrapper/lumo/social/SocialSearchScreens.h"

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/social/SearchFacebookTableController.h"
#include "wrapper/lumo/social/SearchGoogleTableController.h"
#include "wrapper/lumo/social/SearchTwitterTableController.h"

namespace lumo {

void registerSocialSearchScreens() {
  auto& factory = FriendScreenFactory::shared();
  // Each lambda captures nothing. The service and root it receives are moved straight into the
  // screen's create.
  factory.searchFacebook = [](std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
    return std::static_pointer_cast<FriendBaseTableController>(
        SearchFacebookTableController::create(std::move(service), std::move(root)));
  };
  factory.searchTwitter = [](std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
    return std::static_pointer_cast<FriendBaseTableController>(
        SearchTwitterTableController::create(std::move(service), std::move(root)));
  };
  factory.searchGoogle = [](std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
    return std::static_pointer_cast<FriendBaseTableController>(
        SearchGoogleTableController::create(std::move(service), std::move(root)));
  };
}

}  // namespace lumo
