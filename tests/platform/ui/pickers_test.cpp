// Picker views, date pickers and the standalone navigation bar.
#include <gtest/gtest.h>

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
