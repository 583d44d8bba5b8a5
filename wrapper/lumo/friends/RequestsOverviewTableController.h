#pragma once
// The Friend tab's "Requests" segment: the friend requests fetched from the service, those the
// player received (ACCEPT and DENY) above those the player sent (CANCEL). A row opens the user's
// profile; a button answers or withdraws the request and the row stays, showing the buttons of the
// new relationship. The lists are kept from the last fetch and emptied at logout.
#include <memory>
#include <optional>
#include <vector>

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class RequestsOverviewTableController : public FriendBaseTableController, public TableViewScreen<LumoTableScreen> {
 public:
  static std::shared_ptr<RequestsOverviewTableController> create(std::shared_ptr<FriendScreenService> service,
                                                                 std::weak_ptr<ui::ViewController> root);
  RequestsOverviewTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~RequestsOverviewTableController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_RequestsOverviewTableController();
  void uninitUI_RequestsOverviewTableController() {}

  void onLogout();
  void requestFriendRequestInfo();
  void ReceiveResultOfFriendRequestListInfo(const std::shared_ptr<LumoResponse>& reply);

  void goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void cancelLoadImageForAllCells();
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 25; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }

  // Section 1: the requests sent; section 0: the requests received.
  const std::vector<std::shared_ptr<LumoUser>>& friendRequest() const { return friendRequest_; }
  const std::vector<std::shared_ptr<LumoUser>>& friendRequested() const { return friendRequested_; }

 protected:
  ui::TableView* screenTable() const override {
    return isViewLoaded() ? const_cast<RequestsOverviewTableController*>(this)->tableView().get() : nullptr;
  }

 private:
  const std::vector<std::shared_ptr<LumoUser>>& listOf(int section) const {
    return section == 0 ? friendRequested_ : friendRequest_;
  }
  // The user of the row an action started on: its section's list at the remembered index.
  std::shared_ptr<LumoUser> selectedUser() const;
  // Remembers the row, shows its spinner and gives the user (none when the row shows no user).
  std::shared_ptr<LumoUser> beginAction(int index, LumoFriendMultiPurposeCell& cell);
  // The reply applied to the remembered user, then the row's buttons for its relationship now.
  void endAction(const std::shared_ptr<LumoResponse>& reply,
                 bool (FriendBaseTableController::*apply)(const std::shared_ptr<LumoResponse>&,
                                                          const std::shared_ptr<LumoUser>&));

  std::vector<std::shared_ptr<LumoUser>> friendRequest_;
  std::vector<std::shared_ptr<LumoUser>> friendRequested_;
  int selectedCellIdx_ = 0;
  int selectedSection_ = 0;
  // Held while its action is out, so that its spinner always goes and the window takes touches
  // again, even when the table let the row go meanwhile.
  std::shared_ptr<LumoFriendMultiPurposeCell> selectedCell_;
  std::shared_ptr<ui::Image> defaultAvatarImage_;
};

}  // namespace lumo
