#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/renderer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include "platform/device/profile.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notifications.h"
#include "platform/host/host.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/testing.h"
#include "platform/ui/view_controller.h"
#include "support/temp_dir.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

using WidgetTest = UiTest;

TEST_F(WidgetTest, ButtonEventsFollowTheFinger) {
  auto button = Button::buttonWithType(ButtonType::RoundedRect);
  button->setFrame(Rect(100, 100, 120, 44));
  button->setTitle_forState("Go", ControlStates::Normal);
  button->setTitle_forState("Going", ControlStates::Highlighted);
  window().presentationLayer()->addSubview(button);
  std::vector<std::string> events;
  auto record = [&](const char* name) { return [&events, name](Control&) { events.push_back(name); }; };
  button->addTarget_action_forControlEvents(this, record("down"), ControlEvent::TouchDown);
  button->addTarget_action_forControlEvents(this, record("exit"), ControlEvent::TouchDragExit);
  button->addTarget_action_forControlEvents(this, record("enter"), ControlEvent::TouchDragEnter);
  button->addTarget_action_forControlEvents(this, record("up-in"), ControlEvent::TouchUpInside);
  button->addTarget_action_forControlEvents(this, record("up-out"), ControlEvent::TouchUpOutside);
  button->addTarget_action_forControlEvents(this, record("cancel"), ControlEvent::TouchCancel);
  ASSERT_TRUE(window().touchBegan(1, Point(160, 122)));
  EXPECT_EQ(button->currentTitle(), "Going");
  window().touchMoved(1, Point(300, 122));
  window().touchMoved(1, Point(150, 122));
  window().touchEnded(1, Point(150, 122));
  window().touchBegan(2, Point(160, 122));
  window().touchEnded(2, Point(10, 10));
  window().touchBegan(3, Point(160, 122));
  window().cancelAllTouches();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "enter", "up-in", "down", "up-out", "down", "cancel"}));
  EXPECT_EQ(button->currentTitle(), "Go");
  button->removeTarget_action_forControlEvents(this, ControlEvent::AllEvents);
  button->setEnabled(false);
  EXPECT_FALSE(testkit::tap(button.get()));  // a disabled control takes no touches
  EXPECT_EQ(events.size(), 8u);
}

TEST_F(WidgetTest, SegmentedControlSelectionAndTheOlderPlatformsProgramChanges) {
  auto seg = SegmentedControl::create({"Friends", "Requests", "Search"});
  seg->setFrame(Rect(10, 10, 300, 30));
  window().presentationLayer()->addSubview(seg);
  int changes = 0;
  seg->addTarget_action_forControlEvents(this, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);
  // Segment views are held in reverse order.
  EXPECT_EQ(seg->subviews().front(), seg->segmentViewAtIndex(2));
  EXPECT_EQ(seg->selectedSegmentIndex(), kSegmentedControlNoSegment);
  EXPECT_TRUE(testkit::tap(seg->segmentViewAtIndex(1).get()));
  EXPECT_EQ(seg->selectedSegmentIndex(), 1);
  EXPECT_TRUE(seg->segmentViewAtIndex(1)->isSelected());
  EXPECT_EQ(changes, 1);
  testkit::tap(seg->segmentViewAtIndex(1).get());  // the selected one again: no change
  EXPECT_EQ(changes, 1);

  struct Case {
    const char* version;
    int actions;
  };
  for (Case c : {Case{"4.3", 1}, Case{"5.0", 0}, Case{"6.1", 0}}) {
    device::DeviceProfile p = device::DeviceProfile::current();
    p.systemVersion = c.version;
    device::DeviceProfile::setCurrent(p);
    changes = 0;
    seg->setSelectedSegmentIndex(seg->selectedSegmentIndex() == 0 ? 2 : 0);
    EXPECT_EQ(changes, c.actions) << c.version;
  }
  device::DeviceProfile p = device::DeviceProfile::current();
  p.systemVersion = "4.3";
  device::DeviceProfile::setCurrent(p);
}

TEST_F(WidgetTest, ScrollViewTakesOverADragAndSettlesOnAPage) {
  auto scroll = ScrollView::create(Rect(0, 0, 480, 320));
  scroll->setContentSize(Size(480 * 3, 320));
  scroll->setPagingEnabled(true);
  int taps = 0;
  auto button = Button::create(Rect(100, 100, 200, 100), "page 1");
  button->setAction([&] { ++taps; });
  scroll->addSubview(button);
  window().presentationLayer()->addSubview(scroll);
  struct Recorder : ScrollViewDelegate {
    std::vector<std::string> events;
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("drag"); }
    void scrollViewDidEndDragging_willDecelerate(ScrollView&, bool d) override {
      events.push_back(d ? "end+settle" : "end");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("settled"); }
  };
  auto recorder = std::make_shared<Recorder>();
  scroll->setDelegate(recorder);
  // A short move stays a tap on the button.
  window().touchBegan(1, Point(200, 150));
  window().touchMoved(1, Point(204, 150));
  window().touchEnded(1, Point(204, 150));
  EXPECT_EQ(taps, 1);
  // A longer drag scrolls: the button's touch is cancelled.
  testkit::drag(Point(300, 150), Point(0, 150));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(button->isHighlighted());
  // The offset is the page's at once; the content shows moving there from where the finger left it.
  EXPECT_EQ(scroll->contentOffset().x, 480);  // the nearest page
  EXPECT_EQ(scroll->presentationBounds().origin.x, 300);
  EXPECT_TRUE(scroll->isDecelerating());
  advance(0.3);
  EXPECT_EQ(scroll->presentationBounds().origin.x, 480);
  EXPECT_EQ(scroll->currentPage(), 1);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"drag", "end+settle", "settled"}));
  testkit::drag(Point(100, 150), Point(470, 150), 4);  // cannot go before the first page
  EXPECT_EQ(scroll->presentationBounds().origin.x, 110);
  EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(WidgetTest, ActionSheetIndexesAndAnswers) {
  struct Recorder : ActionSheetDelegate {
    std::vector<int> clicked;
    void actionSheet_clickedButtonAtIndex(ActionSheet&, int i) override { clicked.push_back(i); }
  };
  auto recorder = std::make_shared<Recorder>();
  auto sheet = ActionSheet::create("Avatar", recorder, "Cancel", "Delete", {"Camera", "Library"});
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_EQ(sheet->addButtonWithTitle("Web"), 3);
  EXPECT_EQ(sheet->cancelButtonIndex(), 4);
  sheet->showInView(window().rootView().get());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_FALSE(testkit::tapAt(Point(5, 5)) && !recorder->clicked.empty());  // outside: swallowed, nothing
  EXPECT_TRUE(recorder->clicked.empty());
  advance(0.3);
  EXPECT_TRUE(testkit::answerAlert("Library"));
  EXPECT_EQ(recorder->clicked, std::vector<int>{2});
  EXPECT_FALSE(sheet->isVisible());
  sheet->showInView(nullptr);
  EXPECT_TRUE(window().handleKey(27 /* Escape */, true));
  EXPECT_EQ(recorder->clicked, (std::vector<int>{2, 4}));
}

struct Appearances : ViewController {
  std::vector<std::string>* log;
  std::string name;
  Appearances(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void viewDidLoad() override { log->push_back(name + " loaded"); }
  void viewWillAppear(bool) override { log->push_back(name + " will-appear"); }
  void viewDidAppear(bool) override { log->push_back(name + " did-appear"); }
  void viewWillDisappear(bool) override { log->push_back(name + " will-disappear"); }
  void viewDidDisappear(bool) override { log->push_back(name + " did-disappear"); }
};

TEST_F(WidgetTest, ModalPresentationTellsBothControllers) {
  std::vector<std::string> log;
  auto host = std::make_shared<Appearances>(&log, "host");
  auto login = std::make_shared<Appearances>(&log, "login");
  window().rootView()->addSubview(host->view());
  host->presentModalViewController_animated(login, true);
  EXPECT_EQ(login->view()->superview(), window().presentationLayer().get());
  EXPECT_EQ(login->view()->frame(), Rect(0, 0, 480, 320));  // the landscape screen
  advance(0.3);
  log.erase(log.begin());  // host loaded
  EXPECT_EQ(log, (std::vector<std::string>{"login loaded", "login will-appear", "host will-disappear",
                                           "login did-appear", "host did-disappear"}));
  log.clear();
  login->dismissModalViewControllerAnimated(false);  // asked of the presented one: its presenter's
  EXPECT_EQ(log, (std::vector<std::string>{"login will-disappear", "host will-appear", "login did-disappear",
                                           "host did-appear"}));
  EXPECT_EQ(login->view()->superview(), nullptr);
  EXPECT_EQ(host->modalViewController(), nullptr);
}

TEST_F(WidgetTest, PopoverClosesOnATouchOutsideWhenItsDelegateAllows) {
  window().setScreenSize(Size(768, 1024));
  struct Recorder : PopoverControllerDelegate {
    bool allow = false;
    int dismissed = 0;
    bool popoverControllerShouldDismissPopover(PopoverController&) override { return allow; }
    void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
  };
  auto recorder = std::make_shared<Recorder>();
  std::vector<std::string> log;
  auto content = std::make_shared<Appearances>(&log, "main");
  auto popover = PopoverController::create(content);
  popover->setDelegate(recorder);
  popover->setPopoverContentSize_animated(Size(320, 480), false);
  auto icon = View::create(Rect(20, 20, 40, 40));
  window().rootView()->addSubview(icon);
  popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(icon->bounds(), icon.get(),
                                                                           PopoverArrow::Any, true);
  EXPECT_TRUE(popover->isPopoverVisible());
  EXPECT_EQ(popover->panel()->bounds().size, Size(336, 496));
  EXPECT_NE(popover->popoverArrowDirection(), PopoverArrow::Unknown);
  EXPECT_TRUE(testkit::tap(content->view().get()));
  Rect panel = popover->panel()->frame();
  Point outside = window().windowToFrame().apply(window().orientedToWindow().apply(
      Point(panel.maxX() + 40 < 1024 ? panel.maxX() + 20 : panel.minX() - 20, panel.midY())));
  EXPECT_TRUE(testkit::tapAt(outside));  // refused: it stays, the touch is still taken
  EXPECT_TRUE(popover->isPopoverVisible());
  recorder->allow = true;
  EXPECT_TRUE(testkit::tapAt(outside));
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(recorder->dismissed, 1);
  EXPECT_EQ(log.back(), "main did-disappear");
  EXPECT_FALSE(testkit::tapAt(outside));  // the game's again
}



TEST_F(WidgetTest, ImagesByFileAndStretchedWithTheirCaps) {
  // A 5 x 5 picture: red edges, a green middle pixel.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 5, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(s);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_Rect mid{2, 2, 1, 1};
  SDL_FillRect(s, &mid, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  auto file = std::filesystem::temp_directory_path() / ("ui_image_" + std::to_string(::getpid()) + ".png");
  ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
  SDL_FreeSurface(s);
  auto image = Image::imageWithContentsOfFile(file.string());
  std::filesystem::remove(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), Size(5, 5));
  EXPECT_EQ(Image::imageWithContentsOfFile(file.string()), nullptr);
  EXPECT_EQ(Image::imageNamed(""), nullptr);
  EXPECT_EQ(Image::imageNamed("no_such_picture.png"), nullptr);
  EXPECT_EQ(Image::imageWithData(foundation::Data{1, 2, 3}), nullptr);
  // a downloaded picture larger than the screen can use is refused like a failed one
  const auto huge = foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "engine" / "picture_12000x12000.png");
  ASSERT_TRUE(huge);
  EXPECT_EQ(Image::imageWithData(foundation::Data(huge->begin(), huge->end())), nullptr);

  auto stretched = ImageView::create(Rect(10, 10, 100, 40), image->stretchableImageWithLeftCapWidth_topCapHeight(2, 2));
  window().presentationLayer()->addSubview(stretched);
  auto renderer = engine::Renderer::createSoftware();
  renderer->clear();
  window().draw(*renderer);
  auto at = [&](float x, float y) { return renderer->pixelAtPoint(Point(x, 320 - y)); };
  EXPECT_EQ(at(60, 30).g, 255);  // the middle stretches over the inside
  EXPECT_EQ(at(60, 30).r, 0);
  EXPECT_EQ(at(10.5f, 30).r, 255);  // the caps keep their size at the edges
  EXPECT_EQ(at(109.5f, 49.5f).r, 255);
}

// The service's upright screens as the game frame shows them: view points to frame points are a
// scale, then the screen's left margin.
struct UprightScreen {
  const char* what;
  float scale, left;
};
constexpr UprightScreen kUprightScreens[] = {{"phone", 2.0f / 3, (480 - 320 * 2.0f / 3) / 2},
                                             {"tablet", 5.0f / 12, (480 - 1024 * 5.0f / 12) / 2}};

// Calls draw(screen, pixelsAPoint, index, rect, renderer, toFrame) for each rectangle (rects[index])
// on each upright screen, in memory and in a window of two pixels a point, each time on a renderer
// of the game frame cleared to black, with the transform from the screen's points to the frame's.
// With `steps` above 1 each rectangle is also moved right and down by 0.05 points steps - 1 times,
// so that its edges fall at many places between the pixels.
template <typename Draw>
void forEachUprightPlacement(const std::vector<Rect>& rects, Draw draw, int steps = 1) {
  for (const UprightScreen& screen : kUprightScreens)
    for (float pixelsAPoint : {1.0f, 2.0f}) {
      auto renderer = engine::Renderer::createSoftware(Size(480, 320), pixelsAPoint);
      ASSERT_TRUE(renderer);
      for (size_t index = 0; index < rects.size(); ++index)
        for (int step = 0; step < steps; ++step) {
          const Rect rect(rects[index].minX() + 0.05f * float(step), rects[index].minY() + 0.05f * float(step),
                          rects[index].size.width, rects[index].size.height);
          SCOPED_TRACE(std::string(screen.what) + " at " + std::to_string(pixelsAPoint) + " pixels a point, rect " +
                       std::to_string(rect.minX()) + "," + std::to_string(rect.minY()) + " " +
                       std::to_string(rect.size.width) + "x" + std::to_string(rect.size.height));
          renderer->clear(Color{0, 0, 0, 255});
          const AffineTransform toFrame = makeScale(screen.scale, screen.scale)
                                              .then(makeTranslation(screen.left, 0))
                                              .then(AffineTransform{1, 0, 0, -1, 0, 320});
          draw(screen, pixelsAPoint, index, rect, renderer.get(), toFrame);
        }
    }
}

// A stretched picture is drawn in nine pieces. At the scales the service's windows are drawn at
// (the phone's upright screen at 2/3, the tablet's screen fitted at 5/12, in memory and in a window
// of two pixels a point) the pieces meet on whole pixels: no pixel between them shows the
// background, and none is drawn twice (a translucent picture would show it darker or lighter).
TEST_F(WidgetTest, StretchedPiecesMeetWithoutGapsOrOverlapsAtThePhoneAndTabletScales) {
  const auto face = solidPicture(20, 20, {255, 255, 255, 255})->stretchableImageWithLeftCapWidth_topCapHeight(9, 9);
  ASSERT_TRUE(face);
  const std::vector<Rect> rects = {Rect(20, 114, 280, 40), Rect(13.3f, 7.1f, 97.7f, 31.3f), Rect(231, 300.5f, 69, 29),
                                   Rect(0.5f, 401.25f, 170.25f, 44.4f), Rect(101, 61, 21, 20.5f)};
  forEachUprightPlacement(rects, [&](const UprightScreen& screen, float pixelsAPoint, size_t, const Rect& rect,
                                 engine::Renderer* renderer, const AffineTransform& toFrame) {
    DrawContext{*renderer, toFrame, 1}.drawImage(*face, rect, Color{255, 255, 255, 128});
    // The pixels wholly inside the rectangle.
    const float s = pixelsAPoint;
    const int x0 = int(std::ceil((screen.left + rect.minX() * screen.scale) * s));
    const int x1 = int(std::floor((screen.left + rect.maxX() * screen.scale) * s));
    const int y0 = int(std::ceil(rect.minY() * screen.scale * s));
    const int y1 = int(std::floor(rect.maxY() * screen.scale * s));
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    const Color once = renderer->pixelAt((x0 + x1) / 2, (y0 + y1) / 2);
    ASSERT_GT(once.r, 100);
    ASSERT_LT(once.r, 160);
    int wrong = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (renderer->pixelAt(x, y).r != once.r && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(renderer->pixelAt(x, y).r) << ", not "
                        << int(once.r);
    EXPECT_EQ(wrong, 0);
  });
}

// A rounded rectangle's 1-point border (the service's fields and rounded buttons) is narrower than
// a pixel at the phone's upright 2/3 and the tablet's 5/12: it still shows whole along every side,
// and exactly one pixel wide, at every place the rectangle can fall on the pixels. Where a point
// is more than a pixel (the phone's screen in a window of two pixels a point), each side is as
// wide as the point rounded up at the most.
TEST_F(WidgetTest, ThinBordersShowWholeOnEverySideAtThePhoneAndTabletScales) {
  // Each rectangle with its corner radius; the last has its edges on whole pixels at 5/12.
  const std::vector<Rect> rects = {Rect(111, 56, 179, 23), Rect(111, 84, 179, 23), Rect(20, 114, 280, 40),
                                   Rect(13.3f, 7.1f, 97.7f, 31.3f), Rect(0.5f, 401.25f, 170.25f, 44.4f),
                                   Rect(24, 60, 120, 36)};
  const std::vector<float> radii = {0, 0, 6, 4, 0, 0};
  forEachUprightPlacement(
      rects,
      [&](const UprightScreen& screen, float pixelsAPoint, size_t index, const Rect& rect, engine::Renderer* renderer,
          const AffineTransform& toFrame) {
        const float radius = radii[index];
        DrawContext{*renderer, toFrame, 1}.strokeRoundedRect(rect, radius, Color{255, 255, 255, 255}, 1);
        // The edges in pixels; each side is looked at between its corners, across the band.
        const float s = pixelsAPoint, k = screen.scale * s;
        const int widest = int(std::ceil(k));
        const float x0 = (screen.left + rect.minX() * screen.scale) * s, x1 = x0 + rect.size.width * k;
        const float y0 = rect.minY() * k, y1 = y0 + rect.size.height * k;
        const float corner = radius * k + 2;
        const auto lit = [&](int x, int y) { return renderer->pixelAt(x, y).r > 0; };
        const auto litAcross = [&](int along, float edge, bool rows) {
          int n = 0;
          for (int d = int(std::floor(edge)) - 2; d <= int(std::floor(edge)) + 2; ++d)
            n += rows ? lit(along, d) : lit(d, along);
          return n;
        };
        // Each side's fewest and most pixels across.
        const auto checkSide = [&](const char* side, int from, int to, float edge, bool rows) {
          int fewest = INT_MAX, most = 0;
          for (int along = from; along < to; ++along) {
            const int n = litAcross(along, edge, rows);
            fewest = std::min(fewest, n);
            most = std::max(most, n);
          }
          EXPECT_GE(fewest, 1) << side << " side";
          EXPECT_LE(most, widest) << side << " side";
        };
        const int left = int(std::ceil(x0 + corner)), right = int(std::floor(x1 - corner));
        const int top = int(std::ceil(y0 + corner)), bottom = int(std::floor(y1 - corner));
        checkSide("top", left, right, y0, true);
        checkSide("bottom", left, right, y1, true);
        checkSide("left", top, bottom, x0, false);
        checkSide("right", top, bottom, x1, false);
        // Nothing far inside is drawn.
        EXPECT_FALSE(lit(int((x0 + x1) / 2), int((y0 + y1) / 2)));
      },
      20);
}

// The bundle's pictures are decoded once a run however often views ask for them by name, and let
// go of on a memory warning (a later view gets them decoded afresh).
TEST_F(WidgetTest, NamedPicturesAreDecodedOnceUntilAMemoryWarning) {
  testing_support::TempDataDir data(/*withBundle=*/true);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(s);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  std::filesystem::create_directories(data.bundle() / "lumoResources");
  ASSERT_EQ(IMG_SavePNG(s, (data.bundle() / "lumoResources" / "pic.png").c_str()), 0);
  ASSERT_EQ(IMG_SavePNG(s, (data.bundle() / "top.png").c_str()), 0);
  SDL_FreeSurface(s);

  struct Case {
    const char* what;
    std::function<std::shared_ptr<Image>()> ask;
  };
  const Case cases[] = {
      {"a sub-bundle's picture", [] { return Image::imageNamedInResourceBundle("pic.png", "lumoResources"); }},
      {"the application's picture", [] { return Image::imageNamed("top.png"); }},
  };
  for (const Case& c : cases) {
    auto first = c.ask();
    ASSERT_TRUE(first) << c.what;
    EXPECT_EQ(c.ask(), first) << c.what << ": the same picture, not decoded again";
    foundation::NotificationCenter::defaultCenter().post(host::UIApplicationDidReceiveMemoryWarningNotification);
    auto later = c.ask();
    ASSERT_TRUE(later) << c.what;
    EXPECT_NE(later, first) << c.what << ": let go of on the warning";
    EXPECT_EQ(later->texture()->pixelAt(1, 1), (engine::Color4B{0, 0, 255, 255})) << c.what;
  }
}

TEST_F(WidgetTest, FindingViewsByTagAndText) {
  auto panel = View::create(Rect(0, 0, 200, 200));
  auto label = Label::create(Rect(10, 10, 100, 20), "Score");
  label->setTag(7);
  panel->addSubview(label);
  window().presentationLayer()->addSubview(panel);
  EXPECT_EQ(testkit::findViewWithText("Score"), label.get());
  EXPECT_EQ(testkit::findViewWithTag(7), label.get());
  EXPECT_EQ(testkit::findView<Label>(), label.get());
  EXPECT_EQ(testkit::findViewsContainingText("cor").size(), 1u);
  panel->setHidden(true);
  EXPECT_EQ(testkit::findViewWithText("Score"), nullptr);  // hidden views are not found
}

TEST_F(WidgetTest, PageControlTurnsOnePageATapAndClampsItsPages) {
  auto dots = PageControl::create(Rect(0, 0, 200, 20));
  window().presentationLayer()->addSubview(dots);
  std::vector<int> changes;
  dots->addTarget_action_forControlEvents(this, [&](Control& c) { changes.push_back(static_cast<PageControl&>(c).currentPage()); },
                                          ControlEvent::ValueChanged);
  struct Case {
    int pages, set, expected;
  };
  for (const Case& c : std::vector<Case>{{5, 3, 3}, {5, 7, 4}, {5, -2, 0}, {-3, 2, 0}, {0, 0, 0}}) {
    dots->setNumberOfPages(c.pages);
    dots->setCurrentPage(c.set);
    EXPECT_EQ(dots->currentPage(), c.expected) << c.pages << " pages, page " << c.set;
    EXPECT_GE(dots->numberOfPages(), 0);
  }
  EXPECT_TRUE(changes.empty());  // the program's changes send nothing

  dots->setNumberOfPages(3);
  dots->setCurrentPage(1);
  EXPECT_EQ(dots->dotRect(1).midX(), 100);  // the dots are centred
  testkit::tapAt(testkit::framePointOf(*dots, Point(180, 10)));
  testkit::tapAt(testkit::framePointOf(*dots, Point(180, 10)));  // no page after the last
  EXPECT_EQ(changes, std::vector<int>{2});
  dots->setDefersCurrentPageDisplay(true);
  testkit::tapAt(testkit::framePointOf(*dots, Point(20, 10)));
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(dots->displayedPage(), 2);  // until the owner has scrolled
  dots->updateCurrentPageDisplay();
  EXPECT_EQ(dots->displayedPage(), 1);
}

TEST_F(WidgetTest, ImageSegmentsActAsTheWebPageArrows) {
  auto back = solidPicture(19, 19, engine::Color4B{255, 255, 255, 255});
  auto forward = solidPicture(19, 19, engine::Color4B{200, 200, 200, 255});
  ASSERT_TRUE(back && forward);
  auto arrows = SegmentedControl::createWithImages({back, forward});
  arrows->setFrame(Rect(0, 6, 90, 30));
  arrows->setMomentary(true);
  window().presentationLayer()->addSubview(arrows);
  ASSERT_EQ(arrows->numberOfSegments(), 2);
  EXPECT_EQ(arrows->imageForSegmentAtIndex(0), back);
  EXPECT_EQ(arrows->segmentViewAtIndex(1)->image(), forward);
  EXPECT_EQ(arrows->titleForSegmentAtIndex(0), "");
  int pressed = -1;
  arrows->addTarget_action_forControlEvents(this, [&](Control& c) { pressed = static_cast<SegmentedControl&>(c).selectedSegmentIndex(); },
                                            ControlEvent::ValueChanged);
  arrows->setEnabled_forSegmentAtIndex(false, 0);  // nothing to go back to
  testkit::tap(arrows->segmentViewAtIndex(0).get());
  EXPECT_EQ(pressed, -1);
  testkit::tap(arrows->segmentViewAtIndex(1).get());
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(arrows->segmentViewAtIndex(1)->isSelected());  // momentary

  // Titles and images replace each other; inserting keeps the other segments' pictures.
  arrows->setTitle_forSegmentAtIndex("Back", 0);
  EXPECT_EQ(arrows->imageForSegmentAtIndex(0), nullptr);
  auto home = solidPicture(20, 20, engine::Color4B{255, 0, 0, 255});
  arrows->insertSegmentWithImage_atIndex_animated(home, 1, false);
  EXPECT_EQ(arrows->imageForSegmentAtIndex(1), home);
  EXPECT_EQ(arrows->imageForSegmentAtIndex(2), forward);
  EXPECT_EQ(arrows->titleForSegmentAtIndex(0), "Back");
  arrows->removeSegmentAtIndex_animated(1, false);
  EXPECT_EQ(arrows->imageForSegmentAtIndex(1), forward);
}

}  // namespace

namespace {

// A spinner shows over what it turns over: the white styles over a white page (a page that is
// loading) as well as over the dark screens, the grey one over a white page. The pixels that
// stand out from the background are counted.
TEST_F(WidgetTest, SpinnersShowOverWhitePagesAndDarkScreens) {
  const engine::Color4B white{255, 255, 255, 255}, dark{31, 31, 31, 255};
  const struct {
    ActivityIndicatorViewStyle style;
    engine::Color4B background;
  } cases[] = {{ActivityIndicatorViewStyle::WhiteLarge, white}, {ActivityIndicatorViewStyle::WhiteLarge, dark},
               {ActivityIndicatorViewStyle::White, white},      {ActivityIndicatorViewStyle::White, dark},
               {ActivityIndicatorViewStyle::Gray, white}};
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.style) * 1000 + c.background.r);
    window().reset();
    auto page = View::create(Rect(0, 0, 100, 100));
    page->setBackgroundColor(Color{c.background.r, c.background.g, c.background.b, 255});
    auto spinner = ActivityIndicatorView::create(c.style);
    spinner->setCenter(Point(50, 50));
    spinner->startAnimating();
    page->addSubview(spinner);
    window().presentationLayer()->addSubview(page);
    renderer->clear(engine::Color4B{0, 0, 0, 255});
    window().draw(*renderer);
    int standingOut = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        const Point p = testkit::framePointOf(*page, Point(float(x) + 0.5f, float(y) + 0.5f));
        const engine::Color4B px = renderer->pixelAtPoint(Point(p.x, 320 - p.y));
        standingOut += std::abs(int(px.r) - int(c.background.r)) + std::abs(int(px.g) - int(c.background.g)) +
                           std::abs(int(px.b) - int(c.background.b)) >=
                       150;
      }
    }
    EXPECT_GT(standingOut, 20);
  }
}

}  // namespace
