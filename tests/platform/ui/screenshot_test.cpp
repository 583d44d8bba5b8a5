// Draws a few widgets over a stand-in game frame and saves the picture (ui_widgets.png in the
// and ui_alert.png in the working folder, or in $GRULK_SCREENSHOTS) for people to look at; checks
// a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/renderer.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_field.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

using ScreenshotTest = UiTest;

// A stand-in game frame: sky, two lanes and two drums.
void drawGameFrame(engine::Renderer& r) {
  r.clear(engine::Color4B{70, 130, 200, 255});
  // A single default transform is shared by every fill, so each rect lands directly in renderer
  // points, the same points later read back by pixelAtPoint.
  const engine::AffineTransform id;
  r.fillRect(Rect(0, 150, 480, 40), id, engine::Color4B{240, 220, 120, 255});
  // The lower lane spans renderer y 100 to 140; the keyboard test expects its colour at point
  // (240, 120).
  r.fillRect(Rect(0, 100, 480, 40), id, engine::Color4B{240, 180, 120, 255});
  r.fillRect(Rect(116, 46, 60, 60), id, engine::Color4B{200, 60, 60, 255});
  r.fillRect(Rect(309, 46, 60, 60), id, engine::Color4B{60, 60, 200, 255});
}

TEST_F(ScreenshotTest, WidgetsOverAGameFrame) {
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  // A banner in the window's portrait coordinates, turned to stand upright in landscape.
  auto banner = View::create();
  banner->setBackgroundColor(Color{30, 30, 30, 220});
  // The rotation is set before the frame, so the frame below names the turned box on screen, 70
  // wide and 300 high, while the subviews are laid out in the unturned 300 x 70 bounds.
  banner->setTransform(makeRotation(float(M_PI / 2)));
  banner->setFrame(Rect(250, 0, 70, 300));  // the user's (0, 0, 300, 70)
  auto title = Label::create(Rect(10, 8, 200, 24), "Grulk Band news");
  title->setFont(Font::boldSystemFontOfSize(16));
  title->setTextColor(Color{255, 255, 255, 255});
  banner->addSubview(title);
  auto join = Button::buttonWithType(ButtonType::RoundedRect);
  join->setTitle("JOIN");
  // The button spans x 220 to 290, inside the banner's 300-point width.
  join->setFrame(Rect(220, 20, 70, 32));
  banner->addSubview(join);
  auto sub = Label::create(Rect(10, 36, 200, 24), "A new song pack is out");
  sub->setTextColor(Color{220, 220, 220, 255});
  sub->setFont(Font::systemFontOfSize(12));
  banner->addSubview(sub);
  window().rootView()->addSubview(banner);

  // A panel of widgets in the user's landscape coordinates.
  auto panel = View::create(Rect(300, 80, 170, 160));
  panel->setBackgroundColor(Color{245, 245, 247, 235});
  auto field = TextField::create(Rect(10, 10, 150, 30));
  field->setBorderStyle(TextBorderStyle::RoundedRect);
  field->setPlaceholder("Account");
  field->setFont(Font::systemFontOfSize(14));
  panel->addSubview(field);
  auto seg = SegmentedControl::create({"Easy", "Hard"});
  seg->setFrame(Rect(10, 50, 150, 30));
  seg->setSelectedSegmentIndex(1);
  panel->addSubview(seg);
  auto spinner = ActivityIndicatorView::create(ActivityIndicatorViewStyle::Gray);
  spinner->setCenter(Point(30, 110));
  spinner->startAnimating();
  panel->addSubview(spinner);
  auto wrapped = Label::create(Rect(50, 90, 110, 60), "Labels wrap their text over lines");
  wrapped->setNumberOfLines(0);
  wrapped->setLineBreakMode(LineBreakMode::WordWrap);
  wrapped->setFont(Font::systemFontOfSize(12));
  panel->addSubview(wrapped);
  window().presentationLayer()->addSubview(panel);
  // A 110-point-wide label cannot hold this sentence on one line, so wrapping must give at least
  // two lines.
  EXPECT_GE(wrapped->displayedLines().size(), 2u);

  drawGameFrame(*renderer);
  window().draw(*renderer);
  // The banner covers the top left of the frame; the game shows beside it.
  engine::Color4B b = renderer->pixelAtPoint(Point(5, 320 - 65));
  EXPECT_LT(b.r, 60);
  // At 90 points from the top (renderer y 230), the point is below the banner and above the upper
  // lane, which ends at 190, so it shows bare sky.
  engine::Color4B sky = renderer->pixelAtPoint(Point(5, 320 - 90));
  EXPECT_EQ(sky, (engine::Color4B{70, 130, 200, 255}));
  // The point lies 5 points inside the panel's top-left corner. Its near-white fill keeps red
  // above 220 even when partly blended with the sky.
  engine::Color4B p = renderer->pixelAtPoint(Point(305, 320 - 85));
  EXPECT_GT(p.r, 220);
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  // An unset or empty variable falls back to the working folder.
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_widgets.png"));

  // An alert on top dims everything else.
  auto alert = AlertView::create("Review", "Do you like Grulk Band? Rate it!", {}, "Later", {"Rate"});
  alert->show();
  // The game frame is drawn again first so that the new picture does not start from the previous
  // one.
  drawGameFrame(*renderer);
  window().draw(*renderer);
  // The sky's blue is 200, so any dimming pulls it below that value.
  EXPECT_LT(renderer->pixelAtPoint(Point(5, 320 - 90)).b, 200);

  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_alert.png"));
  std::printf("saved ui_widgets.png and ui_alert.png in %s\n", std::filesystem::absolute(folder).c_str());
}

TEST_F(ScreenshotTest, TheKeyboardsPlaceShowsWhatIsBehindItAndTakesNoTouch) {
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  auto panel = View::create(Rect(90, 10, 300, 50));
  panel->setBackgroundColor(Color{245, 245, 247, 255});
  auto field = TextField::create(Rect(10, 10, 280, 30));
  field->setBorderStyle(TextBorderStyle::RoundedRect);
  field->setPlaceholder("Account");
  panel->addSubview(field);
  window().presentationLayer()->addSubview(panel);
  int gameTouches = 0;
  auto game = View::create(Rect(0, 0, 480, 320));  // stands in for the game under the keyboard
  // At index 0 the game sits behind the panel, so the field still gets its own tap.
  window().presentationLayer()->insertSubview_atIndex(game, 0);
  struct Counter : View {
    using View::View;
    int* touches = nullptr;
    void touchEnded(Point) override { ++*touches; }
  };
  auto counter = std::make_shared<Counter>(Rect(0, 0, 480, 320));
  // The pointer must be set before any touch reaches the counter, because touchEnded increments
  // through it.
  counter->touches = &gameTouches;
  game->addSubview(counter);

  ASSERT_TRUE(testkit::tap(field.get()));
  // Advancing by the animation's full length lets the keyboard finish sliding in before its frame
  // is checked.
  advance(Keyboard::kAnimationDuration);
  ASSERT_TRUE(window().keyboard().isVisible());
  // In the window's portrait points, a width of 162 is the bottom 162 points of the landscape
  // frame. All three pixels below have renderer y under 162.
  EXPECT_EQ(window().keyboard().frame(), Rect(0, 0, 162, 480));
  drawGameFrame(*renderer);
  window().draw(*renderer);
  // The bottom 162 points are the keyboard's: the game's lane and sky show there, no keys.
  EXPECT_EQ(renderer->pixelAtPoint(Point(240, 120)), (engine::Color4B{240, 180, 120, 255}));
  EXPECT_EQ(renderer->pixelAtPoint(Point(240, 20)), (engine::Color4B{70, 130, 200, 255}));
  EXPECT_EQ(renderer->pixelAtPoint(Point(30, 80)), (engine::Color4B{70, 130, 200, 255}));
  // A touch there reaches what is shown.
  EXPECT_TRUE(testkit::tapAt(Point(240, 300)));
  EXPECT_EQ(gameTouches, 1);
  // Typing still reaches the field.
  EXPECT_TRUE(window().handleText("grulk"));
  EXPECT_EQ(field->text(), "grulk");

  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_keyboard.png"));
}

// Rows of two lists: settings in the grouped style, friends in the plain style.
struct SampleRows : TableViewDataSource, TableViewDelegate {
  bool grouped = false;
  std::shared_ptr<Image> avatar = solidPicture(30, 30, engine::Color4B{60, 140, 220, 255});
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  // The grouped list has 2 rows in its first section and 3 in its second, five in all, which
  // matches the five setting names.
  int tableView_numberOfRowsInSection(TableView&, int s) override { return grouped ? (s == 0 ? 2 : 3) : 6; }
  std::optional<std::string> tableView_titleForHeaderInSection(TableView&, int s) override {
    // The grouped list's second section has no header.
    if (grouped) return s == 0 ? std::optional<std::string>("Account") : std::nullopt;
    return s == 0 ? "Friends who play" : "Other Friends";
  }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    const std::string id = grouped ? "setting" : "friend";
    // A cell is reused by identifier when the table has one to give; otherwise a new one is made
    // in that list's style.
    auto cell = t.dequeueReusableCellWithIdentifier(id);
    if (!cell) cell = TableViewCell::create(grouped ? TableViewCellStyle::Value1 : TableViewCellStyle::Subtitle, id);
    if (grouped) {
      static const char* names[] = {"Nickname", "E-mail", "Country", "Birthday", "Privacy"};
      // Because section 0 has exactly 2 rows, section * 2 + row runs over 0 to 4. For example,
      // section 1, row 2 gives 4, which is "Privacy". Changing the row counts breaks this
      // indexing.
      cell->textLabel()->setText(names[p.section * 2 + p.row]);
      cell->detailTextLabel()->setText(p.section == 0 ? "grulk" : "JP");
      cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    } else {
      // With 6 rows per section, section * 6 + row + 1 numbers the friends from 1 to 12.
      cell->textLabel()->setText("Player " + std::to_string(p.section * 6 + p.row + 1));
      cell->detailTextLabel()->setText("Playing Grulk Band");
      cell->imageView()->setImage(avatar);
      if (p.row == 1) cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    }
    return cell;
  }
};

TEST_F(ScreenshotTest, PlainAndGroupedTablesLookLikeTables) {
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  auto plainRows = std::make_shared<SampleRows>();
  auto groupedRows = std::make_shared<SampleRows>();
  groupedRows->grouped = true;
  auto plain = TableView::create(Rect(0, 0, 240, 320), TableViewStyle::Plain);
  plain->setDataSource(plainRows);
  plain->setTableDelegate(plainRows);
  auto grouped = TableView::create(Rect(240, 0, 240, 320), TableViewStyle::Grouped);
  grouped->setDataSource(groupedRows);
  grouped->setTableDelegate(groupedRows);
  window().presentationLayer()->addSubview(plain);
  window().presentationLayer()->addSubview(grouped);
  // Scrolling 60 points moves the rows, and the check at the top below expects the header bar to
  // still be there.
  plain->setContentOffset(Point(0, 60));  // the first header stays at the top
  plain->selectRowAtIndexPath_animated_scrollPosition(IndexPath{0, 3}, false, TableViewScrollPosition::None);

  drawGameFrame(*renderer);
  window().draw(*renderer);
  // The lambda turns a frame point measured from the top into the renderer's bottom-left points.
  // For example, at(200, 5) reads renderer point (200, 315).
  auto at = [&](float x, float y) { return renderer->pixelAtPoint(Point(x, 320 - y)); };
  EXPECT_GT(at(200, 5).b, at(200, 5).r);  // the plain header's grey-blue bar
  // The row's rect is taken after the 60-point scroll, so its midY finds the selected row where it
  // is actually drawn.
  Rect selected = plain->convertRect_toView(plain->rectForRowAtIndexPath(IndexPath{0, 3}), nullptr);
  EXPECT_LT(at(200, selected.midY()).r, 40);  // the selected row in blue
  EXPECT_GT(at(200, selected.midY()).b, 200);
  // The point is 5 points inside the grouped table's left edge, outside any section box.
  EXPECT_EQ(at(245, 30), (engine::Color4B{197, 204, 212, 255}));  // the grouped background
  EXPECT_EQ(at(300, 46 + 30), (engine::Color4B{255, 255, 255, 255}));  // inside a section's box

  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_tables.png"));
}

}  // namespace
