// The Facebook dialogs as a player meets them, headless against the fake service and loopback
// Facebook servers: taps beside a dialog (the strips on the game's frame beside it) reach neither
// the game nor the service under it, a double tap on its close button closes only the dialog; and
// the programs, run on their own, end cleanly (under the sanitizers) with each dialog up, or with
// the service open on each of its tabs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "end_to_end/service_road_kit.h"
#include "game/GameTestSupport.h"
#include "platform/device/profile.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/plist.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/social_servers.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoAPI.h"

namespace {

using service_road::kTabletLogin;

constexpr int64_t kFacebookUid = 4321;

// The game road to the lobby.
constexpr const char* kToTheLobby =
    "8.000 tap 400 30\n"
    "9.000 tap 240 160\n"
    "11.000 tap 420 300\n";
// The lobby's like button.
constexpr const char* kLike = "13.000 tap 240 300\n";
// The service icon, then the road account's login: on the phone (upright window) by 17 s, then
// the Friend tab, Add and "Facebook Friends" by 22 s.
constexpr const char* kPhoneLogin =
    "13.000 tap 424 305\n"
    "14.000 tap 240 231\n"
    "15.000 text grulk@road.test\n"
    "15.500 key RETURN\n"
    "16.000 text drum4ever\n"
    "17.000 key RETURN\n";
constexpr const char* kPhoneFacebookFriends =
    "19.000 tap 240 14\n"
    "21.000 tap 145 286\n"
    "22.000 tap 240 200\n";
// The same in the tablet's popover by 17 s, and "Facebook Friends" by 23 s.
constexpr const char* kTabletFacebookFriends =
    "20.000 tap 379 109\n"
    "22.000 tap 320 279\n"
    "23.000 tap 370 225\n";

// The fake service with the road account, loopback Facebook servers that answer the login's name
// query and find the player a fan of nobody, and the device profile put back afterwards.
class FacebookDialogs : public service_road::ServiceWorldTest {
 protected:
  void SetUp() override {
    ServiceWorldTest::SetUp();
    facebook_.pointSettingsHere();
    testing_support::mergeSettings({{"FacebookAppKey", foundation::Value("appkey")},
                                    {"FacebookAppSecret", foundation::Value("appsecret")}});
    facebook_.answerQueries(kFacebookUid, "[]");
  }

  testing_support::LoopbackFacebook facebook_;
};

struct TapCase {
  const char* name;
  bool tablet;
  bool loggedIn;           // a Facebook login stored for the game
  std::string script;      // after the road to the lobby
  double seconds;
  const char* dialog;      // its overlay line
  const char* afterwards;  // what the host printed after it
};

const TapCase kTapCases[] = {
    // The strips beside the dialog lie over the lobby's classic, option and arcade buttons; the
    // close button over the service icon.
    {"TabletLikeDialogOverTheLobby", true, true,
     std::string(kLike) +
         "15.000 tap 24 260\n"
         "15.500 tap 24 35\n"
         "16.000 tap 458 260\n"
         "17.000 tap 443 312\n"
         "17.150 tap 443 312\n",
     18, "overlay FBLikeDialog\n", "overlay none\n"},
    // The strips beside it lie beside the service's popover.
    {"TabletLoginDialogOverTheService", true, false,
     std::string(kTabletLogin) + kTabletFacebookFriends +
         "25.000 tap 12 160\n"
         "25.500 tap 470 160\n"
         "26.000 tap 443 312\n"
         "26.150 tap 443 312\n",
     27, "overlay FacebookLoginDialog\n", "overlay SearchFacebookTableController\n"},
    // The strips beside it lie on the service window's edges; the close button over the window's
    // own. A slow double tap: its second tap comes once the dialog has faded.
    {"PhoneLoginDialogOverTheService", false, false,
     std::string(kPhoneLogin) + kPhoneFacebookFriends +
         "24.000 tap 136 160\n"
         "24.500 tap 344 160\n"
         "25.000 tap 330 307\n"
         "25.400 tap 330 307\n",
     26, "overlay FacebookLoginDialog\n", "overlay SearchFacebookTableController\n"},
};

class TapsBesideADialog : public FacebookDialogs, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapsBesideADialog, ReachNothingAndADoubleTapOnItsCloseButtonClosesOnlyTheDialog) {
  const TapCase& c = GetParam();
  if (c.tablet) useTablet();
  if (c.loggedIn) testing_support::LoopbackFacebook::storeSession(kFacebookUid, "GAME");
  const auto script = service_.data.path() / "script.txt";
  std::ofstream(script) << kToTheLobby << c.script;
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  const std::string out = service_road::runRoad(script, c.seconds, service_.data.path() / "shots");
  const size_t shown = out.find(c.dialog);
  ASSERT_NE(shown, std::string::npos) << out;
  EXPECT_EQ(out.substr(shown + std::strlen(c.dialog)), c.afterwards) << out;
  // The game has ended: the window holds nothing any more.
  ui::Window& window = ui::Window::shared();
  for (const ui::View* layer : {window.rootView().get(), window.presentationLayer().get(), window.frontLayer().get(),
                                window.modalLayer().get()})
    EXPECT_TRUE(layer->subviews().empty());
}

INSTANTIATE_TEST_SUITE_P(FacebookDialogs, TapsBesideADialog, ::testing::ValuesIn(kTapCases),
                         [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

// The program on its own, as a player runs it.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Its pictures go to GRULK_SCREENSHOTS/<shots>/ when that is set.
ProgramRun runProgram(const std::string& name, const std::filesystem::path& folder, const std::string& script,
                      double seconds, const std::string& shots) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  const auto program = std::filesystem::path(self).parent_path() / name;
  const auto scriptFile = folder / "script.txt", errFile = folder / "stderr.txt";
  std::ofstream(scriptFile) << script;
  std::ostringstream command;
  command << "'" << program.string() << "' --headless --seconds " << seconds << " --script '" << scriptFile.string()
          << "'";
  if (const char* keep = std::getenv("GRULK_SCREENSHOTS"); keep && *keep) {
    const auto dir = std::filesystem::path(keep) / shots;
    std::filesystem::create_directories(dir);
    command << " --screenshots '" << dir.string() << "'";
  }
  command << " 2>'" << errFile.string() << "'";
  ProgramRun run;
  FILE* pipe = ::popen(command.str().c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream err(errFile);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

// The last overlay line a run printed.
std::string lastOverlay(const std::string& out) {
  const size_t at = out.rfind("overlay ");
  return at == std::string::npos ? "" : out.substr(at);
}

TEST_F(FacebookDialogs, TheProgramsEndCleanlyWithEachDialogUpOrTheServiceOpenOnEachTab) {
  // The settings the programs read: the fake service and the loopback Facebook servers.
  foundation::Dictionary settings;
  for (const char* key : {"LumoBaseURL", "MoreGamesURL", "FacebookAPIBaseURL", "FacebookDialogBaseURL",
                          "FacebookSDKURL", "FacebookFanPageURL", "FacebookFanPageID", "FacebookAppKey",
                          "FacebookAppSecret"})
    settings[key] = foundation::Settings::shared().all().at(key);
  const auto settingsFile = service_.data.path() / "settings.plist";
  std::ofstream(settingsFile) << foundation::plist::toXml(settings);
  testing_support::ScopedEnv settingsEnv("GRULKBAND_SETTINGS", settingsFile.string());

  const std::string lobby = kToTheLobby;
  const std::string phone = lobby + kPhoneLogin, tablet = lobby + kTabletLogin;
  // The samples: the menu, Play, Game Over, then the result's Facebook button.
  const std::string samplesFeedPhone = "3.100 tap 240 160\n4.000 tap 240 227\n5.000 tap 187 269\n6.000 tap 233 160\n";
  const std::string samplesFeedTablet = "3.100 tap 240 160\n4.000 tap 240 191\n5.000 tap 145 296\n6.000 tap 237 160\n";
  const struct Case {
    const char* name;
    const char* program;
    bool tablet;
    bool loggedIn;  // a Facebook login stored for the program
    std::string script;
    double seconds;
    const char* front;  // the front window as the run ends
  } cases[] = {
      {"phone, login dialog", "grulkband", false, false, lobby + kLike, 15, "FacebookLoginDialog"},
      {"tablet, login dialog", "grulkband", true, false, tablet + kTabletFacebookFriends, 25, "FacebookLoginDialog"},
      {"phone, like dialog", "grulkband", false, true, lobby + kLike, 15, "FBLikeDialog"},
      {"tablet, like dialog", "grulkband", true, true, lobby + kLike, 15, "FBLikeDialog"},
      {"phone, feed dialog", "grulkband-samples", false, true, samplesFeedPhone, 8, "FacebookFeedDialog"},
      {"tablet, feed dialog", "grulkband-samples", true, true, samplesFeedTablet, 8, "FacebookFeedDialog"},
      {"phone, Home tab", "grulkband", false, false, phone + "19.000 tap 169 14\n", 21, "HomeFrontPageTableController"},
      {"phone, Friend tab", "grulkband", false, false, phone + "19.000 tap 240 14\n", 21, "FriendRootViewController"},
      {"phone, Game tab", "grulkband", false, false, phone + "19.000 tap 311 14\n", 21, "GameWebTabController"},
      {"tablet, Home tab", "grulkband", true, false, tablet + "19.000 tap 335 109\n", 21,
       "HomeFrontPageTableController"},
      {"tablet, Friend tab", "grulkband", true, false, tablet + "19.000 tap 379 109\n", 21,
       "FriendRootViewController"},
      {"tablet, Game tab", "grulkband", true, false, tablet + "19.000 tap 423 109\n", 21, "GameWebTabController"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gametest::TempDataDir data;  // each run from a first start
    if (c.loggedIn) testing_support::LoopbackFacebook::storeSession(kFacebookUid, "GAME");
    testing_support::ScopedEnv device("GRULKBAND_DEVICE", c.tablet ? std::optional<std::string>("iPad") : std::nullopt);
    std::string shots = std::string("exit-") + c.name;
    shots.erase(std::remove(shots.begin(), shots.end(), ','), shots.end());
    std::replace(shots.begin(), shots.end(), ' ', '-');
    const ProgramRun run = runProgram(c.program, data.path(), c.script, c.seconds, shots);
    EXPECT_EQ(lastOverlay(run.out), std::string("overlay ") + c.front + "\n") << run.out;
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 4000);
    const size_t report = run.err.find("Sanitizer");
    EXPECT_EQ(report, std::string::npos) << run.err.substr(report == std::string::npos ? 0 : report, 4000);
  }
}

}  // namespace
