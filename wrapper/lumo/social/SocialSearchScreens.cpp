#include "wrapper/lumo/social/SocialSearchScreens.h"

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/social/SearchFacebookTableController.h"

namespace lumo {

void registerSocialSearchScreens() {
  auto& factory = FriendScreenFactory::shared();
  factory.searchFacebook = [](std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
    return std::static_pointer_cast<FriendBaseTableController>(
        SearchFacebookTableController::create(std::move(service), std::move(root)));
  };
}

}  // namespace lumo
