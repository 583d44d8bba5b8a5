#pragma once
// A scrolling list of rows in sections: the list screens of the service are built on it.
//
// Content, top to bottom: the table header view, then for each section its header, its rows and
// its footer, then the table footer view. Heights come from the delegate where it answers, else
// from rowHeight() / sectionHeaderHeight() / sectionFooterHeight(); a section without a header
// title or view has no header in the plain style. All heights are asked again by reloadData()
// and by updates; the table keeps a running sum of them, so finding the rows that a rectangle
// covers is a binary search.
//
// Rows are views only while they show: as the content offset or the size changes, rows that left
// the bounds go to the reuse pool (under their reuse identifier; rows without one are dropped) and
// rows that came in are asked of the data source, which normally takes them out of the pool again
// with dequeueReusableCellWithIdentifier(). So the live rows are those on screen plus the pool,
// whatever the number of rows. Tests read the pool with reusableCellCount() and can empty it the
// way screens do (dequeue until nothing comes back).
//
// Updates: deleteRows / insertRows / deleteSections / insertSections / reloadRows / reloadSections
// act at once, or together at endUpdates() when inside beginUpdates(). After an update the data
// source's counts must equal the counts before it plus the insertions and minus the deletions of
// each section; otherwise that is a programming error of the data source, reported as the platform
// reports it: the table reloads everything (so it stays consistent) and throws
// TableViewInconsistency with the platform's wording.
//
// Touches: a tap on a row selects it (the delegate may redirect or veto the selection with
// willSelectRowAtIndexPath); a drag scrolls; a swipe across a row, outside editing mode, shows its
// delete confirmation when the data source commits edits. In editing mode rows show the edit
// control of their editing style; tapping the delete control shows the row's delete confirmation,
// tapping Delete commits the deletion through the data source, and a tap elsewhere ends the
// confirmation.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view_cell.h"

namespace ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  static IndexPath indexPathForRow_inSection(int row, int section) { return IndexPath{section, row}; }
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// The platform's codes (screens pass them as numbers: 0 fade, 2 left).
enum class TableViewRowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6 };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableView;

// A data source whose counts disagree with an update.
class TableViewInconsistency : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int tableView_numberOfRowsInSection(TableView& tableView, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& tableView,
                                                                         const IndexPath& indexPath) = 0;
  virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
  // Nullopt: the section has no title.
  virtual std::optional<std::string> tableView_titleForHeaderInSection(TableView& tableView, int section) {
    return std::nullopt;
  }
  virtual std::optional<std::string> tableView_titleForFooterInSection(TableView& tableView, int section) {
    return std::nullopt;
  }
  virtual bool tableView_canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return true; }
  // Whether this data source commits edits: only then do rows offer swipe to delete, and the Delete
  // button reaches commitEditingStyle. A data source that overrides the commit answers true.
  virtual bool implementsCommitEditingStyle() const { return false; }
  virtual void tableView_commitEditingStyle_forRowAtIndexPath(TableView& tableView, TableViewCellEditingStyle style,
                                                              const IndexPath& indexPath) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Nullopt: the table's own height (rowHeight(), sectionHeaderHeight(), ...).
  virtual std::optional<float> tableView_heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return std::nullopt;
  }
  virtual std::optional<float> tableView_heightForHeaderInSection(TableView& tableView, int section) {
    return std::nullopt;
  }
  virtual std::optional<float> tableView_heightForFooterInSection(TableView& tableView, int section) {
    return std::nullopt;
  }
  // Null: the title's header (or none).
  virtual std::shared_ptr<View> tableView_viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
  virtual std::shared_ptr<View> tableView_viewForFooterInSection(TableView& tableView, int section) { return nullptr; }
  virtual void tableView_willDisplayCell_forRowAtIndexPath(TableView& tableView, TableViewCell& cell,
                                                           const IndexPath& indexPath) {}
  // The row to select instead, or nullopt to select none (the veto). Default: the row itself.
  virtual std::optional<IndexPath> tableView_willSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return indexPath;
  }
  virtual void tableView_didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
  virtual std::optional<IndexPath> tableView_willDeselectRowAtIndexPath(TableView& tableView,
                                                                        const IndexPath& indexPath) {
    return indexPath;
  }
  virtual void tableView_didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
  virtual void tableView_accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath) {}
  virtual TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(TableView& tableView,
                                                                            const IndexPath& indexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  // Nullopt: "Delete".
  virtual std::optional<std::string> tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(
      TableView& tableView, const IndexPath& indexPath) {
    return std::nullopt;
  }
  virtual bool tableView_shouldIndentWhileEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return true;
  }
  // Around a swipe to delete (outside editing mode).
  virtual void tableView_willBeginEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
  virtual void tableView_didEndEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

class TableView : public ScrollView {
 public:
  static std::shared_ptr<TableView> create(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);
  TableView(const Rect& frame, TableViewStyle style);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  // Held weakly: the screen that owns the table is usually both.
  // Setting either makes the table read its data again when it next lays out.
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setTableDelegate(std::weak_ptr<TableViewDelegate> d);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  float rowHeight() const { return rowHeight_; }
  void setRowHeight(float h) { rowHeight_ = h; }
  float sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(float h) { sectionHeaderHeight_ = h; }
  float sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(float h) { sectionFooterHeight_ = h; }
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color c) { separatorColor_ = c; }
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> v);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }

  // ---- data ----
  void reloadData();
  void reloadSections_withRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation);
  void reloadRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void insertRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void deleteSections_withRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation);
  void insertSections_withRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation);
  // Updates between these apply together at the outermost endUpdates().
  void beginUpdates();
  void endUpdates();
  int numberOfSections() const { return int(sections_.size()); }
  int numberOfRowsInSection(int section) const;

  // ---- geometry (content points) ----
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect) const;

  // ---- rows on screen ----
  // The row showing at that path, or null when it is not on screen.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // In index-path order.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // The header or footer view shown for a section, or null (headers exist while they show).
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;

  // ---- reuse ----
  // A row from the pool with that identifier (prepared for reuse), or null when there is none.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  size_t reusableCellCount(const std::string& identifier) const;
  size_t reusableCellCount() const;

  // ---- scrolling ----
  void scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath& indexPath, TableViewScrollPosition position,
                                                        bool animated);
  void scrollToNearestSelectedRowAtScrollPosition_animated(TableViewScrollPosition position, bool animated);

  // ---- selection ----
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // From the program: no delegate calls.
  void selectRowAtIndexPath_animated_scrollPosition(const IndexPath& indexPath, bool animated,
                                                    TableViewScrollPosition position);
  void deselectRowAtIndexPath_animated(const IndexPath& indexPath, bool animated);

  // ---- editing ----
  bool isEditing() const { return editing_; }
  virtual void setEditing_animated(bool editing, bool animated);
  void setEditing(bool e) { setEditing_animated(e, false); }
  // The row whose delete confirmation shows, if any.
  std::optional<IndexPath> indexPathShowingDeleteConfirmation() const { return confirming_; }
  // Shows or ends a row's delete confirmation, as a tap on its delete control (in editing mode) or a
  // swipe (outside it) does. Rows that cannot be edited or whose style is not Delete refuse.
  bool showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath);
  void hideDeleteConfirmation();

  // ---- the rows' touches (called by TableViewCell) ----
  void cellTapped(TableViewCell& cell);
  void cellSwiped(TableViewCell& cell);
  void cellDeleteControlTapped(TableViewCell& cell);
  void cellDeleteButtonTapped(TableViewCell& cell);
  void cellAccessoryTapped(TableViewCell& cell);
  // Whether a touch on a row should wait instead of highlighting (a confirmation is showing).
  bool isShowingDeleteConfirmation() const { return confirming_.has_value(); }

  bool shouldTakeOverTouch(Point start, Point now) override;
  void touchBegan(Point local) override;
  void layoutSubviews() override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    float header = 0, footer = 0;
    std::vector<float> rowEnds;  // running sum of the row heights, from the section's first row
    float top = 0;               // where the section's header starts
    float rowsTop() const { return top + header; }
    float height() const { return header + (rowEnds.empty() ? 0 : rowEnds.back()) + footer; }
  };
  struct Pending {
    std::vector<IndexPath> deletedRows, insertedRows, reloadedRows;
    std::vector<int> deletedSections, insertedSections, reloadedSections;
    TableViewRowAnimation deleteAnimation = TableViewRowAnimation::None;
    TableViewRowAnimation insertAnimation = TableViewRowAnimation::None;
    TableViewRowAnimation reloadAnimation = TableViewRowAnimation::None;
    bool empty() const {
      return deletedRows.empty() && insertedRows.empty() && reloadedRows.empty() && deletedSections.empty() &&
             insertedSections.empty() && reloadedSections.empty();
    }
  };
  struct Supplement {
    int section;
    bool header;
    std::shared_ptr<View> view;
  };

  void ensureLoaded();
  void measure();
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  std::shared_ptr<TableViewCell> makeCell(const IndexPath& path);
  void placeCell(TableViewCell& cell, const IndexPath& path);
  std::shared_ptr<View> makeSupplement(int section, bool header);
  void placeSupplement(Supplement& s) const;
  void layoutTableHeaderAndFooter();
  void applyUpdates(Pending updates);
  void applyUnlessBatched();
  void checkCounts(const std::vector<int>& oldCounts, const Pending& updates);
  void setCellState(TableViewCell& cell, const IndexPath& path);
  void selectByUser(const IndexPath& path);
  float contentWidth() const;
  float rowX() const;
  Rect visibleRect() const;
  bool isVisibleCell(const TableViewCell& cell) const;

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  float rowHeight_ = kTableViewDefaultRowHeight;
  float sectionHeaderHeight_, sectionFooterHeight_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_{224, 224, 224, 255};
  std::shared_ptr<View> tableHeaderView_, tableFooterView_;
  bool allowsSelection_ = true, allowsSelectionDuringEditing_ = false;
  bool loaded_ = false, editing_ = false, tiling_ = false;
  std::vector<Section> sections_;
  // Rows on screen by index path, and the supplementary views on screen.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::vector<Supplement> supplements_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::optional<IndexPath> selected_, confirming_;
  bool swipeEditing_ = false;  // the confirmation came from a swipe, outside editing mode
  int updateDepth_ = 0;
  Pending pending_;
};

}  // namespace ui
