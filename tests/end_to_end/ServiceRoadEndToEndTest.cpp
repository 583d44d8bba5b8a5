// The service road, driven headless against the fake service in this process: the game road to
// the lobby, the service icon, the main window upright over the dimmed game, the login through the
// account window's strip, the Home tab's pages (news list, terms, My page, the public avatar
// picker), the tab buttons, the Friend tab's finders (with the contacts search left while its login
// panel is up), the logout from the front page, and the close button that slides the window away (scripts/headless-service-road.txt, as `./run.sh --service` runs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end/service_road_kit.h"
#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/engine/director.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/write_batch.h"
#include "platform/host/host.h"
#include "platform/ui/window.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/friends/FriendRootViewController.h"
#include "wrapper/lumo/home/GameWebTabController.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"

namespace {

using service_road::repoRoot;

std::vector<int32_t> mainEvents;
void recordMainEvent(void*, int32_t event, void*) { mainEvents.push_back(event); }

std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

using ServiceRoad = service_road::ServiceRoadTest;

TEST_F(ServiceRoad, TheLobbysIconOpensTheMainWindowThePlayerLogsInAndClosesIt) {
  service_road::ServiceWorld service;
  auto& data = service.data;
  auto& fake = service.fake;
  auto& world = service.world;
  // The Game tab shows the maker's catalogue page, which lists these.
  world.addGame({"1024", "Grulk Band"});
  world.addGame({"77", "Grulk Pipes"});
  const lumofake::Account road = world.addRoadAccount();
  world.addRoadCircle(road.uid);
  world.addRoadSearchAccounts();
  // My page's comment, private avatar, games and friends; the public picker's catalogue (as the
  // lumofake program has them); the terms page on the fake.
  world.furnishRoadAccount();
  world.addAvatarCategory({"animals", {{"cat", fake.baseURL() + "/avatars/public/cat_s.png"},
                                       {"dog", fake.baseURL() + "/avatars/public/dog_s.png"}}});
  world.addDefaultAvatars();
  {
    foundation::Dictionary values = foundation::Settings::shared().all();
    values["LumoMemberSiteURL"] = fake.baseURL();
    foundation::Settings::overrideForTests(values);
  }
  mainEvents.clear();
  // The account strip says when it has closed; the logout when it begins and ends. When it begins,
  // the login's session is still in the attribute store.
  std::vector<std::string> notes;
  std::string key;  // the session the fake handed out
  std::optional<std::string> storedAtLogout;
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.reset();
  // The service posts again as it goes at the end of the test, after these have gone.
  struct StopObserving {
    void* owner;
    ~StopObserving() { foundation::NotificationCenter::defaultCenter().removeObserversFor(owner); }
  } stopObserving{&notes};
  for (const char* name : {"openLoginButton", "LogOut_Begin", "LogOut_Finish"})
    center.addObserver(name, [&](const foundation::Notification& n) {
      notes.push_back(n.name);
      if (n.name != "LogOut_Begin") return;
      key = world.findUid(road.uid)->sessionKey;
      auto store = utilities::ApplicationSetting::create();
      store->initialize();
      storedAtLogout = store->getAttribute(std::string("sessionKey"));
    }, &notes);
  foundation::log::Capture capture;
  // The service as the lobby starts it, with an observer of the main window's events waiting in
  // the manager for the main module.
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  lumo::LumoManager::shared()->registerEventCallback_type_param(recordMainEvent, 0x1002, nullptr);
  lumo::LumoManager::shared()->registerEventCallback_type_param(recordMainEvent, 0x1003, nullptr);

  const auto shots = data.path() / "shots";
  const std::string out = service_road::runRoad(repoRoot() / "scripts" / "headless-service-road.txt", 67, shots);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(out,
            "screen LogoScene1\nscreen IntroScene\nscreen TutorialScene\nscreen LobyScene\n"
            "overlay HomeFrontPageTableController\noverlay LumoUnifiedIDView\noverlay HomeFrontPageTableController\n"
            "overlay MoreNewsPageTableController\noverlay HomeFrontPageTableController\noverlay AgreementViewController\n"
            "overlay HomeFrontPageTableController\noverlay GamerInfoTableController\noverlay ChangePublicAvatarController\n"
            "overlay GamerInfoTableController\noverlay HomeFrontPageTableController\n"
            "overlay FriendRootViewController\noverlay AddFriendTableController\noverlay SearchLumoTableController\n"
            "overlay AddFriendTableController\noverlay InviteTableController\n"
            "overlay AddFriendTableController\noverlay GoogleLoginView\noverlay AddFriendTableController\n"
            "overlay GameWebTabController\n"
            "overlay HomeFrontPageTableController\noverlay LumoUnifiedIDView\noverlay HomeFrontPageTableController\n"
            "overlay none\n");
  EXPECT_EQ(mainEvents, (std::vector<int32_t>{0x1002, 0x1003}));
  EXPECT_EQ(ui::Window::shared().statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
  EXPECT_FALSE(ui::Window::shared().showsPortraitUpright());
  void* main = LumoGetMain();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(LumoIsMainShown(main), 0);

  // The typed account logged in: the fake saw one login with it and the strip closed after it.
  // The logout from the front page began, ended (each of the three steps that post the end may),
  // and the login strip that came up after it was closed again.
  const auto logins = fake.service().requestsOfType("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].field("id"), std::optional<std::string>(lumofake::RoadAccount::kEmail));
  ASSERT_GE(notes.size(), 4u);
  EXPECT_EQ(notes[0], "openLoginButton");
  EXPECT_EQ(notes[1], "LogOut_Begin");
  EXPECT_EQ(notes.back(), "openLoginButton");
  const auto finishes = std::count(notes.begin(), notes.end(), std::string("LogOut_Finish"));
  EXPECT_GE(finishes, 1);
  EXPECT_LE(finishes, 3);
  EXPECT_EQ(notes.size(), size_t(finishes) + 3);
  const auto logouts = fake.service().requestsOfType("logout");
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_EQ(logouts[0].field("uid"), std::optional<std::string>(road.uid));
  EXPECT_TRUE(world.findUid(road.uid)->sessionKey.empty());
  // After the logout the title bar has no name and the front page is "Welcome" again.
  auto* window = dynamic_cast<lumo::LumoMainView*>(lumo::LumoManager::shared()->main()->mainView().get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->gamernameTop()->text(), "");
  ASSERT_TRUE(window->homeController());
  EXPECT_EQ(window->homeController()->topViewController()->title(), "Welcome");

  // The game's callback logged the login and kept the session in the attribute store until the
  // logout, whose line it logged as it removed the session; the key shows nowhere in the output or
  // the log.
  EXPECT_TRUE(capture.contains("login: 0x"));
  EXPECT_TRUE(capture.contains("logout: 0x"));
  EXPECT_TRUE(capture.contains("error: 0"));
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(storedAtLogout, std::optional<std::string>(key));
  auto stored = utilities::ApplicationSetting::create();
  stored->initialize();
  EXPECT_EQ(stored->getAttribute(std::string("sessionKey")), std::nullopt);
  EXPECT_EQ(stored->getAttribute(std::string("uniqueUserId")), std::optional<std::string>(road.uid));
  EXPECT_EQ(out.find(key), std::string::npos);
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(line.find(lumofake::RoadAccount::kPassword), std::string::npos) << line;
  }

  // The contacts search went while its login panel was up: the Friend tab's root let the panel go
  // (and the Game tab's button worked after it, above).
  auto friendRoot = std::dynamic_pointer_cast<lumo::FriendRootViewController>(
      window->friendController()->viewControllers().front());
  ASSERT_TRUE(friendRoot);
  EXPECT_EQ(friendRoot->googleLoginView(), nullptr);
  EXPECT_TRUE(window->isTabChangeAllowed());

  // The Game tab fetched the catalogue page when the window was built; the player tapped a game's link on it, which showed the game's page (asked, as the
  // catalogue is, without the maker's frame), and the back arrow brought the catalogue again.
  std::multiset<std::string> asked;
  std::vector<std::string> pages;
  for (const auto& r : fake.service().requests()) {
    asked.insert(r.method == "POST" ? r.type : r.path);
    if (r.method == "GET" && (r.path == "/link/moregames/" || r.path == "/games/description")) pages.push_back(r.target);
  }
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].rfind("/link/moregames/?nolayout=true&appid=", 0), 0u) << pages[0];
  EXPECT_EQ(pages[1], "/games/description?code=1024&nolayout=true");
  EXPECT_EQ(pages[2], pages[0]);
  auto* gameTab = dynamic_cast<lumo::GameNavigationController*>(window->gameController().get());
  ASSERT_NE(gameTab, nullptr);
  const lumo::GameWebTabController& gameScreen = *gameTab->rootViewController();
  EXPECT_EQ(gameScreen.mainWebView()->pageTitle(), "More Games");
  EXPECT_NE(gameScreen.mainWebView()->pageText().find("Grulk Pipes"), std::string::npos);
  // The arrows followed the history: back to the first page, the game's page ahead.
  EXPECT_FALSE(gameScreen.leftSegmentedControl()->isEnabledForSegmentAtIndex(0));
  EXPECT_TRUE(gameScreen.leftSegmentedControl()->isEnabledForSegmentAtIndex(1));
  // The front page fetched the banner and the feed once, the terms link loaded the terms page,
  // and My page fetched the road account's avatars and its friends'.
  EXPECT_EQ(asked.count("lumo_news"), 1u);
  EXPECT_EQ(asked.count("/news/banner.png"), 1u);
  EXPECT_EQ(asked.count("/news/feed.rss"), 1u);
  EXPECT_EQ(asked.count("/viewterms.ovn"), 1u);
  EXPECT_GE(asked.count("/avatars/private/road_s.png"), 1u);
  std::set<std::string> friendAvatars;
  for (const auto& path : asked)
    if (path.rfind("/avatars/private/", 0) == 0 && path != "/avatars/private/road_s.png") friendAvatars.insert(path);
  EXPECT_GE(friendAvatars.size(), 2u);
  // The public picker loaded the catalogue once and saved the second animal as the public avatar.
  EXPECT_EQ(asked.count("public_avatar_list"), 1u);
  const auto saved = fake.service().requestsOfType("public_avatar_modify");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].field("pubavatar"), std::optional<std::string>(fake.baseURL() + "/avatars/public/dog_s.png"));
  EXPECT_EQ(world.findUid(road.uid)->pubavatar, fake.baseURL() + "/avatars/public/dog_s.png");
  EXPECT_GE(asked.count("/avatars/public/dog_s.png"), 1u);

  // The Friend tab listed the requests, and ACCEPT answered the one the road account received.
  EXPECT_GE(fake.service().requestsOfType("friend_request_list").size(), 1u);
  const auto answers = fake.service().requestsOfType("friend_request_action");
  ASSERT_EQ(answers.size(), 1u);
  const lumofake::Account* cajon = world.findLogin("Cajon");
  ASSERT_NE(cajon, nullptr);
  EXPECT_EQ(answers[0].field("action"), std::optional<std::string>("accept"));
  EXPECT_EQ(answers[0].field("opponentuid"), std::optional<std::string>(cajon->uid));
  const auto& roadFriends = world.findUid(road.uid)->friends;
  EXPECT_NE(std::find(roadFriends.begin(), roadFriends.end(), cajon->uid), roadFriends.end());

  // Add's menu opened the service search: "bob" was refused as too short (nothing sent), "bobb"
  // found the three Bobbys, listed by name without regard to letter case; the menu's invitation
  // looked the address up and, nobody having it, mailed the invitation there.
  const auto searches = fake.service().requestsOfType("friend_search");
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0].field("requestfrom"), std::optional<std::string>("lumosearch"));
  EXPECT_EQ(searches[0].field("keyword"), std::optional<std::string>("bobb"));
  EXPECT_EQ(searches[1].field("requestfrom"), std::optional<std::string>("invite"));
  EXPECT_EQ(searches[1].field("keyword"), std::optional<std::string>("drummer@road.test"));
  const auto invitations = fake.service().requestsOfType("friend_request_invite");
  ASSERT_EQ(invitations.size(), 1u);
  EXPECT_EQ(invitations[0].field("email"), std::optional<std::string>("drummer@road.test"));
  std::vector<std::string> found;
  if (auto listed = lumo::LumoManager::shared()->main()->searchedUsers())
    for (const auto& user : listed->users()) found.push_back(user->username().value_or(""));
  EXPECT_EQ(found, (std::vector<std::string>{"Bobby", "bobby.k", "BOBBY_DRUMS"}));

  // The window's picture after its slide, the Home tab's pages before and after the login, the
  // tabs', the front page after the logout and the lobby's after the close.
  const std::set<std::string> pictures = filesIn(shots);
  for (const char* name : {"overlay-01-HomeFrontPageTableController.png", "overlay-02-LumoUnifiedIDView.png", "service-login.png",
                           "overlay-03-HomeFrontPageTableController.png", "service-logged-out.png", "service-logged-in.png",
                           "service-news-list.png", "service-terms.png", "service-my-page.png", "service-public-picker.png",
                           "service-game-tab.png", "service-game-description.png", "service-friend-tab.png", "service-friend-requests.png",
                           "service-friend-accepted.png", "service-find-friends.png", "service-friend-search.png",
                           "service-friend-invited.png", "service-logged-out-again.png",
                           "lobby-after-service.png"}) {
    ASSERT_TRUE(pictures.count(name)) << name;
    EXPECT_GT(std::filesystem::file_size(shots / name), 1000u) << name;
  }
  // Kept where the other pictures go when a folder is named.
  if (const char* keep = std::getenv("GRULK_SCREENSHOTS"); keep && *keep) {
    std::error_code ec;
    for (const auto& name : pictures)
      std::filesystem::copy_file(shots / name, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing, ec);
  }
  // The first start's mark, the service's (empty) game-list cache and the attribute store, which
  // kept the session sealed, not as text (once the writes still on their way have landed, as they
  // do before the program ends).
  foundation::WriteBatch::shared().flush();
  std::set<std::string> written = filesIn(data.documents());
  written.erase("device_id");
  EXPECT_EQ(written, (std::set<std::string>{"check_EXE.plist", "MoreGames", "app.conf"}));
  std::ifstream conf(data.documents() / "app.conf", std::ios::binary);
  const std::string sealed((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(sealed.empty());
  EXPECT_EQ(sealed.find(key), std::string::npos);
  EXPECT_EQ(sealed.find("sessionKey"), std::string::npos);
}

}  // namespace
