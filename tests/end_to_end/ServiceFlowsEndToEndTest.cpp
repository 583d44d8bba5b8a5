// Service flows as a player meets them off the two roads, driven headless against the fake service
// in this process: a sign-up where the player types an account name over the suggested one and
// walks the fields with the keyboard bar's Prev and Next, the lobby's icon answering where it is
// drawn over the arcade button, and, on the tablet, the service window closed and opened again
// with one tap on the lobby's icon, its picture avatar screen inside the popover, and the Facebook
// login dialog over it, closed by its own close button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "end_to_end/service_road_kit.h"
#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/device/profile.h"
#include "platform/engine/director.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/host/host.h"
#include "platform/ui/control.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/fake_service_server.h"
#include "support/social_servers.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/home/HomeFrontPageTableController.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/social/SearchFacebookTableController.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"
#include "wrapper/sns/FacebookDialog.h"

namespace {

using service_road::kTabletLogin;

// The game road to the lobby, as both service roads begin.
constexpr const char* kToTheLobby =
    "8.000 tap 400 30\n"
    "9.000 tap 240 160\n"
    "11.000 tap 420 300\n";

class ServiceFlows : public service_road::ServiceWorldTest {
 protected:
  // Runs the game headless for `seconds` with the script; its standard output. `atEnd` looks at the
  // last frame's windows, before the game ends and lets them go.
  std::string run(const std::string& script, double seconds, std::function<void()> atEnd = {}) {
    const auto scriptFile = data_.path() / "script.txt";
    std::ofstream(scriptFile) << kToTheLobby << script;
    EXPECT_EQ(LumoInitialize(1024, 1), 0);
    const std::string out = service_road::runRoad(scriptFile, seconds, shots(), std::move(atEnd));
    if (const char* keep = std::getenv("GRULK_SCREENSHOTS"); keep && *keep) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(shots(), ec))
        std::filesystem::copy_file(e.path(), std::filesystem::path(keep) / ("flows-" + e.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return out;
  }
  std::filesystem::path shots() const { return data_.path() / "shots"; }
};

TEST_F(ServiceFlows, AnAccountNameTypedOverTheSuggestionAndTheKeyboardBarsPrevAndNext) {
  // The sign-up page: the address typed, a touch on the bar's "Next" where it is drawn, the
  // password, TAB to the account-name field (which shows the suggested name), "drummer" typed, 13+,
  // "I agree & continue" and YES (the page stays scrolled to the account-name field once the
  // keyboard has gone). On the additional page the phone field, then "Prev".
  const std::string out = run(
      "13.000 tap 424 305\n"
      "14.000 tap 240 231\n"
      "15.000 tap 187 225\n"
      "16.000 tap 240 261\n"
      "16.500 text drummer@road.band\n"
      "17.000 shot flows-bar-on-address\n"
      "17.200 tap 190 158\n"
      "17.800 text drum4ever2\n"
      "18.100 key TAB\n"
      "18.500 text drummer\n"
      "18.800 key ESCAPE\n"
      "19.000 shot flows-after-name\n"
      "19.200 tap 298 188\n"
      "20.000 tap 240 98\n"
      "21.000 tap 287 81\n"
      "24.000 tap 240 190\n"
      "24.600 shot flows-bar-on-phone\n"
      "24.800 tap 160 158\n"
      "25.500 shot flows-after-prev\n",
      27);
  EXPECT_NE(out.find("overlay LumoUnifiedIDView\n"), std::string::npos) << out;
  // Next took the focus from the address to the password: the password went where it belongs.
  const auto joins = fake_.service().requestsOfType("join");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].field("email"), std::optional<std::string>("drummer@road.band"));
  EXPECT_EQ(joins[0].field("nickname"), std::optional<std::string>("drummer"));
  const lumofake::Account* joined = world_.findLogin("drummer@road.band");
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->nickname, "drummer");
  // Prev from the phone field went up to the region's field, which opens the country sheet.
  EXPECT_NE(out.find("overlay CountryPickerView\n"), std::string::npos) << out;
  for (const char* name : {"flows-bar-on-address.png", "flows-bar-on-phone.png"})
    EXPECT_TRUE(std::filesystem::exists(shots() / name)) << name;
}

TEST_F(ServiceFlows, TheIconTakesTheTouchesOnItsLowerHalfOverTheArcadeButton) {
  // The icon (40 x 40 at 424,305) is drawn over the top of the arcade button (160 x 90 at
  // 388,258, up to y 303). Just below the icon the arcade button answers (song select), home
  // brings a new lobby, and a tap on the icon's lower half, over the button, opens the service.
  const std::string out = run(
      "13.000 tap 424 280\n"
      "15.000 tap 48 34\n"
      "17.000 tap 424 292\n"
      "18.000 shot flows-icon-lower-half\n",
      19);
  EXPECT_EQ(out,
            "screen LogoScene1\nscreen IntroScene\nscreen TutorialScene\nscreen LobyScene\nscreen SelectScene\n"
            "screen LobyScene\noverlay HomeFrontPageTableController\n");
}

TEST_F(ServiceFlows, OnTheTabletOneTapReopensTheClosedServiceWindow) {
  useTablet();
  // Open, close with a tap beside the popover, one tap on the icon; then the same with the close
  // button.
  const std::string out = run(
      "13.000 tap 424 305\n"
      "14.000 shot flows-tablet-open\n"
      "15.000 tap 60 40\n"
      "16.000 tap 424 305\n"
      "17.000 shot flows-tablet-reopened\n",
      18);
  EXPECT_EQ(out,
            "screen LogoScene1\nscreen IntroScene\nscreen TutorialScene\nscreen LobyScene\n"
            "overlay HomeFrontPageTableController\noverlay none\noverlay HomeFrontPageTableController\n");
}

TEST_F(ServiceFlows, OnTheTabletThePictureAvatarScreenFitsThePopover) {
  useTablet();
  std::filesystem::create_directories(data_.path() / "Pictures");
  std::filesystem::copy_file(std::filesystem::path(GRULK_FIXTURES_DIR) / "pictures" / "avatar.png",
                             data_.path() / "Pictures" / "avatar.png");
  // What stands on the screen as the run ends.
  auto lookAtThePopover = [&] {
    auto manager = lumo::LumoManager::shared();
    ASSERT_TRUE(manager && manager->lumoPopoverController());
    const ui::View& panel = *manager->lumoPopoverController()->panel();
    const ui::Point topLeft = ui::testkit::framePointOf(panel, ui::Point());
    const ui::Point bottomRight = ui::testkit::framePointOf(panel, ui::Point(panel.bounds().size.width,
                                                                            panel.bounds().size.height));
    // Whether a view stands whole inside the popover, on the game frame.
    auto inside = [&](const ui::View& view) {
      const ui::Point a = ui::testkit::framePointOf(view, ui::Point());
      const ui::Point b =
          ui::testkit::framePointOf(view, ui::Point(view.bounds().size.width, view.bounds().size.height));
      return std::min(a.x, b.x) >= topLeft.x && std::max(a.x, b.x) <= bottomRight.x &&
             std::min(a.y, b.y) >= topLeft.y && std::max(a.y, b.y) <= bottomRight.y;
    };
    // The button with that title.
    auto button = [](const std::string& title) -> ui::Control* {
      for (ui::View* v : ui::testkit::findViewsContainingText(title))
        if (auto* c = dynamic_cast<ui::Control*>(v); c && v->visibleText() == title) return c;
      return nullptr;
    };
    // The screen's title, Save and its toolbar's Photo Library stand inside the popover.
    ui::View* title = ui::testkit::findViewWithText("Private Avatar");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(inside(*title));
    for (const char* text : {"Save", "Photo Library"}) {
      ui::View* view = button(text);
      ASSERT_NE(view, nullptr) << text;
      EXPECT_TRUE(inside(*view)) << text;
    }
    // Photo Library lists the picture folder inside the popover; its row takes the picture, and
    // Save can then be pressed.
    ASSERT_TRUE(ui::testkit::tap(button("Photo Library")));
    ui::View* row = ui::testkit::findViewWithText("avatar.png");
    ASSERT_NE(row, nullptr);
    const ui::Point rowCentre = ui::testkit::frameCenterOf(*row);
    EXPECT_GT(rowCentre.x, topLeft.x);
    EXPECT_LT(rowCentre.x, bottomRight.x);
    ASSERT_TRUE(ui::testkit::tap(row));
    ui::Control* save = button("Save");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(inside(*save));
  };
  // The login in the popover, the player's row (My page), the private avatar's row and its sheet's
  // "Choose image or take picture".
  const std::string out = run(
      kTabletLogin +
      "19.000 tap 379 246\n"
      "21.000 tap 379 259\n"
      "22.500 tap 240 40\n"
      "23.500 shot flows-tablet-avatar-sources\n",
      24, lookAtThePopover);
  EXPECT_NE(out.find("overlay GamerInfoTableController\n"), std::string::npos) << out;
}

TEST_F(ServiceFlows, OnTheTabletTheFacebookLoginDialogStandsOverThePopoverAndItsCloseButtonGivesTheServiceBack) {
  useTablet();
  testing_support::LoopbackFacebook facebook;
  facebook.pointSettingsHere();
  testing_support::mergeSettings({{"FacebookAppKey", foundation::Value("appkey")},
                                  {"FacebookAppSecret", foundation::Value("appsecret")}});
  ui::Window& window = ui::Window::shared();
  // The screen the front window shows.
  auto frontShows = [&window](const std::type_info& screen) {
    const ui::View* front = window.frontWindow();
    return front && front->windowType() && *front->windowType() == screen;
  };
  // What stands on the screen as the run ends.
  auto lookAtTheDialog = [&] {
    auto* dialog = ui::testkit::findView<sns::FacebookLoginDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), "Log in");
    // Whole inside the screen, title bar and close button with it, and upright: the title reads
    // from left to right along the top.
    const ui::Rect screen = window.screenRectInFrame();
    const ui::Size size = dialog->bounds().size;
    for (ui::Point corner : {ui::Point(0, 0), ui::Point(size.width, 0), ui::Point(0, size.height),
                             ui::Point(size.width, size.height)}) {
      const ui::Point p = ui::testkit::framePointOf(*dialog, corner);
      EXPECT_TRUE(p.x >= screen.minX() - 0.5f && p.x <= screen.maxX() + 0.5f && p.y >= screen.minY() - 0.5f &&
                  p.y <= screen.maxY() + 0.5f)
          << p.x << "," << p.y;
    }
    const ui::Label& title = *dialog->titleLabel();
    const ui::Point left = ui::testkit::framePointOf(title, ui::Point(0, 0));
    const ui::Point right = ui::testkit::framePointOf(title, ui::Point(title.bounds().size.width, 0));
    EXPECT_GT(right.x, left.x);
    EXPECT_NEAR(right.y, left.y, 0.01);

    // The popover's Back lies under the dialog: a finger there lands on the dialog.
    ui::View* back = ui::testkit::findViewWithText("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(ui::testkit::tap(back));
    EXPECT_TRUE(dialog->isShown());

    // The close button, where it is drawn, closes it; once it has faded away, Facebook Friends
    // shows its Login button, and the tabs answer again.
    ASSERT_TRUE(ui::testkit::tap(dialog->closeButton().get()));
    foundation::RunLoop::main().runFor(0.6);
    EXPECT_EQ(ui::testkit::findView<sns::FacebookLoginDialog>(), nullptr);
    EXPECT_TRUE(frontShows(typeid(lumo::SearchFacebookTableController)));
    EXPECT_NE(ui::testkit::findViewWithText("Login"), nullptr);
    // The Home tab, where the window's tab bar draws it (its left third).
    auto* mainWindow = ui::testkit::findView<lumo::LumoMainView>();
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*mainWindow, ui::Point(53, 459))));
    EXPECT_TRUE(frontShows(typeid(lumo::HomeFrontPageTableController)));
  };
  // The login in the popover, the Friend tab, its Add button and the menu's "Facebook Friends":
  // nothing is stored, so the login dialog comes up with the page the loopback server gives it.
  const std::string out = run(
      kTabletLogin +
      "20.000 tap 379 109\n"
      "22.000 tap 320 279\n"
      "23.000 tap 370 225\n"
      "25.000 shot flows-tablet-facebook-login\n",
      26, lookAtTheDialog);
  EXPECT_NE(out.find("overlay AddFriendTableController\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.rfind("overlay ")), "overlay FacebookLoginDialog\n") << out;
  ASSERT_GE(facebook.pages.requestCount(), 1u);
  EXPECT_EQ(facebook.pages.requests()[0].path(), "/connect/login.php");
}

}  // namespace
