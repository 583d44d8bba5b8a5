// Portrait windows on the landscape screen: upright, scaled into the frame, the game dimmed around
// them, touches mapped back; the tablet's popover instead. The phone picture is saved as
// ui_portrait.png (working folder, or $GRULK_SCREENSHOTS) for people to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/device/profile.h"
#include "platform/engine/renderer.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

using PortraitTest = UiTest;

void expectNear(Point a, Point b) {
  EXPECT_NEAR(a.x, b.x, 0.01f);
  EXPECT_NEAR(a.y, b.y, 0.01f);
}

// A 320 x 480 service window as the service shows it: a host view in the window, holding a window
// with a title bar, a list area and a tab bar with a button.
struct PortraitWindow {
  std::shared_ptr<View> host = View::create(Rect(0, 0, 320, 480));
  std::shared_ptr<View> main = View::create(Rect(0, 0, 320, 480));
  std::shared_ptr<Button> tab = Button::create(Rect(214, 440, 106, 40), "Game");
  int taps = 0;
  PortraitWindow() {
    main->setBackgroundColor(Color{31, 31, 31, 255});
    auto title = View::create(Rect(0, 0, 320, 29));
    title->setBackgroundColor(Color{25, 25, 25, 255});
    auto name = Label::create(Rect(33, 7, 277, 14), "Upright service window");
    name->setTextColor(Color{255, 255, 255, 255});
    title->addSubview(name);
    main->addSubview(title);
    auto red = View::create(Rect(0, 28, 320, 1));
    red->setBackgroundColor(Color{200, 0, 0, 255});
    main->addSubview(red);
    tab->setBackgroundColor(Color{90, 90, 90, 255});
    tab->setAction([this] { ++taps; });
    main->addSubview(tab);
    host->addSubview(main);
  }
};

TEST_F(PortraitTest, PhoneShowsPortraitUprightAndMapsTouchesBack) {
  PortraitWindow w;
  window().rootView()->addSubview(w.host);
  EXPECT_FALSE(window().showsPortraitUpright());
  // Turned to portrait: the 320 x 480 screen stands upright, scaled 2/3 and centred on 480 x 320.
  window().setStatusBarOrientation(InterfaceOrientation::Portrait);
  ASSERT_TRUE(window().showsPortraitUpright());
  const float left = (480 - 320 * 2.0f / 3) / 2;
  const Rect screen = window().screenRectInFrame();
  expectNear(screen.origin, Point(left, 0));
  EXPECT_NEAR(screen.size.width, 320 * 2.0f / 3, 0.01f);
  EXPECT_NEAR(screen.size.height, 320, 0.01f);
  expectNear(testkit::framePointOf(*w.main, Point(0, 0)), Point(left, 0));
  expectNear(testkit::framePointOf(*w.main, Point(320, 480)), Point(480 - left, 320));
  EXPECT_EQ(w.host->frame(), Rect(0, 0, 320, 480));  // not resized
  // A touch on the tab button, where it shows, reaches it.
  EXPECT_TRUE(testkit::tapAt(Point(left + 267 * 2.0f / 3, 460 * 2.0f / 3)));
  EXPECT_EQ(w.taps, 1);
  // The dimmed game beside the window gets no touches, nor does it under the window's bare parts.
  EXPECT_TRUE(window().touchBegan(40, Point(20, 160)));
  window().touchEnded(40, Point(20, 160));
  w.main->removeFromSuperview();
  EXPECT_TRUE(window().touchBegan(41, Point(240, 160)));
  window().touchEnded(41, Point(240, 160));
  // Back in landscape, with the window gone, the game has its screen again.
  w.host->removeFromSuperview();
  window().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
  EXPECT_FALSE(window().showsPortraitUpright());
  EXPECT_FALSE(window().touchBegan(42, Point(20, 160)));
}

TEST_F(PortraitTest, PictureOfAPortraitWindowOverTheDimmedGame) {
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  PortraitWindow w;
  window().rootView()->addSubview(w.host);
  window().setStatusBarOrientation(InterfaceOrientation::Portrait);
  const engine::Color4B sky{70, 130, 200, 255};
  renderer->clear(sky);
  window().draw(*renderer);
  // Renderer points have their origin at the bottom left.
  const engine::Color4B beside = renderer->pixelAtPoint(Point(20, 160));
  EXPECT_LT(beside.b, sky.b);  // dimmed
  EXPECT_GT(beside.b, 40);     // but still there
  EXPECT_EQ(renderer->pixelAtPoint(Point(240, 160)), (engine::Color4B{31, 31, 31, 255}));  // the window's list area
  // The tab button sits at the window's bottom right, upright and scaled.
  EXPECT_EQ(renderer->pixelAtPoint(Point((480 - 320 * 2.0f / 3) / 2 + 300 * 2.0f / 3, 320 - 470 * 2.0f / 3)),
            (engine::Color4B{90, 90, 90, 255}));
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "ui_portrait.png"));
}

// At the upright window's 2/3 scale (in memory, and in a window of two pixels a point), pictures
// that meet on a point meet on a pixel (a panel of three pictures shows no seam), and what lies just
// past the screen's edge (a closed banner: a fill and a picture) shows nothing of itself beside it.
TEST_F(PortraitTest, UprightNeighboursMeetOnPixelsAndNothingPastTheEdgeShows) {
  PortraitWindow w;
  window().rootView()->addSubview(w.host);
  const auto white = solidPicture(16, 196, {255, 255, 255, 255});
  for (const Rect& r : {Rect(0, 70, 16, 196), Rect(16, 70, 288, 196), Rect(304, 70, 16, 196)})
    w.main->addSubview(ImageView::create(r, white));
  auto pastFill = View::create(Rect(320, 0, 100, 240));
  pastFill->setBackgroundColor(Color{255, 0, 255, 255});
  window().rootView()->addSubview(pastFill);
  window().rootView()->addSubview(ImageView::create(Rect(320, 240, 100, 240), solidPicture(8, 8, {255, 0, 255, 255})));
  window().setStatusBarOrientation(InterfaceOrientation::Portrait);
  const Rect screen = window().screenRectInFrame();
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    auto renderer = engine::Renderer::createSoftware(Size(480, 320), scale);
    ASSERT_TRUE(renderer);
    renderer->clear(engine::Color4B{0, 0, 0, 255});
    window().draw(*renderer);
    int past = 0, seam = 0;
    for (int y = 0; y < renderer->pixelsHigh(); ++y)
      for (int x = 0; x < renderer->pixelsWide(); ++x) {
        const engine::Color4B c = renderer->pixelAt(x, y);
        past += c.r > 100 && c.b > 100 && c.g < 60;
      }
    // The panel's middle row, over every pixel wholly inside the window.
    const int row = int(168 * 2.0f / 3 * scale);
    for (int x = int(std::ceil(screen.minX() * scale)); x < int(std::floor(screen.maxX() * scale)); ++x)
      seam += renderer->pixelAt(x, row) != engine::Color4B{255, 255, 255, 255};
    EXPECT_EQ(past, 0);
    EXPECT_EQ(seam, 0);
  }
}

// The window in a popover of the portrait screen's size, from an icon at `from` on the window.
std::shared_ptr<PopoverController> presentInPopover(PortraitWindow& w, const Rect& from, bool animated) {
  auto content = ViewController::create();
  content->setView(w.host);
  auto popover = PopoverController::create(content);
  popover->setPopoverContentSize_animated(Size(320, 480), false);
  auto icon = View::create(from);
  Window::shared().rootView()->addSubview(icon);
  popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(icon->bounds(), icon.get(),
                                                                            PopoverArrow::Any, animated);
  return popover;
}

TEST_F(PortraitTest, TabletShowsTheWindowInAPopoverOnTheLandscapeScreen) {
  const device::DeviceProfile saved = testkit::useTabletProfile();
  window().reset();
  PortraitWindow w;
  auto popover = presentInPopover(w, Rect(0, 0, 40, 40), true);
  EXPECT_FALSE(window().showsPortraitUpright());
  EXPECT_TRUE(popover->isPopoverVisible());
  // The window stands upright in the landscape screen (its top edge is horizontal on the frame).
  Point topLeft = testkit::framePointOf(*w.main, Point(0, 0)), topRight = testkit::framePointOf(*w.main, Point(320, 0));
  EXPECT_NEAR(topLeft.y, topRight.y, 0.01f);
  EXPECT_GT(topRight.x, topLeft.x);
  EXPECT_TRUE(testkit::tap(w.tab.get()));
  EXPECT_EQ(w.taps, 1);
  device::DeviceProfile::setCurrent(saved);
  window().reset();
}

// A view added to the window's front layer while the popover shows (in window points, turned to
// stand upright as the screen is held) comes over the popover: it is drawn over it and takes the
// touches where it covers it; the popover answers where it is bare, and a touch beside both still
// closes the popover.
TEST_F(PortraitTest, TabletFrontLayerStandsOverThePopover) {
  const device::DeviceProfile saved = testkit::useTabletProfile();
  window().reset();
  PortraitWindow w;
  auto popover = presentInPopover(w, Rect(700, 0, 40, 40), false);
  ASSERT_TRUE(popover->isPopoverVisible());
  // A panel over the popover's lower part, its buttons across the popover's tab bar.
  const engine::Color4B red{200, 30, 30, 255};
  auto front = View::create(Rect(0, 0, 400, 300));
  front->setBackgroundColor(Color{red.r, red.g, red.b, red.a});
  front->setTransform(makeRotation(3.14159265f / 2));  // upright on the screen held landscape right
  int frontTaps = 0;
  auto frontButton = Button::create(Rect(0, 0, 400, 300), "");
  frontButton->setAction([&] { ++frontTaps; });
  front->addSubview(frontButton);
  window().frontLayer()->addSubview(front);
  const Point tab = testkit::frameCenterOf(*w.tab);
  front->setCenter(window().windowToFrame().inverted().apply(tab));

  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  renderer->clear(engine::Color4B{70, 130, 200, 255});
  window().draw(*renderer);
  EXPECT_EQ(renderer->pixelAtPoint(Point(tab.x, 320 - tab.y)), red);  // renderer points: origin bottom left

  EXPECT_FALSE(testkit::tap(w.tab.get()));  // the finger lands on the panel
  EXPECT_EQ(w.taps, 0);
  EXPECT_EQ(frontTaps, 1);
  // The popover's title bar is bare of the panel: it answers there.
  auto titleTaps = std::make_shared<int>(0);
  auto titleButton = Button::create(Rect(0, 0, 320, 29), "");
  titleButton->setAction([titleTaps] { ++*titleTaps; });
  w.main->addSubview(titleButton);
  EXPECT_TRUE(testkit::tap(titleButton.get()));
  EXPECT_EQ(*titleTaps, 1);
  EXPECT_TRUE(popover->isPopoverVisible());
  // Beside the popover and the panel, the front layer lets the touch through: the popover closes.
  EXPECT_TRUE(testkit::tapAt(Point(440, 160)));
  EXPECT_FALSE(popover->isPopoverVisible());
  device::DeviceProfile::setCurrent(saved);
  window().reset();
}

// The tablet's 4:3 screen stands in the middle of the 3:2 frame: what covers the screen covers the
// game beside it too. A button on the screen opens a sheet (its backdrop dims the strips as it dims
// the screen) or presents a screen (its background, and its title band in its own colour, reach
// on to the strips).
TEST_F(PortraitTest, TabletBackdropsAndPresentedScreensCoverTheGameBesideTheScreen) {
  const device::DeviceProfile saved = testkit::useTabletProfile();
  const engine::Color4B sky{70, 130, 200, 255};
  const engine::Color4B panel{30, 34, 46, 255};
  const engine::Color4B band{120, 20, 40, 255};
  // In memory, and in a window of two pixels a point: the frame's last pixel column too.
  for (float scale : {1.0f, 2.0f})
  for (bool presents : {false, true}) {
    SCOPED_TRACE(std::string(presents ? "presented screen" : "sheet") + " at " + std::to_string(scale));
    auto renderer = engine::Renderer::createSoftware(Size(480, 320), scale);
    ASSERT_TRUE(renderer);
    window().reset();
    const Rect screen = window().screenRectInFrame();
    ASSERT_GT(screen.minX(), 20);  // strips beside the screen
    auto root = ViewController::create();
    auto button = Button::create(Rect(400, 300, 200, 60), "Open");
    std::shared_ptr<ActionSheet> sheet;
    button->setAction([&] {
      if (presents) {
        auto shown = ViewController::create();
        shown->view()->setBackgroundColor(Color{panel.r, panel.g, panel.b, panel.a});
        auto title = View::create(Rect(0, 0, window().size().width, 44));
        title->setBackgroundColor(Color{band.r, band.g, band.b, band.a});
        shown->view()->addSubview(title);
        root->presentModalViewController_animated(shown, true);
      } else {
        sheet = ActionSheet::create("Source", {}, "Cancel", "", {"Photo Library"});
        sheet->showInView(nullptr);
      }
    });
    window().presentationLayer()->addSubview(button);
    ASSERT_TRUE(testkit::tap(button.get()));
    advance(1);
    renderer->clear(sky);
    window().draw(*renderer);
    // Renderer points have their origin at the bottom left: the game on the screen, under the
    // backdrop, and beside it.
    const engine::Color4B middle = renderer->pixelAtPoint(Point(240, 280));
    EXPECT_NE(middle, sky);
    for (float x : {0.25f, 5.0f, screen.minX() - 1, screen.maxX() + 1, 479.75f}) {
      const engine::Color4B beside = renderer->pixelAtPoint(Point(x, 280));
      EXPECT_EQ(beside, presents ? panel : middle) << x;
      EXPECT_NE(beside, sky) << x;
      // The title band's rows: 44 of the screen's 768 points at the frame's top.
      const engine::Color4B besideTitle = renderer->pixelAtPoint(Point(x, 320 - 9));
      EXPECT_EQ(besideTitle, presents ? band : renderer->pixelAtPoint(Point(240, 320 - 9))) << x;
    }
    if (sheet) sheet->dismissWithClickedButtonIndex(0, false);
  }
  device::DeviceProfile::setCurrent(saved);
  window().reset();
}

}  // namespace
