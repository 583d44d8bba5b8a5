#pragma once
// A screen whose view is a table, and which is the table's data source and delegate. Subclasses
// override the data-source and delegate operations they need. The first time the screen is about
// to appear its table reads the data; each time, a selected row is deselected (unless
// clearsSelectionOnViewWillAppear() is off), as list screens expect when the user comes back.
#include <memory>
#include <optional>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  static std::shared_ptr<TableViewController> create(TableViewStyle style = TableViewStyle::Plain);
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

  TableViewStyle tableViewStyle() const { return style_; }
  // The view as a table (made on first use).
  std::shared_ptr<TableView> tableView();
  void setTableView(std::shared_ptr<TableView> table);
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool c) { clearsSelection_ = c; }

  // The controller's editing mode (and its edit button item), then the table's; screens override
  // it and call the base.
  void setEditing_animated(bool editing, bool animated) override;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  // A table let go under memory pressure comes back scrolled where it was when it next appears.
  void didReceiveMemoryWarning() override;

  // Without rows by default: subclasses give their own.
  int tableView_numberOfRowsInSection(TableView& tableView, int section) override { return 0; }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) override {
    return nullptr;
  }

 private:
  void wire(TableView& table);

  TableViewStyle style_;
  bool clearsSelection_ = true, hasAppeared_ = false;
  // What a table that was let go showed: its size and where it was scrolled to.
  struct Kept {
    Size size;
    Point offset;
  };
  std::optional<Kept> kept_;
};

}  // namespace ui
