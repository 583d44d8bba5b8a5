#pragma once
// The Friend tab's "Friends" segment: the logged-in user's friends in two sections, those who play
// this game and the others, at most three of each with a "More..." row that opens the whole paged
// list once a section holds four or more. A row opens the friend's profile; in editing mode a
// friend can be removed. The rows are read from the logged-in user each time the table asks, so a
// reload shows the current lists.
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class FriendsOverviewTableController : public FriendBaseTableController, public TableViewScreen<LumoTableScreen> {
 public:
  static constexpr int kShownRows = 4;  // three friends and "More..."

  static std::shared_ptr<FriendsOverviewTableController> create(std::shared_ptr<FriendScreenService> service,
                                                                std::weak_ptr<ui::ViewController> root);
  FriendsOverviewTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~FriendsOverviewTableController() override;

  // The rows of a section of `friends` friends after `removed` removals in this editing session:
  // the friends and the removals together, one to four rows, less the removals. Each removal
  // takes exactly one row away, as the table's update check wants.
  static int rowsOfSection(int friends, int removed);

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_FriendsOverviewTableController();
  void uninitUI_FriendsOverviewTableController();

  void onLogin();
  void onLogout();

  void goRemove_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void requestRemove();
  void ReceiveResultOfRemoveFriendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void setEditing_animated(bool editing, bool animated) override;
  static void ShowMoreCellArrow_animated_rightArrow(bool show, bool animated, ui::View* arrow);
  void controlArrowForAllCells(bool show);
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
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool implementsCommitEditingStyle() const override { return true; }
  void tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle,
                                                      const ui::IndexPath&) override {}

  // The first section's title: "Friends who play %@" with this game's name.
  std::string thisGameSectionTitle();
  int removedFromSection(int section) const {
    return section == 0 ? numOfDeletedCellinWithThisGameSection_ : numOfDeletedCellinWithOtherGameSection_;
  }

 protected:
  ui::TableView* screenTable() const override {
    return isViewLoaded() ? const_cast<FriendsOverviewTableController*>(this)->tableView().get() : nullptr;
  }

 private:
  // The friends of a section, read from the logged-in user now.
  static std::vector<std::shared_ptr<LumoUser>> friendsOf(int section);
  bool isMoreRow(int section, int row) const;
  void resetRemovalCounters();
  // The segment switch and the Add button of the root screen follow the editing mode.
  void setRootControlsEnabled(bool enabled);

  std::optional<std::string> thisGameName_;
  std::weak_ptr<ui::TableViewCell> selectedCell_;
  int numOfDeletedCellinWithThisGameSection_ = 0;
  int numOfDeletedCellinWithOtherGameSection_ = 0;
  std::shared_ptr<ui::Image> defaultAvatarImage_;
};

}  // namespace lumo
