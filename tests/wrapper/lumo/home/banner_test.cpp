#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/device/url_opener.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "platform/ui/ui_test_support.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/home/BannerScrollViews.h"

using lumo::IGUIScrollViewImage;
using lumo::ScrollBanner;
using lumo::TapImageView;

namespace {

class BannerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    device::clearOpenedURLs();
  }
  void TearDown() override {
    device::clearOpenedURLs();
    UiTest::TearDown();
  }
  // Pages of 200 x 100 pictures (shown at 320 x 160 in a 320-wide strip).
  static std::vector<std::shared_ptr<ui::ImageView>> pages(int count) {
    std::vector<std::shared_ptr<ui::ImageView>> out;
    for (int i = 0; i < count; ++i)
      out.push_back(ui::ImageView::create(solidPicture(200, 100, engine::Color4B{uint8_t(40 * i), 80, 160, 255})));
    return out;
  }
  std::string stored(const std::string& identifier) {
    return foundation::UserDefaults::standard().objectForKey(IGUIScrollViewImage::pageKey(identifier)).stringValue();
  }
  testing_support::TempDataDir data_;
};

TEST_F(BannerTest, StartPageIsClampedToThePages) {
  struct Case {
    int pages, asked, start;
  } cases[] = {{3, 0, 0}, {3, 2, 2}, {3, 3, 0}, {3, -1, 0}, {3, 99, 0}, {0, 0, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, asked " << c.asked);
    auto viewer = IGUIScrollViewImage::create();
    viewer->setContentArray(pages(c.pages));
    viewer->setWidth_andHeight(320, 160);
    viewer->enablePageControlOnBottom();
    auto strip = viewer->getWithPosition(c.asked);
    ASSERT_TRUE(strip && viewer->scrollView());
    EXPECT_EQ(viewer->maxPage(), c.pages);
    EXPECT_EQ(viewer->scrollView()->contentOffset().x, 320.0f * c.start);
    EXPECT_EQ(viewer->scrollView()->contentSize(), ui::Size(320.0f * c.pages, 160));
    EXPECT_EQ(viewer->getCurrentPage(), c.start);
    ASSERT_TRUE(viewer->pageControl());
    EXPECT_EQ(viewer->pageControl()->numberOfPages(), c.pages);
    EXPECT_EQ(viewer->pageControl()->currentPage(), c.start);
    EXPECT_EQ(viewer->getScrollViewWidth(), 320 * c.pages);
  }
}

TEST_F(BannerTest, GeometryOfPagesIndicatorsAndDefaults) {
  auto viewer = IGUIScrollViewImage::create();
  auto content = pages(2);
  viewer->setContentArray(content);
  auto strip = viewer->get();  // no size: the application frame's
  const ui::Rect app = window().applicationFrame();
  EXPECT_EQ(viewer->scrollWidth(), int(app.size.width));
  EXPECT_EQ(viewer->scrollHeight(), int(app.size.height));
  EXPECT_EQ(strip->frame(), ui::Rect(0, 0, float(int(app.size.width)), float(int(app.size.height))));
  EXPECT_FALSE(viewer->pageControl());  // no indicator asked for
  EXPECT_FALSE(viewer->scrollView()->delegate());  // nothing to follow: no indicator, no memory
  EXPECT_EQ(*viewer->backgroundColor(), (ui::Color{31, 31, 31, 255}));
  EXPECT_TRUE(viewer->scrollView()->isPagingEnabled());
  // pages side by side, each as wide as the strip and as high as its picture's shape says
  const float w = float(int(app.size.width));
  EXPECT_EQ(content[1]->frame(), ui::Rect(w, 0, w, 100 * w / 200));
  EXPECT_EQ(content[1]->contentMode(), ui::ContentMode::ScaleAspectFit);
  EXPECT_EQ(content[1]->superview(), viewer->scrollView().get());

  struct Case {
    bool top, bottom;
    ui::Rect indicator;
  } cases[] = {{true, false, ui::Rect(0, 5, 300, 15)}, {false, true, ui::Rect(0, 75, 300, 15)},
               {true, true, ui::Rect(0, 5, 300, 15)}};
  for (const auto& c : cases) {
    auto v = IGUIScrollViewImage::create();
    v->setContentArray(pages(3));
    v->setWidth_andHeight(300, 100);
    if (c.top) v->enablePageControlOnTop();
    if (c.bottom) v->enablePageControlOnBottom();
    v->setBackGroudColor(ui::Color{1, 2, 3, 255});
    auto s = v->get();
    ASSERT_TRUE(v->pageControl());
    EXPECT_EQ(v->pageControl()->frame(), c.indicator);
    EXPECT_EQ(v->rectPageControl(), c.indicator);
    EXPECT_EQ(v->pageControl()->superview(), s.get());
    EXPECT_EQ(v->scrollView()->backgroundColor(), (ui::Color{1, 2, 3, 255}));
    EXPECT_EQ(v->scrollView()->delegate().get(), v.get());
  }

  auto sized = IGUIScrollViewImage::create();
  auto parent = ui::View::create(ui::Rect(0, 0, 250.7f, 80.9f));
  sized->setSizeFromParentView(*parent);
  EXPECT_EQ(sized->getFrame(), ui::Rect(0, 0, 250, 80));
  sized->setWidth_andHeight(0, 50);
  EXPECT_EQ(sized->rectScrollView(), app);
}

TEST_F(BannerTest, TapThreshold) {
  auto picture = TapImageView::create(solidPicture(100, 50, engine::Color4B{200, 0, 0, 255}), "https://example.org/banner");
  picture->setFrame(ui::Rect(0, 0, 100.8f, 50.8f));  // taken as 100 x 50
  struct Case {
    ui::Point start, end;
    bool tap;
  } cases[] = {
      {{10, 10}, {10, 10}, true},   {{10, 10}, {30, 30}, true},  {{10, 10}, {30.9f, 10}, true},
      {{10, 10}, {31, 10}, false},  {{10, 10}, {10, 31}, false}, {{40, 40}, {19, 40}, false},
      {{0, 0}, {100, 50}, false},   {{90, 40}, {100, 50}, true}, {{90, 40}, {100.5f, 40}, false},
      {{10, 10}, {10, -1}, false},  {{-1, 10}, {5, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y);
    EXPECT_EQ(picture->isTapOccurredForPoint_andPoint(c.start, c.end), c.tap);
  }

  // through the window: a tap opens the link, a finger that wanders off does not, no link opens nothing
  picture->setFrame(ui::Rect(100, 100, 100, 50));
  window().presentationLayer()->addSubview(picture);
  EXPECT_TRUE(ui::testkit::tap(picture.get()));
  EXPECT_EQ(device::openedURLs(), std::vector<std::string>{"https://example.org/banner"});
  ui::testkit::drag(ui::testkit::frameCenterOf(*picture), ui::testkit::frameCenterOf(*picture) + ui::Point(25, 0), 4);
  EXPECT_EQ(device::openedURLs().size(), 1u);
  picture->setUrlLink(std::nullopt);
  ui::testkit::tap(picture.get());
  EXPECT_EQ(device::openedURLs().size(), 1u);
}

TEST_F(BannerTest, RememberedPage) {
  auto viewer = IGUIScrollViewImage::create();
  viewer->setContentArray(pages(4));
  viewer->setWidth_andHeight(320, 160);
  viewer->enablePageControlOnBottom();
  viewer->enablePositionMemoryWithIdentifier("Shop");
  EXPECT_EQ(viewer->positionIdentifier(), "Shop");
  auto strip = viewer->get();
  window().presentationLayer()->addSubview(strip);

  viewer->setPage(4);  // one past the last page: nothing happens
  viewer->setPage(-1);
  EXPECT_TRUE(foundation::UserDefaults::standard().objectForKey("kIGUIScrollViewImagePageIdentifierShop").isNull());
  EXPECT_EQ(viewer->pageControl()->currentPage(), 0);

  viewer->setPage(2);
  EXPECT_EQ(stored("Shop"), "2");
  EXPECT_EQ(viewer->pageControl()->currentPage(), 2);
  advance(0.5);  // the animated scroll
  EXPECT_EQ(viewer->scrollView()->contentOffset().x, 640);
  EXPECT_EQ(viewer->getCurrentPage(), 2);

  // a swipe to the left settles on page 3, which the indicator shows and the defaults keep
  const ui::Point middle = ui::testkit::frameCenterOf(*strip);
  ui::testkit::drag(middle, middle - ui::Point(200, 0), 8);
  for (int i = 0; i < 10; ++i) advance(0.1);
  EXPECT_EQ(viewer->getCurrentPage(), 3);
  EXPECT_EQ(viewer->pageControl()->currentPage(), 3);
  EXPECT_EQ(stored("Shop"), "3");

  // the stored page comes back (and is written to the file, so a new run reads it)
  foundation::UserDefaults::standard().setObject(IGUIScrollViewImage::pageKey("Default"), "3");
  foundation::UserDefaults::standard().reload();
  auto again = IGUIScrollViewImage::create();
  again->setContentArray(pages(5));
  again->setWidth_andHeight(320, 160);
  again->getWithPositionMemoryIdentifier(std::nullopt);
  EXPECT_EQ(again->positionIdentifier(), "Default");
  EXPECT_EQ(again->getCurrentPage(), 3);
  // a stored page past the pages (fewer banners this time) starts at the first
  auto fewer = IGUIScrollViewImage::create();
  fewer->setContentArray(pages(2));
  fewer->setWidth_andHeight(320, 160);
  fewer->getWithPositionMemoryIdentifier("Default");
  EXPECT_EQ(fewer->getCurrentPage(), 0);
}

// A strip in a list: the wheel's upright roll scrolls the list and leaves the page; a sideways
// roll turns the page, and the indicator and the defaults follow as after a swipe.
TEST_F(BannerTest, TheWheelOverAStripInAList) {
  auto list = ui::ScrollView::create(ui::Rect(0, 0, 320, 300));
  list->setContentSize(ui::Size(320, 900));
  window().presentationLayer()->addSubview(list);
  auto viewer = IGUIScrollViewImage::create();
  viewer->setContentArray(pages(3));
  viewer->setWidth_andHeight(320, 160);
  viewer->enablePageControlOnBottom();
  viewer->enablePositionMemoryWithIdentifier("Wheel");
  list->addSubview(viewer->get());
  const ui::Point over = ui::testkit::frameCenterOf(*viewer->scrollView());

  EXPECT_TRUE(window().scrollWheel(over, ui::Point(0, -2)));
  EXPECT_EQ(list->contentOffset().y, 2 * ui::ScrollView::kWheelStep);
  EXPECT_EQ(viewer->getCurrentPage(), 0);

  struct Step {
    float x;
    int page;
  } steps[] = {{1, 1}, {1, 2}, {1, 2}, {-2, 0}};  // past the last page the roll is the list's
  for (const auto& step : steps) {
    SCOPED_TRACE(step.x);
    // Over the strip's part still in sight (the list scrolled the top of it away).
    const auto& strip = *viewer->scrollView();
    window().scrollWheel(ui::testkit::framePointOf(strip, strip.contentOffset() + ui::Point(160, 110)),
                         ui::Point(step.x, 0));
    EXPECT_EQ(viewer->getCurrentPage(), step.page);
    EXPECT_EQ(viewer->pageControl()->currentPage(), step.page);
    EXPECT_EQ(stored("Wheel"), std::to_string(step.page));
  }
  EXPECT_EQ(list->contentOffset().y, 2 * ui::ScrollView::kWheelStep);
}

TEST_F(BannerTest, RandomStartPageLeavesTheSharedGeneratorAlone) {
  std::srand(7);
  const int first = std::rand(), second = std::rand();
  std::srand(7);
  std::set<int> seen;
  auto banner = ScrollBanner::create(ui::Rect(0, 0, 320, 100));
  banner->setContentArray(pages(4));
  banner->setWidth_andHeight(320, 100);
  for (int i = 0; i < 200; ++i) {
    auto strip = banner->getWithPositionMemory();
    const int page = banner->getCurrentPage();
    ASSERT_GE(page, 0);
    ASSERT_LT(page, 4);
    seen.insert(page);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(std::rand(), first);  // nobody reseeded the process's generator
  EXPECT_EQ(std::rand(), second);
  EXPECT_TRUE(banner->imageViewer()->rememberPosition());
  EXPECT_EQ(banner->imageViewer()->positionIdentifier(), "Default");

  auto empty = ScrollBanner::create(ui::Rect(0, 0, 320, 100));
  empty->setWidth_andHeight(320, 100);
  empty->initializeView();  // no pages: page 0, nothing to divide by
  ASSERT_EQ(empty->subviews().size(), 1u);
  EXPECT_EQ(empty->getCurrentPage(), 0);
  EXPECT_EQ(empty->getScrollViewWidth(), 0);
}

TEST_F(BannerTest, BuildingTwiceKeepsThePagesAlive) {
  auto viewer = IGUIScrollViewImage::create();
  std::weak_ptr<ui::ImageView> firstPage;
  {
    auto content = pages(3);
    firstPage = content[0];
    viewer->setContentArray(std::move(content));  // the caller lets go of its references
  }
  viewer->setWidth_andHeight(320, 160);
  auto first = viewer->getWithPosition(1);
  std::weak_ptr<ui::ScrollView> firstScroll = viewer->scrollView();
  auto second = viewer->getWithPosition(2);
  first.reset();
  EXPECT_TRUE(firstScroll.expired());  // the earlier strip went with its container
  ASSERT_FALSE(firstPage.expired());
  EXPECT_EQ(firstPage.lock()->superview(), viewer->scrollView().get());
  EXPECT_EQ(viewer->scrollView()->subviews().size(), 3u);
  EXPECT_EQ(viewer->getCurrentPage(), 2);
  second.reset();
  viewer.reset();
  EXPECT_TRUE(firstPage.expired());  // and nothing holds them once both let go
}

TEST_F(BannerTest, AppPageOpensTheSetting) {
  foundation::Settings::overrideForTests(foundation::Dictionary{{"BannerAppPageURL", "https://example.org/app"}});
  auto banner = ScrollBanner::create(ui::Rect(0, 0, 320, 100));
  banner->openAppPage();
  foundation::Settings::reload();
  EXPECT_EQ(device::openedURLs(), std::vector<std::string>{"https://example.org/app"});
}

}  // namespace
