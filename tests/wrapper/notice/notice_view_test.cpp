// The banner view: its frames per orientation and position, where it shows on the game frame, the
// 7.3 s then 7.0 s rotation, touches on the banner, the tab and the close button, taking it down,
// and a picture of it over a game frame for people to look at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/url_opener.h"
#include "platform/engine/renderer.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "platform/ui/image_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "wrapper/notice/BannerObject.h"
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/notice/NoticeNetModule.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/notice/OvnNoticeView.h"
#include "wrapper/utilities/widgets.h"

using foundation::RunLoop;
using foundation::URLConnection;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;
using testing_support::TempDataDir;
using ui::Point;
using ui::Rect;
using ui::Size;
using namespace notice;

namespace {

std::vector<int32_t> gViewEvents;
void recordViewEvent(int32_t event) { gViewEvents.push_back(event); }

// A banner picture: one colour with a darker band, so a picture shows which banner it is.
std::string bannerPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  // The surface is 32-bit ARGB with alpha 255, so the saved PNG is opaque. The bottom 20 rows get
  // each channel halved: red (200, 60, 60) gives a band of (100, 30, 30).
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  SDL_Rect band{0, height - 20, width, 20};
  SDL_FillRect(s, &band, SDL_MapRGBA(s->format, r / 2, g / 2, b / 2, 255));
  // The file name carries the process id, so test processes running at once never write the same
  // temp file. The file is removed once its bytes are read.
  auto file = std::filesystem::temp_directory_path() / ("notice_view_png_" + std::to_string(::getpid()) + ".png");
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  // If reading fails, this returns an empty string rather than throwing.
  auto bytes = foundation::files::read(file).value_or("");
  std::filesystem::remove(file);
  return bytes;
}

// Rects match when each of the four numbers differs by less than 0.01. This lets float results of
// rotation and centring match whole-number expectations.
bool near(const Rect& a, const Rect& b) {
  auto close = [](float x, float y) { return std::abs(x - y) < 0.01f; };
  return close(a.origin.x, b.origin.x) && close(a.origin.y, b.origin.y) && close(a.size.width, b.size.width) &&
         close(a.size.height, b.size.height);
}
// Formats a rect as "(x, y, w, h)" with %g, so failure messages read like "(15, -100, 450, 100)"
// rather than padded floats.
std::string str(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
  return buf;
}
// The message is built only when the check fails, and it shows the actual rect before the expected
// one.
#define EXPECT_RECT(actual, expected) EXPECT_TRUE(near(actual, expected)) << str(actual) << " != " << str(expected)

// Where a view's bounds show on the game frame (frame view points, origin top left).
Rect onFrame(const ui::View& view) {
  const Rect b = view.bounds();
  const Point a = ui::testkit::framePointOf(view, b.origin);
  // Only two opposite corners are converted. Under a rotated view they can come back swapped, with
  // the max corner above or left of the origin corner, so min and abs rebuild an upright rect.
  const Point c = ui::testkit::framePointOf(view, Point(b.maxX(), b.maxY()));
  return Rect(std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y));
}

// ---- frames: a table worked out by hand ---------------------------------------------------------

struct FramesCase {
  // The label SCOPED_TRACE prints when a row fails.
  const char* what;
  Size app;
  int32_t orientation;
  uint32_t type;
  bool large;
  float offset;
  // The six expected user-space rects: the open banner and tab, both when closed down to the tab,
  // and both when hidden.
  Rect show, tab, bannerClosed, tabClosed, bannerHidden, tabHidden;
};

// Worked row: a landscape phone is 480 by 320 in user points, so a 450-wide top-centred banner
// sits at x = (480 − 450) / 2 = 15. The 60-wide tab centres at 210, and offset 10 moves it to 220
// for orientation 1 but to 200 for orientation 4. The tab's y of 96 overlaps the 100-high banner
// by 4, and closing moves both up by 100, to −100 and −4.
TEST(NoticeViewFrames, UserFramesPerOrientationAndPosition) {
  const Size phone(320, 480), pad(768, 1024);
  // Hidden-tab arithmetic from the rows: in the third row the tab goes from −4 to −42, which is 2
  // × 19 further out. In the large row it goes from 997 to 1170, which is 150 + 27 − 4 more, with
  // h 150 and d 27 as SizesAndTabPictures checks.
  const FramesCase cases[] = {
      {"game: landscape, top edge near the right, offset 30", phone, 1, 4, false, 30,
       Rect(0, 0, 450, 100), Rect(0, 96, 60, 23), Rect(0, -100, 450, 100), Rect(0, -4, 60, 23),
       Rect(0, -119, 450, 100), Rect(0, -23, 60, 23)},
      {"landscape, right edge near the top", phone, 1, 0, false, 10,
       Rect(30, 10, 450, 100), Rect(11, 50, 23, 60), Rect(480, 10, 450, 100), Rect(461, 50, 23, 60),
       Rect(499, 10, 450, 100), Rect(480, 50, 23, 60)},
      {"landscape, top centred: the offset moves the tab right; hidden tab 2d out", phone, 1, 5, false, 10,
       Rect(15, 0, 450, 100), Rect(220, 96, 60, 23), Rect(15, -100, 450, 100), Rect(220, -4, 60, 23),
       Rect(15, -119, 450, 100), Rect(220, -42, 60, 23)},
      {"landscape left, top centred: the offset moves the tab left; banner hides in place", phone, 4, 5, false, 10,
       Rect(15, 0, 450, 100), Rect(200, 96, 60, 23), Rect(15, -100, 450, 100), Rect(200, -4, 60, 23),
       Rect(15, -100, 450, 100), Rect(200, -19, 60, 23)},
      {"landscape left, bottom centred, negative offset", phone, 4, 8, false, -20,
       Rect(15, 220, 450, 100), Rect(230, 201, 60, 23), Rect(15, 320, 450, 100), Rect(230, 301, 60, 23),
       Rect(15, 339, 450, 100), Rect(230, 339, 60, 23)},
      {"landscape, bottom centred, negative offset: the tab moves left", phone, 1, 8, false, -20,
       Rect(15, 220, 450, 100), Rect(190, 201, 60, 23), Rect(15, 320, 450, 100), Rect(190, 301, 60, 23),
       Rect(15, 339, 450, 100), Rect(190, 316, 60, 23)},
      {"portrait, left edge near the bottom: the banner hides T further out", phone, 0, 3, false, 5,
       Rect(0, 375, 300, 100), Rect(296, 375, 23, 60), Rect(-300, 375, 300, 100), Rect(-4, 375, 23, 60),
       Rect(-323, 375, 300, 100), Rect(-23, 375, 23, 60)},
      {"large, upside down, bottom near the left: the tab hides h + d - 4 out", pad, 2, 9, true, 0,
       Rect(0, 874, 450, 150), Rect(370, 847, 80, 31), Rect(0, 1024, 450, 150), Rect(370, 997, 80, 31),
       Rect(0, 1051, 450, 150), Rect(370, 1170, 80, 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All six rects come from one call and no view is built, so this checks the layout function on
    // its own.
    const auto f = noticeBannerUserFrames(c.app, c.orientation, c.type, c.large, c.offset);
    EXPECT_RECT(f.frameShow, c.show);
    EXPECT_RECT(f.tabShow, c.tab);
    EXPECT_RECT(f.frameTab, c.bannerClosed);
    EXPECT_RECT(f.tabTab, c.tabClosed);
    EXPECT_RECT(f.frameHide, c.bannerHidden);
    EXPECT_RECT(f.tabHide, c.tabHidden);
  }
}

// Worked cases: for orientation 1, user rect (0, 0, 450, 100) on a 320 by 480 app gets x = 320 − 0
// − 100 = 220, with width and height swapped. For orientation 4, x and y trade places, giving (0,
// 15), also swapped. For orientation 2, (370, 847, 80, 31) gets x = 768 − 370 − 80 = 318 and y =
// 1024 − 847 − 31 = 146, with the size kept. Orientations 0 and 3 pass through unchanged.
TEST(NoticeViewFrames, UserRectanglesBecomeWindowRectangles) {
  const struct {
    int32_t orientation;
    Size app;
    Rect user, window;
  } cases[] = {
      {1, Size(320, 480), Rect(0, 0, 450, 100), Rect(220, 0, 100, 450)},
      {4, Size(320, 480), Rect(15, 0, 450, 100), Rect(0, 15, 100, 450)},
      {2, Size(768, 1024), Rect(370, 847, 80, 31), Rect(318, 146, 80, 31)},
      {0, Size(320, 480), Rect(5, 6, 7, 8), Rect(5, 6, 7, 8)},
      {3, Size(320, 480), Rect(5, 6, 7, 8), Rect(5, 6, 7, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    EXPECT_RECT(noticeUserRectToWindow(c.user, c.orientation, c.app), c.window);
  }
}

TEST(NoticeViewFrames, SizesAndTabPictures) {
  const auto landscape = noticeBannerSizes(false, 1), portrait = noticeBannerSizes(false, 2),
             large = noticeBannerSizes(true, 1);
  // Sizes for orientations 1 and 2 give the widths 450 and 300 seen in the table's landscape and
  // portrait rows. The large size gives the h 150 and d 27 used in its large row.
  EXPECT_EQ(landscape.w, 450);
  EXPECT_EQ(portrait.w, 300);
  EXPECT_EQ(large.h, 150);
  EXPECT_EQ(large.d, 27);
  // In both expectations with the second argument true the name contains In. Only the call with
  // the third argument true ends in @2x.
  EXPECT_STREQ(OvnNoticeView::tabImageName(1, false, false), "imgNotice_News_Out.png");
  EXPECT_STREQ(OvnNoticeView::tabImageName(3, true, true), "imgNotice_News_In_Left@2x.png");
  EXPECT_STREQ(OvnNoticeView::tabImageName(6, false, false), "imgNotice_News_CeilingOut.png");
  EXPECT_STREQ(OvnNoticeView::tabImageName(7, true, false), "imgNotice_News_GroundIn.png");
}

// ---- the view with the module --------------------------------------------------------------

class NoticeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Manual clocks let advance() move timer time by exact amounts. Every shared singleton is
    // reset so no view, notification or timer carries over from another test.
    clocks_ = foundation::Clocks::useManual();
    RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    ui::Window::shared().reset();
    // Pointing the back office at the loopback server makes every open and click report land in
    // server_.requests(), which reportedBids reads.
    foundation::Settings::overrideForTests({{"BackOfficeURL", server_.url("")}});
    device::clearOpenedURLs();
    gViewEvents.clear();
    // Three distinct colours tell banners 0, 1 and 2 apart in pixel checks and in the saved
    // picture.
    const uint8_t colours[3][3] = {{200, 60, 60}, {60, 160, 60}, {60, 90, 200}};
    for (int i = 0; i < 3; ++i) {
      const auto& c = colours[i];
      server_.route("/img/" + std::to_string(i) + ".png",
                    ScriptedReply::text(bannerPng(450, 100, c[0], c[1], c[2]), 200, "image/png"));
    }
    server_.route(backoffice::kPromotionOpenPath, ScriptedReply::text("OK"));
    server_.route(backoffice::kPromotionActionPath, ScriptedReply::text("OK"));

    auto& m = NoticeModule::shared();
    m.viewFactory = nullptr;
    m.resetForTests();
    m.eventCallback = recordViewEvent;
    // These module settings match the first row of the frame table: orientation 1, position 4,
    // offset 30.
    m.orientationCode = 1;
    m.positionType = 4;
    m.edgeOffset = 30;
    // autoOpen starts false; the touch test sets it to check that opening clears it.
    m.autoOpen = false;
    m.noticeData = NoticeData::initNoticeData();
  }
  void TearDown() override {
    auto& m = NoticeModule::shared();
    // hideModule runs before the view is dropped, so its containers leave the window. drain then
    // lets reports in flight finish, and the zero-connections check catches any request a test
    // left open.
    if (m.noticeView) m.noticeView->hideModule();
    m.noticeView = nullptr;
    drain();
    EXPECT_EQ(URLConnection::activeCount(), 0u);
    m.resetForTests();
    ui::Window::shared().reset();
    RunLoop::main().reset();
    foundation::Clocks::reset();
  }

  // Three banners (bids 10, 11, 12 of promotion 7), the first current.
  void useBanners(int count = 3) {
    auto& m = NoticeModule::shared();
    for (int i = 0; i < count; ++i) {
      foundation::Dictionary entry{{"bid", 10 + i},
                                   {"pid", 7},
                                   {"priority", i},
                                   {"downurl", "https://example.org/get/" + std::to_string(10 + i)},
                                   {"imageurl_hor", server_.url("/img/" + std::to_string(i) + ".png")},
                                   {"imageurl_ver", server_.url("/img/" + std::to_string(i) + ".png")}};
      std::shared_ptr<BannerObject> banner;
      bool made = false;
      // The banner arrives through a callback after its picture downloads, so the loop below pumps
      // the run loop until the callback runs, for at most 20 s of real time.
      BannerObject::initWithDictionary(&entry, m.largeScreen, m.orientationCode, [&](std::shared_ptr<BannerObject> b) {
        banner = std::move(b);
        made = true;
      });
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!made && std::chrono::steady_clock::now() < until) drain();
      // A fatal failure here returns only from this helper. The test body carries on, so its later
      // checks fail as well.
      ASSERT_TRUE(banner);
      m.banners.push_back(banner);
    }
    // bannerCount and currentBanner are set by hand so the view starts on bid 10.
    m.bannerCount = uint32_t(count);
    m.currentBanner = 0;
  }
  // The module's view, made the way the module makes it.
  std::shared_ptr<OvnNoticeView> makeView() {
    auto& m = NoticeModule::shared();
    // Going through the module's own makeView builds the same view the module would. Storing it in
    // noticeView is what lets TearDown find and hide it.
    auto view = std::dynamic_pointer_cast<OvnNoticeView>(m.makeView(m.orientationCode));
    m.noticeView = view;
    return view;
  }
  // Moves both clocks on and runs what became due (in steps the run loop can follow).
  void advance(double seconds) {
    // Each call fires due timers once, then drain finishes the reports and decodes they started.
    // Tests therefore cross each deadline with a separate call, such as 7.25 then 0.1 to bracket
    // 7.3 s.
    clocks_.advance(seconds);
    RunLoop::main().runOnce();
    drain();
  }
  // Lets the requests in flight finish, and the pictures they brought be decoded, without moving
  // the clocks (real time, bounded).
  static void drain() {
    // The limit is 10 s of real time, so a stuck request ends the wait instead of hanging the
    // test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((URLConnection::activeCount() > 0 || foundation::background::pending() > 0) &&
           std::chrono::steady_clock::now() < until) {
      RunLoop::main().runOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more pass after the counts reach zero delivers completions posted by the last request or
    // decode to finish.
    RunLoop::main().runOnce();
  }
  // The banner ids of the reports of one kind, in order.
  std::vector<uint32_t> reportedBids(const char* path) const {
    std::vector<uint32_t> out;
    for (const auto& r : server_.requests()) {
      if (r.path() != path) continue;
      // The body is searched as text. 6 is the length of "\"bid\":", so atoi reads the number
      // after it; a report with no bid records 0.
      auto at = r.body.find("\"bid\":");
      out.push_back(at == std::string::npos ? 0 : uint32_t(std::atoi(r.body.c_str() + at + 6)));
    }
    return out;
  }
  // Nothing changed the banner since the opening reported the first one.
  void expectOnlyTheFirstBannerShown() const {
    // Index 0 together with a single open report of bid 10 shows that no rotation, close or reopen
    // moved past the first banner.
    EXPECT_EQ(NoticeModule::shared().currentBanner, 0u);
    EXPECT_EQ(reportedBids(backoffice::kPromotionOpenPath), (std::vector<uint32_t>{10}));
  }
  std::shared_ptr<ui::Image> imageOf(uint32_t index) const {
    return NoticeModule::shared().banners.at(index)->getImage(1);
  }
  bool onWindow(const std::shared_ptr<ui::View>& v) const {
    // A view counts as on the window only when it is a direct child of the root view. hideModule's
    // removal makes this false.
    return v && v->superview() == ui::Window::shared().rootView().get();
  }

  foundation::Clocks::ManualPair clocks_;
  TempDataDir dir_;
  LoopbackServer server_;
};

TEST_F(NoticeViewTest, BuiltClosedAndHiddenUntilShown) {
  useBanners();
  auto view = makeView();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->_blnIsOpen());
  EXPECT_TRUE(view->tabView()->isHidden());
  EXPECT_TRUE(view->bannerView()->isHidden());
  EXPECT_FALSE(onWindow(view->tabView()));
  EXPECT_EQ(view->bannerTimerCount(), 0u);
  // Before show, the picture already holds banner 0's image at the banner's full 450 by 100 size.
  EXPECT_EQ(view->picture()->image(), imageOf(0));
  EXPECT_RECT(view->picture()->frame(), Rect(0, 0, 450, 100));
  EXPECT_RECT(view->joinButton()->frame(), Rect(0, 0, 450, 100));
  // The close button is 34 points square, 1 point in from the top and right edges: 415 + 34 = 449
  // of 450.
  EXPECT_RECT(view->closeButton()->frame(), Rect(415, 1, 34, 34));
  EXPECT_RECT(view->tabButton()->frame(), Rect(0, 0, 60, 23));
  EXPECT_EQ(view->joinButton()->visibleText(), "JOIN");
}

// The frames land where the user sees them on the game frame, upright, for both landscapes.
TEST_F(NoticeViewTest, OpenAndClosedPlacesOnTheGameFrame) {
  const struct {
    int32_t orientation;
    ui::InterfaceOrientation device;
    uint32_t type;
    float offset;
  } cases[] = {
      {1, ui::InterfaceOrientation::LandscapeRight, 4, 30},
      {4, ui::InterfaceOrientation::LandscapeLeft, 4, 30},
      {1, ui::InterfaceOrientation::LandscapeRight, 1, 12},
      {4, ui::InterfaceOrientation::LandscapeLeft, 8, -20},
  };
  useBanners(1);
  auto& m = NoticeModule::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + " type " + std::to_string(c.type));
    // Device orientation and the module's orientation code change together, pairing 1 with
    // LandscapeRight and 4 with LandscapeLeft.
    ui::Window::shared().setDeviceOrientation(c.device);
    m.orientationCode = c.orientation;
    m.positionType = c.type;
    m.edgeOffset = c.offset;
    // Expectations come from the layout function checked row by row above. This test only checks
    // that the view puts its containers where those user frames say.
    const auto user = noticeBannerUserFrames(Size(320, 480), c.orientation, c.type, false, c.offset);
    auto view = makeView();
    view->show();
    // 0.3 s lets the opening animation finish; the same wait follows closing.
    advance(0.3);
    EXPECT_RECT(onFrame(*view->bannerView()), user.frameShow);
    EXPECT_RECT(onFrame(*view->tabView()), user.tabShow);
    // Upright: the picture's top left corner is the user's top left corner of the banner.
    const Point corner = ui::testkit::framePointOf(*view->picture(), Point(0, 0));
    EXPECT_NEAR(corner.x, user.frameShow.origin.x, 0.01);
    EXPECT_NEAR(corner.y, user.frameShow.origin.y, 0.01);
    view->hideBanner();
    advance(0.3);
    EXPECT_RECT(onFrame(*view->tabView()), user.tabTab);
    EXPECT_RECT(onFrame(*view->bannerView()), user.frameTab);
    // Each case removes its view so the next case starts with none.
    view->hideModule();
    m.noticeView = nullptr;
  }
}

TEST_F(NoticeViewTest, OpenBannerChangesAfterSevenPointThreeThenEverySevenSeconds) {
  useBanners();
  auto view = makeView();
  view->show();
  // show marks the view open at once, before any animation time passes.
  EXPECT_TRUE(view->_blnIsOpen());
  EXPECT_TRUE(NoticeModule::shared().viewVisible);
  drain();
  EXPECT_EQ(reportedBids(backoffice::kPromotionOpenPath), (std::vector<uint32_t>{10}));
  // Each deadline is bracketed 0.05 s on each side: 7.3, then 7.3 + 7.0 = 14.3, then 21.3. After
  // the third banner the index wraps to 0 and bid 10 is reported a second time.
  const struct {
    double at;  // seconds after opening
    uint32_t current;
    std::vector<uint32_t> reports;
  } steps[] = {
      {7.25, 0, {10}},
      {7.35, 1, {10, 11}},
      {14.25, 1, {10, 11}},
      {14.35, 2, {10, 11, 12}},
      {21.25, 2, {10, 11, 12}},
      {21.35, 0, {10, 11, 12, 10}},
  };
  double now = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    advance(s.at - now);
    now = s.at;
    EXPECT_EQ(NoticeModule::shared().currentBanner, s.current);
    EXPECT_EQ(view->picture()->image(), imageOf(s.current));
    EXPECT_EQ(reportedBids(backoffice::kPromotionOpenPath), s.reports);
  }
  // The JOIN area and the close button stay in front of the new picture.
  const auto& subviews = view->bannerView()->subviews();
  // Swapping pictures keeps the picture at the back: index 0 is the picture and 2 the close
  // button, leaving the JOIN button between them.
  ASSERT_EQ(subviews.size(), 3u);
  EXPECT_EQ(subviews[0], view->picture());
  EXPECT_EQ(subviews[2], view->closeButton());
  // The expected count is four after the three changes traced above.
  EXPECT_EQ(view->bannerTimerCount(), 4u);
}

TEST_F(NoticeViewTest, OneBannerNeverChanges) {
  useBanners(1);
  auto view = makeView();
  view->show();
  // 7.35 s and 14.35 s pass both deadlines at which a longer list would rotate, yet the single
  // banner is never reported again.
  advance(7.35);
  advance(7.0);
  expectOnlyTheFirstBannerShown();
}

// Timeline: opened at 0, closed at 5.0, reopened at 5.3. The first opening's 7.3 s deadline falls
// at 7.35 and must be ignored. The reopening's falls at 5.3 + 7.3 = 12.6, bracketed by 12.55 and
// 12.65.
TEST_F(NoticeViewTest, ReopeningOutdatesTheEarlierTimer) {
  useBanners();
  auto view = makeView();
  view->show();
  advance(5.0);
  view->explicitHideBannner();
  advance(0.3);  // closed: the next banner is ready
  // Closing has already moved on to the next banner, so the reopening reports bid 11 and its
  // rotation then reports 12.
  EXPECT_EQ(NoticeModule::shared().currentBanner, 1u);
  view->show();  // at 5.3 s
  advance(2.05);  // 7.35 s: the first opening's timer fires and does nothing
  EXPECT_EQ(NoticeModule::shared().currentBanner, 1u);
  advance(5.2);  // 12.55 s
  EXPECT_EQ(NoticeModule::shared().currentBanner, 1u);
  advance(0.1);  // 12.65 s: 7.3 s after the reopening
  EXPECT_EQ(NoticeModule::shared().currentBanner, 2u);
  EXPECT_EQ(reportedBids(backoffice::kPromotionOpenPath), (std::vector<uint32_t>{10, 11, 12}));
}

TEST_F(NoticeViewTest, TouchOnTheBannerIsIgnoredWhileOpeningThenReportsTheClickAndOpensTheTarget) {
  useBanners();
  auto& m = NoticeModule::shared();
  m.autoOpen = true;
  auto view = makeView();
  view->show();
  EXPECT_FALSE(m.autoOpen);  // opening clears it
  EXPECT_TRUE(m.animating);
  // While the opening animation runs, a tap on the JOIN button sends no report and leaves
  // touchedBid at 0.
  ui::testkit::tap(view->joinButton().get());
  drain();
  EXPECT_TRUE(reportedBids(backoffice::kPromotionActionPath).empty());
  EXPECT_EQ(m.touchedBid, 0u);

  advance(0.3);
  EXPECT_FALSE(m.animating);
  // After the animation the tap is accepted: the touched ids come from banner 0 (pid 7, bid 10),
  // one action report goes out, its downurl is opened, and the click event reaches the callback.
  EXPECT_TRUE(ui::testkit::tap(view->joinButton().get()));
  EXPECT_EQ(m.touchedPid, 7u);
  EXPECT_EQ(m.touchedBid, 10u);
  drain();
  ASSERT_EQ(reportedBids(backoffice::kPromotionActionPath), (std::vector<uint32_t>{10}));
  for (const auto& r : server_.requests()) {
    if (r.path() == backoffice::kPromotionActionPath) {
      // The ids must appear in this order followed by type 1, as one exact substring.
      EXPECT_NE(r.body.find("\"pid\":7,\"bid\":10,\"type\":1"), std::string::npos) << r.body;
    }
  }
  EXPECT_EQ(device::openedURLs(), (std::vector<std::string>{"https://example.org/get/10"}));
  EXPECT_EQ(gViewEvents, (std::vector<int32_t>{POST_NOTICE_SUCCESS_CLICK}));
}

// Both the close button and the open tab close the banner, mark "Ovn_Notice2", and the next
// opening starts with the banner after the one last shown.
TEST_F(NoticeViewTest, CloseButtonAndTabCloseAndTheNextOpeningShowsTheNextBanner) {
  // The same sequence runs once with the close button and once with the open tab. The marker is
  // removed first, so its presence proves this pass wrote it.
  for (const bool withTab : {false, true}) {
    SCOPED_TRACE(withTab ? "tab" : "close button");
    auto& m = NoticeModule::shared();
    const auto marker = dir_.documents() / "Ovn_Notice2";
    std::filesystem::remove(marker);
    useBanners();
    auto view = makeView();
    // showTab leaves the banner closed behind its tab; tapping that tab opens it.
    view->showTab();
    advance(0.3);
    // find() returning 0 means the picture name starts with this prefix, so a suffix such as @2x
    // would still match.
    EXPECT_EQ(view->tabButton()->currentBackgroundImage()->name().find("imgNotice_News_CeilingOut"), 0u);
    EXPECT_TRUE(ui::testkit::tap(view->tabButton().get()));  // the closed tab opens
    EXPECT_TRUE(view->_blnIsOpen());
    advance(0.3);
    EXPECT_EQ(view->tabButton()->currentBackgroundImage()->name().find("imgNotice_News_CeilingIn"), 0u);
    EXPECT_TRUE(ui::testkit::tap(withTab ? static_cast<ui::View*>(view->tabButton().get())
                                         : static_cast<ui::View*>(view->closeButton().get())));
    // The tap closes the banner and writes the marker at once. The index moves to the next banner
    // only when the 0.3 s closing animation ends.
    EXPECT_FALSE(view->_blnIsOpen());
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(m.currentBanner, 0u);
    advance(0.3);
    EXPECT_EQ(m.currentBanner, 1u);
    EXPECT_EQ(view->picture()->image(), imageOf(1));
    // Reopening through the tab reports bid 11, the banner after the one last shown.
    EXPECT_TRUE(ui::testkit::tap(view->tabButton().get()));
    drain();
    EXPECT_EQ(reportedBids(backoffice::kPromotionOpenPath).back(), 11u);
    view->hideModule();
    m.noticeView = nullptr;
    // Clearing banners makes the second pass's useBanners start a fresh list of three instead of
    // growing it to six.
    m.banners.clear();
  }
}

TEST_F(NoticeViewTest, HideModuleTakesEverythingDownAndStopsTheRotation) {
  useBanners();
  auto& m = NoticeModule::shared();
  auto view = makeView();
  // showTab alone puts both containers on the window, with the tab visible.
  view->showTab();
  EXPECT_TRUE(m.viewVisible);
  EXPECT_TRUE(onWindow(view->tabView()));
  EXPECT_TRUE(onWindow(view->bannerView()));
  EXPECT_FALSE(view->tabView()->isHidden());
  view->show();
  advance(0.3);
  // After hideModule the module is neither visible nor animating, both containers are off the
  // window, the picture and tab button are released and the timer is invalid. The 8 s that follow
  // pass the 7.3 s deadline with no rotation.
  view->hideModule();
  EXPECT_FALSE(m.viewVisible);
  EXPECT_FALSE(m.animating);
  EXPECT_FALSE(onWindow(view->tabView()));
  EXPECT_FALSE(onWindow(view->bannerView()));
  EXPECT_FALSE(view->picture());
  EXPECT_FALSE(view->tabButton());
  EXPECT_FALSE(RunLoop::main().isValid(view->bannerTimer()));
  advance(8);
  expectOnlyTheFirstBannerShown();
}

TEST_F(NoticeViewTest, TimerFiringWhileNotVisibleChangesNothing) {
  useBanners();
  auto& m = NoticeModule::shared();
  auto view = makeView();
  view->show();
  advance(1);
  // Visibility is cleared by hand after 1 s. 1 + 6.35 = 7.35 s passes the first deadline, and the
  // firing timer must neither rotate nor report.
  m.viewVisible = false;
  advance(6.35);
  expectOnlyTheFirstBannerShown();
}

TEST_F(NoticeViewTest, OrientationChangeWhileOpenLeavesTheTabInTheNewOrientation) {
  useBanners();
  auto& m = NoticeModule::shared();
  auto old = makeView();
  old->show();
  advance(1);
  // Only a weak reference is kept, so its expiry after the orientation change proves nothing else
  // still owns the old view.
  std::weak_ptr<OvnNoticeView> oldView = old;
  old = nullptr;
  ui::Window::shared().setDeviceOrientation(ui::InterfaceOrientation::LandscapeLeft);
  // Changing the orientation replaces the module's view. The new one starts closed, and after its
  // 0.3 s animation its tab sits at the closed-tab place for orientation 4, position 4, offset 30.
  OV_hlpNoticeModuleSetOrientation(4);
  EXPECT_TRUE(oldView.expired());
  auto view = std::dynamic_pointer_cast<OvnNoticeView>(m.noticeView);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->_blnIsOpen());
  advance(0.3);
  const auto user = noticeBannerUserFrames(Size(320, 480), 4, 4, false, 30);
  EXPECT_RECT(onFrame(*view->tabView()), user.tabTab);
  // Two children of the root view means the old view's containers were taken down.
  EXPECT_EQ(ui::Window::shared().rootView()->subviews().size(), 2u);  // only the new containers
  // 1 + 0.3 + 7 s passes the old view's 7.3 s deadline.
  advance(7);  // the old view's timer would have fired by now
  expectOnlyTheFirstBannerShown();
}

// A picture of the open banner over a stand-in game frame (notice_banner.png in the working
// folder or in $GRULK_SCREENSHOTS), for people to look at.
TEST_F(NoticeViewTest, ScreenshotOfTheOpenBannerOverAGameFrame) {
  useBanners();
  auto view = makeView();
  view->show();
  advance(0.3);
  // The software renderer is filled with flat shapes, then the window draws the notice views over
  // them.
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  renderer->clear(engine::Color4B{70, 130, 200, 255});
  const engine::AffineTransform id;
  renderer->fillRect(Rect(0, 100, 480, 40), id, engine::Color4B{240, 180, 120, 255});
  renderer->fillRect(Rect(116, 46, 60, 60), id, engine::Color4B{200, 60, 60, 255});
  renderer->fillRect(Rect(309, 46, 60, 60), id, engine::Color4B{60, 60, 200, 255});
  ui::Window::shared().draw(*renderer);
  // The first banner's red covers the top left (renderer points: origin bottom left).
  const auto red = renderer->pixelAtPoint(Point(100, 320 - 40));
  EXPECT_GT(red.r, 150);
  EXPECT_LT(red.g, 100);
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  // An unset or empty variable falls back to the working folder.
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "notice_banner.png"));
}

}  // namespace
