/*
 * Unit tests for the game's module callbacks. LumoProc turns account and backup reports into saved
 * settings, restored files and confirmations; the social-network, notice, download-check, video
 * and mail callbacks log their events and move the shared pending SNS action. On the account side
 * the manager's module makers build a plain callback module and FakeBackup, so LumoProc runs
 * without any service. On the SNS side the global snsHost is swapped for a recording host. Results
 * are read back through OV_utilAttributeGet and from captured log lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/DocumentsSandbox.h"
#include "game/modules/ModuleCallbacks.h"
#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"

namespace game {
namespace {

std::string attribute(const char* key) {
  char buf[300];
  return OV_utilAttributeGet(key, buf, sizeof buf, nullptr) == 0 ? std::string(buf) : std::string("<none>");
}

// data() hands LumoProc the sealed bytes to restore, and clearData empties them. Each confirmation
// appends "kind uid id;" to confirmed, so a test compares the whole sequence of confirmations as
// one string.
class FakeBackup : public lumo::LumoGameDataModule {
 public:
  std::vector<std::optional<lumo::LumoBackupEntry>> uploads() const override { return {}; }
  std::optional<std::string> data() const override { return bytes; }
  void clearData() override { bytes.reset(); }
  int32_t backupComplete_dataId_param(const std::string& uid, const std::string& id, void*) override {
    confirmed += "backup " + uid + " " + id + ";";
    return 0;
  }
  int32_t restoreComplete_dataId_param(const std::string& uid, const std::string& id, void*) override {
    confirmed += "restore " + uid + " " + id + ";";
    return 0;
  }
  std::optional<std::string> bytes;
  std::string confirmed;
};

class LumoProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    ASSERT_EQ(LumoInitialize(1024, 1), 0);
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::UnifiedId, [](lumo::LumoManager&, int32_t) {
      return std::make_shared<lumo::LumoCallbackImpl>(10, 0x1000);
    });
    // Keeps a raw pointer to the module the manager owns. It stays valid until reset() drops the
    // shared manager.
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::GameDataManager, [this](lumo::LumoManager&, int32_t) {
      auto m = std::make_shared<FakeBackup>();
      backup = m.get();
      return m;
    });
    auto manager = lumo::LumoManager::shared();
    ASSERT_TRUE(manager->initializeUnifiedId());
    ASSERT_TRUE(manager->initializeGameDataManager());
    account = manager->unifiedId();
  }
  void TearDown() override { reset(); }
  // Static and run both before and after each test, so makers, manager or store left over from an
  // earlier test never reach SetUp's modules.
  static void reset() {
    lumo::LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    for (int k = 0; k < lumo::kLumoModuleKinds; ++k)
      lumo::LumoManager::setModuleMaker(static_cast<lumo::LumoModuleKind>(k), nullptr);
  }
  // Marks the manager's own user as logged in with fixed ids and the key "abcdef", the values a
  // successful login report copies into the settings.
  void logIn() {
    lumo::LumoUserMe& me = *lumo::LumoManager::shared()->me();
    me.setLogin(true);
    me.setUniqueId(std::string("1234567890123"));
    me.setDeviceId(std::string("42"));
    me.setSessionKey(std::string("abcdef"));
  }
  TempDocuments docs_;
  void* account = nullptr;
  FakeBackup* backup = nullptr;
};

TEST_F(LumoProcTest, LoginSavesTheAccountValues) {
  logIn();
  LumoProc(account, 0x1005, 0, nullptr);
  EXPECT_EQ(attribute("uniqueUserId"), "1234567890123");
  EXPECT_EQ(attribute("uniqueDeviceId"), "42");
  EXPECT_EQ(attribute("sessionKey"), "abcdef");
}

TEST_F(LumoProcTest, FailedLoginStoresNothingAndLogoutStillRemovesTheKey) {
  OV_utilAttributeSet("uniqueUserId", "7");
  OV_utilAttributeSet("sessionKey", "old");
  // A nonzero code (-24) leaves the old key in place. Logout (0x1007) then removes the key
  // whatever was stored, but keeps the user id.
  LumoProc(account, 0x1005, -24, nullptr);
  EXPECT_EQ(attribute("sessionKey"), "old");
  LumoProc(account, 0x1007, 0, nullptr);
  EXPECT_EQ(attribute("sessionKey"), "<none>");
  EXPECT_EQ(attribute("uniqueUserId"), "7");
}

TEST_F(LumoProcTest, RefreshWhileNobodyIsLoggedInStoresTheEmptyKey) {
  LumoProc(account, 0x1008, 0, nullptr);
  EXPECT_EQ(attribute("sessionKey"), "");
}

TEST_F(LumoProcTest, LogLinesByCommand) {
  const struct {
    int32_t command;
    const char* fragment;
  } cases[] = {
      {0x2005, "unknown lumo command: 8197, 0x"}, {1, "error command: 0x"},       {0, "unknown command: 0x"},
      {0x1002, "unknown lumo command: 4098"},     {0x1009, "unknown lumo command: 4105"},
      {0x1000, "check already register: 0x"},     {0x1001, "register: 0x"},
      {0x1006, "login with sesison key: 0x"},     {0x4000, "register push notification token: 0x"},
      {-5, "unknown lumo command: -5"},
  };
  // Every command logs its own line together with "error: 3" and "LumoProc". Unknown commands
  // print in decimal: 0x2005 is 8197, 0x1002 is 4098 and 0x1009 is 4105.
  for (const auto& c : cases) {
    foundation::log::Capture capture;
    LumoProc(account, c.command, 3, nullptr);
    EXPECT_TRUE(capture.contains(c.fragment)) << c.command;
    EXPECT_TRUE(capture.contains("error: 3")) << c.command;
    EXPECT_TRUE(capture.contains("LumoProc")) << c.command;
  }
}

TEST_F(LumoProcTest, SessionKeyNeverReachesTheLog) {
  logIn();
  foundation::log::Capture capture;
  LumoProc(account, 0x1005, 0, nullptr);
  LumoProc(account, 0x1008, 0, nullptr);
  // Neither the login report nor the refresh report prints the key, although both store it.
  EXPECT_FALSE(capture.contains("abcdef"));
}

TEST_F(LumoProcTest, RestoreWritesThePlainDataAndConfirms) {
  OV_utilAttributeSet("uniqueUserId", "99");
  const std::string pass = device::DeviceProfile::current().identifier();
  // Sealed under the device identifier, the same passphrase that LumoProc opens restores with.
  auto sealed = utilities::AESEncryptWithPassphrase("restored bytes", pass);
  ASSERT_TRUE(sealed);
  backup->bytes = *sealed;
  // A longer earlier file is replaced whole.
  foundation::files::writeAtomically(docs_.path(kRestoredGameDataFile), std::string(100, 'x'));
  // The restore report writes the 14 plain bytes over the 100-byte file and confirms with the
  // stored uid "99" and the data id "data1000". It then clears the module's bytes, so the same
  // data cannot be restored twice.
  LumoProc(backup, 0x5003, 0, nullptr);
  EXPECT_EQ(foundation::files::read(docs_.path(kRestoredGameDataFile)), "restored bytes");
  EXPECT_EQ(backup->confirmed, "restore 99 data1000;");
  EXPECT_FALSE(backup->bytes);
}

TEST_F(LumoProcTest, RestoreWithoutDataConfirmsNothing) {
  foundation::log::Capture capture;
  // With no bytes held, the restore only logs the missing data and sends no confirmation.
  LumoProc(backup, 0x5003, 0, nullptr);
  EXPECT_TRUE(capture.contains("game data does not exist."));
  EXPECT_EQ(backup->confirmed, "");
}

TEST_F(LumoProcTest, BackupConfirmationNeedsNoErrorAndAStoredUser) {
  // Confirming a backup needs code 0 and a stored user id other than "-1". With code -1, with no
  // stored uid (only a "uid: " line is logged) and with "-1", nothing is confirmed; with "5", the
  // backup is confirmed.
  LumoProc(backup, 0x5001, -1, nullptr);
  EXPECT_EQ(backup->confirmed, "");
  {
    foundation::log::Capture capture;
    LumoProc(backup, 0x5001, 0, nullptr);
    EXPECT_TRUE(capture.contains("uid: "));
    EXPECT_EQ(backup->confirmed, "");
  }
  OV_utilAttributeSet("uniqueUserId", "-1");
  LumoProc(backup, 0x5001, 0, nullptr);
  EXPECT_EQ(backup->confirmed, "");
  OV_utilAttributeSet("uniqueUserId", "5");
  LumoProc(backup, 0x5001, 0, nullptr);
  EXPECT_EQ(backup->confirmed, "backup 5 data1000;");
}

// Counts notice-button shows and joins the alerts as "title|message;" in the order they arrive.
struct RecordingHost : SnsHost {
  void noticeBtnShow() override { ++shows; }
  void alertPopup_char_message(const char* title, const char* message) override {
    alerts += std::string(title) + "|" + message + ";";
  }
  int shows = 0;
  std::string alerts;
};

class SnsCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SNS callbacks reach the game through the global snsHost. TearDown clears it, so no later
    // test calls into this fixture's destroyed host.
    snsHost = &host;
    snsPendingAction = 0;
  }
  void TearDown() override { snsHost = nullptr; }
  RecordingHost host;
};

TEST_F(SnsCallbackTest, PendingActionByEvent) {
  const struct {
    int32_t event;
    int32_t after;  // pending action after the event, starting from 14
  } cases[] = {{0, 1},  {-3, 1},  {-1, 1}, {1, 1},  {2, 1},   {6, 1},   {9, 1},  {10, 1}, {15, 1},
               {16, 1}, {3, 14},  {4, 14}, {7, 14}, {8, 14},  {11, 14}, {12, 14}, {13, 14}, {14, 14},
               {17, 14}, {-4, 14}, {5, 1}};  // a Twitter login with the like pending only refreshes
  // The pending action is set back to 14 before each event, so each row's result does not depend
  // on the rows before it. Events listed with 1 reset the action; those with 14 leave it alone.
  for (const auto& c : cases) {
    snsPendingAction = 14;
    snsCallback(c.event, 0, "");
    EXPECT_EQ(snsPendingAction, c.after) << c.event;
  }
}

TEST_F(SnsCallbackTest, LoginRunsTheLikeWithTheSharedOrientation) {
  snsOrientation = 2;
  SetSnsState(14);
  foundation::log::Capture capture;
  // The login event runs the pending like with the orientation copied from snsOrientation into
  // snsProperty, and then resets the pending action to 1.
  snsCallback(0, 0, nullptr);
  EXPECT_EQ(snsProperty.orientation, 2);
  EXPECT_TRUE(capture.contains("like fan page"));
  EXPECT_EQ(snsPendingAction, 1);
}

TEST_F(SnsCallbackTest, LikeResultsGoToTheHost) {
  snsCallback(15, 0, "");
  snsCallback(16, 0, "");
  EXPECT_EQ(host.alerts, "Like|Wow! you like this. Enjoy.;Like|You already like this. Enjoy.;");
  snsHost = nullptr;
  // With no host set, a like result is dropped and the earlier alerts stay as they were.
  snsCallback(15, 0, "");  // no host: nothing
  EXPECT_EQ(host.alerts, "Like|Wow! you like this. Enjoy.;Like|You already like this. Enjoy.;");
}

TEST_F(SnsCallbackTest, NoticeReadyAndReloadShowTheButton) {
  // Of the seven notice codes, exactly two make the host show the notice button.
  for (int32_t e : {0, 1, 2, -1, -4, -5, 3}) NoticeCallback(e);
  EXPECT_EQ(host.shows, 2);
}

TEST_F(SnsCallbackTest, EveryResetIsLogged) {
  snsPendingAction = 3;
  foundation::log::Capture capture;
  snsCallback(9, 0, nullptr);  // a report without a text prints an empty one
  EXPECT_TRUE(capture.contains("snsCallback:9, 0, "));
  EXPECT_TRUE(capture.contains("SNS State:1"));
  EXPECT_EQ(snsPendingAction, 1);
}

TEST_F(SnsCallbackTest, DialogsAndLikesLogTheirEvent) {
  const struct {
    int32_t event;
    const char* line;
  } cases[] = {{11, "dialog appear"},
               {13, "dialog appear"},
               {12, "dialog disappear"},
               {14, "dialog disappear"},
               {15, "POST_SNS_FACEBOOK_SUCCESS_LIKE"},
               {16, "POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE"}};
  for (const auto& c : cases) {
    foundation::log::Capture capture;
    snsCallback(c.event, 0, "");
    EXPECT_TRUE(capture.contains(c.line)) << c.event;
  }
}

TEST_F(SnsCallbackTest, SampleFeedAndTweetFillTheirFields) {
  foundation::Settings::overrideForTests({{"SampleRedirectLink", "https://127.0.0.1/r"},
                                          {"SamplePictureURL", "https://127.0.0.1/p.png"},
                                          {"SampleFeedPhrase", "말"},
                                          {"SampleFeedDescription", std::string(600, 'd')},
                                          {"SampleActionLinkText", "Get it"}});
  snsProperty = _SnsProperty{};
  // The settings are reread right after both setters, so the values checked below are the copies
  // already made into snsProperty's fixed-size fields.
  SetSampleFeed();
  SetSampleTweet();
  foundation::Settings::reload();
  EXPECT_STREQ(snsProperty.fbName, "is a good boy. 말");
  // The caption, the info text and the message are fixed; only the name, the action text, the
  // image source and the links come from the settings.
  EXPECT_STREQ(snsProperty.fbCaption, "a");
  EXPECT_STREQ(snsProperty.fbInfoText, "Orvane SNS Test");
  EXPECT_STREQ(snsProperty.fbActionlinksText, "Get it");
  EXPECT_STREQ(snsProperty.fbImageSrc, "https://127.0.0.1/p.png");
  for (const char* link : {snsProperty.fbLink, snsProperty.fbImageLink, snsProperty.fbInfoLink,
                           snsProperty.fbActionlinksUrl})
    EXPECT_STREQ(link, "https://127.0.0.1/r");
  // A setting longer than its field is cut so that the field keeps its zero.
  EXPECT_EQ(std::strlen(snsProperty.fbDescription), sizeof snsProperty.fbDescription - 1);
  EXPECT_STREQ(snsProperty.snsMessage, "트위터 Test");
  EXPECT_EQ(snsProperty.snsTag[0], '\0');
}

// Each callback's lines stand alone in the log, without the modules' source prefix; the codes a
// callback does not list write nothing.
TEST_F(SnsCallbackTest, EveryCallbackWritesItsRowsWhole) {
  const struct {
    const char* what;
    void (*call)();
    std::vector<std::string> lines;
  } cases[] = {
      {"failed login", [] { snsCallback(-1, 7, nullptr); }, {"snsCallback:-1, 7, ", "SNS State:1"}},
      {"outside the events", [] { snsCallback(17, 0, "late"); }, {"snsCallback:17, 0, late"}},
      {"dialog", [] { snsCallback(13, 0, ""); }, {"snsCallback:13, 0, ", "dialog appear"}},
      {"pending action", [] { SetSnsState(20); }, {"SNS State:20"}},
      {"notice reload", [] { NoticeCallback(2); }, {"POST_NOTICE_SUCCESS_RELOAD"}},
      {"notice click", [] { NoticeCallback(1); }, {"Reward user for banner click"}},
      {"notice error", [] { NoticeCallback(-2); }, {"Error is handled by the module"}},
      {"notice without banner", [] { NoticeCallback(-5); }, {}},
      {"report refused", [] { DownloadCheckCallback(-1); }, {"DownloadCheckCallback:-1"}},
      {"report, other code", [] { DownloadCheckCallback(0); }, {}},
      {"video finished", [] { CpcvCallback(0, "Gold"); }, {"FLURRY_CPCV_VIDEO_DID_FINISH: identifier = Gold"}},
      {"video cut short, no identifier", [] { CpcvCallback(-1, nullptr); },
       {"FLURRY_CPCV_VIDEO_DID_NOT_FINISH: identifier = "}},
      {"video closing", [] { CpcvCallback(5, "Gold"); }, {"FLURRY_CPCV_TAKEOVER_WILL_CLOSE"}},
      {"video 2", [] { CpcvCallback(2, "Gold"); }, {}},
      {"video 3", [] { CpcvCallback(3, "Gold"); }, {}},
      {"mail back office", [] { MailSmsCallback(-6); }, {"BackOffice Error"}},
      {"mail 0", [] { MailSmsCallback(0); }, {"Undefined callback"}},
  };
  // Each row's lines must match the captured lines exactly, no more and no fewer, so an empty list
  // means the code logs nothing at all.
  for (const auto& c : cases) {
    foundation::log::Capture capture;
    c.call();
    EXPECT_EQ(capture.lines(), c.lines) << c.what;
  }
}

TEST(MailSmsCallback, UnknownCodesSaySo) {
  foundation::log::Capture capture;
  // Between them, the two codes produce both the draft line and the undefined-callback line.
  MailSmsCallback(-11);
  MailSmsCallback(4);
  EXPECT_TRUE(capture.contains("Mail draft saved"));
  EXPECT_TRUE(capture.contains("Undefined callback"));
}

}  // namespace
}  // namespace game
