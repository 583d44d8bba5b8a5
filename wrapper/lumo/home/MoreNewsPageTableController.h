#pragma once
// Every item of the maker's news feed that the front page has read; a tap opens the item's page.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/table_view_controller.h"
#include "wrapper/lumo/core/RSSConnection.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class LumoMain;

// A news row: the feed's icon, the item's title ("No title" without one) over the feed's title,
// and the arrow. Taken from the table's reuse pool when one is given.
std::shared_ptr<ui::TableViewCell> newsItemCell(ui::TableView* table, const RSSConnection::Item* item,
                                                const std::string& feedTitle);

class MoreNewsPageTableController : public ui::TableViewController, public LumoScreen {
 public:
  // `initWithLumoMain:rssFeedurl:rssItems:rssTitle:style:`.
  static std::shared_ptr<MoreNewsPageTableController> create(LumoMain* main, std::optional<std::string> feedUrl,
                                                             RSSConnection::SharedItems items,
                                                             std::optional<std::string> title,
                                                             ui::TableViewStyle style = ui::TableViewStyle::Plain);
  MoreNewsPageTableController(LumoMain* main, std::optional<std::string> feedUrl,
                              RSSConnection::SharedItems items, std::optional<std::string> title,
                              ui::TableViewStyle style);

  LumoMain* lumoMain() const { return lumoMain_; }
  void setLumoMain(LumoMain* main) { lumoMain_ = main; }

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_MoreNewsPageTableController();
  void uninitUI_MoreNewsPageTableController();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43.f; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 25.f; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }

 private:
  LumoMain* lumoMain_;
  std::optional<std::string> rssFeedurl_;
  RSSConnection::SharedItems RSSitems_;
  std::optional<std::string> RSStitle_;
};

}  // namespace lumo
