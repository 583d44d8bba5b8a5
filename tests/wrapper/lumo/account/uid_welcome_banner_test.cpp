// The welcome banner of an automatic login, from the account module's login reply.
#include <gtest/gtest.h>

#include "platform/foundation/background_work.h"
#include "platform/foundation/runloop.h"
#include "support/busy_workers.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDAutoLoginView.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/service_modules_kit.h"

using namespace lumo;
using lumo_testing::heard;

namespace {

class WelcomeBannerTest : public lumo_testing::ServiceModulesTest {
 protected:
  void TearDown() override {
    lumo_testing::ServiceModulesTest::TearDown();
    ui::Window::shared().reset();
  }
  static LumoUIDAutoLoginView* banner() { return ui::testkit::findView<LumoUIDAutoLoginView>(); }
};

TEST_F(WelcomeBannerTest, AnAutomaticLoginGreetsThePlayerAndAnOrdinaryOneDoesNot) {
  ui::Window::shared().reset();
  world().addAccount("Bo", "bo@grulk.com", "secret");
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::string("1"), nullptr), 0);
  ASSERT_TRUE(waitForResults(1));
  EXPECT_EQ(heard()[0].result, 0);
  ASSERT_TRUE(banner());
  EXPECT_EQ(banner()->titleLabel()->text(), "Welcome back, Bo");
  EXPECT_EQ(banner()->orientation(), manager().orientation());
  foundation::RunLoop::main().runFor(3.0 + 0.3 + 0.2);
  EXPECT_FALSE(banner()) << "slid out after three seconds and left the window";

  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
  ASSERT_TRUE(waitForResults(2));
  EXPECT_EQ(heard()[1].result, 0);
  EXPECT_FALSE(banner());
}

TEST_F(WelcomeBannerTest, TheBannerLeavesTheAvatarDownloadWhichThenLeavesTheRegistry) {
  ui::Window::shared().reset();
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  bo.privavatar = fake_.baseURL() + "/avatars/private/" + bo.uid + "_s.jpg";
  auto registry = manager().connections();
  const size_t before = registry->count();
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::string("1"), nullptr), 0);
  ASSERT_TRUE(waitForResults(1));
  ASSERT_TRUE(banner());
  std::weak_ptr<ui::View> shown = banner()->shared_from_this();
  const auto placeholder = banner()->avatarView()->image();
  // Every exchange the login started ends, the avatar's included: the registry is back where it was.
  EXPECT_TRUE(foundation::RunLoop::main().runUntil(
      [&] {
        return registry->count() == before && manager().me()->privAvatar() && banner() &&
               banner()->avatarView()->image() != placeholder;
      },
      10, 1.0 / 60));
  ASSERT_TRUE(banner());
  EXPECT_NE(banner()->avatarView()->image(), placeholder);
  EXPECT_EQ(banner()->avatarView()->image()->size(), manager().me()->privAvatar()->size());
  // Once it has slid out, nothing holds the banner any more.
  foundation::RunLoop::main().runFor(3.0 + 0.3 + 0.2);
  EXPECT_FALSE(banner());
  EXPECT_TRUE(shown.expired());
}

// An avatar sent far larger than the banner draws it is decoded on a background worker, at the size
// avatars are kept at; the placeholder shows until then.
TEST_F(WelcomeBannerTest, ALargeAvatarIsDecodedOffTheMainThreadAtTheAvatarsSize) {
  ui::Window::shared().reset();
  world().pictureSide = 4096;
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  bo.privavatar = fake_.baseURL() + "/avatars/private/" + bo.uid + "_s.png";
  const LumoUIDAutoLoginView* greeted = nullptr;
  std::shared_ptr<ui::Image> placeholder;
  {
    testing_support::BusyWorkers busy;
    ASSERT_TRUE(busy.started);
    ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::string("1"), nullptr), 0);
    ASSERT_TRUE(waitForResults(1));
    ASSERT_TRUE(banner());
    greeted = banner();
    placeholder = banner()->avatarView()->image();
    // The avatar has come, for the player and for the banner, and waits for a worker.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil(
        [] { return foundation::background::pending() >= size_t(testing_support::BusyWorkers::kWorkers) + 2; }, 10,
        1.0 / 60));
    // (Virtual time waits for the workers: the turns are run by hand.)
    for (int i = 0; i < 10; ++i) foundation::RunLoop::main().runOnce();
    ASSERT_EQ(banner(), greeted);
    EXPECT_EQ(banner()->avatarView()->image(), placeholder);
    busy.release();
  }
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return banner() && banner()->avatarView()->image() != placeholder; }, 10, 1.0 / 60));
  EXPECT_EQ(banner()->avatarView()->image()->size(), ui::Size(ui::kSmallPictureSide, ui::kSmallPictureSide));
}

}  // namespace
