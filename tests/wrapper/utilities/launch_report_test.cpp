/*
 * Drives OV_hlpDownloadCheck, a one-shot launch report, against a loopback statistics server. It
 * checks the form the report posts, the code its callback receives and the one-byte mark file it
 * leaves in Documents. The fixture pins every input the form carries: the bundle's Info.plist, the
 * region variable, the time zone, the device model and a manual wall clock. It also points the
 * StatisticsURL setting at the server. Each test queues replies, calls launch() to start the
 * report and pumps the main run loop until recordCode has seen enough codes, then inspects the
 * mark. gCodes is global, so the constructor clears it and the destructor waits for open
 * connections before undoing the overrides.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/launch_report.h"

namespace {

using foundation::RunLoop;
using testing_support::LoopbackServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedReply;
using testing_support::TempDataDir;

// Codes handed to recordCode, in the order they arrive. launch() waits on the size of this vector,
// so each test, and each round of a looping test, must clear it before starting.
std::vector<int32_t> gCodes;
void recordCode(int32_t code) { gCodes.push_back(code); }

// A minimal Info.plist for the temporary bundle. Its identifier and version reappear as appid and
// appversion in the expected form body.
constexpr const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>org.example.grulkband</string>
<key>CFBundleVersion</key><string>1.0</string>
</dict></plist>)";

// A fresh installation: its own data and bundle folders, a statistics server on 127.0.0.1, a
// pinned device, time zone and wall clock (2026-12-14 06:30:00 UTC).
class LaunchReportTest : public ::testing::Test {
 protected:
  // The region variable feeds the form's location field, which is KR in the expected bodies.
  LaunchReportTest() : dirs_(/*withBundle=*/true), region_("GRULKBAND_REGION", "KR") {
    // A POSIX zone nine hours ahead of UTC, so the form's datelocal is dategmt plus nine hours.
    // tzset() makes the C library reread TZ at once.
    tz_.emplace("TZ", "KST-9");
    tzset();
    dirs_.writeBundle("Info.plist", kInfoPlist);
    // server_ is built before the constructor body runs, so its base URL is ready. The report's
    // /app/boot/ path is resolved against this base.
    foundation::Settings::overrideForTests({{"StatisticsURL", server_.url("")}});
    // The real profile is saved so the destructor can restore it. The replacement sets only the
    // model, which becomes the handset field with its space encoded.
    savedProfile_ = device::DeviceProfile::current();
    device::DeviceProfile profile;
    profile.model = "iPod touch";
    device::DeviceProfile::setCurrent(profile);
    // The wall clock is frozen at the instant named in the class comment, so both date fields of
    // the form are fixed.
    auto wall = std::make_shared<foundation::ManualClock>(1797229800);
    foundation::Clocks::setWall(wall);
    // gCodes outlives every test, so it is emptied here for each fresh fixture.
    gCodes.clear();
  }
  ~LaunchReportTest() override {
    // Lets every open connection finish, within runUntil's limit of 20, before the clocks, profile
    // and settings go back. A late request therefore cannot read the next test's state.
    RunLoop::main().runUntil([] { return foundation::URLConnection::activeCount() == 0; }, 20);
    foundation::Clocks::reset();
    device::DeviceProfile::setCurrent(savedProfile_);
    foundation::Settings::reload();
    // Destroying the ScopedEnv restores the previous TZ, and tzset() makes the library use it
    // again.
    tz_.reset();
    tzset();
  }

  // Runs the report and waits for its callback; the result of OV_hlpDownloadCheck.
  int32_t launch(const char* gameIndex, uint32_t appType, size_t expectedCodes) {
    // The start call answers at once with its argument-check result. The report itself completes
    // later on the main run loop, which is where recordCode gets called.
    int32_t result = OV_hlpDownloadCheck(gameIndex, appType, recordCode);
    // The test fails if fewer than expectedCodes codes arrive within the limit, but the start
    // result is still returned to the caller.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return gCodes.size() >= expectedCodes; }, 20));
    return result;
  }
  // Raw bytes of the mark file, or nullopt when the file does not exist. This lets tests tell a
  // deleted mark from an empty one.
  std::optional<std::string> mark() const { return foundation::files::read(dirs_.documents() / "statisic"); }

  TempDataDir dirs_;
  ScopedEnv region_;
  std::optional<ScopedEnv> tz_;
  LoopbackServer server_;
  device::DeviceProfile savedProfile_;
};

// The version is compared as one 32-bit word, with 2 in the top byte.
TEST_F(LaunchReportTest, VersionWord) { EXPECT_EQ(OV_hlpDownloadCheckGetVersion(), 0x02000000u); }

TEST_F(LaunchReportTest, FirstLaunchPostsTheFormOnceAndMarksTheAcceptedType) {
  // A single queued reply whose whole body is "1", which the report treats as acceptance.
  server_.reply(ScriptedReply::text("1"));
  // Type 1 with index 1203. The start result is 0 and one callback is awaited.
  ASSERT_EQ(launch("1203", 1, 1), 0);
  ASSERT_EQ(server_.requestCount(), 1u);
  const auto request = server_.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/app/boot/");
  // The field order and encoding are fixed, and spaces appear as %20. The udid comes from the
  // current profile, and datelocal is nine hours after dategmt because of the pinned TZ.
  EXPECT_EQ(request.body,
            "gameindex=1203&udid=" + device::DeviceProfile::current().identifier() +
                "&appid=org.example.grulkband&apptype=1&targetmarket=APPLE_ITUNES&ostype=iPhone%20OS&osversion=4.3"
                "&appversion=1.0&handset=iPod%20touch&location=KR&datelocal=2026-12-14%2015:30:00"
                "&dategmt=2026-12-14%2006:30:00");
  // The form's type, as an HTTP client sends it by default: form-reading servers need it.
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  // An accepted reply gives the callback code 1.
  EXPECT_EQ(gCodes, std::vector<int32_t>{1});
  // Acceptance stores the accepted type as a single byte, here 0x01.
  EXPECT_EQ(mark(), std::string(1, '\x01'));
  EXPECT_EQ(OV_hlpDownloadCheckMarkExists(), 1);
  // MarkExists reports the file and MarkRead returns its single byte.
  EXPECT_EQ(OV_hlpDownloadCheckMarkRead(), 1u);
}

TEST_F(LaunchReportTest, MarkOneStopsTypeOneOnlyAndMarkZeroStopsEverything) {
  // Every request in this test is answered "1", since more than one report is sent.
  server_.setDefault(ScriptedReply::text("1"));
  ASSERT_EQ(launch("1203", 1, 1), 0);
  // Type 1 again: nothing starts.
  EXPECT_EQ(OV_hlpDownloadCheck("1203", 1, recordCode), 0);
  EXPECT_EQ(foundation::URLConnection::activeCount(), 0u);
  // Type 0 is still sent once, and its acceptance leaves mark 0.
  ASSERT_EQ(launch("1203", 0, 2), 0);
  EXPECT_EQ(server_.requestCount(), 2u);
  EXPECT_EQ(mark(), std::string(1, '\0'));
  // Mark 0 blocks both types: neither opens a connection.
  for (uint32_t type : {0u, 1u}) {
    EXPECT_EQ(OV_hlpDownloadCheck("1203", type, recordCode), 0);
    EXPECT_EQ(foundation::URLConnection::activeCount(), 0u);
  }
  // One more run-loop turn gives any stray callback a chance to arrive. The codes stay at the two
  // from the sent reports, so blocked starts call back nothing.
  RunLoop::main().runOnce();
  EXPECT_EQ(gCodes, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(LaunchReportTest, MarkFileOfAnotherLengthIsDeletedAndTheReportSent) {
  // An empty file and a two-byte file both lack the exactly one byte a mark needs.
  for (const std::string& bad : {std::string(), std::string("\x01\x01")}) {
    SCOPED_TRACE(bad.size());
    gCodes.clear();
    // The malformed mark is written before each start.
    dirs_.write("Documents/statisic", bad);
    server_.reply(ScriptedReply::text("0"));  // not accepted: the next round starts without a mark
    ASSERT_EQ(launch("1203", 1, 1), 0);
    // Any reply other than an exact "1" gives -1.
    EXPECT_EQ(gCodes, std::vector<int32_t>{-1});
    // The malformed file is deleted, and with no acceptance nothing replaces it.
    EXPECT_FALSE(mark());
  }
  // Both rounds sent their report, so a malformed mark never blocks a launch.
  EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(LaunchReportTest, UnacceptedRepliesWriteNoMark) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    int32_t code;
  };
  ScriptedReply split;
  split.chunks = {"1", "1"};  // "11": only a whole reply of "1" is an acceptance
  // Each case misses acceptance a different way. The cases are different text, an error status
  // even though the body is "1", an empty body, and a body sent in two chunks that joins to "11".
  const Case cases[] = {
      {"other text", ScriptedReply::text("OK"), -1},
      {"status 500", ScriptedReply::text("1", 500), -1},
      {"empty reply", ScriptedReply::text(""), -1},
      {"chunked 11", split, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCodes.clear();
    server_.reply(c.reply);
    ASSERT_EQ(launch("1203", 1, 1), 0);
    EXPECT_EQ(gCodes, std::vector<int32_t>{c.code});
    EXPECT_FALSE(mark());
    // MarkExists agrees that no file was left behind.
    EXPECT_EQ(OV_hlpDownloadCheckMarkExists(), 0);
  }
}

TEST_F(LaunchReportTest, UnreachableServerGivesMinusTwoAndNoMark) {
  uint16_t closedPort;
  {
    // The server is destroyed at the end of this block, so its port is closed when the report
    // runs.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  // The override points the report at the closed port.
  foundation::Settings::overrideForTests({{"StatisticsURL", "http://127.0.0.1:" + std::to_string(closedPort)}});
  ASSERT_EQ(launch("1203", 0, 1), 0);
  // A connection failure gives -2, which keeps it apart from the -1 of an unaccepted reply.
  EXPECT_EQ(gCodes, std::vector<int32_t>{-2});
  EXPECT_FALSE(mark());
}

TEST_F(LaunchReportTest, ArgumentChecksAnswerAtOnceWithoutACallback) {
  // The reply "0" makes the one report that is sent end with -1.
  server_.setDefault(ScriptedReply::text("0"));
  struct Case {
    std::optional<std::string> index;
    uint32_t type;
    int32_t result;
  };
  // A null, empty or 32-character index gives -3, and type 2 gives -4. A 31-character index is the
  // longest one accepted.
  const Case cases[] = {
      {std::nullopt, 1, -3}, {"", 1, -3}, {std::string(32, '7'), 1, -3}, {"1203", 2, -4},
      {std::string(31, '7'), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index.value_or("(none)") + " type " + std::to_string(c.type));
    // Every check answers synchronously, and only the last case starts a report.
    EXPECT_EQ(OV_hlpDownloadCheck(c.index ? c.index->c_str() : nullptr, c.type, recordCode), c.result);
  }
  // Waits for the single callback from the one valid case.
  RunLoop::main().runUntil([] { return gCodes.size() >= 1; }, 20);
  EXPECT_EQ(gCodes, std::vector<int32_t>{-1});  // only the 31-character index was sent
  ASSERT_EQ(server_.requestCount(), 1u);
  // rfind at position 0 confirms the body begins with the full 31-character index, uncut.
  EXPECT_EQ(server_.requests()[0].body.rfind("gameindex=" + std::string(31, '7') + "&udid=", 0), 0u);
}

TEST_F(LaunchReportTest, BundleWithoutVersionGivesMinusFive) {
  // An Info.plist without CFBundleVersion.
  dirs_.writeBundle("Info.plist", R"(<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>x</string></dict></plist>)");
  // -5 is returned before any connection opens or any request reaches the server.
  EXPECT_EQ(OV_hlpDownloadCheck("1203", 1, recordCode), -5);
  EXPECT_EQ(foundation::URLConnection::activeCount(), 0u);
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(LaunchReportTest, LongValuesAreCutToTheirFieldsAndNoCallbackIsFine) {
  device::DeviceProfile profile;
  // A 40-character model, longer than the handset field holds.
  profile.model = std::string(40, 'M');
  device::DeviceProfile::setCurrent(profile);
  {
    ScopedEnv region("GRULKBAND_REGION", std::string(16, 'R'));  // does not fit: left empty
    server_.reply(ScriptedReply::text("1"));
    // A null callback is allowed, so the test waits for the mark file instead of a code.
    EXPECT_EQ(OV_hlpDownloadCheck("1203", 1, nullptr), 0);
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return mark().has_value(); }, 20));
  const std::string body = server_.requests()[0].body;
  // handset keeps the first 31 model characters, and location stays empty because the region did
  // not fit.
  EXPECT_NE(body.find("&handset=" + std::string(31, 'M') + "&location=&"), std::string::npos);
}

TEST_F(LaunchReportTest, MarkFileFunctions) {
  EXPECT_EQ(OV_hlpDownloadCheckMarkExists(), 0);
  EXPECT_EQ(OV_hlpDownloadCheckMarkRead(), 0u);  // nothing to read
  OV_hlpDownloadCheckMarkWrite(0x101);           // the low byte
  EXPECT_EQ(mark(), std::string(1, '\x01'));
  // A three-byte file stands in the mark's place.
  dirs_.write("Documents/statisic", "\x01\x02\x03");
  OV_hlpDownloadCheckMarkWrite(0);  // written whole
  EXPECT_EQ(mark(), std::string(1, '\0'));
  // After the write the single byte 0 counts as an existing mark and reads back as 0.
  EXPECT_EQ(OV_hlpDownloadCheckMarkExists(), 1);
  EXPECT_EQ(OV_hlpDownloadCheckMarkRead(), 0u);
}

}  // namespace
