// Picker views, date pickers and the standalone navigation bar.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/renderer.h"
#include "platform/foundation/date_formatter.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

class Rows : public PickerViewDataSource, public PickerViewDelegate {
 public:
  int numberOfComponentsInPickerView(PickerView&) override { return 1; }
  int pickerView_numberOfRowsInComponent(PickerView&, int) override { return count; }
  std::optional<std::string> pickerView_titleForRow_forComponent(PickerView&, int row, int) override {
    return "row " + std::to_string(row);
  }
  void pickerView_didSelectRow_inComponent(PickerView&, int row, int component) override { picked.push_back(row); }
  int count = 5;
  std::vector<int> picked;
};

class PickersTest : public UiTest {};

TEST_F(PickersTest, PickerHeightsAreThePlatformsThree) {
  const std::pair<float, float> cases[] = {{100, 162}, {179, 162}, {180, 180}, {196, 180}, {216, 216}, {400, 216}};
  for (auto [asked, given] : cases) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(PickerView::create(Rect(0, 44, 320, asked))->frame().size.height, given);
    EXPECT_EQ(DatePicker::create(Rect(0, 44, 320, asked))->frame().size.height, given);
  }
}

TEST_F(PickersTest, OnlyThePlayersChoiceTellsTheDelegate) {
  auto rows = std::make_shared<Rows>();
  auto picker = PickerView::create(Rect(0, 0, 320, 216));
  picker->setDelegate(rows);
  picker->setDataSource(rows);
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 5);
  picker->selectRow_inComponent_animated(3, 0, false);
  picker->selectRow_inComponent_animated(99, 0, false);  // clamped to the last row
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  EXPECT_TRUE(rows->picked.empty());

  // A touch one row above the band turns the wheel back one row.
  auto root = View::create(Rect(0, 0, 320, 480));
  window().rootView()->addSubview(root);
  root->addSubview(picker);
  ASSERT_TRUE(testkit::tapAt(testkit::framePointOf(*picker, Point(160, 216 / 2 - 30))));
  EXPECT_EQ(picker->selectedRowInComponent(0), 3);
  picker->playerSelectsRow(3, 0);  // no change, no message
  EXPECT_EQ(rows->picked, std::vector<int>{3});

  rows->count = 2;
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  EXPECT_EQ(picker->selectedRowInComponent(1), -1);
}

TEST_F(PickersTest, DatePickerKeepsItsRangeAndReportsOnlyThePlayersChanges) {
  auto day = [](int y, int m, int d) { return *foundation::dateFromCalendarFields({y, m, d, 0, 0, 0}); };
  auto picker = DatePicker::create(Rect(0, 44, 320, 180));
  picker->setDatePickerMode(DatePickerMode::Date);
  picker->setMinimumDate(day(1900, 1, 1));
  picker->setMaximumDate(day(2011, 3, 13));
  int changes = 0;
  picker->addTarget_action_forControlEvents(this, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);

  picker->setDate(day(1850, 6, 1));
  EXPECT_EQ(picker->date(), day(1900, 1, 1));
  picker->setDate(day(2030, 1, 1));
  EXPECT_EQ(picker->date(), day(2011, 3, 13));
  EXPECT_EQ(changes, 0);

  picker->playerTurnsColumn(2, 1);  // a year on: past the maximum, so it stays
  EXPECT_EQ(changes, 0);
  picker->playerTurnsColumn(2, -1);
  EXPECT_EQ(picker->fields().year, 2010);
  picker->playerTurnsColumn(0, -2);
  EXPECT_EQ(picker->fields().month, 1);
  picker->playerSpinsTo(day(1899, 12, 31));
  EXPECT_EQ(picker->date(), day(1900, 1, 1));
  EXPECT_EQ(changes, 3);

  // 31 March, then a month on: April has 30 days.
  picker->setDate(day(2001, 3, 31));
  picker->playerTurnsColumn(0, 1);
  EXPECT_EQ(picker->date(), day(2001, 4, 30));
}

// A column follows the finger; the lift selects the row nearest the band (further on after a
// flick), reports it once, and the column shows turning on to it until it stands.
TEST_F(PickersTest, AColumnFollowsADragAndSettlesOnTheNearestRow) {
  const float row = PickerView::kRowHeight;
  const struct {
    const char* what;
    float fingerMoves;  // points, positive down
    double seconds;
    int fromRow, lowest, highest;  // the row it may settle on
  } cases[] = {
      {"five rows up", -5 * row, 1.5, 20, 25, 25},
      {"five rows down", 5 * row, 1.5, 20, 15, 15},
      {"a little under three rows up: the nearest row", -2.4f * row, 1.5, 20, 22, 22},
      {"a little over two and a half rows down", 2.6f * row, 1.5, 20, 17, 17},
      {"a flick of two rows carries on", -2 * row, 0.1, 20, 27, 32},
      {"far past the first row: it stops there", 30 * row, 1.5, 20, 0, 0},
      {"far past the last row", -30 * row, 1.5, 20, 39, 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window().reset();
    auto rows = std::make_shared<Rows>();
    rows->count = 40;
    auto picker = PickerView::create(Rect(0, 44, 320, 216));
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    picker->selectRow_inComponent_animated(c.fromRow, 0, false);
    window().presentationLayer()->addSubview(picker);
    const Point start = testkit::framePointOf(*picker, Point(160, 108));
    const Point end(start.x, start.y + c.fingerMoves);
    ASSERT_TRUE(testkit::dragOverTime(start, end, c.seconds));
    const int settled = picker->selectedRowInComponent(0);
    EXPECT_GE(settled, c.lowest);
    EXPECT_LE(settled, c.highest);
    EXPECT_EQ(rows->picked, std::vector<int>{settled});
    advance(3);
    EXPECT_EQ(picker->columnShift(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), settled);
    EXPECT_EQ(rows->picked.size(), 1u);
  }
}

TEST_F(PickersTest, TheColumnMovesWithTheFingerAndStopsWhenCaught) {
  auto rows = std::make_shared<Rows>();
  rows->count = 40;
  auto picker = PickerView::create(Rect(0, 44, 320, 216));
  picker->setDataSource(rows);
  picker->setDelegate(rows);
  picker->selectRow_inComponent_animated(20, 0, false);
  window().presentationLayer()->addSubview(picker);
  const Point start = testkit::framePointOf(*picker, Point(160, 108));
  // Mid-drag: the rows show moved with the finger; nothing is chosen yet.
  ASSERT_TRUE(window().touchBegan(1, start));
  window().touchMoved(1, Point(start.x, start.y - 30));
  window().touchMoved(1, Point(start.x, start.y - 100));
  EXPECT_EQ(picker->columnShift(0), -100);
  EXPECT_EQ(picker->selectedRowInComponent(0), 20);
  EXPECT_TRUE(rows->picked.empty());
  // Lifted (resting): two rows on, the nearest; the rows show running the last 12 points home.
  window().touchEnded(1, Point(start.x, start.y - 100));
  EXPECT_EQ(picker->selectedRowInComponent(0), 22);
  EXPECT_EQ(picker->columnShift(0), -12);
  advance(1);
  EXPECT_EQ(picker->columnShift(0), 0);

  // A flick, then a finger on the turning column: it stops where it shows and settles from there.
  ASSERT_TRUE(testkit::dragOverTime(start, Point(start.x, start.y - 2 * PickerView::kRowHeight), 0.1));
  const int flungTo = picker->selectedRowInComponent(0);
  EXPECT_GT(flungTo, 24);
  advance(0.1);
  const float shown = picker->columnShift(0);
  ASSERT_GT(shown, 0);  // still on its way to the row flung to
  ASSERT_TRUE(window().touchBegan(2, start));
  advance(0.5);
  EXPECT_EQ(picker->columnShift(0), shown);
  window().touchEnded(2, start);
  const int caughtAt = flungTo - static_cast<int>(std::lround(shown / PickerView::kRowHeight));
  EXPECT_EQ(picker->selectedRowInComponent(0), caughtAt);
  advance(1);
  EXPECT_EQ(picker->columnShift(0), 0);
  EXPECT_EQ(rows->picked.back(), caughtAt);

  // Taps two rows below the band in quick succession each turn the column two rows on, though it
  // is still turning from the tap before.
  const Point twoBelow = testkit::framePointOf(*picker, Point(160, 108 + 2 * PickerView::kRowHeight));
  for (int tap = 1; tap <= 3; ++tap) {
    ASSERT_TRUE(testkit::tapAt(twoBelow));
    EXPECT_EQ(picker->selectedRowInComponent(0), caughtAt + 2 * tap);
    EXPECT_NE(picker->columnShift(0), 0);
    advance(0.2);
  }
  advance(1);
  EXPECT_EQ(picker->columnShift(0), 0);
  EXPECT_EQ(rows->picked.back(), caughtAt + 6);
}

TEST_F(PickersTest, DatePickerColumnsFollowADrag) {
  auto day = [](int y, int m, int d) { return *foundation::dateFromCalendarFields({y, m, d, 0, 0, 0}); };
  const float row = PickerView::kRowHeight;
  const struct {
    const char* what;
    float x;  // share of the width: month, day, year column
    float fingerMoves;
    int year, month, day;
  } cases[] = {
      {"the year five rows on", 0.85f, -5 * row, 1985, 2, 10},
      {"the year five rows back", 0.85f, 5 * row, 1975, 2, 10},
      {"the month wheel runs round", 0.25f, 3 * row, 1980, 11, 10},
      {"the day four rows on", 0.6f, -4 * row, 1980, 2, 14},
      {"the year stops at the latest date", 0.85f, -40 * row, 2011, 3, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window().reset();
    auto picker = DatePicker::create(Rect(0, 44, 320, 216));
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setMinimumDate(day(1900, 1, 1));
    picker->setMaximumDate(day(2011, 3, 13));
    picker->setDate(day(1980, 2, 10));
    int changes = 0;
    picker->addTarget_action_forControlEvents(this, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);
    window().presentationLayer()->addSubview(picker);
    const Point start = testkit::framePointOf(*picker, Point(320 * c.x, 108));
    ASSERT_TRUE(testkit::dragOverTime(start, Point(start.x, start.y + c.fingerMoves), 1.5));
    const auto f = picker->fields();
    EXPECT_EQ(f.year, c.year);
    EXPECT_EQ(f.month, c.month);
    EXPECT_EQ(f.day, c.day);
    EXPECT_EQ(changes, 1);
    advance(3);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(picker->columnShift(column), 0) << column;
  }
  // A touch on the row under the band still turns the year one on.
  auto picker = DatePicker::create(Rect(0, 44, 320, 216));
  picker->setDate(day(1980, 2, 10));
  window().presentationLayer()->addSubview(picker);
  ASSERT_TRUE(testkit::tapAt(testkit::framePointOf(*picker, Point(290, 108 + 40))));
  EXPECT_EQ(picker->fields().year, 1981);
}

// While a finger turns the year column five rows towards later years, the year then in the band
// is drawn there (before the finger lifts), past the latest date as well.
TEST_F(PickersTest, ATurningYearColumnDrawsTheYearInTheBand) {
  auto picker = DatePicker::create(Rect(0, 44, 320, 216));
  picker->setDatePickerMode(DatePickerMode::Date);
  picker->setMaximumDate(foundation::dateFromCalendarFields({1982, 6, 1, 0, 0, 0}));
  picker->setDate(*foundation::dateFromCalendarFields({1980, 2, 10, 0, 0, 0}));
  window().presentationLayer()->addSubview(picker);
  const Point start = testkit::framePointOf(*picker, Point(290, 108));
  ASSERT_TRUE(window().touchBegan(77, start));
  for (int i = 1; i <= 10; ++i) window().touchMoved(77, start - Point(0, PickerView::kRowHeight * 0.5f * float(i)));
  EXPECT_EQ(picker->columnShift(2), -5 * PickerView::kRowHeight);
  auto renderer = engine::Renderer::createSoftware();
  renderer->clear();
  window().draw(*renderer);
  // Dark text pixels in the year column's part of the band.
  int ink = 0;
  for (float x = 240; x < 310; x += 1)
    for (float y = 99; y < 117; y += 1) {
      const Point p = testkit::framePointOf(*picker, Point(x, y));
      if (renderer->pixelAtPoint(Point(p.x, 320 - p.y)).r < 60) ++ink;
    }
  EXPECT_GT(ink, 20);
  window().touchEnded(77, start - Point(0, 5 * PickerView::kRowHeight));
  advance(3);
  EXPECT_EQ(picker->fields().year, 1982);  // the latest date's year
}

TEST_F(PickersTest, NavigationBarShowsTheTopItemAndPopsWithItsBackButton) {
  auto bar = NavigationBar::create(Rect(0, 0, 320, 44));
  bar->setBarStyle(BarStyle::Black);
  int done = 0;
  auto first = NavigationItem::create("Country");
  first->setRightBarButtonItem(BarButtonItem::create("Done", BarButtonItemStyle::Plain, [&](BarButtonItem&) { ++done; }));
  bar->pushNavigationItem_animated(first, false);
  ASSERT_TRUE(bar->rightButton());
  EXPECT_EQ(bar->rightButton()->title(), "Done");
  EXPECT_FALSE(bar->leftButton());
  EXPECT_EQ(bar->titleLabel()->text(), "Country");
  bar->rightButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
  EXPECT_EQ(done, 1);
  EXPECT_LE(bar->rightButton()->frame().maxX(), 320);

  bar->pushNavigationItem_animated(NavigationItem::create("Details"), false);
  EXPECT_EQ(bar->backItem(), first);
  ASSERT_TRUE(bar->leftButton());
  EXPECT_EQ(bar->leftButton()->title(), "Country");
  EXPECT_FALSE(bar->rightButton());
  bar->leftButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
  EXPECT_EQ(bar->topItem(), first);
  EXPECT_EQ(bar->items().size(), 1u);

  first->setTitle("Birthday");  // an item on show updates its bar
  EXPECT_EQ(bar->titleLabel()->text(), "Birthday");
  EXPECT_EQ(bar->popNavigationItemAnimated(false), first);
  EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr);
}

TEST_F(PickersTest, ScrollViewStatesCanBeSetByTests) {
  auto scroll = ScrollView::create(Rect(0, 0, 100, 100));
  scroll->setDraggingForTests(true);
  scroll->setDeceleratingForTests(true);
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_TRUE(scroll->isDecelerating());
}

}  // namespace
