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
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_field.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

using ScreenshotTest = UiTest;

// A stand-in game frame: sky, two lanes and two drums.
void drawGameFrame(engine::Renderer& r) {
  r.clear(engine::Color4B{70, 130, 200, 255});
  const engine::AffineTransform id;
  r.fillRect(Rect(0, 150, 480, 40), id, engine::Color4B{240, 220, 120, 255});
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
  banner->setTransform(makeRotation(float(M_PI / 2)));
  banner->setFrame(Rect(250, 0, 70, 300));  // the user's (0, 0, 300, 70)
  auto title = Label::create(Rect(10, 8, 200, 24), "Grulk Band news");
  title->setFont(Font::boldSystemFontOfSize(16));
  title->setTextColor(Color{255, 255, 255, 255});
  banner->addSubview(title);
  auto join = Button::buttonWithType(ButtonType::RoundedRect);
  join->setTitle("JOIN");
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
  EXPECT_GE(wrapped->displayedLines().size(), 2u);

  drawGameFrame(*renderer);
  window().draw(*renderer);
  // The banner covers the top left of the frame; the game shows beside it.
  engine::Color4B b = renderer->pixelAtPoint(Point(5, 320 - 65));
  EXPECT_LT(b.r, 60);
  engine::Color4B sky = renderer->pixelAtPoint(Point(5, 320 - 90));
  EXPECT_EQ(sky, (engine::Color4B{70, 130, 200, 255}));
  engine::Color4B p = renderer->pixelAtPoint(Point(305, 320 - 85));
  EXPECT_GT(p.r, 220);
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_widgets.png"));

  // An alert on top dims everything else.
  auto alert = AlertView::create("Review", "Do you like Grulk Band? Rate it!", {}, "Later", {"Rate"});
  alert->show();
  drawGameFrame(*renderer);
  window().draw(*renderer);
  EXPECT_LT(renderer->pixelAtPoint(Point(5, 320 - 90)).b, 200);

  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_alert.png"));
  std::printf("saved ui_widgets.png and ui_alert.png in %s\n", std::filesystem::absolute(folder).c_str());
}

}  // namespace
