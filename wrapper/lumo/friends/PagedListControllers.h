#pragma once
// The whole of a list that other screens show only the start of, ten rows at a time, with a
// "More..." row that loads the next page: a user's friends (my own removable), a user's games,
// and my friends who play one game.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class LumoGame;
class LumoUser;

// The size of the next page. A game-friends list grows 3, 10, 20, 30 ...; the others in tens.
struct FriendListPaging {
  static constexpr int kPage = 10;
  // The first page of a game list that was handed `handed` games: it fills the first ten (none
  // when it was handed ten or more).
  static int firstGamePage(int handed) { return handed >= kPage ? 0 : kPage - handed; }
  // The next page of game friends after n loaded: up to the next multiple of ten.
  static int nextGameFriendsPage(int loaded) { return loaded % kPage == 0 ? kPage : kPage - loaded % kPage; }
};

// Shared by the three lists: the "More..." row, the item rows, image loads.
class PagedListController : public FriendBaseTableController {
 public:
  using FriendBaseTableController::FriendBaseTableController;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  void cancelLoadImageForAllCells();
  // The rows of a list of `loaded` items out of `total`: a "More..." row follows while it is
  // incomplete.
  static int rowsWithMore(size_t loaded, unsigned total) {
    return loaded == total ? int(total) : int(loaded) + 1;
  }

 protected:
  // The item types this list's pool holds, in the order their loads are cancelled.
  virtual std::vector<std::string> itemRowTypes() const = 0;
  // A row for one item (a user or a game), reused or new, loading its image when it has none.
  std::shared_ptr<ui::TableViewCell> itemRow(ui::TableView& table, const char* rowType, int index, FriendCellData item,
                                             const std::shared_ptr<ui::Image>& image,
                                             const std::optional<std::string>& imageUrl, bool (*hasImage)(const FriendCellData&));
  std::shared_ptr<ui::TableViewCell> dequeuedMoreRow(ui::TableView& table);
  void commonInitUI(const std::string& title);
  std::shared_ptr<ui::Image> defaultAvatarImage_;
  bool isNotFirstLoad_ = false;
};

class MoreFriendsTableController : public PagedListController, public TableViewScreen<MoreFriendsScreen> {
 public:
  static std::shared_ptr<MoreFriendsTableController> create(const std::optional<std::string>& sectionTitle,
                                                            const std::string& opponentuid, const std::string& friendtype,
                                                            std::shared_ptr<FriendScreenService> service,
                                                            std::weak_ptr<ui::ViewController> root);
  MoreFriendsTableController(const std::optional<std::string>& sectionTitle, const std::string& opponentuid,
                             const std::string& friendtype, std::shared_ptr<FriendScreenService> service,
                             std::weak_ptr<ui::ViewController> root);
  ~MoreFriendsTableController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 25; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool implementsCommitEditingStyle() const override { return isOwnList(); }
  void tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle,
                                                      const ui::IndexPath&) override {}
  void setEditing_animated(bool editing, bool animated) override;

  void requestFriendListWithCount_offset(int count, int offset);
  void ReceiveResultOfFriendListInfo(const std::shared_ptr<LumoResponse>& reply);
  void refineFriendsList() override;

 protected:
  ui::TableView* screenTable() const override {
    return isViewLoaded() ? const_cast<MoreFriendsTableController*>(this)->tableView().get() : nullptr;
  }

 public:
  void goRemove_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void requestRemove();
  void ReceiveResultOfRemoveFriendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void controlArrowForAllCells(bool show);
  // The arrows of a friend list's rows (friend, game and "More..." rows) shown or hidden: pooled
  // rows at once, the visible ones animated. The Friend tab's overview shares it.
  static void controlArrowForAllCellsOf(ui::TableView& table, bool show);
  static void ShowMoreCellArrow_animated_rightArrow(bool show, bool animated, ui::View* arrow);
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;

  bool isOwnList() const;
  const std::vector<std::shared_ptr<LumoUser>>& friends() const { return friends_; }
  unsigned totalCount() const { return totalCount_; }
  int numOfDeletedCell() const { return numOfDeletedCell_; }

 protected:
  std::vector<std::string> itemRowTypes() const override { return {kCellIdFriend}; }

 private:
  void initUI();
  std::vector<std::shared_ptr<LumoUser>> ownSource() const;
  std::optional<std::string> sectionTitle_;
  std::string opponentuid_, friendtype_;
  std::vector<std::shared_ptr<LumoUser>> friends_;
  unsigned totalCount_ = 0;
  std::weak_ptr<ui::TableViewCell> selectedCell_;
  int numOfDeletedCell_ = 0;
};

class MoreGamesTableController : public PagedListController {
 public:
  static std::shared_ptr<MoreGamesTableController> create(const std::optional<std::string>& sectionTitle,
                                                          const std::string& opponentuid,
                                                          const std::vector<std::shared_ptr<LumoGame>>& games,
                                                          unsigned totalCount, std::shared_ptr<FriendScreenService> service,
                                                          std::weak_ptr<ui::ViewController> root);
  MoreGamesTableController(const std::optional<std::string>& sectionTitle, const std::string& opponentuid,
                           const std::vector<std::shared_ptr<LumoGame>>& games, unsigned totalCount,
                           std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~MoreGamesTableController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 25; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }

  void requestUserGameListWithCount_offset(int count, int offset);
  void ReceiveResultOfUserGameListInfo(const std::shared_ptr<LumoResponse>& reply);
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;
  const std::vector<std::shared_ptr<LumoGame>>& games() const { return games_; }
  unsigned totalCount() const { return totalCount_; }

 protected:
  std::vector<std::string> itemRowTypes() const override { return {kCellIdGame}; }

 private:
  bool isOwnList() const;
  std::optional<std::string> sectionTitle_;
  std::string opponentuid_;
  std::vector<std::shared_ptr<LumoGame>> games_;
  unsigned totalCount_ = 0;
  int handed_ = 0;
};

class GameFriendsTableController : public PagedListController {
 public:
  static std::shared_ptr<GameFriendsTableController> create(const std::shared_ptr<LumoGame>& game,
                                                            std::shared_ptr<FriendScreenService> service,
                                                            std::weak_ptr<ui::ViewController> root);
  GameFriendsTableController(const std::shared_ptr<LumoGame>& game, std::shared_ptr<FriendScreenService> service,
                             std::weak_ptr<ui::ViewController> root);
  ~GameFriendsTableController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int section) override {
    return section == 0 ? 0 : 25;
  }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }

  void requestGameFriendListWithCount_offset(int count, int offset);
  void ReceiveResultOfGameFriendList(const std::shared_ptr<LumoResponse>& reply);
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;
  const std::vector<std::shared_ptr<LumoUser>>& friends() const { return friends_; }
  int allGameFriendsCount() const { return allGameFriendsCount_; }

 protected:
  std::vector<std::string> itemRowTypes() const override { return {kCellIdGame, kCellIdFriend}; }

 private:
  std::shared_ptr<LumoGame> game_;
  std::vector<std::shared_ptr<LumoUser>> friends_;
  int allGameFriendsCount_ = 0;
};

}  // namespace lumo
