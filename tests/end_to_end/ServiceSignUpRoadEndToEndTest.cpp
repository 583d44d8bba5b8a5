// The sign-up road, driven headless against the fake service in this process, as the service road
// is: the lobby's service icon, "Login / Join", the strip's Join link, a refused address and a
// good one on the sign-up page, the additional information from the country and date sheets, and
// a login with the new account (scripts/headless-service-signup-road.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end/service_road_kit.h"
#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/engine/director.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/settings.h"
#include "platform/host/host.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/account/LumoUIDAdditionalView.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"

namespace {

using service_road::repoRoot;

std::vector<int32_t> accountEvents;
void recordAccountEvent(void*, int32_t event, void*) { accountEvents.push_back(event); }

using ServiceSignUpRoad = service_road::ServiceRoadTest;

TEST_F(ServiceSignUpRoad, APlayerSignsUpFillsTheAdditionalInformationAndLogsIn) {
  service_road::ServiceWorld service;
  auto& data = service.data;
  auto& fake = service.fake;
  auto& world = service.world;
  world.addGame({"1024", "Grulk Band"});
  // The road's account holds the address the road tries first.
  world.addRoadAccount();
  world.addDefaultAvatars();
  accountEvents.clear();
  std::vector<std::string> notes;
  foundation::NotificationCenter::defaultCenter().reset();
  for (const char* name : {"closeLoginButton", "openLoginButton"})
    foundation::NotificationCenter::defaultCenter().addObserver(
        name, [&notes](const foundation::Notification& n) { notes.push_back(n.name); });
  foundation::log::Capture capture;
  // The service as the lobby starts it, with an observer of the account window's events waiting in
  // the manager for the account module.
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  for (int32_t event = 2; event <= 7; ++event)
    lumo::LumoManager::shared()->registerEventCallback_type_param(recordAccountEvent, event, nullptr);

  const auto shots = data.path() / "shots";
  const std::string out = service_road::runRoad(repoRoot() / "scripts" / "headless-service-signup-road.txt", 43, shots);
  ASSERT_FALSE(HasFailure());

  // The sheets come over the join page and go; the join page closes onto the front page, whose
  // Login / Join brings the strip once more for the login.
  EXPECT_EQ(out,
            "screen LogoScene1\nscreen IntroScene\nscreen TutorialScene\nscreen LobyScene\n"
            "overlay HomeFrontPageTableController\noverlay LumoUnifiedIDView\n"
            "overlay CountryPickerView\noverlay LumoUnifiedIDView\noverlay DatePickerView\noverlay LumoUnifiedIDView\n"
            "overlay HomeFrontPageTableController\noverlay LumoUnifiedIDView\noverlay HomeFrontPageTableController\n"
            "overlay none\n");
  // The strip opened, Join started, registration complete, the join page closed after the save
  // (not event 3: the strip does not come back on its own); then the strip opened and closed after
  // the login.
  EXPECT_EQ(accountEvents, (std::vector<int32_t>{2, 4, 5, 6, 2, 3}));
  EXPECT_EQ(notes, (std::vector<std::string>{"closeLoginButton", "openLoginButton", "openLoginButton"}));

  // Join asked once for a suggested name and for the avatars.
  const auto suggestions = fake.service().requestsOfType("temp_username");
  EXPECT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(fake.service().requestsOfType("public_avatar_list").size(), 1u);

  // The taken address first (refused with EMAIL_DUP), then the same with another ending; the
  // account name is the fake's suggestion, which the page took because the player left it alone.
  const auto joins = fake.service().requestsOfType("join");
  ASSERT_EQ(joins.size(), 2u);
  EXPECT_EQ(joins[0].field("email"), std::optional<std::string>(lumofake::RoadAccount::kEmail));
  EXPECT_EQ(joins[1].field("email"), std::optional<std::string>("grulk@road.band"));
  const std::string nickname = joins[1].field("nickname").value_or("");
  EXPECT_EQ(nickname.rfind("guest", 0), 0u) << nickname;
  EXPECT_EQ(joins[0].field("nickname"), joins[1].field("nickname"));
  EXPECT_EQ(joins[1].field("age"), std::optional<std::string>("1")) << "13 or older";
  const lumofake::Account* joined = world.findLogin("grulk@road.band");
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->nickname, nickname);

  // The additional information: United Kingdom's code in capitals, its calling code before the
  // typed number, the date from the sheet, female, and the default avatar of that age and gender.
  const auto saves = fake.service().requestsOfType("modify_option_info");
  ASSERT_EQ(saves.size(), 1u);
  const auto& saved = saves[0];
  EXPECT_EQ(saved.field("nickname"), std::optional<std::string>(nickname));
  EXPECT_EQ(saved.field("country"), std::optional<std::string>("GB"));
  EXPECT_EQ(saved.field("phonenumber"), std::optional<std::string>("+(44)2079460000"));
  EXPECT_EQ(saved.field("birthday"), std::optional<std::string>("1978-03-03"));
  EXPECT_EQ(saved.field("gender"), std::optional<std::string>("F"));
  const auto today = foundation::calendarFields(foundation::Clocks::wall().now());
  ASSERT_TRUE(today);
  EXPECT_EQ(saved.field("pubavatar"),
            std::optional<std::string>(fake.baseURL() + "/avatars/general/" +
                                       lumo::defaultAvatarName(today->year - 1978, "F") + ".png"));
  EXPECT_EQ(joined->country, "GB");

  // The new account logged in from the strip, whose account field held its address.
  const auto logins = fake.service().requestsOfType("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].field("id"), std::optional<std::string>("grulk@road.band"));
  EXPECT_EQ(logins[0].field("password"), joins[1].field("password")) << "the digest of the password signed up with";
  void* main = LumoGetMain();
  ASSERT_NE(main, nullptr);
  auto* window = dynamic_cast<lumo::LumoMainView*>(lumo::LumoManager::shared()->main()->mainView().get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->gamernameTop()->text(), nickname);
  EXPECT_EQ(LumoIsMainShown(main), 0);

  // The game's callback logged the refused and the accepted sign-up and the login; the password
  // shows nowhere in the log.
  auto logged = [&capture](const std::string& a, const std::string& b) {
    const auto& lines = capture.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(logged("register: 0x", "error: -1"));
  EXPECT_TRUE(logged("register: 0x", "error: 0"));
  EXPECT_TRUE(logged("login: 0x", "error: 0"));
  for (const auto& line : capture.lines()) EXPECT_EQ(line.find("drum4ever2"), std::string::npos) << line;
  EXPECT_EQ(out.find("drum4ever2"), std::string::npos);

  // Pictures of the sign-up page with the refusal under the address, of the additional
  // information, and of the front page after the login.
  std::set<std::string> pictures;
  for (const auto& e : std::filesystem::directory_iterator(shots)) pictures.insert(e.path().filename().string());
  for (const char* name : {"service-signup.png", "service-additional.png", "overlay-03-CountryPickerView.png",
                           "overlay-05-DatePickerView.png", "service-signed-up.png", "lobby-after-signup.png"}) {
    ASSERT_TRUE(pictures.count(name)) << name;
    EXPECT_GT(std::filesystem::file_size(shots / name), 1000u) << name;
  }
}

// The same road with the sheets' columns dragged instead of tapped, as a player with a finger does:
// the country sheet's column pulled up five rows from the device's country (United States), the
// date sheet's year pulled up five rows from 1970 in place of the four taps. Each drag is slow
// enough not to coast, and the sheet's Done comes after the finger lifts.
TEST_F(ServiceSignUpRoad, DraggingASheetsColumnMovesItsChoiceByTheRowsDragged) {
  service_road::ServiceWorld service;
  auto& data = service.data;
  auto& fake = service.fake;
  auto& world = service.world;
  world.addGame({"1024", "Grulk Band"});
  world.addRoadAccount();
  world.addDefaultAvatars();
  foundation::NotificationCenter::defaultCenter().reset();  // no observer of an earlier test
  ASSERT_EQ(LumoInitialize(1024, 1), 0);

  // The road's lines, with the country tap and the year taps replaced by drags; each drag takes a
  // second more than the taps did, so what follows it comes a second later.
  std::ifstream road(repoRoot() / "scripts" / "headless-service-signup-road.txt");
  std::ostringstream script;
  std::string line;
  while (std::getline(road, line)) {
    std::istringstream words(line);
    double at = 0;
    std::string rest;
    if (line.empty() || line[0] == '#' || !(words >> at)) continue;
    std::getline(words, rest);
    if (rest == " tap 240 90") {
      script << at << " drag 240 4 240 150.67 1.2\n";  // five rows of 29.33 points, up
    } else if (rest == " tap 315 15") {
      if (at < 31.3) script << at + 1 << " drag 315 10 315 156.67 1.2\n";
    } else {
      script << (at >= 32.5 ? at + 2 : at >= 27.5 ? at + 1 : at) << rest << "\n";
    }
  }
  const auto dragged = data.path() / "dragged-road.txt";
  std::ofstream(dragged) << script.str();
  const std::string out = service_road::runRoad(dragged, 45, data.path() / "shots");
  ASSERT_FALSE(HasFailure());
  EXPECT_NE(out.find("overlay DatePickerView"), std::string::npos) << out;

  const auto saves = fake.service().requestsOfType("modify_option_info");
  ASSERT_EQ(saves.size(), 1u) << out;
  EXPECT_EQ(saves[0].field("country"), std::optional<std::string>("VE")) << "five rows after United States";
  EXPECT_EQ(saves[0].field("phonenumber"), std::optional<std::string>("+(58)2079460000"));
  EXPECT_EQ(saves[0].field("birthday"), std::optional<std::string>("1975-03-03"));
}

}  // namespace
