/*
 * Shows rows grouped in sections. A data source supplies the rows and a delegate supplies heights
 * and views. `measure` turns their answers into per-section tops and running row ends. `tile` then
 * gives cells only to the rows inside the visible rectangle, sending rows that leave back to a
 * pool keyed by reuse identifier. It also rebuilds the section headers and footers in view.
 * Loading is lazy: the first query or tile after a data source is set measures the rows. Row and
 * section changes queue in `pending_` and apply at once, or at the outermost `endUpdates`.
 * `applyUpdates` checks them against the old measurement, re-measures, carries on-screen cells,
 * the selection and the delete confirmation to their new paths, and animates rows out and in.
 * Selection, editing and confirmation are held as index paths and pushed into cells by
 * `setCellState`.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/ui/label.h"

namespace ui {

namespace {

// One duration serves every row animation here: rows sliding or fading out, rows coming in, and
// rows moving to new places.
constexpr double kRowAnimationSeconds = 0.3;
// The grouped style insets rows by this on each side, so `contentWidth` subtracts it twice and
// `rowX` once; a 320-point-wide table gets rows 300 wide at x 10.
constexpr float kGroupedInset = 10;
const Color kGroupedBackground{197, 204, 212, 255};
const Color kGroupedBorder{171, 171, 171, 255};

// Always passes five ints to `snprintf`, and extra arguments that the format does not use are
// ignored, which is why callers pad with 0; output longer than 511 characters is cut off.
std::string format(const char* fmt, int a, int b, int c, int d = 0, int e = 0) {
  char text[512];
  std::snprintf(text, sizeof text, fmt, a, b, c, d, e);
  return text;
}

// The header or footer that shows a section's title.
std::shared_ptr<View> makeTitleView(const std::string& title, TableViewStyle style, bool header, float width,
                                    float height) {
  // The height given is the measured header or footer height of the section, so the label is laid
  // out inside that box.
  auto view = View::create(Rect(0, 0, width, height));
  auto label = Label::create(Rect(), title);
  label->setBackgroundColor(kClearColor);
  if (style == TableViewStyle::Plain) {
    view->setBackgroundColor(Color{144, 159, 171, 235});
    label->setFont(Font::boldSystemFontOfSize(18));
    label->setTextColor(Color{255, 255, 255, 255});
    label->setShadowColor(Color{80, 80, 80, 255});
    // Plain titles run the full height with a 12-point margin at both sides, clamped at zero width
    // for very narrow tables.
    label->setFrame(Rect(12, 0, std::max(0.0f, width - 24), height));
  } else {
    view->setBackgroundColor(kClearColor);
    label->setFont(header ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(15));
    label->setTextColor(Color{76, 86, 108, 255});
    label->setShadowColor(Color{255, 255, 255, 255});
    label->setShadowOffset(Size(0, 1));
    label->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
    label->setNumberOfLines(0);
    // A grouped header label is 24 high and sits 30 above the bottom: with the 46-point header
    // from `measure` it lands at y 16, and with width 320 it is 280 wide at x 20. A footer label
    // fills the height less 4 above and below, centred and wrapping.
    label->setFrame(Rect(20, header ? height - 30 : 4, std::max(0.0f, width - 40), header ? 24 : height - 8));
  }
  // The label follows later width changes of its container.
  label->setAutoresizingMask(AutoresizingFlexibleWidth);
  view->addSubview(label);
  return view;
}

// Linear search, used on the short unsorted lists of paths held in a pending update.
template <class T>
bool contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style) {
  return std::make_shared<TableView>(frame, style);
}

// The default header and footer heights (22 plain, 10 grouped) are what `measure` uses when a
// section has a view but no explicit height, or as grouped spacing.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 10),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 10) {
  setBackgroundColor(style == TableViewStyle::Plain ? Color{255, 255, 255, 255} : kGroupedBackground);
}

// Cells keep a raw `table_` back pointer, set in `placeCell`, which must be cleared here for every
// cell that can outlive the table.
TableView::~TableView() {
  // Rows kept elsewhere (a screen's own rows) must not call back into a table that is gone.
  for (auto& [id, cells] : pool_)
    for (auto& cell : cells) cell->table_ = nullptr;
  // Rows on screen, and rows still sliding out after a deletion.
  for (const auto& v : subviews())
    if (auto* cell = dynamic_cast<TableViewCell*>(v.get())) cell->table_ = nullptr;
}

// The same object also becomes the scroll view's delegate; an expired delegate leaves both empty.
// Clearing `loaded_` makes the next query re-measure with the new delegate's heights.
void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> d) {
  tableDelegate_ = d;
  setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
  loaded_ = false;
}

// Clearing `loaded_` defers measuring to the next `ensureLoaded`, which does nothing while the
// data source is gone.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  loaded_ = false;
}

// The header is put at subview index 0, behind the cells and section views. Re-measuring is needed
// because every section's top starts below the header's height.
void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(v);
  if (tableHeaderView_) insertSubview_atIndex(tableHeaderView_, 0);
  if (loaded_) measure();
  layoutTableHeaderAndFooter();
}

// Same as the header: the footer's height adds to the content size, and its place follows the last
// section.
void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(v);
  if (tableFooterView_) insertSubview_atIndex(tableFooterView_, 0);
  if (loaded_) measure();
  layoutTableHeaderAndFooter();
}

// ---------------------------------------------------------------- measuring

float TableView::contentWidth() const {
  // Clamped at zero, so a grouped table narrower than both insets gets zero-width rows rather than
  // negative ones.
  float w = bounds().size.width;
  return style_ == TableViewStyle::Grouped ? std::max(0.0f, w - 2 * kGroupedInset) : w;
}

float TableView::rowX() const { return style_ == TableViewStyle::Grouped ? kGroupedInset : 0; }

// Without a live data source `loaded_` stays false, so `tile` returns early and the queries report
// an empty table until a data source exists.
void TableView::ensureLoaded() {
  if (loaded_ || !dataSource_.lock()) return;
  loaded_ = true;
  measure();
}

// Rebuilds `sections_` from scratch: each section's top, header height, running row ends and
// footer height. It ends by setting the content size; any negative height the delegate returns
// counts as zero.
void TableView::measure() {
  auto ds = dataSource_.lock();
  auto d = tableDelegate_.lock();
  sections_.clear();
  // Sections start below the table header view, if there is one.
  float y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
  // A null data source or a negative count both give zero sections, so the loop below only
  // dereferences `ds` when it is live.
  int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  sections_.resize(size_t(count));
  const bool plain = style_ == TableViewStyle::Plain;
  for (int s = 0; s < count; ++s) {
    Section& sec = sections_[size_t(s)];
    sec.top = y;
    // Header height, in order: the delegate's explicit height; else `sectionHeaderHeight_` when
    // the delegate gives a view; else for a title, `sectionHeaderHeight_` (plain) or 46 (grouped);
    // else 0 (plain) or `sectionHeaderHeight_` as grouped spacing.
    auto answer = d ? d->tableView_heightForHeaderInSection(*this, s) : std::nullopt;
    if (answer) sec.header = std::max(0.0f, *answer);
    else if (d && d->tableView_viewForHeaderInSection(*this, s)) sec.header = sectionHeaderHeight_;
    else if (ds->tableView_titleForHeaderInSection(*this, s)) sec.header = plain ? sectionHeaderHeight_ : 46;
    else sec.header = plain ? 0 : sectionHeaderHeight_;
    // `rowEnds` holds running totals: rows of 44, 44 and 60 give 44, 88 and 148, and row r spans
    // from `rowEnds[r-1]` (0 for the first row) to `rowEnds[r]`. Since no height is negative, the
    // list never decreases, which the binary searches rely on.
    int rows = std::max(0, ds->tableView_numberOfRowsInSection(*this, s));
    sec.rowEnds.resize(size_t(rows));
    float sum = 0;
    for (int r = 0; r < rows; ++r) {
      auto h = d ? d->tableView_heightForRowAtIndexPath(*this, IndexPath{s, r}) : std::nullopt;
      sum += std::max(0.0f, h ? *h : rowHeight_);
      sec.rowEnds[size_t(r)] = sum;
    }
    // Footers follow the same order as headers, with 36 for a grouped title footer.
    answer = d ? d->tableView_heightForFooterInSection(*this, s) : std::nullopt;
    if (answer) sec.footer = std::max(0.0f, *answer);
    else if (d && d->tableView_viewForFooterInSection(*this, s)) sec.footer = sectionFooterHeight_;
    else if (ds->tableView_titleForFooterInSection(*this, s)) sec.footer = plain ? sectionFooterHeight_ : 36;
    else sec.footer = plain ? 0 : sectionFooterHeight_;
    // The next section starts where this one, header and footer included, ends, so tops ascend.
    y += sec.height();
  }
  if (tableFooterView_) y += tableFooterView_->frame().size.height;
  // The content is exactly as wide as the bounds, so it never scrolls sideways;
  // `shouldTakeOverTouch` relies on that.
  setContentSize(Size(bounds().size.width, y));
}

// `ensureLoaded` mutates cached layout, hence the `const_cast` in these queries. An out-of-range
// section reports 0 rows.
int TableView::numberOfRowsInSection(int section) const {
  const_cast<TableView*>(this)->ensureLoaded();
  return section >= 0 && section < numberOfSections() ? int(sections_[size_t(section)].rowEnds.size()) : 0;
}

// Spans the full table width from the header's top to the footer's bottom; an out-of-range section
// gives an empty `Rect`.
Rect TableView::rectForSection(int section) const {
  const_cast<TableView*>(this)->ensureLoaded();
  if (section < 0 || section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(section)];
  return Rect(0, s.top, bounds().size.width, s.height());
}

Rect TableView::rectForHeaderInSection(int section) const {
  const_cast<TableView*>(this)->ensureLoaded();
  if (section < 0 || section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(section)];
  return Rect(0, s.top, bounds().size.width, s.header);
}

Rect TableView::rectForFooterInSection(int section) const {
  const_cast<TableView*>(this)->ensureLoaded();
  if (section < 0 || section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(section)];
  // The footer occupies the last `s.footer` points of the section.
  return Rect(0, s.top + s.height() - s.footer, bounds().size.width, s.footer);
}

// Only rows take the grouped inset, unlike the section rects. For example, with `s.rowsTop()` 22
// and `rowEnds` 44 and 88, row 1 is at y 66 and 44 high. Any bad section or row gives an empty
// `Rect`.
Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const {
  const_cast<TableView*>(this)->ensureLoaded();
  if (p.section < 0 || p.section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(p.section)];
  if (p.row < 0 || p.row >= int(s.rowEnds.size())) return Rect();
  float start = p.row == 0 ? 0 : s.rowEnds[size_t(p.row - 1)];
  return Rect(rowX(), s.rowsTop() + start, contentWidth(), s.rowEnds[size_t(p.row)] - start);
}

// Lists rows that overlap `[top, bottom)` in section order, then row order; `tile` looks paths up
// in this list with `binary_search`.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) const {
  const_cast<TableView*>(this)->ensureLoaded();
  std::vector<IndexPath> paths;
  const float top = rect.minY(), bottom = rect.maxY();
  // The first section that ends below the top.
  auto first = std::partition_point(sections_.begin(), sections_.end(),
                                    [&](const Section& s) { return s.top + s.height() <= top; });
  // Stops at the first section starting at or below the bottom edge.
  for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
    const int section = int(it - sections_.begin());
    const float base = it->rowsTop();
    // `upper_bound` skips rows ending at or above the top: with base 0, ends 44 and 88, and top
    // 44, row 0 is skipped and row 1 comes first.
    auto row = std::upper_bound(it->rowEnds.begin(), it->rowEnds.end(), top - base);
    for (; row != it->rowEnds.end(); ++row) {
      float start = row == it->rowEnds.begin() ? 0 : *(row - 1);
      // A row starting exactly at the bottom edge is left out, keeping the range half-open.
      if (base + start >= bottom) break;
      paths.push_back(IndexPath{section, int(row - it->rowEnds.begin())});
    }
  }
  return paths;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
  // A zero-height rectangle would drop a point lying exactly on a row's top edge: for y 44, the
  // row starting at 44 fails `start >= bottom` only when bottom is 44.001. The rectangle test then
  // drops points in the grouped side insets.
  auto paths = indexPathsForRowsInRect(Rect(point.x, point.y, 0, 0.001f));
  for (const auto& p : paths)
    if (rectForRowAtIndexPath(p).containsPoint(point)) return p;
  return std::nullopt;
}

// ---------------------------------------------------------------- tiling

Rect TableView::visibleRect() const {
  // Without an animated scroll this is just the bounds.
  Rect b = bounds();
  if (!isAnimating()) return b;
  // While an animated scroll runs, what shows part way must have its rows too.
  Rect p = presentationBounds();
  // Takes the vertical union of where the scroll ends and where it shows now.
  float top = std::min(b.minY(), p.minY()), bottom = std::max(b.maxY(), p.maxY());
  return Rect(b.minX(), top, b.size.width, bottom - top);
}

// Every offset change re-tiles, which is why code changing the offset sets `tiling_` to hold that
// back.
void TableView::contentOffsetDidChange() { tile(); }

// After a resize the content width is brought back to the bounds width; the height stays until the
// next `measure`.
void TableView::layoutSubviews() {
  if (loaded_) {
    Size cs = contentSize();
    setContentSize(Size(bounds().size.width, cs.height));
  }
  tile();
}

// The header keeps its own height at the top. The footer goes just below the last section, or
// right under the header when there are no sections.
void TableView::layoutTableHeaderAndFooter() {
  float w = bounds().size.width;
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(Rect(0, 0, w, f.size.height));
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    float y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0)
                                : sections_.back().top + sections_.back().height();
    tableFooterView_->setFrame(Rect(0, y, w, f.size.height));
  }
}

// Cells with an empty reuse identifier are not pooled; their `table_` is cleared so they stop
// calling back into the table. Every cell leaves unhighlighted.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  if (cell->reuseIdentifier().empty()) {
    cell->table_ = nullptr;
    return;
  }
  pool_[cell->reuseIdentifier()].push_back(cell);
}

// Hands out the most recently pooled cell for the identifier, after `prepareForReuse`, or null
// when there is none.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = pool_.find(identifier);
  if (it == pool_.end() || it->second.empty()) return nullptr;
  auto cell = std::move(it->second.back());
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

size_t TableView::reusableCellCount(const std::string& identifier) const {
  auto it = pool_.find(identifier);
  return it == pool_.end() ? 0 : it->second.size();
}

size_t TableView::reusableCellCount() const {
  size_t n = 0;
  for (const auto& [id, cells] : pool_) n += cells.size();
  return n;
}

// Returns null both with no data source and when the data source gives no cell; `tile` then leaves
// that row empty.
std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& path) {
  auto ds = dataSource_.lock();
  if (!ds) return nullptr;
  auto cell = ds->tableView_cellForRowAtIndexPath(*this, path);
  if (!cell) {
    FLOG("the table's data source gave no row for section %d row %d", path.section, path.row);
    return nullptr;
  }
  // A screen that keeps its own rows may hand back one that scrolled into the pool.
  auto it = pool_.find(cell->reuseIdentifier());
  // Removing it from the pool stops a later dequeue from handing the same cell to a second row.
  if (it != pool_.end()) std::erase(it->second, cell);
  return cell;
}

// Binds the cell to this table and lays it out for the path; `applyUpdates` calls it inside an
// animation block to move kept rows.
void TableView::placeCell(TableViewCell& cell, const IndexPath& path) {
  cell.table_ = this;
  Rect r = rectForRowAtIndexPath(path);
  // The frame is only set when it differs.
  if (!(cell.frame() == r)) cell.setFrame(r);
  // The last row of a grouped section shows no separator; the section's rounded border from
  // `drawRect` closes it instead.
  bool lastInGroup = style_ == TableViewStyle::Grouped &&
                     path.row + 1 == int(sections_[size_t(path.section)].rowEnds.size());
  cell.separatorColor_ = separatorColor_;
  cell.separatorShown_ = separatorStyle_ != TableViewCellSeparatorStyle::None && !lastInGroup;
  // Done once per cell: grouped cells turn clear unless they carry a background view.
  if (style_ == TableViewStyle::Grouped && !cell.grouped_) {
    cell.grouped_ = true;
    if (!cell.backgroundView_) cell.setBackgroundColor(kClearColor);
  }
}

// Derives the cell's editing style, indent, selection, state mask and delete button title from the
// table's state. No editable flag means style None; no delegate means Delete. It finishes with
// `layoutSubviews` so the new state takes effect.
void TableView::setCellState(TableViewCell& cell, const IndexPath& path) {
  auto ds = dataSource_.lock();
  auto d = tableDelegate_.lock();
  bool canEdit = ds && ds->tableView_canEditRowAtIndexPath(*this, path);
  TableViewCellEditingStyle style = !canEdit ? TableViewCellEditingStyle::None
                                    : d     ? d->tableView_editingStyleForRowAtIndexPath(*this, path)
                                            : TableViewCellEditingStyle::Delete;
  cell.editingStyle_ = style;
  // Rows indent by the edit control's width only in editing mode, only with an editing style, and
  // only if the delegate does not decline.
  bool indent = editing_ && style != TableViewCellEditingStyle::None &&
                (!d || d->tableView_shouldIndentWhileEditingRowAtIndexPath(*this, path));
  cell.indent_ = indent ? kTableViewCellEditControlWidth : 0;
  bool selected = selected_ && *selected_ == path;
  if (cell.isSelected() != selected) cell.setSelected(selected);
  cell.setEditing_animated(editing_, false);
  TableViewCellStateMask mask = TableViewCellState::Default;
  if (editing_ && style != TableViewCellEditingStyle::None) mask |= TableViewCellState::ShowingEditControl;
  bool confirming = confirming_ && *confirming_ == path;
  if (confirming) mask |= TableViewCellState::ShowingDeleteConfirmation;
  cell.setState(mask);
  if (confirming) {
    auto title = d ? d->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : std::nullopt;
    // The delegate's title wins, else "Delete".
    cell.setDeleteButtonTitle(title ? *title : "Delete");
  }
  cell.layoutSubviews();
}

// The delegate's view comes first; otherwise a title view is built at the section's measured
// height. The result may be null, and `section` must already be measured.
std::shared_ptr<View> TableView::makeSupplement(int section, bool header) {
  auto d = tableDelegate_.lock();
  auto ds = dataSource_.lock();
  std::shared_ptr<View> view;
  if (d) view = header ? d->tableView_viewForHeaderInSection(*this, section) : d->tableView_viewForFooterInSection(*this, section);
  if (!view && ds) {
    auto title = header ? ds->tableView_titleForHeaderInSection(*this, section)
                        : ds->tableView_titleForFooterInSection(*this, section);
    const Section& s = sections_[size_t(section)];
    if (title) view = makeTitleView(*title, style_, header, bounds().size.width, header ? s.header : s.footer);
  }
  return view;
}

// A supplement without a view is left alone.
void TableView::placeSupplement(Supplement& sup) const {
  if (!sup.view) return;
  const Section& s = sections_[size_t(sup.section)];
  float w = bounds().size.width;
  if (sup.header) {
    float y = s.top;
    if (style_ == TableViewStyle::Plain) {
      // A plain table keeps the header of the section at the top in view while its rows scroll
      // under it, until the section's end pushes it up.
      float top = contentOffset().y + contentInset().top;
      // Example: top 100, header 22, a section 222 high with no footer gives `last` 300. An offset
      // of 150 puts the header at 150, 350 holds it at 300, and 50 leaves it at 100.
      float last = s.top + s.height() - s.footer - s.header;
      y = std::max(s.top, std::min(top, last));
    }
    sup.view->setFrame(Rect(0, y, w, s.header));
  } else {
    sup.view->setFrame(Rect(0, s.top + s.height() - s.footer, w, s.footer));
  }
}

// `tiling_` stops re-entry from offset changes, subview changes or delegate calls made while
// tiling. `reloadData` and `applyUpdates` also set it to move the offset without tiling.
void TableView::tile() {
  if (tiling_) return;
  ensureLoaded();
  if (!loaded_) return;
  tiling_ = true;
  const Rect r = visibleRect();
  const auto paths = indexPathsForRowsInRect(r);
  // Cells that left the view go to the pool first, so the data source can dequeue them for the
  // rows that are coming in.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!std::binary_search(paths.begin(), paths.end(), it->first)) {
      auto cell = it->second;
      it = visible_.erase(it);
      enqueue(cell);
    } else {
      ++it;
    }
  }
  auto d = tableDelegate_.lock();
  for (const auto& path : paths) {
    auto it = visible_.find(path);
    if (it != visible_.end()) {
      // Cells already showing are only re-placed; their state is refreshed by whoever changed it.
      placeCell(*it->second, path);
      continue;
    }
    auto cell = makeCell(path);
    if (!cell) continue;
    visible_[path] = cell;
    // New cells go to index 0, behind section views and the header and footer. A cell that is
    // still a subview, such as one sliding out, is not inserted again.
    if (cell->superview() != this) insertSubview_atIndex(cell, 0);
    placeCell(*cell, path);
    // Only new cells get state and a will-display call here.
    setCellState(*cell, path);
    if (d) d->tableView_willDisplayCell_forRowAtIndexPath(*this, *cell, path);
  }

  // Headers and footers of the sections in view.
  std::vector<Supplement> kept;
  for (int s = 0; s < numberOfSections(); ++s) {
    const Section& sec = sections_[size_t(s)];
    // Sections wholly above the view are skipped and the loop stops at the first one below it, so
    // only sections in view get header or footer entries.
    if (sec.top + sec.height() <= r.minY()) continue;
    if (sec.top >= r.maxY()) break;
    for (bool header : {true, false}) {
      // Zero-height headers or footers get no entry at all.
      if ((header ? sec.header : sec.footer) <= 0) continue;
      auto found = std::find_if(supplements_.begin(), supplements_.end(),
                                [&](const Supplement& x) { return x.section == s && x.header == header; });
      if (found != supplements_.end()) {
        // Moving matches out of `supplements_` leaves only the ones no longer in view there.
        kept.push_back(std::move(*found));
        supplements_.erase(found);
      } else {
        // An entry is kept even when no view was made, so the same header is not asked for again
        // on every tile.
        kept.push_back(Supplement{s, header, makeSupplement(s, header)});
        if (kept.back().view) addSubview(kept.back().view);
      }
      placeSupplement(kept.back());
    }
  }
  for (auto& gone : supplements_)
    if (gone.view) gone.view->removeFromSuperview();
  supplements_ = std::move(kept);
  // Headers above the rows.
  for (auto& sup : supplements_)
    if (sup.view) bringSubviewToFront(sup.view.get());
  // The footer's place follows the last section's end, which may have changed.
  layoutTableHeaderAndFooter();
  tiling_ = false;
}

// Linear scan; cells sliding out after a deletion are subviews but not visible here.
bool TableView::isVisibleCell(const TableViewCell& cell) const {
  for (const auto& [path, c] : visible_)
    if (c.get() == &cell) return true;
  return false;
}

// Tiles first only when nothing has loaded yet; rows out of view have no cell and give null.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) const {
  if (!loaded_) const_cast<TableView*>(this)->tile();
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

// Null for a cell that is pooled, sliding out, or held elsewhere.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [path, c] : visible_)
    if (c.get() == &cell) return path;
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  if (!loaded_) const_cast<TableView*>(this)->tile();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  cells.reserve(visible_.size());
  // Cells come in the map's key order.
  for (const auto& [path, c] : visible_) cells.push_back(c);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  if (!loaded_) const_cast<TableView*>(this)->tile();
  std::vector<IndexPath> paths;
  for (const auto& [path, c] : visible_) paths.push_back(path);
  return paths;
}

// Only sections currently tiled have entries, and their view may still be null, so null does not
// mean the section has no header.
std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  for (const auto& s : supplements_)
    if (s.section == section && s.header) return s.view;
  return nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
  for (const auto& s : supplements_)
    if (s.section == section && !s.header) return s.view;
  return nullptr;
}

// ---------------------------------------------------------------- data

void TableView::reloadData() {
  // Drops every cell, section view, selection, confirmation and queued batch, then measures again
  // from scratch. No did-end-editing call is made for a swipe that was showing.
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_.clear();
  for (auto& s : supplements_)
    if (s.view) s.view->removeFromSuperview();
  supplements_.clear();
  selected_.reset();
  confirming_.reset();
  swipeEditing_ = false;
  pending_ = Pending{};
  loaded_ = false;
  ensureLoaded();
  // The offset is clamped with `tiling_` set, so the one `tile` below sees the final offset: with
  // the offset at 500 and a new maximum of 200, it becomes 200.
  tiling_ = true;
  Point o = contentOffset(), hi = maximumContentOffset(), lo = minimumContentOffset();
  setContentOffset(Point(std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)));
  tiling_ = false;
  tile();
}

void TableView::reloadSections_withRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation) {
  // Calls accumulate in `pending_`; within one batch the last animation given for each kind
  // (reload, delete, insert) is the one used.
  pending_.reloadedSections.insert(pending_.reloadedSections.end(), sections.begin(), sections.end());
  pending_.reloadAnimation = animation;
  applyUnlessBatched();
}

void TableView::reloadRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& paths,
                                                        TableViewRowAnimation animation) {
  pending_.reloadedRows.insert(pending_.reloadedRows.end(), paths.begin(), paths.end());
  pending_.reloadAnimation = animation;
  applyUnlessBatched();
}

void TableView::deleteRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& paths,
                                                        TableViewRowAnimation animation) {
  pending_.deletedRows.insert(pending_.deletedRows.end(), paths.begin(), paths.end());
  pending_.deleteAnimation = animation;
  applyUnlessBatched();
}

void TableView::insertRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& paths,
                                                        TableViewRowAnimation animation) {
  pending_.insertedRows.insert(pending_.insertedRows.end(), paths.begin(), paths.end());
  pending_.insertAnimation = animation;
  applyUnlessBatched();
}

void TableView::deleteSections_withRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation) {
  pending_.deletedSections.insert(pending_.deletedSections.end(), sections.begin(), sections.end());
  pending_.deleteAnimation = animation;
  applyUnlessBatched();
}

void TableView::insertSections_withRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation) {
  pending_.insertedSections.insert(pending_.insertedSections.end(), sections.begin(), sections.end());
  pending_.insertAnimation = animation;
  applyUnlessBatched();
}

void TableView::applyUnlessBatched() {
  // `std::exchange` empties `pending_` before applying, so updates made from delegate calls during
  // `applyUpdates` queue afresh.
  if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, Pending{}));
}

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
  // An `endUpdates` with no matching `beginUpdates` is ignored; nested batches apply only when the
  // outermost one ends.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) applyUpdates(std::exchange(pending_, Pending{}));
}

void TableView::applyUpdates(Pending u) {
  // Before anything was shown there is no old layout to animate from, so the new data is simply
  // read.
  if (u.empty()) return;
  if (!loaded_) {
    // Nothing was shown yet: the table reads the data as it stands.
    tile();
    return;
  }
  std::vector<int> oldCounts;
  for (const auto& s : sections_) oldCounts.push_back(int(s.rowEnds.size()));
  const int oldSections = int(oldCounts.size());

  // Any mismatch logs, reloads the table so it agrees with the data source, then throws; the first
  // bad entry ends the update.
  auto fail = [&](const std::string& message) {
    FLOG("%s", message.c_str());
    reloadData();
    throw TableViewInconsistency(message);
  };
  // Deleted and reloaded rows and sections are checked against the counts from before the update,
  // because they name old positions.
  for (const auto& p : u.deletedRows)
    if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[size_t(p.section)])
      fail(format("attempt to delete row %d from section %d which only contains %d rows before the update", p.row,
                  p.section, p.section >= 0 && p.section < oldSections ? oldCounts[size_t(p.section)] : 0));
  for (const auto& p : u.reloadedRows)
    if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[size_t(p.section)])
      fail(format("attempt to reload row %d from section %d which only contains %d rows before the update", p.row,
                  p.section, p.section >= 0 && p.section < oldSections ? oldCounts[size_t(p.section)] : 0));
  for (int s : u.deletedSections)
    if (s < 0 || s >= oldSections)
      fail(format("attempt to delete section %d, but there are only %d sections before the update", s, oldSections, 0));
  for (int s : u.reloadedSections)
    if (s < 0 || s >= oldSections)
      fail(format("attempt to reload section %d, but there are only %d sections before the update", s, oldSections, 0));

  // From here the layout reflects the data source's new state, and `oldCounts` holds the only
  // record of the old one.
  measure();
  const int newSections = numberOfSections();
  // Sets count a repeated section index once.
  std::set<int> deletedS(u.deletedSections.begin(), u.deletedSections.end());
  std::set<int> insertedS(u.insertedSections.begin(), u.insertedSections.end());
  std::set<int> reloadedS(u.reloadedSections.begin(), u.reloadedSections.end());
  for (int s : insertedS)
    if (s < 0 || s >= newSections)
      fail(format("attempt to insert section %d but there are only %d sections after the update", s, newSections, 0));
  // Example: 3 sections, deleting {1} and inserting {0, 2}, must leave 4.
  int expectedSections = oldSections - int(deletedS.size()) + int(insertedS.size());
  if (newSections != expectedSections)
    fail(format("Invalid update: invalid number of sections. The number of sections contained in the table view after "
                "the update (%d) must be equal to the number of sections contained in the table view before the "
                "update (%d), plus or minus the number of sections inserted or deleted (%d inserted, %d deleted).",
                newSections, oldSections, int(insertedS.size()), int(deletedS.size())));
  // Where each old section went.
  std::vector<int> newOf(size_t(oldSections), -1);
  {
    // Walks the old sections, skipping deleted ones, and gives each the next new index that is not
    // an inserted slot. With 3 old sections, {1} deleted and {0} inserted: old 0 becomes 1, old 1
    // is gone, and old 2 becomes 2.
    int j = 0;
    for (int o = 0; o < oldSections; ++o) {
      if (deletedS.count(o)) continue;
      while (insertedS.count(j)) ++j;
      newOf[size_t(o)] = j++;
    }
  }
  // Inserted rows name new positions, so they are checked against the counts after the update.
  for (const auto& p : u.insertedRows)
    if (p.section < 0 || p.section >= newSections || p.row < 0 || p.row >= numberOfRowsInSection(p.section))
      fail(format("attempt to insert row %d into section %d, but there are only %d rows in section %d after the update",
                  p.row, p.section, numberOfRowsInSection(p.section), p.section));
  // For each section that survives without a reload, the new row count must be old − deleted +
  // inserted. Deletions count by old index and insertions by new index; for example, 5 rows with 2
  // deleted and 1 inserted must give 4.
  for (int o = 0; o < oldSections; ++o) {
    int s = newOf[size_t(o)];
    if (s < 0 || reloadedS.count(o)) continue;
    int deleted = int(std::count_if(u.deletedRows.begin(), u.deletedRows.end(), [&](const IndexPath& p) { return p.section == o; }));
    int inserted = int(std::count_if(u.insertedRows.begin(), u.insertedRows.end(), [&](const IndexPath& p) { return p.section == s; }));
    int now = numberOfRowsInSection(s);
    if (now != oldCounts[size_t(o)] - deleted + inserted)
      fail(format("Invalid update: invalid number of rows in section %d. The number of rows contained in an existing "
                  "section after the update (%d) must be equal to the number of rows contained in that section before "
                  "the update (%d), plus or minus the number of rows inserted or deleted from that section (%d "
                  "inserted, %d deleted).",
                  s, now, oldCounts[size_t(o)], inserted, deleted));
  }

  // Where an old row went, or nullopt when it was deleted or reloaded.
  auto mapRow = [&](const IndexPath& old) -> std::optional<IndexPath> {
    // `mapRow`: a row survives unless its section was deleted or reloaded, or the row itself was
    // deleted or reloaded. Its index drops once per earlier deletion and then rises once per
    // insertion at or before it, in ascending order. Example: old row 3 with row 1 deleted becomes
    // 2; insertions {0, 2} take it to 3, then 4.
    if (old.section >= oldSections) return std::nullopt;
    int s = newOf[size_t(old.section)];
    if (s < 0 || reloadedS.count(old.section) || contains(u.deletedRows, old) || contains(u.reloadedRows, old))
      return std::nullopt;
    int row = old.row;
    for (const auto& p : u.deletedRows)
      if (p.section == old.section && p.row < old.row) --row;
    std::vector<int> ins;
    for (const auto& p : u.insertedRows)
      if (p.section == s) ins.push_back(p.row);
    std::sort(ins.begin(), ins.end());
    for (int i : ins)
      if (i <= row) ++row;
    return IndexPath{s, row};
  };
  // Rows in inserted sections or at inserted paths come in with the insert animation; any other
  // row that gains a cell uses the reload animation.
  auto isNew = [&](const IndexPath& p) {
    return insertedS.count(p.section) > 0 || contains(u.insertedRows, p);
  };

  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  std::vector<std::pair<std::shared_ptr<TableViewCell>, bool>> leaving;  // cell, deleted (not reloaded)
  // Surviving cells are rekeyed to their new paths. The others leave, flagged as deleted unless
  // their row or section was reloaded.
  for (auto& [path, cell] : visible_) {
    if (auto to = mapRow(path)) moved[*to] = cell;
    else leaving.push_back({cell, !(reloadedS.count(path.section) || contains(u.reloadedRows, path))});
  }
  visible_ = std::move(moved);
  // The selection follows its row and is cleared if that row was deleted or reloaded.
  selected_ = selected_ ? mapRow(*selected_) : std::nullopt;
  if (confirming_) {
    auto to = mapRow(*confirming_);
    // A swipe confirmation whose row went away also ends the swipe, and the delegate is told so.
    if (!to && swipeEditing_) {
      swipeEditing_ = false;
      if (auto d = tableDelegate_.lock()) d->tableView_didEndEditingRowAtIndexPath(*this, *confirming_);
    }
    confirming_ = to;
  }
  // All section views are dropped; `tile` below rebuilds them from the new layout.
  for (auto& sup : supplements_)
    if (sup.view) sup.view->removeFromSuperview();
  supplements_.clear();

  // Rows that go: slide or fade out, then wait in the pool.
  std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
  for (auto& [cell, deleted] : leaving) {
    TableViewRowAnimation how = deleted ? u.deleteAnimation : u.reloadAnimation;
    // Reloaded rows, and deletions with no animation, go straight to the pool; only animated
    // deletions slide or fade out.
    if (how == TableViewRowAnimation::None || !View::areAnimationsEnabled() || !deleted) {
      enqueue(cell);
      continue;
    }
    auto c = cell;
    View::animateWithDuration(
        kRowAnimationSeconds,
        [&] {
          Rect f = c->frame();
          // Left moves the row one width to the left, Right starts it at its own right edge, and
          // every animated kind fades to zero.
          if (how == TableViewRowAnimation::Left) c->setFrame(Rect(f.minX() - f.size.width, f.minY(), f.size.width, f.size.height));
          else if (how == TableViewRowAnimation::Right) c->setFrame(Rect(f.maxX(), f.minY(), f.size.width, f.size.height));
          c->setAlpha(0);
        },
        // Held weakly: the row's own animation must not keep it alive.
        [weak, weakCell = std::weak_ptr<TableViewCell>(c)](bool) {
          auto cell = weakCell.lock();
          if (!cell) return;
          // Opacity is restored so a pooled cell is not handed out invisible.
          cell->setAlpha(1);
          auto self = weak.lock();
          if (!self) return;
          // Unless the program took it back meanwhile.
          if (cell->superview() == self.get() && !self->isVisibleCell(*cell)) self->enqueue(cell);
        });
  }

  // Rows that stay move to their new places; new rows come in.
  tiling_ = true;
  // The offset is clamped with `tiling_` set, so no tile runs before kept cells get their animated
  // moves.
  Point o = contentOffset(), hi = maximumContentOffset(), lo = minimumContentOffset();
  setContentOffset(Point(std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)));
  tiling_ = false;
  // Kept rows only move with animation when deletions or insertions are animated; a reload
  // animation alone moves them at once in `tile`.
  bool animate = View::areAnimationsEnabled() &&
                 (u.deleteAnimation != TableViewRowAnimation::None || u.insertAnimation != TableViewRowAnimation::None);
  if (animate) {
    View::animateWithDuration(kRowAnimationSeconds, [&] {
      for (auto& [path, cell] : visible_) placeCell(*cell, path);
    });
  }
  std::set<TableViewCell*> before;
  // Records which cells were on screen before the tile, to tell kept rows from rows that gained a
  // cell.
  for (auto& [path, cell] : visible_) before.insert(cell.get());
  tile();
  for (auto& [path, cell] : visible_) {
    if (before.count(cell.get())) {
      // Kept cells get their state refreshed at their new paths, since editing style, selection or
      // last-in-group may have changed.
      setCellState(*cell, path);
      continue;
    }
    TableViewRowAnimation how = isNew(path) ? u.insertAnimation : u.reloadAnimation;
    if (how == TableViewRowAnimation::None || !View::areAnimationsEnabled()) continue;
    if (how == TableViewRowAnimation::Left || how == TableViewRowAnimation::Right) {
      Rect f = cell->frame();
      // A row coming in from a side first jumps one width off its place, without animation, then
      // slides back to its frame.
      float dx = how == TableViewRowAnimation::Left ? -f.size.width : f.size.width;
      auto c = cell;  // a lambda may not capture a structured binding under every compiler
      View::performWithoutAnimation([&] { c->setFrame(Rect(f.minX() + dx, f.minY(), f.size.width, f.size.height)); });
      View::animateWithDuration(kRowAnimationSeconds, [&] { c->setFrame(f); });
    } else {
      // Any other animation kind fades the row in from fully transparent.
      cell->setAlpha(0);
      auto c = cell;
      View::animateWithDuration(kRowAnimationSeconds, [&] { c->setAlpha(1); });
    }
  }
}

// ---------------------------------------------------------------- scrolling

void TableView::scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath& p, TableViewScrollPosition position,
                                                                 bool animated) {
  Rect r = rectForRowAtIndexPath(p);
  // An out-of-range path yields an empty `Rect` at y 0, and this test returns for it; row (0,0) is
  // let through because it can really sit there. A valid zero-height row at y 0 other than (0,0)
  // also returns.
  if (r.size.height <= 0 && r.minY() == 0 && !(p.section == 0 && p.row == 0)) return;
  float h = bounds().size.height;
  float y = contentOffset().y;
  // `None` scrolls the least: for a 400-high view at offset 0, a row at 500–544 gives offset 144.
  // A row already fully shown leaves the offset alone.
  switch (position) {
    case TableViewScrollPosition::Top: y = r.minY(); break;
    case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
    case TableViewScrollPosition::None:
      if (r.minY() < y) y = r.minY();
      else if (r.maxY() > y + h) y = r.maxY() - h;
      break;
  }
  // The target offset is clamped to the scrollable range, so a row near the end may not reach the
  // chosen position.
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  setContentOffset_animated(Point(contentOffset().x, std::clamp(y, lo.y, hi.y)), animated);
}

void TableView::scrollToNearestSelectedRowAtScrollPosition_animated(TableViewScrollPosition position, bool animated) {
  // Does nothing with no selection.
  if (selected_) scrollToRowAtIndexPath_atScrollPosition_animated(*selected_, position, animated);
}

bool TableView::shouldTakeOverTouch(Point start, Point now) {
  // A sideways move is a swipe across a row, not a scroll (the content is as wide as the table).
  float dx = now.x - start.x, dy = now.y - start.y;
  // A mostly sideways move, such as dx 30 against dy 5, stays with the cell as a swipe; vertical
  // or diagonal-vertical moves go to normal scrolling.
  if (std::abs(dx) > std::abs(dy) && contentSize().width <= bounds().size.width) return false;
  return ScrollView::shouldTakeOverTouch(start, now);
}

void TableView::touchBegan(Point local) {
  // Any new touch first dismisses a showing delete confirmation.
  hideDeleteConfirmation();
  ScrollView::touchBegan(local);
}

// ---------------------------------------------------------------- selection

void TableView::selectRowAtIndexPath_animated_scrollPosition(const IndexPath& p, bool animated,
                                                             TableViewScrollPosition position) {
  // Invalid paths are ignored, and selecting from the program sends no delegate calls.
  if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 || p.row >= numberOfRowsInSection(p.section)) return;
  // Only an old row that has a cell needs changing by hand; an off-screen row picks up its state
  // from `selected_` when it is tiled.
  if (selected_ && *selected_ != p)
    if (auto old = cellForRowAtIndexPath(*selected_)) old->setSelected_animated(false, animated);
  // `selected_` is set before scrolling, so a row tiled during the scroll comes up selected
  // through `setCellState`.
  selected_ = p;
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath_atScrollPosition_animated(p, position, animated);
  if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected_animated(true, animated);
}

void TableView::deselectRowAtIndexPath_animated(const IndexPath& p, bool animated) {
  // `selected_` is only cleared when it matches, but the row's cell is deselected either way.
  if (selected_ && *selected_ == p) selected_.reset();
  if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected_animated(false, animated);
}

void TableView::selectByUser(const IndexPath& path) {
  auto d = tableDelegate_.lock();
  // The delegate may redirect the selection to another row or veto it; with no delegate the
  // touched row is selected.
  std::optional<IndexPath> target = d ? d->tableView_willSelectRowAtIndexPath(*this, path) : path;
  if (!target) return;  // the delegate vetoed it
  // A redirected target is checked too, and an invalid one is dropped.
  if (target->section < 0 || target->section >= numberOfSections() || target->row < 0 ||
      target->row >= numberOfRowsInSection(target->section))
    return;
  if (selected_ && *selected_ != *target) {
    IndexPath old = *selected_;
    // The delegate may name a different row to deselect, or none, in which case no deselect calls
    // are made.
    std::optional<IndexPath> gone = d ? d->tableView_willDeselectRowAtIndexPath(*this, old) : old;
    if (gone) {
      deselectRowAtIndexPath_animated(*gone, false);
      if (d) d->tableView_didDeselectRowAtIndexPath(*this, *gone);
    }
  }
  selected_ = *target;
  // Cells selected by touch change at once, without animation.
  if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true);
  if (d) d->tableView_didSelectRowAtIndexPath(*this, *target);
}

void TableView::cellTapped(TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  if (!path) return;
  // Keeps the table alive through delegate calls.
  auto self = shared_from_this();  // the delegate may let the screen go
  // While a delete confirmation shows, a tap only dismisses it and selects nothing.
  if (confirming_) {
    hideDeleteConfirmation();
    return;
  }
  // Selection can be turned off entirely, or only while editing.
  if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
  selectByUser(*path);
}

void TableView::cellAccessoryTapped(TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  // Accessory taps are ignored while a confirmation shows.
  if (!path || confirming_) return;
  auto self = shared_from_this();
  if (auto d = tableDelegate_.lock()) d->tableView_accessoryButtonTappedForRowWithIndexPath(*this, *path);
}

// ---------------------------------------------------------------- editing

void TableView::setEditing_animated(bool editing, bool animated) {
  // Repeating the current mode does nothing. Otherwise any confirmation is dismissed and every
  // visible cell restated; rows tiled later get the mode from `setCellState`.
  if (editing == editing_) return;
  hideDeleteConfirmation();
  editing_ = editing;
  for (auto& [path, cell] : visible_) setCellState(*cell, path);
}

// Returns false for an invalid path, a row that cannot be edited, or a non-delete style. Outside
// editing mode it also needs a data source that commits edits. It returns true at once when the
// row already shows the confirmation.
bool TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& path) {
  auto ds = dataSource_.lock();
  if (!ds || path.section < 0 || path.section >= numberOfSections() || path.row < 0 ||
      path.row >= numberOfRowsInSection(path.section))
    return false;
  if (!ds->tableView_canEditRowAtIndexPath(*this, path)) return false;
  auto d = tableDelegate_.lock();
  if (d && d->tableView_editingStyleForRowAtIndexPath(*this, path) != TableViewCellEditingStyle::Delete) return false;
  // Outside editing mode only a data source that commits edits offers the swipe.
  if (!editing_ && !ds->implementsCommitEditingStyle()) return false;
  if (confirming_ && *confirming_ == path) return true;
  hideDeleteConfirmation();
  confirming_ = path;
  // Outside editing mode this is a swipe edit, and the delegate hears when it begins and ends.
  swipeEditing_ = !editing_;
  if (swipeEditing_ && d) d->tableView_willBeginEditingRowAtIndexPath(*this, path);
  // Off-screen rows only change state once tiled.
  if (auto cell = cellForRowAtIndexPath(path)) setCellState(*cell, path);
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!confirming_) return;
  IndexPath old = *confirming_;
  // State is cleared before the cell is restated, so `setCellState` sees no confirmation.
  confirming_.reset();
  bool swipe = std::exchange(swipeEditing_, false);
  if (auto cell = cellForRowAtIndexPath(old)) setCellState(*cell, old);
  if (swipe)
    if (auto d = tableDelegate_.lock()) d->tableView_didEndEditingRowAtIndexPath(*this, old);
}

void TableView::cellSwiped(TableViewCell& cell) {
  // Swipes do nothing in editing mode, where the edit control shows the confirmation instead.
  if (editing_) return;
  auto path = indexPathForCell(cell);
  if (!path) return;
  auto self = shared_from_this();
  // A second swipe on the same row hides the confirmation it opened.
  if (confirming_ && *confirming_ == *path) {
    hideDeleteConfirmation();
    return;
  }
  showDeleteConfirmationForRowAtIndexPath(*path);
}

void TableView::cellDeleteControlTapped(TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  if (!path || !editing_) return;
  auto self = shared_from_this();
  // An insert-style edit control commits the insertion at once; a delete-style one toggles the
  // confirmation.
  if (cell.editingStyle_ == TableViewCellEditingStyle::Insert) {
    if (auto ds = dataSource_.lock()) ds->tableView_commitEditingStyle_forRowAtIndexPath(*this, TableViewCellEditingStyle::Insert, *path);
    return;
  }
  if (confirming_ && *confirming_ == *path) hideDeleteConfirmation();
  else showDeleteConfirmationForRowAtIndexPath(*path);
}

void TableView::cellDeleteButtonTapped(TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  if (!path) return;
  auto self = shared_from_this();
  // The confirmation is cleared and the cell restated before the commit, so an update made from
  // inside the commit finds no confirmation to carry or end. The swipe's did-end call follows once
  // afterwards.
  bool swipe = std::exchange(swipeEditing_, false);
  confirming_.reset();
  setCellState(cell, *path);
  if (auto ds = dataSource_.lock())
    ds->tableView_commitEditingStyle_forRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, *path);
  if (swipe)
    if (auto d = tableDelegate_.lock()) d->tableView_didEndEditingRowAtIndexPath(*this, *path);
}

// ---------------------------------------------------------------- drawing

void TableView::drawRect(const DrawContext& c, const Rect& rect) const {
  // The rows for what shows: laid out on first draw, and every frame of an animated scroll.
  if (!loaded_ || isAnimating()) const_cast<TableView*>(this)->tile();
  ScrollView::drawRect(c, rect);
  // A grouped table draws a white rounded box, radius 8 and bordered, around each non-empty
  // section's rows. It skips boxes outside the dirty rect and empty sections, and draws no filler
  // separators.
  if (style_ == TableViewStyle::Grouped) {
    for (const auto& s : sections_) {
      if (s.rowEnds.empty()) continue;
      // `rowEnds.back()` is the total height of the section's rows.
      Rect box(rowX(), s.rowsTop(), contentWidth(), s.rowEnds.back());
      if (box.maxY() < rect.minY() || box.minY() > rect.maxY()) continue;
      c.fillRoundedRect(box, 8, Color{255, 255, 255, 255});
      c.strokeRoundedRect(box, 8, kGroupedBorder);
    }
    return;
  }
  // A plain table draws separators on down past its last row, as empty rows.
  if (separatorStyle_ == TableViewCellSeparatorStyle::None || rowHeight_ <= 0) return;
  // Filler separators start one row height below the content, each a 1-point line at the bottom of
  // an imagined row: content 300 high with rows 44 high puts lines at 343, 387, and so on, until
  // past the dirty rect.
  float y = contentSize().height;
  // A table footer view ends the table, so no filler rows are drawn below it.
  if (tableFooterView_) return;
  for (y += rowHeight_; y - 1 < rect.maxY(); y += rowHeight_)
    if (y >= rect.minY()) c.fillRect(Rect(rect.minX(), y - 1, rect.size.width, 1), separatorColor_);
}

}  // namespace ui
