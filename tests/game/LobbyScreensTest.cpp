/*
 * Drives the front screens of the game through a test host and checks where each touch and each
 * stretch of engine time leads: logos, the intro and its agreement page, the lobby's touch zones
 * and buttons, the service icon's module calls and a like whose login fails. The ScreensTest
 * fixture puts audio on a silent backend and resets the shared window, manager and module makers
 * around each test, so no test sees another's state. Tests tap points, step the host by frames or
 * seconds, then read the running screen through running<L> or runningName.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/front/IntroScene.h"
#include "game/front/LobbyRules.h"
#include "game/front/LobyScene.h"
#include "game/front/LogoScene1.h"
#include "game/GameTestSupport.h"
#include "game/modules/ModuleCallbacks.h"
#include "game/result/ResultRules.h"
#include "game/select/SelectScene.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "game/side/OptionScene.h"
#include "game/side/ScoreScene.h"
#include "game/side/TutorialScene.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/window.h"
#include "support/social_servers.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"

using namespace game;
using engine::Point;

namespace {

// The layer that the running screen shows (null during a transition or for another class).
template <class L>
L* running(engine::TestHost& host) {
  // Only the scene's first child is looked at; dynamic_cast turns a layer of any other class into
  // null.
  const auto& scene = host.runningScene();
  if (!scene || scene->children().empty()) return nullptr;
  return dynamic_cast<L*>(scene->children().front().get());
}

// The class name of the running screen, as the host prints it.
std::string runningName(engine::TestHost& host) {
  const engine::Scene* scene = host.runningScene().get();
  if (!scene) return "";
  // typeid on the dereferenced scene gives its dynamic type; a plain engine::Scene wrapper, as
  // sceneWith makes, is looked through to its first child, so such a screen is named by its layer.
  const std::type_info* type = &typeid(*scene);
  if (*type == typeid(engine::Scene) && !scene->children().empty()) type = &typeid(*scene->children().front());
  const struct {
    const std::type_info& type;
    const char* name;
  } known[] = {{typeid(TutorialScene), "TutorialScene"}, {typeid(OptionScene), "OptionScene"},
               {typeid(ScoreScene), "ScoreScene"},       {typeid(SelectScene), "SelectScene"},
               {typeid(LobyScene), "LobyScene"},         {typeid(IntroScene), "IntroScene"}};
  for (const auto& k : known)
    if (*type == k.type) return k.name;
  // Any class outside the table falls back to the implementation's type name, so a failed
  // comparison still shows what ran.
  return type->name();
}

// Members are built in the order declared, so the data folder's variable is in place before the
// app delegate is made, and the delegate goes first when the fixture ends.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    ui::Window::shared().reset();
    // currentVersion is the Game Center switch the lobby reads; off by default, so the Scores zone
    // is dead unless a test turns it on.
    app.currentVersion = false;
  }
  void TearDown() override {
    // Running a null scene lets the last screen go before the window is reset and audio ends.
    host.runScene(nullptr);
    ui::Window::shared().reset();
    audio::AudioEngine::end();
    lumo::LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    // The makers set by tests capture locals by reference; clearing them keeps them from outliving
    // the test.
    for (int k = 0; k < lumo::kLumoModuleKinds; ++k)
      lumo::LumoManager::setModuleMaker(static_cast<lumo::LumoModuleKind>(k), nullptr);
  }
  // A fresh data folder has no Documents folder yet; the bytes are written as given, so broken
  // files can be tested.
  void writeCounter(const std::string& bytes) {
    std::filesystem::create_directories(data.documents());
    foundation::files::writeAtomically(data.documents() / kPlayCounterFile, bytes);
  }

  engine::TestHost host;
  gametest::TempDataDir data;
  foundation::log::Capture quiet;
  GrulkBandAppDelegate app;
};

// The cases sit on each edge: x from 382 to 474 and y from 1 to 57 count, so (381,30), (400,58)
// and (400,0) fall outside.
TEST(LobbyZones, AgreeZone) {
  const struct {
    Point p;
    bool in;
  } cases[] = {{{400, 30}, true},  {{381, 30}, false}, {{382, 30}, true},  {{475, 30}, false},
               {{474, 57}, true},  {{400, 58}, false}, {{400, 0}, false},  {{240, 160}, false}};
  for (const auto& c : cases) EXPECT_EQ(inAgreeZone(c.p), c.in) << c.p.x << "," << c.p.y;
}

// Options answers at x 19 to 157, y 18 to 73, with or without Game Center; Scores answers at
// (245,37) and (314,18) only when Game Center is on, and the gap at x 158 to 175 belongs to
// neither.
TEST(LobbyZones, BottomBar) {
  const struct {
    Point p;
    bool gameCenter;
    LobbyZone zone;
  } cases[] = {
      {{88, 37}, false, LobbyZone::Options},  {{18, 37}, true, LobbyZone::None},
      {{19, 37}, true, LobbyZone::Options},   {{157, 73}, true, LobbyZone::Options},
      {{158, 37}, true, LobbyZone::None},     {{88, 17}, true, LobbyZone::None},
      {{88, 74}, true, LobbyZone::None},      {{170, 37}, true, LobbyZone::None},
      {{245, 37}, true, LobbyZone::Scores},   {{245, 37}, false, LobbyZone::None},
      {{175, 37}, true, LobbyZone::None},     {{314, 18}, true, LobbyZone::Scores},
      {{315, 37}, true, LobbyZone::None},     {{240, 160}, true, LobbyZone::None},
  };
  for (const auto& c : cases) EXPECT_EQ(lobbyZoneAt(c.p, c.gameCenter), c.zone) << c.p.x << "," << c.p.y;
}

TEST_F(ScreensTest, LogosRunOnEngineTimeAndIgnoreTouches) {
  host.runScene(makeScene(ScreenId::Logo));
  auto* logo = running<LogoScene1>(host);
  ASSERT_TRUE(logo);
  std::vector<engine::Sprite*> shown{logo->logoSprite.get()};
  // The later logos are asked for from the start, so that they are decoded before they show.
  auto secondLogo = engine::TextureCache::shared().textureForKey("pellam_Logo.png");
  EXPECT_TRUE(secondLogo && engine::TextureCache::shared().textureForKey("varnet_logo.png"));
  // Each logo: 2.0 s on show, then 0.5 s fading; the next comes at 2.5 s.
  const double checks[] = {2.4, 2.6, 4.9, 5.1, 7.4};
  const size_t expectedLogos[] = {1, 2, 2, 3, 3};
  double t = 0;
  for (size_t i = 0; i < 5; ++i) {
    host.tap(Point(240, 160));
    host.stepSeconds(checks[i] - t);
    t = checks[i];
    ASSERT_EQ(running<LogoScene1>(host), logo) << t;
    // shown gains an entry each time the scene's sprite changes, so its size counts logos seen so
    // far.
    if (shown.back() != logo->logoSprite.get()) shown.push_back(logo->logoSprite.get());
    EXPECT_EQ(shown.size(), expectedLogos[i]) << t;
    if (shown.size() == 2) {
      EXPECT_EQ(logo->logoSprite->texture(), secondLogo) << t;
    }
  }
  // While the engine is paused the logos wait.
  host.director().pause();
  host.stepSeconds(1.0);
  EXPECT_TRUE(running<LogoScene1>(host));
  host.director().resume();
  host.stepSeconds(0.2);
  EXPECT_TRUE(running<IntroScene>(host));
}

// What the intro does for each state of the play counter file.
TEST_F(ScreensTest, FirstRunByPlayCounterFile) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    bool firstRun;
  } cases[] = {
      {"missing", std::nullopt, true},
      {"broken", std::string("<plist><dict><key>EXE"), true},
      {"empty", std::string(R"(<?xml version="1.0"?><plist version="1.0"><dict/></plist>)"), true},
      {"first entry", std::string(R"(<plist version="1.0"><dict><key>EXE</key><string>EXE</string></dict></plist>)"),
       false},
      {"after a song", std::string(R"(<plist version="1.0"><dict><key>ReviewNum</key><string>1</string></dict></plist>)"),
       false},
  };
  // A missing, unreadable or empty counter file means a first run; a file with EXE or ReviewNum
  // does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data.documents() / kPlayCounterFile);
    if (c.file) writeCounter(*c.file);
    auto intro = IntroScene::create();
    host.runScene(engine::sceneWith(intro));
    host.step();
    // After one frame agreementFlag already holds for a known player, so the agreement page is
    // skipped.
    EXPECT_EQ(intro->agreementFlag, !c.firstRun);
    if (c.firstRun) {
      // Only the agree zone counts on the agreement page.
      for (Point p : {Point(381, 30), Point(400, 58), Point(240, 160)}) {
        host.tap(p);
        EXPECT_FALSE(intro->agreementFlag);
      }
      host.tap(Point(400, 30));
      EXPECT_TRUE(intro->agreementFlag);
      EXPECT_FALSE(intro->mainLoby);
    }
    host.tap(Point(240, 160));
    host.tap(Point(100, 100));  // a second touch during the fade changes nothing
    // 1.2 s covers the fade out of the intro.
    host.stepSeconds(1.2);
    if (c.firstRun) {
      EXPECT_EQ(runningName(host), "TutorialScene");
      // Agreeing on a first run leaves the counter file with just the EXE entry.
      EXPECT_EQ(readDocumentDictionary(kPlayCounterFile), (foundation::Dictionary{{"EXE", "EXE"}}));
    } else {
      EXPECT_TRUE(running<LobyScene>(host));
      if (c.file) {
        // A counter file that already said the player had played is left byte for byte as it was.
        EXPECT_EQ(foundation::files::read(data.documents() / kPlayCounterFile), *c.file);
      }
    }
  }
}

TEST_F(ScreensTest, IntroMusicRunsOnIntoTheLobby) {
  writeCounter(R"(<plist version="1.0"><dict><key>EXE</key><string>EXE</string></dict></plist>)");
  host.runScene(engine::sceneWith(IntroScene::create()));
  host.step();
  auto& sound = audio::AudioEngine::shared();
  // The lobby's music starts in the intro and is expected to keep playing across the change of
  // screen.
  EXPECT_EQ(sound.currentBackgroundMusic(), "lobby-bg.mp3");
  host.tap(Point(10, 10));
  host.stepSeconds(1.2);
  ASSERT_TRUE(running<LobyScene>(host));
  EXPECT_TRUE(sound.isBackgroundMusicPlaying());
}

TEST_F(ScreensTest, LobbyIsTheHostWhileItLives) {
  {
    auto lobby = LobyScene::create();
    // snsHost follows the lobby made most recently.
    EXPECT_EQ(snsHost, lobby.get());
    ASSERT_TRUE(lobby->noticeButton);
    EXPECT_FALSE(lobby->noticeButton->visible());
    // A notice callback with code 0 shows the notice button; noticeBtnHide and doNotice then hide
    // and show it.
    NoticeCallback(0);
    EXPECT_TRUE(lobby->noticeButton->visible());
    lobby->noticeBtnHide();
    EXPECT_FALSE(lobby->noticeButton->visible());
    lobby->doNotice();
    EXPECT_TRUE(lobby->noticeButton->visible());

    auto newer = LobyScene::create();
    EXPECT_EQ(snsHost, newer.get());
    // Destroying an older lobby must not clear the host that a newer lobby holds.
    lobby.reset();  // an older lobby leaves the newer one as host
    EXPECT_EQ(snsHost, newer.get());
  }
  // Once both lobbies are gone the host is null, and the callback that follows finds none.
  EXPECT_EQ(snsHost, nullptr);
  NoticeCallback(2);  // no host: nothing happens
}

TEST_F(ScreensTest, LobbyBottomBarAndModes) {
  const struct {
    bool gameCenter;
    Point touch;
    const char* next;  // nullptr: the lobby stays
    // classic is the song select mode the touch should leave in classicSelectFlag.
    bool classic;
  } cases[] = {
      {false, {88, 37}, "OptionScene", true},   {false, {245, 37}, nullptr, true},
      {true, {245, 37}, "ScoreScene", true},    {true, {170, 37}, nullptr, true},
      {false, {95, 258}, "SelectScene", true},  {false, {388, 258}, "SelectScene", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.touch.x) + "," + std::to_string(c.touch.y));
    app.currentVersion = c.gameCenter;
    // The flag starts opposite to the expected mode, so the check shows the touch set it: (95,258)
    // picks classic, (388,258) the other select.
    app.classicSelectFlag = !c.classic;
    host.runScene(makeScene(ScreenId::Lobby));
    host.step();
    ASSERT_TRUE(running<LobyScene>(host));
    host.tap(c.touch);
    host.stepSeconds(1.2);
    if (!c.next) {
      EXPECT_TRUE(running<LobyScene>(host));
      continue;
    }
    EXPECT_EQ(runningName(host), c.next);
    if (std::string(c.next) == "SelectScene") {
      EXPECT_EQ(app.classicSelectFlag, c.classic);  // (song select plays its own sample)
    } else {
      // Options and Scores stop the lobby music on the way out.
      EXPECT_FALSE(audio::AudioEngine::shared().isBackgroundMusicPlaying());
    }
  }
}

// The service icon: initialise, register the game's callback for the four account types, create
// the main module and show it.
class FakeMain : public lumo::LumoMainModule {
 public:
  explicit FakeMain(std::vector<std::string>* log) : log_(log) {}
  // hasMainView turns true only once initializeView has run.
  bool hasMainView() const override { return built_; }
  bool initializeView() override { return built_ = true; }
  // Tab changes and shows go into the shared log, so a test reads the exact order of calls.
  void changeTab(int32_t tab) override { log_->push_back("tab " + std::to_string(tab)); }
  void show() override {
    shown_ = true;
    log_->push_back("show");
  }
  void close() override { shown_ = false; }
  bool hidden() const override { return !shown_; }

 private:
  std::vector<std::string>* log_;
  bool built_ = false, shown_ = false;
};

TEST_F(ScreensTest, ServiceIconCallOrder) {
  std::vector<std::string> calls;
  // The maker records the option it got and whether the UnifiedId callback was already LumoProc
  // when the main module was created.
  lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [&calls](lumo::LumoManager& manager, int32_t option) {
    // By now the game's callback waits for the account module.
    calls.push_back(std::string("create ") + std::to_string(option) + " after register " +
                    (manager.pendingCallback(lumo::LumoModuleKind::UnifiedId) == LumoProc ? "yes" : "no"));
    return std::make_shared<FakeMain>(&calls);
  });
  auto lobby = LobyScene::create();
  lobby->doLumo();
  // The first press registers, creates with option 1, picks tab 1, then shows.
  EXPECT_EQ(calls, (std::vector<std::string>{"create 1 after register yes", "tab 1", "show"}));
  auto manager = lumo::LumoManager::shared();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->gameCode(), 1024);
  EXPECT_EQ(manager->orientation(), 1);
  EXPECT_EQ(manager->main()->callback(), LumoProc);
  EXPECT_EQ(LumoIsMainShown(manager->main()), 1);

  // Again: the same module shows again.
  calls.clear();
  lobby->doLumo();
  // The second press creates nothing: the kept module only changes tab and shows.
  EXPECT_EQ(calls, (std::vector<std::string>{"tab 1", "show"}));
}

TEST_F(ScreensTest, ServiceIconStopsWhenTheServiceCannotStart) {
  bool made = false;
  lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [&made](lumo::LumoManager&, int32_t) {
    made = true;
    return std::make_shared<FakeMain>(nullptr);
  });
  // With creation refused, no manager exists, so the maker never runs and no shared manager is
  // left.
  lumo::LumoManager::refuseCreationForTests(true);
  auto lobby = LobyScene::create();
  lobby->doLumo();
  // Turned back off before the checks, so a failed check cannot leave later tests refusing.
  lumo::LumoManager::refuseCreationForTests(false);
  EXPECT_FALSE(made);
  EXPECT_FALSE(lumo::LumoManager::shared());
}

TEST_F(ScreensTest, ServiceIconOpensTheMainWindow) {
  auto lobby = LobyScene::create();
  lobby->doLumo();
  auto manager = lumo::LumoManager::shared();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->pendingCallback(lumo::LumoModuleKind::UnifiedId), LumoProc);
  // The C-style calls LumoGetMain and LumoIsMainShown reach the same module the manager keeps.
  void* main = LumoGetMain();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(LumoIsMainShown(main), 1);
  // A second press finds the module and shows it again.
  lobby->doLumo();
  EXPECT_EQ(LumoGetMain(), main);
  EXPECT_EQ(LumoIsMainShown(main), 1);
}

}  // namespace

// The like button logs in first. When that login fails (here its page cannot be fetched), the
// failure is logged and the like is dropped; the lobby shows nothing.
TEST_F(ScreensTest, LikeWhoseLoginFailsIsDroppedWithoutAnAlert) {
  testing_support::LoopbackFacebook facebook;
  testing_support::ScriptedReply refused;
  // Closing the connection without a reply makes the login page fetch fail.
  refused.closeWithoutReply = true;
  facebook.pages.route("/connect/login.php", refused);
  testing_support::mergeSettings({{"FacebookAppKey", "123456789012345"},
                                  {"FacebookAppSecret", "0123456789abcdef0123456789abcdef"},
                                  {"TwitterConsumerKey", "TwitterConsumerKey20"},
                                  {"TwitterConsumerSecret", "TwitterConsumerSecretTwitterConsumerSec40"},
                                  {"LikePictureURL", "https://127.0.0.1/like.png"}});
  // The social settings are pointed at the loopback server, so no request leaves the machine.
  facebook.pointSettingsHere();
  foundation::log::Capture log;
  host.runScene(makeScene(ScreenId::Lobby));
  host.step();
  ASSERT_TRUE(running<LobyScene>(host));

  host.tap(Point(240, 300));  // the like button, in the middle of the lobby near its top
  // The pending action is set inside the tap, before any network work.
  EXPECT_EQ(snsPendingAction, kSnsActionLikeFanPage);
  // The run loop turns for up to 10 s until the failed login clears the pending action.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([] { return snsPendingAction == kSnsActionNone; }, 10));
  // The failure shows in the log as a callback code of -1.
  EXPECT_TRUE(log.contains("snsCallback:-1, "));
  EXPECT_GE(facebook.pages.requestCount(), 1u);
  // Half a second more gives a late alert time to show before the window is checked.
  foundation::RunLoop::main().runFor(0.5);
  EXPECT_FALSE(ui::Window::shared().hasModalView());
  host.runScene(nullptr);
  // Reloading undoes the merged settings for later tests.
  foundation::Settings::reload();
}
