#pragma once
// The service search of the Find Friends menu: the player types an account name or an e-mail
// address in the search field of the table's header; a text that passes the checks is sent as a
// friend_search (source tag "lumosearch") and the users found are listed by user name, letter
// case ignored, with their relationship buttons; "No matches." when there are none. The field
// shows what was searched as its placeholder and is emptied for the next search.
#include <memory>
#include <string>

#include "platform/ui/search_bar.h"
#include "wrapper/lumo/friends/UserFinderTableController.h"

namespace lumo {

class LumoSearchUsers;

class SearchLumoTableController : public UserFinderTableController,
                                  public ui::SearchBarDelegate {
 public:
  static constexpr const char* kSourceTag = "lumosearch";

  static std::shared_ptr<SearchLumoTableController> create(std::shared_ptr<FriendScreenService> service,
                                                           std::weak_ptr<ui::ViewController> root);
  SearchLumoTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~SearchLumoTableController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_SearchLumoTableController();
  void uninitUI_SearchLumoTableController();

  // Checks the typed text and sends the search (nothing while a search is out).
  void goSearch();
  void ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply);

  std::shared_ptr<LumoUser> userAtRow(int index) const override;

  // Search field.
  bool searchBarShouldBeginEditing(ui::SearchBar& searchBar) override;
  bool searchBarShouldEndEditing(ui::SearchBar& searchBar) override;
  void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // Table: one section whose header holds the search field, one row per user found.
  int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 43; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  const std::shared_ptr<ui::SearchBar>& keywordField() const { return keywordField_; }
  const std::shared_ptr<LumoSearchUsers>& searchedUsers() const { return searchedUsers_; }

 protected:
  ui::View* typingField() const override { return keywordField_.get(); }

 private:
  // The field gives up the focus and the table is read again.
  void endEditing();

  std::shared_ptr<ui::SearchBar> keywordField_;
  std::shared_ptr<LumoSearchUsers> searchedUsers_;
};

}  // namespace lumo
