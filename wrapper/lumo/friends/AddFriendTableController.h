#pragma once
// The Find Friends menu that the Friend tab's Add button opens: six fixed rows, each of which
// pushes one way of finding friends on the tab's navigation stack: the service search, the
// device's contacts, the Facebook, Twitter and contacts-service searches, and the e-mail
// invitation. A way whose screen is not registered opens nothing.
#include <memory>
#include <string>

#include "wrapper/lumo/friends/FriendBaseTableController.h"

namespace lumo {

class AddFriendTableController : public FriendBaseTableController {
 public:
  static constexpr int kRows = 6;

  static std::shared_ptr<AddFriendTableController> create(std::shared_ptr<FriendScreenService> service,
                                                          std::weak_ptr<ui::ViewController> root);
  AddFriendTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~AddFriendTableController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void initUI_AddFriendTableController();
  void uninitUI_AddFriendTableController();

  // A row's icon and text ("Find %@ Contacts" carries the device's model name).
  static std::string rowIconName(int row);
  static std::string rowText(int row);
  // The screen row `row` opens (none for another row or an unregistered screen).
  std::shared_ptr<ui::ViewController> screenForRow(int row);

  int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
};

}  // namespace lumo
