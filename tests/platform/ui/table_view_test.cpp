// The table-view family: which rows show for a frame and offset, the reuse pool, updates with the
// row-count check, selection with the will-select veto, editing with the delete confirmation, and
// the row styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

// A row that counts the rows alive and records its editing transitions.
struct CountedCell : TableViewCell {
  // Counts CountedCells constructed minus those destroyed; SetUp zeroes it so each test starts
  // from zero.
  static inline int alive = 0;
  // Each state the table passes in, in order; tests read the last one to see the current editing
  // state.
  std::vector<TableViewCellStateMask> transitions;
  bool ownConfirmation = false;  // keeps the platform's Delete button away, as a row with its own REMOVE does
  explicit CountedCell(const std::string& id) : TableViewCell(TableViewCellStyle::Default, id) { ++alive; }
  ~CountedCell() override { --alive; }
  void willTransitionToState(TableViewCellStateMask state) override {
    transitions.push_back(state);
    // Returning before the base call hides the confirmation state from the base class, so no
    // Delete button appears. The table still records the row as showing the confirmation.
    if (ownConfirmation && (state & TableViewCellState::ShowingDeleteConfirmation)) return;
    TableViewCell::willTransitionToState(state);
  }
};

// A list screen's data: rows per section, optional heights, and everything the table asked.
struct Source : TableViewDataSource, TableViewDelegate {
  // One entry per section holding its row count; the default is a single section of 20 rows.
  std::vector<int> rows{20};
  std::vector<float> heights;            // per row of section 0, when given
  std::optional<float> headerHeight;     // for every section
  std::vector<std::string> titles;       // header titles by section
  bool commits = false, ownConfirmation = false, noIdentifier = false;
  std::vector<IndexPath> selected, deselected, committed;
  // Null lets every tapped row select itself; when set, it returns the row to select, or nullopt
  // to veto the tap.
  std::optional<IndexPath> (*willSelect)(const IndexPath&) = nullptr;
  // Counts cells built because the pool had none; the reuse tests compare it with the number of
  // rows shown.
  int made = 0;

  int numberOfSectionsInTableView(TableView&) override { return int(rows.size()); }
  int tableView_numberOfRowsInSection(TableView&, int s) override { return rows[size_t(s)]; }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    // An empty identifier marks a row that is never pooled, as
    // RowsWithoutAReuseIdentifierAreNotPooled shows.
    const std::string id = noIdentifier ? "" : "Row";
    // A pooled cell of another type would cast to null and be treated as a miss.
    auto cell = std::dynamic_pointer_cast<CountedCell>(t.dequeueReusableCellWithIdentifier(id));
    if (!cell) {
      cell = std::make_shared<CountedCell>(id);
      ++made;
    }
    // Set on every call because a reused cell keeps whatever value its last row gave it.
    cell->ownConfirmation = ownConfirmation;
    // Labels rows "s<section>r<row>", e.g. "s1r0", so a test can tell which path a cell was filled
    // for.
    cell->textLabel()->setText("s" + std::to_string(p.section) + "r" + std::to_string(p.row));
    return cell;
  }
  std::optional<std::string> tableView_titleForHeaderInSection(TableView&, int s) override {
    if (size_t(s) < titles.size()) return titles[size_t(s)];
    return std::nullopt;
  }
  // Only when this is true does a swipe offer deletion, as
  // ASwipeOffersDeletionOnlyWhenTheDataSourceCommits checks.
  bool implementsCommitEditingStyle() const override { return commits; }
  void tableView_commitEditingStyle_forRowAtIndexPath(TableView& t, TableViewCellEditingStyle, const IndexPath& p) override {
    committed.push_back(p);
    // The count drops before the table is told, so the table's consistency check sees counts that
    // match the deletion.
    --rows[size_t(p.section)];
    t.deleteRowsAtIndexPaths_withRowAnimation({p}, TableViewRowAnimation::Left);
  }
  std::optional<float> tableView_heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
    // Only section 0 rows with a listed height use it; nullopt leaves the default height, 44 by
    // the tests' arithmetic.
    if (p.section == 0 && size_t(p.row) < heights.size()) return heights[size_t(p.row)];
    return std::nullopt;
  }
  std::optional<float> tableView_heightForHeaderInSection(TableView&, int) override { return headerHeight; }
  std::optional<IndexPath> tableView_willSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
    // With no hook set, the tapped row is returned unchanged, which means "select it".
    return willSelect ? willSelect(p) : p;
  }
  void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
  void tableView_didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override { deselected.push_back(p); }
};

class TableViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    CountedCell::alive = 0;
    source_ = std::make_shared<Source>();
  }
  // Sets the data source and delegate before reloadData, because the reload asks them for counts
  // and cells. The table hangs in the presentation layer so taps and the window's clock reach it.
  std::shared_ptr<TableView> makeTable(float height = 300, TableViewStyle style = TableViewStyle::Plain) {
    auto table = TableView::create(Rect(0, 0, 320, height), style);
    table->setDataSource(source_);
    table->setTableDelegate(source_);
    window().presentationLayer()->addSubview(table);
    table->reloadData();
    return table;
  }
  static std::vector<IndexPath> shown(const TableView& t) { return t.indexPathsForVisibleRows(); }
  std::shared_ptr<Source> source_;
};

// Short builder for IndexPath{section, row}, used throughout the expected values.
IndexPath at(int section, int row) { return IndexPath{section, row}; }

TEST_F(TableViewTest, VisibleRowsFollowTheFrameAndOffset) {
  struct Case {
    const char* what;
    std::vector<int> rows;
    std::vector<float> heights;
    std::optional<float> header;
    float frameHeight, offset;
    IndexPath first, last;
  };
  // Rows are 44 high unless given. A 300-point frame at offset 0 shows rows 0–6 (300/44 = 6.8).
  // With frame 88 at offset 88, row 1 ends exactly at 88 and is left out, leaving rows 2 and 3.
  // With 25-point headers, section 0 spans 0–157, and section 1's header spans 157–182 with its
  // rows at 182 and 226. A view from 140 to 240 therefore shows (0,2) through (1,1).
  const std::vector<Case> cases = {
      {"top of a plain list", {100}, {}, {}, 300, 0, at(0, 0), at(0, 6)},             // 300 / 44 = 6.8
      {"part way", {100}, {}, {}, 300, 100, at(0, 2), at(0, 9)},                       // 100..400
      {"a row's edge at the top is not shown", {100}, {}, {}, 88, 88, at(0, 2), at(0, 3)},
      {"the end", {100}, {}, {}, 300, 4400 - 300, at(0, 93), at(0, 99)},
      {"rows of their own heights", {10}, {10, 20, 30, 40, 50, 60}, {}, 60, 25, at(0, 1), at(0, 3)},  // ends 10 30 60 100
      {"sections with headers", {3, 3, 3}, {}, 25, 100, 140, at(0, 2), at(1, 1)},  // section 1 starts at 157, its rows at 182
      {"an offset beyond the content is clamped", {5}, {}, {}, 100, 1000, at(0, 2), at(0, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    source_->rows = c.rows;
    source_->heights = c.heights;
    source_->headerHeight = c.header;
    auto table = makeTable(c.frameHeight);
    table->setContentOffset(Point(0, c.offset));
    // Five rows make 220 points of content; with a 100-point frame the offset 1000 becomes 120.
    // The view then shows 120–220: rows 2 (88–132), 3 and 4.
    table->reloadData();  // the offset is kept within the content
    auto paths = shown(*table);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), c.first);
    EXPECT_EQ(paths.back(), c.last);
    // The bounds' origin is the content offset, so asking for the rows in the bounds must give the
    // visible rows.
    EXPECT_EQ(table->indexPathsForRowsInRect(table->bounds()), paths);
    // Each row shows where the geometry says, and answers for its own path.
    for (const auto& cell : table->visibleCells()) {
      auto p = table->indexPathForCell(*cell);
      ASSERT_TRUE(p);
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*p));
      EXPECT_EQ(table->cellForRowAtIndexPath(*p), cell);
    }
    table->removeFromSuperview();
  }
}

TEST_F(TableViewTest, ScrollingKeepsOnlyTheShownRowsAndThePool) {
  source_->rows = {1000};
  auto table = makeTable(300);
  const size_t onScreen = table->visibleCells().size();
  size_t most = 0;
  // Steps of 37 are not a multiple of 44, so rows enter and leave at many phases. The last step
  // lands at 43697, whose bottom edge 43997 falls in row 999 (43956–44000).
  for (float y = 0; y <= 44000 - 300; y += 37) {
    table->setContentOffset(Point(0, y));
    most = std::max(most, size_t(CountedCell::alive));
    // Every live cell is either on screen or in the pool; nothing else keeps a row alive.
    EXPECT_EQ(size_t(CountedCell::alive), table->visibleCells().size() + table->reusableCellCount());
  }
  // Scrolling may need at most two more rows than the first screen held, however far it goes.
  EXPECT_LE(most, onScreen + 2);
  EXPECT_LE(source_->made, int(onScreen) + 2);
  EXPECT_EQ(shown(*table).back(), at(0, 999));

  // Screens empty the pool by dequeuing until nothing comes back; the rows on screen stay.
  const size_t pooled = table->reusableCellCount("Row");
  EXPECT_GT(pooled, 0u);
  size_t drained = 0;
  // The loop ends when dequeue returns null; each cell it gets has already left the table's view
  // tree.
  while (auto cell = table->dequeueReusableCellWithIdentifier("Row")) {
    EXPECT_EQ(cell->superview(), nullptr);
    ++drained;
  }
  EXPECT_EQ(drained, pooled);
  EXPECT_EQ(table->reusableCellCount(), 0u);
  // Dropping the drained cells destroys them, so only the rows on screen remain alive.
  EXPECT_EQ(size_t(CountedCell::alive), table->visibleCells().size());
  // An identifier never registered gives null; it does not make a cell.
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
}

TEST_F(TableViewTest, RowsWithoutAReuseIdentifierAreNotPooled) {
  source_->rows = {100};
  source_->noIdentifier = true;
  auto table = makeTable(300);
  // At 1000 points, rows have scrolled off, yet with an empty identifier none of them go to the
  // pool.
  table->setContentOffset(Point(0, 1000));
  EXPECT_EQ(table->reusableCellCount(), 0u);
  EXPECT_EQ(size_t(CountedCell::alive), table->visibleCells().size());
}

TEST_F(TableViewTest, UpdatesAreCheckedAgainstTheDataSourcesCounts) {
  struct Case {
    const char* what;
    std::vector<int> before, after;
    std::function<void(TableView&)> update;
    // A non-empty text is a substring that the exception's message must contain.
    const char* error;  // empty: consistent
  };
  const std::vector<Case> cases = {
      {"delete one row", {3}, {2}, [](TableView& t) { t.deleteRowsAtIndexPaths_withRowAnimation({at(0, 1)}, TableViewRowAnimation::Left); }, ""},
      {"delete without removing the item", {3}, {3},
       [](TableView& t) { t.deleteRowsAtIndexPaths_withRowAnimation({at(0, 1)}, TableViewRowAnimation::Left); },
       "Invalid update: invalid number of rows in section 0. The number of rows contained in an existing section after "
       "the update (3) must be equal to the number of rows contained in that section before the update (3), plus or "
       "minus the number of rows inserted or deleted from that section (0 inserted, 1 deleted)."},
      {"a batch that deletes and inserts", {3, 2}, {3, 1},
       [](TableView& t) {
         // Section 0: 3 − 1 + 1 = 3, and section 1: 2 − 1 = 1, matching the data source's {3, 1}.
         t.beginUpdates();
         t.deleteRowsAtIndexPaths_withRowAnimation({at(0, 0), at(1, 1)}, TableViewRowAnimation::Fade);
         t.insertRowsAtIndexPaths_withRowAnimation({at(0, 2)}, TableViewRowAnimation::Fade);
         t.endUpdates();
       },
       ""},
      {"a batch whose counts disagree in the second section", {3, 2}, {3, 2},
       [](TableView& t) {
         t.beginUpdates();
         // Section 1 should then hold 2 − 1 = 1 rows, but the data source still says 2.
         t.deleteRowsAtIndexPaths_withRowAnimation({at(1, 0)}, TableViewRowAnimation::None);
         t.endUpdates();
       },
       "invalid number of rows in section 1"},
      {"delete a section", {3, 2, 1}, {3, 1},
       [](TableView& t) { t.deleteSections_withRowAnimation({1}, TableViewRowAnimation::Fade); }, ""},
      {"delete a section the data source still has", {3, 2}, {3, 2},
       [](TableView& t) { t.deleteSections_withRowAnimation({1}, TableViewRowAnimation::Fade); },
       "invalid number of sections"},
      {"delete a row that is not there", {3}, {2},
       [](TableView& t) { t.deleteRowsAtIndexPaths_withRowAnimation({at(0, 3)}, TableViewRowAnimation::None); },
       "attempt to delete row 3 from section 0 which only contains 3 rows before the update"},
      {"reload a row", {3}, {3}, [](TableView& t) { t.reloadRowsAtIndexPaths_withRowAnimation({at(0, 2)}, TableViewRowAnimation::Fade); }, ""},
      {"reload a section whose count changed", {3, 2}, {3, 5},
       [](TableView& t) { t.reloadSections_withRowAnimation({1}, TableViewRowAnimation::Fade); }, ""},
      {"insert rows into a section that kept its count", {3}, {3},
       [](TableView& t) { t.insertRowsAtIndexPaths_withRowAnimation({at(0, 0)}, TableViewRowAnimation::Fade); },
       "(1 inserted, 0 deleted)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    source_->rows = c.before;
    // The table loads with the before counts; the after counts are set only now, so the update is
    // checked against them.
    auto table = makeTable(400);
    source_->rows = c.after;
    // A non-empty error text means the update must throw.
    if (*c.error) {
      try {
        c.update(*table);
        // Reached only when the update did not throw.
        ADD_FAILURE() << "no error";
      } catch (const TableViewInconsistency& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    } else {
      EXPECT_NO_THROW(c.update(*table));
    }
    // Either way the table now shows what the data source holds.
    advance(0.5);
    int total = 0;
    for (int n : c.after) total += n;
    // Every after-total is at most 8 rows, 352 points, which fits the 400-point frame. The visible
    // count must therefore equal the total, even after a throw.
    EXPECT_EQ(int(table->visibleCells().size()), total);
    for (size_t s = 0; s < c.after.size(); ++s) EXPECT_EQ(table->numberOfRowsInSection(int(s)), c.after[s]);
    for (const auto& cell : table->visibleCells())
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*table->indexPathForCell(*cell)));
    table->removeFromSuperview();
  }
}

TEST_F(TableViewTest, ADeletedRowSlidesAwayAndTheRowsBelowMoveUp) {
  source_->rows = {5};
  auto table = makeTable(400);
  auto third = table->cellForRowAtIndexPath(at(0, 2));
  auto second = table->cellForRowAtIndexPath(at(0, 1));
  // Row 3 is selected before the deletion so the test can see the selection move with its row.
  table->selectRowAtIndexPath_animated_scrollPosition(at(0, 3), false, TableViewScrollPosition::None);
  source_->rows = {4};
  table->deleteRowsAtIndexPaths_withRowAnimation({at(0, 1)}, TableViewRowAnimation::Left);
  // The row below takes the deleted one's path and place; the selection moves with its row.
  EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 1)), third);
  // Row 1 now sits at 1 × 44 = 44, the deleted row's place.
  EXPECT_EQ(third->frame(), Rect(0, 44, 320, 44));
  EXPECT_EQ(table->indexPathForSelectedRow(), at(0, 2));
  EXPECT_FALSE(table->indexPathForCell(*second));
  // The deleted cell has no path, but it stays in the view tree until its slide ends.
  EXPECT_EQ(second->superview(), table.get());  // still sliding out
  advance(0.3);
  EXPECT_EQ(second->superview(), nullptr);
  // The finished slide sends its cell to the pool, the only pooled cell.
  EXPECT_EQ(table->reusableCellCount("Row"), 1u);
}

TEST_F(TableViewTest, TapsSelectUnlessTheDelegateVetoesOrRedirects) {
  source_->rows = {20};
  auto table = makeTable(300);
  ASSERT_TRUE(testkit::tap(table->cellForRowAtIndexPath(at(0, 1)).get()));
  EXPECT_EQ(source_->selected, std::vector<IndexPath>{at(0, 1)});
  EXPECT_TRUE(table->cellForRowAtIndexPath(at(0, 1))->isSelected());

  // Selecting another row deselects the first one.
  testkit::tap(table->cellForRowAtIndexPath(at(0, 2)).get());
  EXPECT_EQ(source_->deselected, std::vector<IndexPath>{at(0, 1)});
  EXPECT_FALSE(table->cellForRowAtIndexPath(at(0, 1))->isSelected());

  // The veto: nothing is selected or deselected.
  source_->willSelect = [](const IndexPath&) -> std::optional<IndexPath> { return std::nullopt; };
  testkit::tap(table->cellForRowAtIndexPath(at(0, 4)).get());
  EXPECT_EQ(source_->selected.size(), 2u);
  EXPECT_EQ(table->indexPathForSelectedRow(), at(0, 2));
  // A vetoed tap does not even highlight the row.
  EXPECT_FALSE(table->cellForRowAtIndexPath(at(0, 4))->isHighlighted());

  // A redirect selects the row the delegate names.
  source_->willSelect = [](const IndexPath&) -> std::optional<IndexPath> { return at(0, 0); };
  testkit::tap(table->cellForRowAtIndexPath(at(0, 5)).get());
  EXPECT_EQ(source_->selected.back(), at(0, 0));
  EXPECT_TRUE(table->cellForRowAtIndexPath(at(0, 0))->isSelected());

  // From the program nothing is told; a reused row does not keep the selection.
  table->deselectRowAtIndexPath_animated(at(0, 0), true);
  EXPECT_FALSE(table->indexPathForSelectedRow());
  EXPECT_EQ(source_->deselected, (std::vector<IndexPath>{at(0, 1), at(0, 2)}));
  // Scrolling to the end reuses cells that showed earlier rows; none of them may still look
  // selected.
  table->setContentOffset(Point(0, table->maximumContentOffset().y));
  for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isSelected());

  // A drag scrolls instead of selecting.
  source_->willSelect = nullptr;
  table->setContentOffset(Point(0, 0));
  size_t before = source_->selected.size();
  Point mid = testkit::frameCenterOf(*table->cellForRowAtIndexPath(at(0, 3)));
  // A 40-point upward drag scrolls the content by 40 and selects nothing.
  testkit::drag(mid, Point(mid.x, mid.y - 40));
  EXPECT_EQ(source_->selected.size(), before);
  EXPECT_EQ(table->contentOffset().y, 40);
}

TEST_F(TableViewTest, ATableInsideARowTakesItsOwnTaps) {
  source_->rows = {3};
  auto outer = makeTable(300);
  auto innerSource = std::make_shared<Source>();
  innerSource->rows = {2};
  // The inner table lies at x 116–312 inside the outer row's content, leaving x 0–116 for the
  // outer row.
  auto inner = TableView::create(Rect(116, 0, 196, 44), TableViewStyle::Plain);
  inner->setDataSource(innerSource);
  inner->setTableDelegate(innerSource);
  auto row = outer->cellForRowAtIndexPath(at(0, 0));
  ASSERT_TRUE(row);
  row->contentView()->addSubview(inner);
  inner->reloadData();
  // Lays out the inner rows now, so the test has cells to tap without waiting for a layout pass.
  inner->layoutSubviews();
  // A tap on the inner table's row selects that row, not the row holding the table.
  ASSERT_TRUE(testkit::tap(inner->cellForRowAtIndexPath(at(0, 0)).get()));
  EXPECT_EQ(innerSource->selected, std::vector<IndexPath>{at(0, 0)});
  EXPECT_TRUE(source_->selected.empty());
  // Beside the inner table the row is one target as before.
  ASSERT_TRUE(testkit::tapAt(testkit::framePointOf(*row, Point(40, 22))));
  EXPECT_EQ(source_->selected, std::vector<IndexPath>{at(0, 0)});
}

TEST_F(TableViewTest, EditModeShowsTheDeleteConfirmationAndCommits) {
  source_->rows = {4};
  source_->commits = true;
  auto table = makeTable(300);
  table->setEditing_animated(true, true);
  auto cell = std::static_pointer_cast<CountedCell>(table->cellForRowAtIndexPath(at(0, 1)));
  EXPECT_TRUE(cell->showsEditControl());
  // In editing mode the content moves right by the edit control's width.
  EXPECT_EQ(cell->contentView()->frame().minX(), kTableViewCellEditControlWidth);
  // Rows in editing mode do not select.
  testkit::tap(table->cellForRowAtIndexPath(at(0, 3)).get());
  EXPECT_TRUE(source_->selected.empty());

  // Tapping the edit control asks for the confirmation; the state mask then holds both bits.
  ASSERT_TRUE(testkit::tap(cell->editControl()));
  EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), at(0, 1));
  EXPECT_TRUE(cell->showsDeleteButton());
  EXPECT_EQ(cell->transitions.back(),
            TableViewCellState::ShowingEditControl | TableViewCellState::ShowingDeleteConfirmation);
  // A tap elsewhere only ends the confirmation.
  testkit::tap(table->cellForRowAtIndexPath(at(0, 2)).get());
  EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
  EXPECT_FALSE(cell->showsDeleteButton());
  EXPECT_EQ(cell->transitions.back(), TableViewCellState::ShowingEditControl);

  testkit::tap(cell->editControl());
  // Delete calls Source's commit, which lowers the count and deletes the row, so the table holds 3
  // rows.
  ASSERT_TRUE(testkit::tap(cell->deleteButton()));
  EXPECT_EQ(source_->committed, std::vector<IndexPath>{at(0, 1)});
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  // After the slide, only the 3 remaining rows are visible.
  advance(0.3);
  EXPECT_EQ(table->visibleCells().size(), 3u);

  // Leaving editing without animation puts every content view straight back at x 0.
  table->setEditing_animated(false, false);
  for (const auto& c : table->visibleCells()) {
    EXPECT_FALSE(c->showsEditControl());
    EXPECT_EQ(c->contentView()->frame().minX(), 0);
  }
}

TEST_F(TableViewTest, ARowWithItsOwnRemoveButtonKeepsThePlatformsDeleteButtonAway) {
  source_->rows = {3};
  source_->ownConfirmation = true;  // and the data source commits nothing
  auto table = makeTable(300);
  table->setEditing(true);
  auto cell = std::static_pointer_cast<CountedCell>(table->cellForRowAtIndexPath(at(0, 0)));
  // The table still records the confirmation, and the cell reports it, but the cell never shows
  // the Delete button.
  testkit::tap(cell->editControl());
  EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), at(0, 0));
  EXPECT_TRUE(cell->showingDeleteConfirmation());
  EXPECT_FALSE(cell->showsDeleteButton());
  EXPECT_TRUE(cell->showsEditControl());
}

TEST_F(TableViewTest, ASwipeOffersDeletionOnlyWhenTheDataSourceCommits) {
  source_->rows = {3};
  auto table = makeTable(300);
  auto cell = table->cellForRowAtIndexPath(at(0, 1));
  Point mid = testkit::frameCenterOf(*cell);
  // An 80-point leftward drag on a row: without commits, it neither offers deletion nor selects.
  testkit::drag(mid, Point(mid.x - 80, mid.y));
  EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
  EXPECT_TRUE(source_->selected.empty());

  source_->commits = true;
  testkit::drag(mid, Point(mid.x - 80, mid.y));
  EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), at(0, 1));
  EXPECT_TRUE(cell->showsDeleteButton());
  EXPECT_FALSE(cell->showsEditControl());
  // A horizontal swipe does not scroll the table.
  EXPECT_EQ(table->contentOffset().y, 0);
  testkit::tap(cell->deleteButton());
  EXPECT_EQ(source_->committed, std::vector<IndexPath>{at(0, 1)});
  EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
}

TEST_F(TableViewTest, ReloadsAskForFreshRowsAndPlainHeadersStayInView) {
  source_->rows = {10, 10};
  source_->titles = {"First", "Second"};
  auto table = makeTable(200);
  EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 0, 320, 22));
  // Plain headers with a title are 22 high, so section 1's first row starts at 22 + 10 × 44 + 22 =
  // 484.
  EXPECT_EQ(table->rectForRowAtIndexPath(at(1, 0)).minY(), 22 + 440 + 22);
  auto header = table->headerViewForSection(0);
  ASSERT_TRUE(header);
  EXPECT_TRUE(testkit::findViewWithText("First", header.get()));
  // Scrolled into the section, its header stays at the top; the next section's pushes it away.
  table->setContentOffset(Point(0, 100));
  // At offset 100, the header floats to stay at the top of the view.
  EXPECT_EQ(table->headerViewForSection(0)->frame().minY(), 100);
  table->setContentOffset(Point(0, 450));
  // Section 0 ends at 22 + 440 = 462, so its 22-point header is pushed up to 440; section 1's
  // header sits at its own place, 462.
  EXPECT_EQ(table->headerViewForSection(0)->frame().minY(), 440);
  EXPECT_EQ(table->headerViewForSection(1)->frame().minY(), 462);

  auto before = table->cellForRowAtIndexPath(at(1, 0));
  int made = source_->made;
  table->reloadRowsAtIndexPaths_withRowAnimation({at(1, 0)}, TableViewRowAnimation::None);
  auto after = table->cellForRowAtIndexPath(at(1, 0));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->existingTextLabel()->text(), "s1r0");
  // Reloading one row without animation dequeues the old cell again, so no new cell is made.
  EXPECT_EQ(source_->made, made);  // the old row went to the pool and came back
  table->reloadData();
  // reloadData keeps the offset 450; row (0,9) spans 418–462 and stays first on screen.
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), at(0, 9));
}

TEST_F(TableViewTest, GroupedTablesInsetTheirRows) {
  source_->rows = {2, 3};
  source_->titles = {"Account"};
  auto table = makeTable(400, TableViewStyle::Grouped);
  // Grouped rows are inset 10 points each side, 300 wide, below a 46-point title header.
  EXPECT_EQ(table->rectForRowAtIndexPath(at(0, 0)), Rect(10, 46, 300, 44));
  // Section 0: title header 46, two rows, footer 10; section 1: header 10.
  EXPECT_EQ(table->rectForRowAtIndexPath(at(1, 0)).minY(), 46 + 88 + 10 + 10);
  // Section 1 adds 3 × 44 = 132 rows and a 10-point footer: 296 in all.
  EXPECT_EQ(table->contentSize().height, 46 + 88 + 10 + 10 + 132 + 10);
}

TEST_F(TableViewTest, RowStylesLayOutTheirLabelsAndImage) {
  struct Case {
    TableViewCellStyle style;
    bool hasDetail, hasImage;
  };
  const std::vector<Case> cases = {
      {TableViewCellStyle::Default, false, true},
      {TableViewCellStyle::Subtitle, true, true},
      {TableViewCellStyle::Value1, true, false},
      {TableViewCellStyle::Value2, true, false},
  };
  auto picture = solidPicture(30, 30, engine::Color4B{0, 128, 0, 255});
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.style));
    auto cell = TableViewCell::create(c.style, "x");
    // The text label is created the first time textLabel() asks for it.
    EXPECT_EQ(cell->existingTextLabel(), nullptr);  // made only when asked for
    cell->textLabel()->setText("Name");
    EXPECT_EQ(cell->detailTextLabel() != nullptr, c.hasDetail);
    EXPECT_EQ(cell->imageView() != nullptr, c.hasImage);
    if (c.hasImage) cell->imageView()->setImage(picture);
    if (c.hasDetail) cell->detailTextLabel()->setText("Detail");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->layoutSubviews();
    Rect content = cell->contentView()->frame();
    // The disclosure indicator and a 10-point margin come off the 320-point width.
    EXPECT_EQ(content.size.width, 320 - kTableViewCellAccessoryWidth - 10);
    Rect text = cell->textLabel()->frame();
    // With an image, text starts after a 10-point margin, the 30-point image and another 10.
    EXPECT_GE(text.minX(), c.hasImage ? 10 + 30 + 10 : 10);
    if (c.hasImage) {
      // The image sits 10 in and is centred vertically: (44 − 30) / 2 = 7.
      EXPECT_EQ(cell->imageView()->frame(), Rect(10, 7, 30, 30));
    }
    EXPECT_LE(text.maxX(), content.size.width);
    if (c.hasDetail) {
      Rect detail = cell->detailTextLabel()->frame();
      EXPECT_LE(detail.maxX(), content.size.width);
      // The two labels do not cover each other.
      bool apart = detail.minX() >= text.maxX() || detail.minY() >= text.maxY();
      EXPECT_TRUE(apart);
    }
    // Visible text joins the labels with one space.
    EXPECT_EQ(cell->visibleText(), c.hasDetail ? "Name Detail" : "Name");
    cell->setSelected(true);
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setSelected(true);
    // With selection style None, selecting no longer highlights the label.
    EXPECT_FALSE(cell->textLabel()->isHighlighted());
  }
}

TEST_F(TableViewTest, TheControllerIsItsTablesDataSourceAndLoadsOnFirstAppearance) {
  struct Screen : TableViewController {
    Screen() : TableViewController(TableViewStyle::Plain) {}
    int tableView_numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& t, const IndexPath&) override {
      auto cell = t.dequeueReusableCellWithIdentifier("c");
      return cell ? cell : TableViewCell::create(TableViewCellStyle::Default, "c");
    }
  };
  auto screen = std::make_shared<Screen>();
  auto table = screen->tableView();
  ASSERT_TRUE(table);
  // The controller serves as its own table's data source.
  EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(screen.get()));
  // The first appearance loads the table; all 3 rows fit.
  screen->viewWillAppear(false);
  EXPECT_EQ(table->visibleCells().size(), 3u);
  table->selectRowAtIndexPath_animated_scrollPosition(at(0, 1), false, TableViewScrollPosition::None);
  // A later appearance clears the selection that was set in between.
  screen->viewWillAppear(false);  // coming back clears the selection
  EXPECT_FALSE(table->indexPathForSelectedRow());
  screen->setEditing_animated(true, false);
  EXPECT_TRUE(table->isEditing());
  // The screen's edit button switches the same mode, and shows it.
  auto edit = screen->editButtonItem();
  // Editing is on, so the edit button shows "Done"; triggering it turns editing off in both and
  // shows "Edit".
  EXPECT_EQ(edit->title(), "Done");
  edit->trigger();
  EXPECT_FALSE(screen->isEditing());
  EXPECT_FALSE(table->isEditing());
  EXPECT_EQ(edit->title(), "Edit");
  // The test drops its own reference to the button before checking that the screen can be
  // released.
  edit.reset();
  // The table does not keep its screen alive.
  std::weak_ptr<Screen> weak = screen;
  screen.reset();
  EXPECT_TRUE(weak.expired());
  // The table held the screen weakly, so the data source reads as null once the screen is gone.
  EXPECT_FALSE(table->dataSource());
}

}  // namespace

namespace {

// A list flicked coasts on, slowing, and stands; a finger that rested before it lifted leaves it
// where it was let go; a touch on the coasting list stops it and selects nothing.
TEST_F(TableViewTest, AFlickedListCoastsAndStops) {
  source_->rows = {200};
  struct Recorder : Source {
    std::vector<std::string> events;
    // Records whether the lift starts coasting; "stood" marks the end of coasting.
    void scrollViewDidEndDragging_willDecelerate(ScrollView&, bool d) override {
      events.push_back(d ? "end+coast" : "end");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("stood"); }
  };
  const struct {
    const char* what;
    float fingerMoves;
    double seconds;
    // A negative fingerMoves moves the finger up, which scrolls down. A 150-point flick in 0.1 s
    // (1500 points/s) must stand between 450 and 850.
    float lowest, highest;  // where the list stands
  } cases[] = {
      {"a slow drag stays where the finger left it", -150, 1.5, 150, 150},
      {"a flick carries on the way it went", -150, 0.1, 150 + 300, 150 + 700},
      {"a flick back to the top stops there", 150, 0.1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window().reset();
    auto table = makeTable(300);
    // A downward finger starts at 200, so there is room to scroll back towards the top.
    table->setContentOffset(Point(0, c.fingerMoves > 0 ? 200 : 0));
    const float from = table->contentOffset().y;
    const Point mid = testkit::frameCenterOf(*table);
    ASSERT_TRUE(testkit::dragOverTime(mid, Point(mid.x, mid.y + c.fingerMoves), c.seconds));
    // At the lift the offset has followed the finger exactly: 0 − (−150) = 150, or 200 − 150 = 50.
    EXPECT_EQ(table->contentOffset().y, std::max(0.0f, from - c.fingerMoves));  // at the lift
    std::vector<float> seen;
    // 240 frames at 1/60 s give the list four seconds to stand.
    for (int frame = 0; frame < 240; ++frame) {
      advance(1.0 / 60);
      seen.push_back(table->contentOffset().y);
    }
    EXPECT_GE(seen.back(), c.lowest);
    EXPECT_LE(seen.back(), c.highest);
    EXPECT_FALSE(table->isDecelerating());
    // It slows: each frame's step no longer than the one before.
    for (size_t i = 2; i < seen.size(); ++i)
      EXPECT_LE(std::abs(seen[i] - seen[i - 1]), std::abs(seen[i - 1] - seen[i - 2]) + 0.01f) << i;
    EXPECT_TRUE(source_->selected.empty());
  }

  // Caught while it coasts: it stands at once and the row under the finger is not selected.
  window().reset();
  auto recorder = std::make_shared<Recorder>();
  // Replaced before makeTable, so the new table reports to the recorder.
  source_ = recorder;
  auto table = makeTable(300);
  const Point mid = testkit::frameCenterOf(*table);
  ASSERT_TRUE(testkit::dragOverTime(mid, Point(mid.x, mid.y - 150), 0.1));
  EXPECT_TRUE(table->isDecelerating());
  // The list is still coasting 0.2 s after the lift.
  advance(0.2);
  const float caught = table->contentOffset().y;
  ASSERT_TRUE(testkit::tapAt(mid));
  advance(1);
  // The touch stopped the coasting at once; a second of frames leaves the offset unchanged.
  EXPECT_EQ(table->contentOffset().y, caught);
  EXPECT_FALSE(table->isDecelerating());
  EXPECT_TRUE(recorder->selected.empty());
  EXPECT_EQ(recorder->events.front(), "end+coast");
  ASSERT_TRUE(testkit::tap(table->visibleCells().at(2).get()));  // standing, a tap selects again
  EXPECT_EQ(recorder->selected.size(), 1u);
}

// The wheel scrolls the list under the pointer, a row's height a notch, within its ends.
TEST_F(TableViewTest, TheWheelScrollsTheListUnderThePointer) {
  source_->rows = {50};
  auto table = makeTable(300);
  auto other = TableView::create(Rect(320, 0, 160, 300), TableViewStyle::Plain);
  auto otherSource = std::make_shared<Source>();
  other->setDataSource(otherSource);
  window().presentationLayer()->addSubview(other);
  other->reloadData();
  const Point over = testkit::frameCenterOf(*table);
  // A wheel delta of −3 scrolls down three steps; only the table under the pointer moves.
  EXPECT_TRUE(window().scrollWheel(over, Point(0, -3)));  // towards the player: down the list
  EXPECT_EQ(table->contentOffset().y, 3 * ScrollView::kWheelStep);
  EXPECT_EQ(other->contentOffset().y, 0);
  // +10 steps would go above the top; the offset clamps at 0.
  window().scrollWheel(over, Point(0, 10));
  EXPECT_EQ(table->contentOffset().y, 0);
  window().scrollWheel(testkit::frameCenterOf(*other), Point(0, -1));
  EXPECT_EQ(other->contentOffset().y, ScrollView::kWheelStep);
  EXPECT_EQ(table->contentOffset().y, 0);
  // Nothing of the toolkit under the pointer: the game's.
  other->removeFromSuperview();
  // The point 460 lay over the other table; with it gone, no list is there and the window reports
  // the wheel unhandled.
  EXPECT_FALSE(window().scrollWheel(testkit::frameCenterOf(*table) + Point(300, 0), Point(0, -1)));
}

}  // namespace
