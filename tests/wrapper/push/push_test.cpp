/*
 * Tests the push wrapper's plain functions against a loopback server. Each test calls an
 * OV_hlpPush function or a TokenSenderDelegate directly, then runs the main run loop until every
 * URL connection has ended. It then checks the requests the server recorded and the log lines it
 * captured. The fixture writes a bundle identifier and a device id into a temporary data
 * directory, points BackOfficeURL at the server and sets the machine string through an environment
 * variable, so every request body is predictable. TearDown drains any connection a test left
 * running and fails that test if one remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/application.h"
#include "platform/device/remote_notifications.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "wrapper/push/OV_push.h"
#include "wrapper/push/TokenSenderDelegate.h"

using foundation::Dictionary;
using foundation::RunLoop;
using foundation::URLConnection;
using testing_support::LoopbackServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedReply;
using testing_support::TempDataDir;
using namespace push;

namespace {

// The fixture writes this id to the data directory, and it appears unchanged as the udid field of
// every request body.
constexpr const char* kUdid = "00112233445566778899aabbccddeeff00112233";
// A 64-character token; with the other fields it gives the 177-byte registration body checked
// below.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Each test gets a temporary data directory with a bundle, a machine override, a loopback server
// and a log capture.
class PushTest : public ::testing::Test {
 protected:
  // Info.plist supplies the appid and device_id supplies the udid. The server's default empty
  // reply is what the sender logs as success.
  void SetUp() override {
    dir_.writeBundle("Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>org.example.pushtest</string></dict></plist>\n");
    dir_.write("device_id", std::string(kUdid) + "\n");
    useSettings(true);
    server_.setDefault(ScriptedReply::text(""));
  }
  // Waits up to 20 seconds for connections to end and then asserts that none remain, so an
  // unsettled request counts against the test that started it. Resetting the clocks undoes any
  // manual clock the test installed.
  void TearDown() override {
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 20);
    EXPECT_EQ(URLConnection::activeCount(), 0u);
    foundation::Clocks::reset();
  }
  // Both keys are passed together on every call. The launch-options tests use
  // LocalNotificationsAvailable (1 or 0) to turn handling of local notifications on and off.
  void useSettings(bool localNotifications) {
    foundation::Settings::overrideForTests(
        {{"BackOfficeURL", server_.url("")}, {"LocalNotificationsAvailable", localNotifications ? 1 : 0}});
  }
  // Runs the loop until every sender has finished or failed.
  bool settle(double seconds = 20) {
    return RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, seconds);
  }
  // A plain substring search over every captured line, in capture order. The tests count the
  // matches to prove that a message was logged exactly once.
  std::vector<std::string> logLinesWith(const std::string& fragment) const {
    std::vector<std::string> out;
    for (const auto& l : log_.lines())
      if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
  }

  TempDataDir dir_{/*withBundle=*/true};
  // The table maps "iPhone3,1" to "iPhone 4", which is the device field the registration body must
  // carry.
  ScopedEnv machine_{"GRULKBAND_MACHINE", "iPhone3,1"};
  LoopbackServer server_;
  foundation::log::Capture log_;
};

// The header names are compared as an ordered list, so both their order and the absence of extra
// headers are checked.
TEST_F(PushTest, RegistrationSendsExactlyTheFormsBytes) {
  OV_hlpPushRegisterToken(kToken);
  ASSERT_TRUE(settle());
  auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/common/apns/register.php");
  std::vector<std::string> names;
  for (const auto& h : seen[0].headers) names.push_back(h.first);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Ovn_DATA_VERIFY", "Content-Type", "Content-Length"}));
  const std::string body = std::string(R"({"appid":"org.example.pushtest","udid":")") + kUdid +
                           R"(","device":"iPhone 4","token":")" + kToken + R"("})";
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].header("Ovn_DATA_VERIFY"), "294ba458b8cc89950fed2aed3e884872b330372c");
  EXPECT_EQ(seen[0].header("Content-Type"), "text/xml");
  // 177 is the body's byte count: 20 for the appid, 40 for the udid, 8 for the device, 64 for the
  // token, and 45 for the keys and JSON punctuation.
  EXPECT_EQ(seen[0].header("Content-Length"), "177");
  // An empty reply counts as success and must be logged exactly once.
  EXPECT_EQ(logLinesWith("TokenSender: success").size(), 1u);
}

// A negative id is sent as its decimal text in quotes ("-3"). The local confirmation carries only
// appid and udid.
TEST_F(PushTest, ConfirmationsUseTheirPathsAndTemplates) {
  struct Case {
    void (*send)();
    const char* path;
    std::string body;
  };
  const std::string head = std::string(R"({"appid":"org.example.pushtest","udid":")") + kUdid + "\"";
  const Case cases[] = {
      {[] { OV_hlpPushSendConfirm(17); }, "/common/apns/confirm.ovn", head + R"(,"id":"17"})"},
      {[] { OV_hlpPushSendConfirm(-3); }, "/common/apns/confirm.ovn", head + R"(,"id":"-3"})"},
      {[] { OV_hlpPushSendLocalConfirm(); }, "/common/apns/localconfirm.ovn", head + "}"},
  };
  for (const auto& c : cases) {
    // The server keeps every request of the test, so each case compares against the count taken
    // before its own call.
    const size_t before = server_.requestCount();
    c.send();
    ASSERT_TRUE(settle());
    auto seen = server_.requests();
    ASSERT_EQ(seen.size(), before + 1) << c.path;
    EXPECT_EQ(seen.back().target, c.path);
    EXPECT_EQ(seen.back().body, c.body);
    // Content-Length must follow each body's actual size, not a fixed value.
    EXPECT_EQ(seen.back().header("Content-Length"), std::to_string(c.body.size()));
  }
}

// An empty body is success whatever the status, even 500. Any other body is logged as the server's
// response, with chunks joined in order ("not " + "now" + "!" gives "not now!"). A connection
// closed after 80 of 100 bytes fails with -1005.
TEST_F(PushTest, RepliesAndFailuresReachTheLogOnce) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::string line;
  };
  ScriptedReply chunked;
  chunked.chunks = {"not ", "now", "!"};
  chunked.chunkDelay = 0.02;
  ScriptedReply cut = ScriptedReply::text(std::string(100, 'a'));
  cut.closeAfter = 80;
  const Case cases[] = {
      {"empty", ScriptedReply::text(""), "TokenSender: success"},
      {"error status, empty", ScriptedReply::text("", 500), "TokenSender: success"},
      {"text", ScriptedReply::text("busy"), "TokenSender response from server: busy"},
      {"chunks", chunked, "TokenSender response from server: not now!"},
      {"cut short", cut, "connection didFailWithError: [-1005] "},
  };
  for (const auto& c : cases) {
    log_.clear();
    server_.reply(c.reply);
    OV_hlpPushSendLocalConfirm();
    ASSERT_TRUE(settle()) << c.name;
    // The extra tenth of a second gives a late second report time to show up, so the count of one
    // also catches duplicates.
    RunLoop::main().runFor(0.1);
    auto lines = logLinesWith("] TokenSender");
    // Failure lines do not carry the "] TokenSender" prefix, so they are gathered separately.
    // Across both kinds, exactly one line must exist.
    for (auto& l : logLinesWith("didFailWithError")) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.name << ": " << lines[0];
  }
}

// A sender whose creator drops it stays alive while its request runs and is released afterwards. A
// 404 reply with a body still logs that body.
TEST_F(PushTest, SenderKeepsItsVerdictAndGoesWhenDone) {
  server_.reply(ScriptedReply::text("nope", 404));
  std::weak_ptr<TokenSenderDelegate> weak;
  {
    auto sender = TokenSenderDelegate::create();
    weak = sender;
    sender->send_(kToken, 0);
    // This drops the only local reference. From here on, the weak pointer shows whether anything
    // else keeps the sender alive.
    sender.reset();
  }
  ASSERT_FALSE(weak.expired());  // alive while its request runs
  ASSERT_TRUE(settle());
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(logLinesWith("TokenSender response from server: nope").size(), 1u);

  auto kept = TokenSenderDelegate::create();
  server_.reply(ScriptedReply::text("", 404));
  kept->sendConfirm(5);
  ASSERT_TRUE(settle());
  // With an empty 404 reply, the kept sender records 1 and the status 404 and is no longer
  // sending.
  EXPECT_EQ(kept->responseRet(), 1);
  EXPECT_EQ(kept->statusCode(), 404);
  EXPECT_FALSE(kept->isSending());
}

// The held reply never answers, so the failure comes from the sender's own timeout. It must fall
// between 9.9 and 10.5 seconds on the monotonic clock.
TEST_F(PushTest, UnansweredRequestFailsAfterTenSecondsOnTheManualClock) {
  auto clocks = foundation::Clocks::useManual();
  ScriptedReply held = ScriptedReply::text("late");
  held.hold = true;
  server_.reply(held);
  const double started = foundation::Clocks::monotonic().now();
  OV_hlpPushSendConfirm(1);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !logLinesWith("didFailWithError").empty(); }, 60));
  const double waited = foundation::Clocks::monotonic().now() - started;
  EXPECT_GE(waited, 9.9);
  EXPECT_LT(waited, 10.5);
  // Releasing the held reply after the timeout must add neither a second failure line nor a
  // response line for the late body.
  server_.release();
  RunLoop::main().runFor(0.5);
  auto lines = logLinesWith("didFailWithError");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("connection didFailWithError: [-1001] "), std::string::npos);
  // No line with the "] TokenSender" prefix may appear, so neither success nor the late body
  // "late" is reported after the timeout.
  EXPECT_TRUE(logLinesWith("] TokenSender").empty());
}

// A null token is refused before any request is made. Nothing reaches the server, and "no device
// token" is logged once.
TEST_F(PushTest, NullTokenSendsNothing) {
  OV_hlpPushRegisterToken(nullptr);
  RunLoop::main().runFor(0.2);
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_EQ(logLinesWith("no device token").size(), 1u);
}

// The quotes in the token are escaped as JSON string text, so the token stays one value and adds
// no field named "x".
TEST_F(PushTest, TokenIsSentAsJsonTextEvenWithQuotes) {
  OV_hlpPushRegisterToken(R"(ab","x":"1)");
  ASSERT_TRUE(settle());
  auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].body.find(R"("token":"ab\",\"x\":\"1"})"), std::string::npos) << seen[0].body;
}

// Only exact machine strings match. A trailing space, an empty string, an unknown machine or an
// overlong one all give "iOS(Unknown)".
TEST(PushDeviceName, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"iPhone1,1", "iPhone"},
      {"iPhone1,2", "iPhone 3G"},
      {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},
      {"iPod1,1", "iPod Touch"},
      {"iPod2,1", "iPod Touch 2G"},
      {"iPod3,1", "iPod Touch 3G"},
      {"iPod4,1", "iPod Touch 4G"},
      {"iPad1,1", "iPad"},
      {"iPad2,1", "iPad 2 (Wifi)"},
      {"iPad2,2", "iPad 2 (GSM)"},
      {"iPad2,3", "iPad 2 (CDMA)"},
      {"i386", "iPhone Simulator"},
      {"x86_64", "iOS(Unknown)"},
      {"iPhone3,1 ", "iOS(Unknown)"},
      {"", "iOS(Unknown)"},
      {std::string(58, 'x'), "iOS(Unknown)"},   // fits the name field: compared, not found
      {std::string(59, 'x'), "iOS(Unknown)"},   // 60 bytes with its zero: not compared
      {std::string(300, 'x'), "iOS(Unknown)"},  // beyond the 256-byte buffer
  };
  for (const auto& [machine, name] : cases) EXPECT_EQ(TokenSenderDelegate::deviceName(machine), name) << machine;
  EXPECT_EQ(OV_hlpPushGetVersion(), 0x01010001u);
}

// This inner override replaces the fixture's machine for this test only.
TEST_F(PushTest, UnknownMachineRegistersAsUnknownDevice) {
  ScopedEnv machine("GRULKBAND_MACHINE", "x86_64");
  OV_hlpPushRegisterToken(kToken);
  ASSERT_TRUE(settle());
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_NE(server_.requests()[0].body.find(R"x("device":"iOS(Unknown)")x"), std::string::npos);
}

// Launch options: what each sends (path and "id", or nothing).
TEST_F(PushTest, LaunchOptionsTable) {
  using foundation::Value;
  // remote wraps the given ovn dictionary with an aps badge. local builds a local notification
  // whose userInfo carries idType only when one is given.
  auto remote = [](Dictionary ovn) { return Value(Dictionary{{"aps", Dictionary{{"badge", 1}}}, {"ovn", ovn}}); };
  auto local = [](const char* idType) {
    device::LocalNotification n;
    n.alertBody = "come back";
    if (idType) n.userInfo["idType"] = idType;
    return Value(n.toDictionary());
  };
  const char* R = device::kLaunchOptionsRemoteNotificationKey;
  const char* L = device::kLaunchOptionsLocalNotificationKey;
  struct Case {
    const char* name;
    bool localAvailable;
    std::optional<Dictionary> options;
    std::string expect;  // "" nothing, "local", or the confirm's id
  };
  // With a remote payload, missing or non-numeric t and id read as 0, numeric strings count as
  // numbers, t 1 sends nothing, and no ovn sends nothing. A local notification sends the local
  // confirmation only for idType "ovnCB" and only when local notifications are available. When
  // both keys are present, the remote one decides, even when it sends nothing.
  const Case cases[] = {
      {"absent", true, std::nullopt, ""},
      {"empty", true, Dictionary{}, ""},
      {"t 0 id 17", true, Dictionary{{R, remote({{"t", 0}, {"id", 17}})}}, "17"},
      {"numeric strings", true, Dictionary{{R, remote({{"t", "0"}, {"id", "42"}})}}, "42"},
      {"t 1", true, Dictionary{{R, remote({{"t", 1}, {"id", 17}})}}, ""},
      {"no t", true, Dictionary{{R, remote({{"id", 9}})}}, "9"},
      {"no t, no id", true, Dictionary{{R, remote({})}}, "0"},
      {"non-numeric", true, Dictionary{{R, remote({{"t", "x"}, {"id", "y"}})}}, "0"},
      {"no ovn", true, Dictionary{{R, Value(Dictionary{{"aps", Dictionary{}}})}}, ""},
      {"local ovnCB", true, Dictionary{{L, local("ovnCB")}}, "local"},
      {"local other", true, Dictionary{{L, local("other")}}, ""},
      {"local none", true, Dictionary{{L, local(nullptr)}}, ""},
      {"both: remote wins", true, Dictionary{{R, remote({{"t", 0}, {"id", 3}})}, {L, local("ovnCB")}}, "3"},
      {"both, remote t 1", true, Dictionary{{R, remote({{"t", 1}})}, {L, local("ovnCB")}}, ""},
      {"no local platform: remote", false, Dictionary{{R, remote({{"t", 0}, {"id", 5}})}}, "5"},
      {"no local platform: local ignored", false, Dictionary{{L, local("ovnCB")}}, ""},
  };
  for (const auto& c : cases) {
    // The settings are set on every case because the last two cases turn local notifications off.
    useSettings(c.localAvailable);
    log_.clear();
    const size_t before = server_.requestCount();
    // Absent options go in as a null pointer.
    OV_hlpPushDefaultActionOnLaunch(c.options ? &*c.options : nullptr);
    ASSERT_TRUE(settle()) << c.name;
    // The short extra run lets an unexpected second request show up in the count.
    RunLoop::main().runFor(0.05);
    auto seen = server_.requests();
    if (c.expect.empty()) {
      EXPECT_EQ(seen.size(), before) << c.name;
      continue;
    }
    ASSERT_EQ(seen.size(), before + 1) << c.name;
    if (c.expect == "local") {
      EXPECT_EQ(seen.back().target, "/common/apns/localconfirm.ovn") << c.name;
    } else {
      EXPECT_EQ(seen.back().target, "/common/apns/confirm.ovn") << c.name;
      EXPECT_NE(seen.back().body.find(",\"id\":\"" + c.expect + "\"}"), std::string::npos) << c.name;
      // Each confirmation also logs its t and id exactly once.
      EXPECT_EQ(logLinesWith("t = 0, id = " + c.expect).size(), 1u) << c.name;
    }
  }
}

// With local notifications unavailable, the ovn payload is logged as JSON with "id" before "t",
// followed by its t and id, even for t 1.
TEST_F(PushTest, WithoutLocalNotificationsThePayloadIsLogged) {
  useSettings(false);
  const Dictionary options{{device::kLaunchOptionsRemoteNotificationKey,
                            foundation::Value(Dictionary{{"ovn", Dictionary{{"t", 1}, {"id", 2}}}})}};
  OV_hlpPushDefaultActionOnLaunch(&options);
  EXPECT_EQ(logLinesWith("ovn = {\"id\":2,\"t\":1}").size(), 1u);
  EXPECT_EQ(logLinesWith("t = 1, id = 2").size(), 1u);
}

}  // namespace
