// The account screens' title bar and the welcome banner after an automatic login.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/background_work.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "support/fake_service_server.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/account/LumoUIDAutoLoginView.h"
#include "wrapper/lumo/account/LumoUIDTitleView.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/application_setting.h"

namespace {

using namespace lumo;

class TitleBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Manual clocks make time move only when a test advances them, so slides and the banner's
    // timer run frame by frame under the test's control.
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    // Every test gets a fresh manager made with orientation 1; the ASSERT stops the test at once
    // if none is made.
    manager_ = LumoManager::initWithOrientation(1);
    ASSERT_TRUE(manager_);
    // The manager is published as the shared one for the test's length, and TearDown clears it
    // before it resets anything else.
    LumoManager::setShared(manager_);
  }
  void TearDown() override {
    // TearDown undoes SetUp's resets and also clears the process store and the reachability
    // override that single tests set, so no test sees another's leftovers.
    LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
    foundation::Reachability::setOverrideForTests(std::nullopt);
  }
  // Moves time in 1/60 s frames and runs one main-loop turn per frame, with the frame count
  // rounded: advance(0.4) gives lround(24) = 24 frames, advance(2.7) gives 162, and advance(0.01)
  // gives lround(0.6) = 1 frame.
  void advance(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      clocks_.advance(1.0 / 60);
      foundation::RunLoop::main().runOnce();
    }
  }
  // Looks only at the root view's direct subviews and compares them by address, so a view nested
  // deeper counts as not in the window.
  bool inWindow(const ui::View& view) const {
    for (const auto& v : ui::Window::shared().rootView()->subviews())
      if (v.get() == &view) return true;
    return false;
  }
  // The stand-in bundle's art: the logo, close button and default avatar.
  testing_support::TempDataDir dirs_;
  // The manual clock pair returned by useManual; advance() moves it forward.
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<LumoManager> manager_;
};

TEST_F(TitleBannerTest, TitleBarShowsTheLogoOrTheTitle) {
  struct Case {
    bool logo;
    const char* title;
  };
  // The logo case is tried with a title and with an empty one, and the plain title case with a
  // title, so the hiding rules below are checked both ways.
  for (const Case& c : {Case{true, "Sign up"}, Case{true, ""}, Case{false, "Sign up"}}) {
    SCOPED_TRACE(std::string(c.logo ? "logo " : "title ") + c.title);
    // The expected frames below follow from this 320 x 29 frame.
    auto bar = LumoUIDTitleView::create(ui::Rect(0, 0, 320, 29), c.logo, std::string(c.title));
    ASSERT_TRUE(bar);
    // With the logo, neither the title nor the vertical bar, whatever title was given.
    EXPECT_EQ(bar->logo()->isHidden(), !c.logo);
    EXPECT_EQ(bar->decorationH1()->isHidden(), !c.logo);
    EXPECT_EQ(bar->decorationH2()->isHidden(), !c.logo);
    EXPECT_EQ(bar->decorationV()->isHidden(), c.logo);
    EXPECT_EQ(bar->titleLabel()->isHidden(), c.logo);
    EXPECT_EQ(bar->titleLabel()->text(), c.title);
    EXPECT_FALSE(bar->logo()->isEnabled());  // the logo ignores touches
    EXPECT_TRUE(bar->close()->isEnabled());
    // The close button starts 30 points left of the 320 right edge. The two horizontal lines are
    // 155 + 165 = 320 wide and sit at y 30, just below the 29-point bar. The vertical bar is a 2 x
    // 19 strip near the left edge.
    EXPECT_EQ(bar->close()->frame().origin, ui::Point(290, 1));
    EXPECT_EQ(bar->decorationH1()->frame(), ui::Rect(0, 30, 155, 1));
    EXPECT_EQ(bar->decorationH2()->frame(), ui::Rect(155, 30, 165, 1));
    EXPECT_EQ(bar->decorationV()->frame(), ui::Rect(5, 5, 2, 19));
  }
}

// Frames of turned views carry float rounding.
void expectNear(const ui::Rect& actual, const ui::Rect& expected) {
  // Each of the four components may differ by up to 1e-3.
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

// Counts onClose calls. The test holds it by shared_ptr so it can drop the only reference it keeps
// and see what the bar does then.
struct Closer {
  int closes = 0;
  void onClose(ui::Control&) { ++closes; }
};

TEST_F(TitleBannerTest, CloseButtonReachesItsTargetWhileItLives) {
  auto bar = LumoUIDTitleView::create(ui::Rect(0, 0, 320, 29), false, std::string("Terms"));
  auto closer = std::make_shared<Closer>();
  bar->setCloseTarget_action(closer, utilities::selectorOf(&Closer::onClose));
  // Only TouchUpInside reaches the target: the TouchDown send after it leaves the count at 1.
  bar->close()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(closer->closes, 1);
  bar->close()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
  EXPECT_EQ(closer->closes, 1);
  // Once the test's pointer is reset, the next send must return normally, and the bar must still
  // switch to its logo afterwards.
  closer.reset();
  bar->close()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);  // nothing to reach
  bar->setLogoView(true);
  EXPECT_TRUE(bar->titleLabel()->isHidden());
  EXPECT_FALSE(bar->logo()->isHidden());
}

TEST_F(TitleBannerTest, BannerNeedsAnIdentifier) {
  // Each of the four constructors returns nothing when the identifier is nullopt, whatever image
  // source it gets.
  EXPECT_FALSE(LumoUIDAutoLoginView::initWithImage(nullptr, std::nullopt, 1));
  EXPECT_FALSE(LumoUIDAutoLoginView::initWithImageData(foundation::Data{1, 2}, std::nullopt, 1));
  EXPECT_FALSE(LumoUIDAutoLoginView::initWithImageName(std::string("x.png"), std::nullopt, 1));
  EXPECT_FALSE(LumoUIDAutoLoginView::initWithImageURL("http://example.com/a.png", std::nullopt, 1));
  // With an identifier, image data gives the native avatar view and no web view, inset 7 points in
  // a 32 x 32 square.
  auto banner = LumoUIDAutoLoginView::initWithImageData(foundation::Data{1, 2}, std::string("kim"), 1);
  ASSERT_TRUE(banner);
  ASSERT_TRUE(banner->avatarView());
  EXPECT_FALSE(banner->avatarWebView());
  EXPECT_EQ(banner->avatarView()->frame(), ui::Rect(7, 7, 32, 32));
}

TEST_F(TitleBannerTest, GreetingNamesThePlayerButNotTheDevicesTemporaryAccount) {
  // A real settings store is installed as the process store so that the temporary-account
  // attributes set below are the ones the banner sees.
  auto store = utilities::ApplicationSetting::create();
  ASSERT_TRUE(store);
  store->initialize();
  utilities::ApplicationSetting::setProcessStore(store);
  auto named = LumoUIDAutoLoginView::initWithImage(nullptr, std::string("kim"), 1);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->titleLabel()->text(), "Welcome back, kim");

  // The store's temporary username, me's username and the name given to the banner are all guest77
  // and me is logged in; in that case the greeting leaves the name out.
  store->setAttribute_value("____lumoTempUserUniqueId", "77");
  store->setAttribute_value("____lumoTempUserUsername", "guest77");
  auto me = manager_->me();
  ASSERT_TRUE(me);
  me->setUsername(std::string("guest77"));
  me->setLogin(true);
  auto temporary = LumoUIDAutoLoginView::initWithImage(nullptr, std::string("guest77"), 1);
  ASSERT_TRUE(temporary);
  EXPECT_EQ(temporary->titleLabel()->text(), "Welcome back");
  me->setLogin(false);
}

TEST_F(TitleBannerTest, BannerSlidesInFromTheGamesTopEdgeAndLeaves) {
  const ui::Rect app = ui::Window::shared().applicationFrame();
  // ox centres the 320-wide banner across the application frame; on a 320-wide frame it is 0.
  const float aw = app.size.width, ah = app.size.height, ox = (aw - 320) / 2;
  struct Case {
    int32_t code;
    ui::Rect on, off;
    float angle;  // the banner's turn, in quarter turns clockwise
  };
  // Code 1 stands the banner upright against the right edge (quarter turn clockwise), with its
  // off-screen frame starting at x = aw. Code 2 sits at the bottom and is turned half a turn. Code
  // 4 sits at the left edge, turned a quarter turn back. Codes 0 and 3 and the unknown code 9 all
  // use the top edge unturned.
  const Case cases[] = {
      {0, {ox, 0, 320, 46}, {ox, -46, 320, 46}, 0},
      {1, {aw - 46, (ah - 320) / 2, 46, 320}, {aw, (ah - 320) / 2, 46, 320}, 1},
      {2, {ox, ah - 46, 320, 46}, {ox, ah, 320, 46}, 2},
      {3, {ox, 0, 320, 46}, {ox, -46, 320, 46}, 0},
      {4, {0, (ah - 320) / 2, 46, 320}, {-46, (ah - 320) / 2, 46, 320}, -1},
      {9, {ox, 0, 320, 46}, {ox, -46, 320, 46}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto banner = LumoUIDAutoLoginView::initWithImage(nullptr, std::string("kim"), c.code);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->orientation(), c.code);
    EXPECT_EQ(banner->frameOnScreen(), c.on);
    EXPECT_EQ(banner->frameOffScreen(), c.off);
    // The banner's own top faces the edge it slides from.
    const auto t = banner->transform();
    // atan2(b, a) gives the transform's rotation angle in (−π, π]; the case's quarter turns are
    // scaled to radians (1 gives π/2).
    EXPECT_NEAR(std::atan2(t.b, t.a), c.angle * M_PI / 2, 1e-4) << "or half a turn the other way";
    // The bounds keep the unturned 320 x 46 size while the frame is the turned box.
    EXPECT_EQ(banner->bounds().size, ui::Size(320, 46));

    // A weak pointer shows when the banner has been released, without keeping it alive.
    std::weak_ptr<LumoUIDAutoLoginView> alive = banner;
    banner->show(3.0);
    banner.reset();  // the window and the timer keep it
    ASSERT_FALSE(alive.expired());
    EXPECT_TRUE(inWindow(*alive.lock()));
    EXPECT_TRUE(alive.lock()->isAnimating());  // sliding in
    // After 0.4 s the slide in has ended and the frame must match the on-screen case within the
    // rounding tolerance.
    advance(0.4);
    EXPECT_FALSE(alive.lock()->isAnimating());
    expectNear(alive.lock()->frame(), c.on);
    // 0.4 + 2.7 = 3.1 s have passed. The timer started the slide out at 3 s and that slide is
    // still running, so the banner is still alive. The next 0.4 s ends it.
    advance(2.7);  // the timer fires at 3 s, the slide out takes 0.3 s
    ASSERT_FALSE(alive.expired());
    advance(0.4);
    EXPECT_TRUE(alive.expired()) << "the banner leaves the window and is let go";
  }
}

TEST_F(TitleBannerTest, PictureAddressGoesIntoThePageEscapedAndOnlyForTheWeb) {
  // The address holds &, a double quote, > and <, which all must come out as entities in the page.
  auto web = LumoUIDAutoLoginView::initWithImageURL("https://img.example.com/a.png?x=1&y=\"2\"><script>",
                                                    std::string("kim"), 0);
  ASSERT_TRUE(web);
  ASSERT_TRUE(web->avatarWebView());
  EXPECT_FALSE(web->avatarView());
  EXPECT_EQ(web->avatarWebView()->frame(), ui::Rect(7, 7, 32, 32));
  // The static page builder uses CRLF line endings and escapes & as &amp;, " as &quot;, > as &gt;
  // and < as &lt; inside the src attribute.
  EXPECT_EQ(LumoUIDAutoLoginView::avatarPageFor("https://img.example.com/a.png?x=1&y=\"2\"><script>"),
            "<html>\r\n<head><title></title></head>\r\n<body>\r\n"
            "<img src=\"https://img.example.com/a.png?x=1&amp;y=&quot;2&quot;&gt;&lt;script&gt;\" border=\"0\">\r\n"
            "</body>\r\n</html>\r\n");
  // Other schemes, an empty address, an address with no host and a host with a space are all
  // turned down: no web view, and the default picture is used.
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "data:image/png;base64,AAAA", "",
                              "http://", "http://a b/"}) {
    SCOPED_TRACE(address);
    auto banner = LumoUIDAutoLoginView::initWithImageURL(address, std::string("kim"), 0);
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->avatarWebView());
    ASSERT_TRUE(banner->avatarView());  // the default picture instead
  }
}

TEST_F(TitleBannerTest, DownloadedAvatarReplacesTheDefaultPictureAndAFailureKeepsIt) {
  // Reachability is forced to ReachableViaGateway for this test; TearDown clears the override.
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
  testing_support::FakeServiceServer fake;
  auto png = foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "lumo" / "avatar_32.png");
  ASSERT_TRUE(png);
  fake.service().setPage("/avatar.png", *png, "image/png");
  // The broken page is served as image/png with a body that is not a picture. /missing.png is
  // never registered, so the third case asks for a page the fake does not have.
  fake.service().setPage("/broken.png", "not a picture", "image/png");
  struct Case {
    const char* path;
    bool replaced;
  };
  for (const Case& c : {Case{"/avatar.png", true}, Case{"/broken.png", false}, Case{"/missing.png", false}}) {
    SCOPED_TRACE(c.path);
    auto banner = LumoUIDAutoLoginView::initWithImage(nullptr, std::string("kim"), 1);
    ASSERT_TRUE(banner);
    // The pointer to the default picture is kept, so a replacement shows as a different image
    // pointer.
    auto before = banner->avatarView()->image();
    auto connection = LumoConnection::connectionWithURL_param(fake.url(c.path), nullptr);
    connection->addDelegate(banner);
    bool ended = false;
    // Ender sets the flag when the response completes, with or without an error, so the wait below
    // ends in every case.
    struct Ender : LumoConnectionDelegate {
      bool* ended;
      void responseComplete_error(LumoConnection&, const std::optional<LumoError>&) override { *ended = true; }
    };
    auto ender = std::make_shared<Ender>();
    ender->ended = &ended;
    connection->addDelegate(ender);
    ASSERT_TRUE(connection->sendRequest(10));
    // runUntil returns false if the condition has not held within its limit, and the ASSERT then
    // stops the case.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return ended; }, 10, 1.0 / 60));
    // The picture is decoded on a background worker and shown at a later turn.
    ASSERT_TRUE(
        foundation::RunLoop::main().runUntil([] { return foundation::background::pending() == 0; }, 10, 1.0 / 60));
    if (c.replaced) {
      ASSERT_TRUE(banner->avatarView()->image());
      EXPECT_NE(banner->avatarView()->image(), before);
      EXPECT_EQ(banner->avatarView()->image()->size(), ui::Size(32, 32));
    } else {
      EXPECT_EQ(banner->avatarView()->image(), before);
    }
  }
}

// A picture of the banner along the top and of a titled bar, on a 320 x 480 portrait screen.
TEST_F(TitleBannerTest, Screenshot) {
  auto host = ui::View::create(ui::Rect(0, 0, 320, 480));
  host->setBackgroundColor(ui::Color{60, 60, 70, 255});
  auto banner = LumoUIDAutoLoginView::initWithImage(nullptr, std::string("kim"), 0);
  ASSERT_TRUE(banner);
  // The banner is placed at its on-screen frame directly, with no slide, so the picture shows it
  // at rest.
  banner->setFrame(banner->frameOnScreen());
  host->addSubview(banner);
  // A logo bar is given no title at all (nullopt).
  auto logoBar = LumoUIDTitleView::create(ui::Rect(0, 100, 320, 29), true, std::nullopt);
  logoBar->setBackgroundColor(ui::Color{31, 31, 31, 255});
  host->addSubview(logoBar);
  auto titleBar = LumoUIDTitleView::create(ui::Rect(0, 160, 320, 29), false, std::string("Sign up"));
  titleBar->setBackgroundColor(ui::Color{31, 31, 31, 255});
  host->addSubview(titleBar);
  // Writes the host view's rendering as a portrait PNG under the given name.
  lumo_test::savePortraitPicture(*host, "lumo_title_banner.png");
}

}  // namespace
