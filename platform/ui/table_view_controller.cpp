#include "platform/ui/table_view_controller.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace ui {

std::shared_ptr<TableViewController> TableViewController::create(TableViewStyle style) {
  return std::make_shared<TableViewController>(style);
}

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

std::shared_ptr<TableView> TableViewController::tableView() {
  return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::wire(TableView& table) {
  // The table holds its data source and delegate weakly; both are this screen.
  auto self = weak_from_this().lock();
  if (!self) return;
  table.setDataSource(std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this)));
  table.setTableDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
}

void TableViewController::setTableView(std::shared_ptr<TableView> table) {
  if (table) wire(*table);
  setView(std::move(table));
}

void TableViewController::loadView() {
  // A table made again takes the size of the one let go, so that its rows and offset come back
  // as they were before its container sizes it.
  Rect frame(Point(), kept_ ? kept_->size : Window::shared().applicationFrame().size);
  auto table = TableView::create(frame, style_);
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  table->setEditing(isEditing());
  wire(*table);
  setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
  auto table = tableView();
  if (!table) return;
  if (!hasAppeared_) {
    hasAppeared_ = true;
    table->reloadData();
  } else if (clearsSelection_) {
    if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath_animated(*selected, animated);
  }
  if (kept_) {
    // The rows first, so that the offset is taken within the table's content.
    table->reloadData();
    const Point lo = table->minimumContentOffset(), hi = table->maximumContentOffset();
    table->setContentOffset(Point(std::clamp(kept_->offset.x, lo.x, hi.x), std::clamp(kept_->offset.y, lo.y, hi.y)));
    kept_.reset();
  }
}

void TableViewController::didReceiveMemoryWarning() {
  std::shared_ptr<TableView> table = isViewLoaded() ? tableView() : nullptr;
  ViewController::didReceiveMemoryWarning();
  if (table && !isViewLoaded()) kept_ = Kept{table->bounds().size, table->contentOffset()};
}

void TableViewController::setEditing_animated(bool editing, bool animated) {
  ViewController::setEditing_animated(editing, animated);
  if (isViewLoaded())
    if (auto table = tableView()) table->setEditing_animated(editing, animated);
}

}  // namespace ui
