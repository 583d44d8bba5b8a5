#pragma once
// The profile page of one service user: the profile row, a row of the game's own action buttons,
// the user's recent games and friends (three each, then "More..."). The bar button switches Edit
// mode, in which the profile row offers the friend actions that fit the relationship.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace utilities {
class ImageButton;
}  // namespace utilities

namespace lumo {

class LumoGame;
class LumoUser;

// The game's record of the profile page's action row (its user-interaction record of type 0):
// five functions, any of which may be missing.
struct ProfileUserInteraction {
  int32_t (*getButtonCount)();
  int32_t (*getButtonCountPerRow)(int32_t count);
  int32_t (*isButtonEnabled)(int32_t index, int64_t uniqueId, int32_t relationship);
  void (*getButtonTitle)(int32_t index, int64_t uniqueId, int32_t relationship, char* buffer, int32_t size);
  void (*onButtonPressed)(int32_t tag, int64_t uniqueId, int32_t relationship);
};

// Where the action row's buttons stand.
struct ProfileActionButton {
  std::string title;
  bool enabled = true;
  ui::Rect frame;
  int tag = 0;
};
struct ProfileActionLayout {
  float height = 0;
  std::vector<ProfileActionButton> buttons;
};

class UserProfileTableController : public FriendBaseTableController, public TableViewScreen<UserProfileScreen> {
 public:
  static std::shared_ptr<UserProfileTableController> create(const std::shared_ptr<LumoUser>& user,
                                                           std::shared_ptr<FriendScreenService> service,
                                                           std::weak_ptr<ui::ViewController> root);
  UserProfileTableController(const std::shared_ptr<LumoUser>& user, std::shared_ptr<FriendScreenService> service,
                             std::weak_ptr<ui::ViewController> root);
  ~UserProfileTableController() override;
  // Registers the profile page and the paged lists with the screen factory.
  static void registerScreens();

  void viewDidLoad() override;
  void viewDidUnload() override;
  int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int section) override {
    return section == 0 ? 0 : 25;
  }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
  void setEditing_animated(bool editing, bool animated) override;

  void onAddFriend();
  void onRemoveFriend();
  void goRequest_tableCell(int, LumoFriendMultiPurposeCell&) override;
  void goAccept_tableCell(int, LumoFriendMultiPurposeCell&) override;
  void goDeny_tableCell(int, LumoFriendMultiPurposeCell&) override;
  void goCancel_tableCell(int, LumoFriendMultiPurposeCell&) override;
  void goRemove_tableCell(int, LumoFriendMultiPurposeCell&) override;
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;
  void refineFriendsList() override;

 protected:
  ui::TableView* screenTable() const override {
    return isViewLoaded() ? const_cast<UserProfileTableController*>(this)->tableView().get() : nullptr;
  }

 public:
  void cancelLoadImageForAllCells();

  void requestUserProfile();
  void ReceiveResultOfUserProfileInfo(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfRemoveFriendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void refreshProfileCell(int set);
  void refreshRightBarButtonItems(int32_t relationship);
  void onUserProfile(ui::Control& sender);

  // The action row as the game's record lays it out for a user.
  static ProfileActionLayout actionLayout(const ProfileUserInteraction* record, int64_t uniqueId, int32_t relationship);
  static float getUserProfileButtonWidth(int inLine);
  static float getUserProfileButtonLeft_index(int inLine, int column);

  const std::shared_ptr<LumoUser>& user() const { return user_; }
  const std::vector<std::shared_ptr<LumoGame>>& games() const { return games_; }
  const std::vector<std::shared_ptr<LumoUser>>& friends() const { return friends_; }
  int friendActionMode() const { return friendActionMode_; }

 private:
  void initUI();
  // My first three friends and my friend count (my own page needs no request).
  void takeMyFirstFriends();
  std::optional<ProfileUserInteraction> record() const;
  int64_t userIdValue() const;
  int32_t relationship() const;
  void sendAction(int32_t action, void (UserProfileTableController::*result)(const std::shared_ptr<LumoResponse>&));

  bool isNotFirstLoad_ = false;
  std::shared_ptr<LumoUser> user_;
  std::vector<std::shared_ptr<LumoGame>> games_;
  std::vector<std::shared_ptr<LumoUser>> friends_;
  int allGamesCount_ = 0, allFriendsCount_ = 0;
  int friendActionMode_ = 0;
};

}  // namespace lumo
