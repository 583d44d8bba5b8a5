/*
 * Tests the notice banner module from its C-style entry points (OV_hlpNoticeModule…) down to its
 * network and data classes. Each test writes an app id into a bundle Info.plist and a device id
 * into a temporary data directory, points BackOfficeURL at a loopback server, and fixes the wall
 * clock just before Seoul midnight. It also swaps the module's view factory for FakeView recorders
 * and serves PNG bytes made with SDL. The module is one shared object, so the fixture and every
 * table-driven case reset it before use, and TearDown lets all transfers and background decodes
 * finish first. The tests check the events passed to recordEvent, the module's fields, the saved
 * Ovn_Notice.dat and the recorded requests.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/device/profile.h"
#include "platform/device/url_opener.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "platform/ui/image.h"
#include "support/busy_workers.h"
#include "support/failing_reads.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "wrapper/notice/BannerObject.h"
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/notice/NoticeNetModule.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/utilities/backoffice_request.h"

using foundation::RunLoop;
using foundation::URLConnection;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;
using testing_support::TempDataDir;
using namespace notice;

namespace {

// The device id written to the data directory; list and report bodies must carry it as "udid".
constexpr const char* kUdid = "00112233445566778899aabbccddeeff00112233";
// The CFBundleIdentifier in the test bundle, which the module sends as "appid".
constexpr const char* kAppId = "org.example.noticetest";
// 2026-12-14 14:59:50 UTC = 23:59:50 in Seoul.
constexpr double kBeforeSeoulMidnight = 1797260390;

// The events the module passes to its callback, kept in order so tests can compare whole
// sequences, such as {0, 1, -4}.
std::vector<int32_t> gEvents;
void recordEvent(int32_t event) { gEvents.push_back(event); }

// A banner view that records what the module asks of it.
struct FakeView : NoticeBannerView {
  // Names of the calls the module made on this view, in order, such as "update", "show",
  // "showTab", "hideModule" and "removeViews".
  std::vector<std::string> calls;
  std::shared_ptr<BannerObject> banner;
  int32_t orientation = 0;
  bool open = false;
  // Records the banner and orientation the module pushed into an existing view, the same values
  // the factory gives a new one.
  void updateWithBannerObj_orientation(const std::shared_ptr<BannerObject>& b, int32_t o) override {
    calls.push_back("update");
    banner = b;
    orientation = o;
  }
  void show() override {
    calls.push_back("show");
    open = true;
  }
  // showTab shows the banner collapsed to its tab, so the view reports itself as closed.
  void showTab() override {
    calls.push_back("showTab");
    open = false;
  }
  // Clears viewVisible on the module, which is what a real view closing itself would leave behind.
  void hideModule() override {
    calls.push_back("hideModule");
    NoticeModule::shared().viewVisible = false;
  }
  void removeViews() override { calls.push_back("removeViews"); }
  bool _blnIsOpen() const override { return open; }
};

// Builds a PNG of the given size filled with a single colour by saving an SDL surface to a
// temporary file and reading the bytes back. The file name includes the process id so that test
// processes running in parallel do not collide, and a failed read gives "".
std::string pngBytes(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
  auto file = std::filesystem::temp_directory_path() / ("notice_png_" + std::to_string(::getpid()) + ".png");
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  auto bytes = foundation::files::read(file).value_or("");
  std::filesystem::remove(file);
  return bytes;
}

class NoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module takes its app id from this bundle Info.plist.
    dir_.writeBundle("Info.plist",
                     std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>CFBundleIdentifier</key><string>") +
                         kAppId + "</string></dict></plist>\n");
    dir_.write("device_id", std::string(kUdid) + "\n");
    foundation::Settings::overrideForTests({{"BackOfficeURL", server_.url("")}});
    // The manual wall clock starts ten seconds before Seoul midnight, so a test can cross into the
    // next Seoul day by advancing it by 10.
    clock_ = std::make_shared<foundation::ManualClock>(kBeforeSeoulMidnight);
    foundation::Clocks::setWall(clock_);
    // The device profile is saved here and restored in TearDown, because tests such as
    // LargeScreenUsesOnlyThePadPicture replace it.
    savedProfile_ = device::DeviceProfile::current();
    device::clearOpenedURLs();
    gEvents.clear();
    auto& m = NoticeModule::shared();
    // The factory is cleared before the reset and set again after it, so the reset never runs with
    // a factory from an earlier test.
    m.viewFactory = nullptr;
    m.resetForTests();
    m.viewFactory = [this](const std::shared_ptr<BannerObject>& banner, int32_t orientation) {
      auto view = std::make_shared<FakeView>();
      view->banner = banner;
      view->orientation = orientation;
      views_.push_back(view);
      return view;
    };
    // The pictures can be told apart by size: horizontal is 450 wide, vertical is 300 wide, and
    // pad is 150 high.
    hor_ = pngBytes(450, 100);
    ver_ = pngBytes(300, 100);
    server_.route("/img/hor.png", ScriptedReply::text(hor_, 200, "image/png"));
    server_.route("/img/ver.png", ScriptedReply::text(ver_, 200, "image/png"));
    server_.route("/img/pad.png", ScriptedReply::text(pngBytes(450, 150), 200, "image/png"));
    // Served with a PNG content type but not decodable, to make an image load fail after a
    // successful transfer.
    server_.route("/img/broken.png", ScriptedReply::text("not a picture", 200, "image/png"));
  }
  void TearDown() override {
    // Settles before the connection count is checked, so a transfer still finishing does not leak
    // into the next test.
    settle();
    EXPECT_EQ(URLConnection::activeCount(), 0u);
    auto& m = NoticeModule::shared();
    m.resetForTests();
    m.viewFactory = nullptr;
    device::DeviceProfile::setCurrent(savedProfile_);
    foundation::Clocks::reset();
  }
  // Returns false if transfers or background decodes are still running after the given number of
  // seconds; tests wrap it in ASSERT_TRUE.
  bool settle(double seconds = 20) {
    // Transfers, and the pictures they brought, which are decoded on the background workers.
    const bool settled = RunLoop::main().runUntil(
        [] { return URLConnection::activeCount() == 0 && foundation::background::pending() == 0; }, seconds);
    RunLoop::main().runOnce();  // what the last transfer's end posted
    return settled;
  }
  // Searches the capture made when the fixture was built, so it sees every log line of the test so
  // far.
  bool logged(const std::string& fragment) const {
    for (const auto& l : log_.lines())
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }
  // A banner entry of a list.
  static std::string entry(int bid, int pid, int priority, const std::string& hor = "/img/hor.png",
                           const std::string& ver = "/img/ver.png", const std::string& pad = "/img/pad.png") {
    char buf[512];
    // bid and priority are written as JSON numbers, but pid is written as a quoted string. downurl
    // ends with the bid, so a click can be traced to its banner, and an empty path gives an empty
    // picture URL.
    std::snprintf(buf, sizeof buf,
                  R"({"bid":%d,"pid":"%d","priority":%d,"downurl":"http://example.org/down/%d",)"
                  R"("imageurl_hor":"%s","imageurl_ver":"%s","imageurl_pad":"%s"})",
                  bid, pid, priority, bid, hor.empty() ? "" : (baseURL() + hor).c_str(),
                  ver.empty() ? "" : (baseURL() + ver).c_str(), pad.empty() ? "" : (baseURL() + pad).c_str());
    return buf;
  }
  // "count" is always the number of entries given, and "delay" defaults to 12, which the module
  // keeps as hideDelay.
  static std::string list(const std::vector<std::string>& entries, int delay = 12) {
    std::string out = "{\"count\":" + std::to_string(entries.size()) + ",\"delay\":" + std::to_string(delay) +
                      ",\"banner\":[";
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]}";
  }
  // entry() is static, so the server's base address is kept in a function-local static that
  // BaseSetter fills in.
  static std::string& baseURL() {
    static std::string url;
    return url;
  }
  // Initializes the module (landscape, the game's settings) with this reply to the list request.
  void startWith(ScriptedReply reply) {
    server_.reply(std::move(reply));
    // Orientation code 1 (landscape), position type 4, the recording callback and an edge offset
    // of 30.
    OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
    ASSERT_TRUE(settle());
  }
  // The bids of the module's banners in their sorted order, which is the order the tests compare
  // against.
  std::vector<uint32_t> bids() const {
    std::vector<uint32_t> out;
    for (const auto& b : NoticeModule::shared().banners) out.push_back(b->bid());
    return out;
  }
  std::string savedFile() const { return foundation::files::read(dir_.documents() / "Ovn_Notice.dat").value_or(""); }
  void writeSaved(const std::string& text) const { dir_.write("Documents/Ovn_Notice.dat", text); }
  // The module's current view, or null when it has none or it is not a FakeView.
  std::shared_ptr<FakeView> view() const {
    return std::dynamic_pointer_cast<FakeView>(NoticeModule::shared().noticeView);
  }

  TempDataDir dir_{/*withBundle=*/true};
  LoopbackServer server_;
  foundation::log::Capture log_;
  std::shared_ptr<foundation::ManualClock> clock_;
  device::DeviceProfile savedProfile_;
  std::vector<std::shared_ptr<FakeView>> views_;
  std::string hor_, ver_;
  // Declared after server_, so it is built after the server and stores the server's address before
  // any entry() call needs it.
  struct BaseSetter {
    explicit BaseSetter(const LoopbackServer& s) { baseURL() = s.url(""); }
  } base_{server_};
};

// ---- Saved state ---------------------------------------------------------------------------

TEST_F(NoticeTest, MissingSavedFileGivesTheResetState) {
  // With no saved file, the data starts in the reset state: no date, zero counts and ids, opening
  // allowed, and file version 1.
  auto data = NoticeData::initNoticeData();
  EXPECT_TRUE(logged("No data: save file not found for NoticeModule"));
  EXPECT_FALSE(data->getDate());
  EXPECT_EQ(data->getCount(), 0u);
  EXPECT_EQ(data->getPid(), 0u);
  EXPECT_EQ(data->getClickedBid(), 0u);
  EXPECT_TRUE(data->shouldOpen());
  EXPECT_EQ(data->fileVersion(), 1u);
}

// Each damaged file logs the first key that is missing, checked in the order pidDate, pidCount,
// pidPid (logged as "pidList"), lastClick and blnOpen. A file that is not an object, or that is
// larger than kMaxFileBytes, is reported as missing pidDate.
TEST_F(NoticeTest, DamagedSavedFilesLogTheFirstMissingKeyAndReset) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"not json at all", "Corrupt data: pidDate field missing"},
      // larger than the file ever is: refused before it is read
      {R"({"pidDate":")" + std::string(NoticeData::kMaxFileBytes, '1') +
           R"(","pidCount":"3","pidPid":"4","lastClick":"5","blnOpen":"NO"})",
       "Corrupt data: pidDate field missing"},
      {"[1,2]", "Corrupt data: pidDate field missing"},
      {R"({"pidCount":"3","pidPid":"4","lastClick":"5","blnOpen":"NO"})", "Corrupt data: pidDate field missing"},
      {R"({"pidDate":"2026-12-14","pidPid":"4","lastClick":"5","blnOpen":"NO"})",
       "Corrupt data: pidCount field missing"},
      {R"({"pidDate":"2026-12-14","pidCount":"3","lastClick":"5","blnOpen":"NO"})",
       "Corrupt data: pidList field missing"},
      {R"({"pidDate":"2026-12-14","pidCount":"3","pidPid":"4","blnOpen":"NO"})",
       "Corrupt data: lastClick field missing"},
      {R"({"pidDate":"2026-12-14","pidCount":"3","pidPid":"4","lastClick":"5"})",
       "Corrupt data: blnOpen field missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    writeSaved(c.text);
    foundation::log::Capture capture;
    auto data = NoticeData::initNoticeData();
    // Two lines are expected: the missing-key message and, last, the line naming where the damaged
    // file was kept.
    ASSERT_GE(capture.lines().size(), 2u);
    EXPECT_TRUE(capture.contains(c.message));
    EXPECT_FALSE(data->getDate());
    EXPECT_TRUE(data->shouldOpen());
    EXPECT_EQ(data->getPid(), 0u);
    // The file is kept aside as it was, and the next save does not touch it.
    const std::string& kept = capture.lines().back();
    const size_t at = kept.find("Ovn_Notice.dat.unreadable-");
    ASSERT_NE(at, std::string::npos) << kept;
    // The kept file's name is cut from the last log line, from "Ovn_Notice.dat.unreadable-" up to
    // the next space.
    const auto keptPath = dir_.documents() / kept.substr(at, kept.find(' ', at) - at);
    EXPECT_EQ(foundation::files::read(keptPath), c.text);
    // The save writes a fresh Ovn_Notice.dat next to the kept copy and leaves the copy unchanged.
    EXPECT_TRUE(data->saveNoticeData());
    EXPECT_EQ(foundation::files::read(keptPath), c.text);
  }
}

// A saved file that cannot be read this time is no damage: it stays as it is, the data starts from
// the reset state, and its saves do not write over the file.
TEST_F(NoticeTest, ASavedFileThatCannotBeReadIsLeftAsItIs) {
  // A valid file: if it were read, lastClick would be 7 and blnOpen NO.
  const std::string saved = R"({"pidDate":"2026-12-13","pidCount":"3","pidPid":"4","lastClick":"7","blnOpen":"NO"})";
  writeSaved(saved);
  std::shared_ptr<NoticeData> data;
  // With no file descriptors free, opening the file fails, which counts as unreadable and not as
  // damaged.
  testing_support::withoutFileDescriptors([&] { data = NoticeData::initNoticeData(); });
  EXPECT_EQ(data->getPid(), 0u);
  EXPECT_TRUE(data->shouldOpen());
  data->saveClicked(9);
  // The save refuses to write because it would replace a file that was never read, so the 7 is
  // still there for the next successful read.
  EXPECT_FALSE(data->saveNoticeData());
  EXPECT_EQ(savedFile(), saved);
  for (const auto& e : std::filesystem::directory_iterator(dir_.documents()))
    EXPECT_EQ(e.path().filename().string().find(".unreadable-"), std::string::npos) << e.path();
  EXPECT_EQ(NoticeData::initNoticeData()->getClickedBid(), 7u);
}

TEST_F(NoticeTest, SavedFileRoundTripsItsTextValues) {
  // The values come in mixed forms: pidPid is "-1", lastClick is a bare number, and blnOpen is a
  // lowercase "yes". All of them are accepted.
  writeSaved(R"({"pidDate":"2026-12-13","pidCount":"3","pidPid":"-1","lastClick":7,"blnOpen":"yes","fileVer":"1"})");
  auto data = NoticeData::initNoticeData();
  EXPECT_EQ(data->getDate().value_or(""), "2026-12-13");
  EXPECT_EQ(data->getCount(), 3u);
  EXPECT_EQ(data->getPid(), 4294967295u);  // written as "%d" of an unsigned id
  EXPECT_EQ(data->getClickedBid(), 7u);
  EXPECT_TRUE(data->shouldOpen());

  data->setShouldOpen(false);
  data->saveClicked(9);
  auto object = foundation::json::parseObject(savedFile());
  ASSERT_TRUE(object);
  // The save writes every value back as text, turns the pid back into "-1", and writes the open
  // flag as "NO".
  EXPECT_EQ(foundation::Value(*object),
            foundation::Value(foundation::Dictionary{{"pidDate", "2026-12-13"},
                                                     {"pidCount", "3"},
                                                     {"pidPid", "-1"},
                                                     {"lastClick", "9"},
                                                     {"blnOpen", "NO"},
                                                     {"fileVer", "1"}}));
  auto again = NoticeData::initNoticeData();
  EXPECT_EQ(again->getPid(), 4294967295u);
  EXPECT_EQ(again->getClickedBid(), 9u);
  EXPECT_FALSE(again->shouldOpen());
}

// Seoul is nine hours ahead of UTC. From the clock's start, +9 s is still the same Seoul day and
// +10 s is the next. At -9 hours Seoul reads 00:00 on the epoch's first day, and one second
// earlier it is the day before.
TEST_F(NoticeTest, SeoulDateChangesAtFifteenHundredUTC) {
  const struct {
    double seconds;
    const char* date;
  } cases[] = {
      {kBeforeSeoulMidnight, "2026-12-14"},
      {kBeforeSeoulMidnight + 9, "2026-12-14"},
      {kBeforeSeoulMidnight + 10, "2026-12-15"},
      {0, "1970-01-01"},
      {-9 * 3600, "1970-01-01"},
      {-9 * 3600 - 1, "1969-12-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(OvnNoticeReload::seoulDateText(c.seconds), c.date) << c.seconds;
}

// ---- Requests ------------------------------------------------------------------------------

TEST_F(NoticeTest, ListRequestSendsTheFormsBytes) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
  auto seen = server_.requests();
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/common/promotion/request.ovn");
  // The list body has spaces after its commas and carries ver 2, and the verify header is the
  // back-office digest of exactly these bytes.
  const std::string body = std::string(R"({"appid":")") + kAppId + R"(", "udid":")" + kUdid + R"(", "ver":2})";
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].header("Ovn_DATA_VERIFY").value_or(""), backoffice::digest(body));
  EXPECT_EQ(seen[0].header("Content-Type").value_or(""), "text/xml");
  EXPECT_EQ(seen[0].header("Content-Length").value_or(""), std::to_string(body.size()));
}

// Banners are sorted by ascending priority number. Within a tie, the last entry moves to the front
// and the rest keep server order, so priorities {2,1,2,1} give bids 4,2 for priority 1 and 3,1 for
// priority 2.
TEST_F(NoticeTest, SortKeepsTheLastOfEqualPrioritiesFirst) {
  const struct {
    std::vector<uint32_t> priorities;
    std::vector<uint32_t> order;  // bids (1-based server order)
  } cases[] = {
      {{5, 5, 5, 5}, {4, 1, 2, 3}},
      {{2, 1, 2, 1}, {4, 2, 3, 1}},
      {{3, 2, 1}, {3, 2, 1}},
      {{1}, {1}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < c.priorities.size(); ++i) entries.push_back(entry(int(i + 1), 10, int(c.priorities[i])));
    // The module is shared, so each case resets it and clears the events before loading its own
    // list.
    NoticeModule::shared().resetForTests();
    gEvents.clear();
    startWith(ScriptedReply::text(list(entries)));
    EXPECT_EQ(bids(), c.order);
  }
}

TEST_F(NoticeTest, HandledListLoadsOnlyTheImagesItNeedsAndBuildsAHiddenView) {
  // Bid 2 has the best priority but its horizontal picture is missing, and bid 3's picture does
  // not decode; both are dropped, which leaves bids 1 and 4.
  startWith(ScriptedReply::text(list({entry(1, 10, 2), entry(2, 10, 1, "/img/missing.png"),
                                      entry(3, 10, 3, "/img/broken.png"), entry(4, 10, 4)},
                                     25)));
  auto& m = NoticeModule::shared();
  EXPECT_EQ(gEvents, (std::vector<int32_t>{POST_NOTICE_SUCCESS_READY}));
  EXPECT_EQ(bids(), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(m.bannerCount, 2u);
  EXPECT_FLOAT_EQ(m.hideDelay, 25.0f);
  EXPECT_TRUE(logged("Failed to initialize HorImage. Banner removed from list"));
  // Landscape: only the horizontal pictures are fetched with the list.
  for (const auto& r : server_.requests()) EXPECT_NE(r.path(), "/img/ver.png");
  // getImage index 1 is the horizontal picture, 0 the vertical and 2 the pad one, as the widths
  // and heights in these tests show.
  EXPECT_EQ(m.banners[0]->getImage(1)->size().width, 450);
  // The vertical picture is fetched the first time it is asked for (the horizontal one shows
  // meanwhile), and the asker hears when it has come.
  int told = 0;
  EXPECT_EQ(m.banners[0]->getImage(0, [&] { ++told; })->size().width, 450);
  ASSERT_TRUE(settle());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(m.banners[0]->getImage(0)->size().width, 300);
  // A view is built for the first banner with orientation 1, but the module has called none of its
  // methods and marks it as not visible.
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->banner, m.banners[0]);
  EXPECT_EQ(view()->orientation, 1);
  EXPECT_FALSE(m.viewVisible);
  EXPECT_TRUE(view()->calls.empty());
  // The saved state has today's Seoul date and the new promotion.
  auto object = foundation::json::parseObject(savedFile());
  ASSERT_TRUE(object);
  // The date is the Seoul date at the clock's time, the pid is the list's, and the count is 2, the
  // usable banners.
  EXPECT_EQ(object->at("pidDate").stringValue(), "2026-12-14");
  EXPECT_EQ(object->at("pidPid").stringValue(), "10");
  EXPECT_EQ(object->at("pidCount").stringValue(), "2");
}

// The banners' pictures are fetched on the run loop, all at once: pictures that do not answer hold
// up no frame, and the list is taken when the last has come.
TEST_F(NoticeTest, BannerPicturesThatDoNotAnswerHoldUpNoFrame) {
  // A held reply is not sent until server_.release(), so these picture requests stay open.
  ScriptedReply slow = ScriptedReply::text(hor_, 200, "image/png");
  slow.hold = true;
  server_.route("/img/slow.png", slow);
  server_.reply(ScriptedReply::text(list({entry(1, 10, 1, "/img/slow.png"), entry(2, 10, 2, "/img/slow.png"),
                                          entry(3, 10, 3, "/img/slow.png")})));
  OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
  auto asked = [&] {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path() == "/img/slow.png";
    return n;
  };
  // All three pictures are requested before any of them answers, which means they are fetched at
  // the same time and not one after another.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return asked() == 3; }, 20));
  // All three are on their way while the loop turns; none has been waited for (or given up on).
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(NoticeModule::shared().bannerCount, 0u);
  server_.release();
  ASSERT_TRUE(settle());
  EXPECT_EQ(gEvents, (std::vector<int32_t>{POST_NOTICE_SUCCESS_READY}));
  // Once released, all three banners are kept in priority order and the ready event arrives once.
  EXPECT_EQ(bids(), (std::vector<uint32_t>{1, 2, 3}));
}

// A list longer than the banners the module keeps: only the first ones are made into banners and
// only their pictures are fetched.
TEST_F(NoticeTest, ALongListKeepsItsFirstBannersAndFetchesOnlyTheirPictures) {
  // Cases just below, at and just above kMaxBanners, plus 60. Each list has priority equal to its
  // position, so the banners that are kept are the first ones.
  struct Case {
    size_t entries, kept;
  } cases[] = {{NoticeNetModule::kMaxBanners - 1, NoticeNetModule::kMaxBanners - 1},
               {NoticeNetModule::kMaxBanners, NoticeNetModule::kMaxBanners},
               {NoticeNetModule::kMaxBanners + 1, NoticeNetModule::kMaxBanners},
               {60, NoticeNetModule::kMaxBanners}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    NoticeModule::shared().resetForTests();
    auto pictures = [&] {
      size_t n = 0;
      for (const auto& r : server_.requests()) n += r.path() == "/img/hor.png";
      return n;
    };
    const size_t before = pictures();
    std::vector<std::string> entries;
    std::vector<uint32_t> expected;
    for (size_t i = 1; i <= c.entries; ++i) {
      entries.push_back(entry(int(i), 10, int(i)));
      if (i <= c.kept) expected.push_back(uint32_t(i));
    }
    startWith(ScriptedReply::text(list(entries)));
    EXPECT_EQ(NoticeModule::shared().bannerCount, c.kept);
    EXPECT_EQ(bids(), expected);
    // Only the kept banners' horizontal pictures are requested; the counter is compared against
    // its value before the case.
    EXPECT_EQ(pictures() - before, c.kept);
  }
}

// A banner picture sent far larger than it is drawn is decoded on a background worker, kept at the
// banner's size, and the list is taken only when it has come: the frame that received it did not
// decode it.
TEST_F(NoticeTest, ALargeBannerPictureIsDecodedOffTheMainThreadAtTheBannersSize) {
  // A 4096 by 4096 picture, much larger than the banner draws.
  server_.route("/img/huge.png", ScriptedReply::text(pngBytes(4096, 4096), 200, "image/png"));
  server_.reply(ScriptedReply::text(list({entry(1, 10, 1, "/img/huge.png")})));
  {
    // BusyWorkers blocks every background worker, so the decode job has to queue behind them.
    testing_support::BusyWorkers busy;
    ASSERT_TRUE(busy.started);
    OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
    // The picture's bytes have come and wait for a worker beside the jobs that hold them.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [] {
          // The decode job is pending beyond the worker-blocking jobs, so the bytes have arrived
          // but have not been decoded.
          return URLConnection::activeCount() == 0 &&
                 foundation::background::pending() > size_t(testing_support::BusyWorkers::kWorkers);
        },
        20));
    // Extra run-loop time to show that nothing is taken while the decode is still waiting.
    RunLoop::main().runFor(0.5);
    // Nothing is taken while the picture is not decoded.
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(NoticeModule::shared().bannerCount, 0u);
    busy.release();
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ(gEvents, (std::vector<int32_t>{POST_NOTICE_SUCCESS_READY}));
  ASSERT_EQ(NoticeModule::shared().bannerCount, 1u);
  auto image = NoticeModule::shared().banners[0]->getImage(1);
  ASSERT_TRUE(image);
  // The decoded picture is kept at kBannerPictureSide on each side, not at 4096.
  EXPECT_EQ(image->size(), engine::Size(kBannerPictureSide, kBannerPictureSide));
}

// A banner's picture may have as many bytes as the most the banner view shows takes uncompressed,
// and no more: a longer one is refused, whether its length is announced or not.
TEST_F(NoticeTest, ABannerPictureLongerThanTheBannerViewNeedsIsRefused) {
  const std::string picture = pngBytes(450, 100);
  // What follows a picture's end is not read.
  auto padded = [&](size_t size) { return picture + std::string(size - picture.size(), '\0'); };
  // kBannerReplySizeLimit bytes are accepted and one byte more is refused. This also holds when
  // the reply gives no length and the extra byte arrives in a later chunk.
  const struct {
    const char* name;
    ScriptedReply reply;
    bool shown;
  } cases[] = {
      {"at the bound", ScriptedReply::text(padded(kBannerReplySizeLimit), 200, "image/png"), true},
      {"past it", ScriptedReply::text(padded(kBannerReplySizeLimit + 1), 200, "image/png"), false},
      {"past it, unannounced", [&] {
         ScriptedReply r;
         r.chunks = {padded(kBannerReplySizeLimit), "x"};
         return r;
       }(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route("/img/long.png", c.reply);
    std::optional<std::shared_ptr<ui::Image>> loaded;
    // loadImage passes null to its callback when a reply is refused, so the optional separates
    // "not answered yet" from "refused".
    BannerObject::loadImage(server_.url("/img/long.png"), [&](std::shared_ptr<ui::Image> image) { loaded = image; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return loaded.has_value(); }, 20));
    EXPECT_EQ(*loaded != nullptr, c.shown);
  }
}

TEST_F(NoticeTest, ImageFallsBackOnlyToAnAlreadyLoadedPicture) {
  // Banner 1's vertical picture is missing and banner 2 has no vertical URL; both banners are kept
  // because their horizontal pictures loaded.
  startWith(ScriptedReply::text(list({entry(1, 10, 1, "/img/hor.png", "/img/missing.png"),
                                      entry(2, 10, 2, "/img/hor.png", "")})));
  auto& m = NoticeModule::shared();
  ASSERT_EQ(m.bannerCount, 2u);
  // The vertical picture failed, so the horizontal one, which is already loaded, is shown in its
  // place.
  auto image = m.banners[0]->getImage(0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size().width, 450);
  EXPECT_TRUE(logged("Failed to initialize VerImage. Using HorImage"));
  // empty() drops the banner's pictures, so there is no loaded picture to fall back on and the
  // result is null.
  m.banners[1]->empty();
  EXPECT_EQ(m.banners[1]->getImage(2), nullptr);
  EXPECT_TRUE(logged("No banner image available"));
}

TEST_F(NoticeTest, LargeScreenUsesOnlyThePadPicture) {
  // An iPad-sized profile makes the module treat the screen as large.
  device::DeviceProfile pad;
  pad.model = "iPad";
  pad.screenWidth = 768;
  pad.screenHeight = 1024;
  device::DeviceProfile::setCurrent(pad);
  // Bid 2 has no usable pad picture and is dropped without the "removed" log, and the horizontal
  // and vertical pictures are never fetched.
  startWith(ScriptedReply::text(list({entry(1, 10, 1), entry(2, 10, 2, "/img/hor.png", "/img/ver.png", "/img/missing.png")})));
  auto& m = NoticeModule::shared();
  EXPECT_TRUE(m.largeScreen);
  EXPECT_EQ(bids(), (std::vector<uint32_t>{1}));
  EXPECT_FALSE(logged("Banner removed from list"));
  for (const auto& r : server_.requests()) {
    EXPECT_NE(r.path(), "/img/hor.png");
    EXPECT_NE(r.path(), "/img/ver.png");
  }
  EXPECT_EQ(m.banners[0]->getImage(1)->size().height, 150);
}

// The saved last click moves the rotation to the banner after the clicked one. With bids 1 to 5,
// clicking 3 gives index 3 and clicking 5 wraps to 0; an unknown bid also gives 0.
TEST_F(NoticeTest, ClickedBannerMovesTheRotationOnAndWraps) {
  const struct {
    uint32_t clicked;
    uint32_t current;
  } cases[] = {{3, 3}, {5, 0}, {99, 0}};
  for (const auto& c : cases) {
    NoticeModule::shared().resetForTests();
    // The saved date "x" is never today, and the saved promotion matches the list's pid 10.
    writeSaved(R"({"pidDate":"x","pidCount":"5","pidPid":"10","lastClick":")" + std::to_string(c.clicked) +
               R"(","blnOpen":"NO"})");
    startWith(ScriptedReply::text(list({entry(1, 10, 1), entry(2, 10, 2), entry(3, 10, 3), entry(4, 10, 4), entry(5, 10, 5)})));
    EXPECT_EQ(NoticeModule::shared().currentBanner, c.current) << c.clicked;
  }
}

TEST_F(NoticeTest, NewPromotionOpensOnceAndTheSameOneKeepsTheSavedChoice) {
  // The same promotion as the saved one, with opening turned off, so the banner does not open by
  // itself.
  writeSaved(R"({"pidDate":"2026-12-14","pidCount":"1","pidPid":"10","lastClick":"0","blnOpen":"NO"})");
  startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
  EXPECT_FALSE(NoticeModule::shared().autoOpen);

  // An initialize while a view exists only opens it, so the view is hidden first to make the next
  // initialize send a request.
  OV_hlpNoticeModuleHide();
  server_.reply(ScriptedReply::text(list({entry(7, 11, 1)})));
  OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(NoticeModule::shared().autoOpen);
  EXPECT_TRUE(logged("Promotion ID 11 != 10"));
  EXPECT_NE(savedFile().find("\"YES\""), std::string::npos);
}

// Each case first loads a one-banner list, then reloads with the reply under test. Status words
// are searched for anywhere in the reply, so "BOOK" counts as OK and keeps the banner, while FAIL
// and ERROR drop it.
TEST_F(NoticeTest, RepliesAreHandledByTheirStatusWords) {
  const struct {
    const char* name;
    ScriptedReply reply;
    std::vector<int32_t> events;
    const char* log;
    uint32_t bannerCount;  // after a first list of one banner
  } cases[] = {
      {"empty", ScriptedReply::text(""), {}, nullptr, 1},
      {"fail", ScriptedReply::text("FAILED: unknown app"), {-5}, "FAIL: FAILED: unknown app", 0},
      {"error", ScriptedReply::text("INTERNAL ERROR"), {-5}, "ERROR: INTERNAL ERROR", 0},
      {"ok to a list", ScriptedReply::text(R"({"banner":[{"downurl":"http://x/BOOK"}]})"), {}, nullptr, 1},
      {"404 text", ScriptedReply::text("<h1>404 Not Found</h1>"), {}, "404 Not Found - possibly temporary server error", 1},
      {"not json", ScriptedReply::text("<html>hello</html>"), {-3, 0}, "Error parsing backoffice data", 1},
      {"no usable banner", ScriptedReply::text(list({entry(1, 10, 1, "/img/missing.png")})), {-5}, "Valid Banner Count 0", 0},
      {"http 500 with a list", ScriptedReply::text(list({entry(2, 10, 1)}), 500), {-1, 0}, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NoticeModule::shared().resetForTests();
    startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
    ASSERT_EQ(NoticeModule::shared().bannerCount, 1u);
    gEvents.clear();
    foundation::log::Capture capture;
    // Hidden so that the next initialize sends a list request instead of only opening the view.
    OV_hlpNoticeModuleHide();
    server_.reply(c.reply);
    OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(gEvents, c.events);
    EXPECT_EQ(NoticeModule::shared().bannerCount, c.bannerCount);
    if (c.log) {
      bool found = false;
      for (const auto& l : capture.lines()) found = found || l.find(c.log) != std::string::npos;
      EXPECT_TRUE(found) << c.log;
    }
  }
}

TEST_F(NoticeTest, OddlyShapedListsKeepTheUsableBanners) {
  // Entries that are not banner objects, and one with no picture, are skipped. A delay of "soon"
  // gives a hideDelay of 0.
  startWith(ScriptedReply::text(R"({"delay":"soon","banner":[1,"x",null,[],{}, )" + entry(3, 10, 1) + "]}"));
  EXPECT_EQ(bids(), (std::vector<uint32_t>{3}));
  EXPECT_FLOAT_EQ(NoticeModule::shared().hideDelay, 0.0f);
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0}));

  gEvents.clear();
  OV_hlpNoticeModuleHide();
  // A single banner object where a list is expected leaves no banners and posts -5.
  server_.reply(ScriptedReply::text(R"({"banner":{"bid":1}})"));
  OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
  ASSERT_TRUE(settle());
  EXPECT_EQ(gEvents, (std::vector<int32_t>{-5}));
  EXPECT_EQ(NoticeModule::shared().bannerCount, 0u);
}

TEST_F(NoticeTest, FirstLaunchOpensTheBannerAtItsFirstShowing) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
  EXPECT_TRUE(logged("No data: save file not found for NoticeModule"));
  EXPECT_TRUE(NoticeModule::shared().autoOpen);
  // With no saved file, autoOpen is set, so the first Show opens the banner fully instead of as a
  // tab.
  OV_hlpNoticeModuleShow();
  EXPECT_EQ(view()->calls, (std::vector<std::string>{"show"}));
}

TEST_F(NoticeTest, ReportAnsweredWithoutAStatusWordIsHandledAsAList) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
  // The reply to the open report is a list and not a status word, so it replaces the banners. The
  // existing view is updated in place, and another 0 event is posted.
  server_.reply(ScriptedReply::text(list({entry(5, 10, 1), entry(6, 10, 2)})));
  NoticeNetModule::create()->onBannerOpened();
  ASSERT_TRUE(settle());
  EXPECT_EQ(bids(), (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(view()->calls, (std::vector<std::string>{"update"}));
  EXPECT_EQ(view()->banner->bid(), 5u);
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0, 0}));
}

TEST_F(NoticeTest, FailedListRequestReportsNetworkFailureAndDropsThePendingReload) {
  // Set before the request so the test can see that a failed connection clears it.
  NoticeModule::shared().reloadPending = true;
  ScriptedReply reply;
  reply.closeWithoutReply = true;
  startWith(reply);
  EXPECT_EQ(gEvents, (std::vector<int32_t>{POST_NOTICE_FAIL_NETWORK}));
  EXPECT_FALSE(NoticeModule::shared().reloadPending);
  EXPECT_TRUE(logged("NoticeNetModule connection didFailWithError: "));
}

TEST_F(NoticeTest, OpenReportSendsTheCurrentBannerAndAFailWordDropsTheBanners) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1), entry(2, 10, 2)})));
  // Index 1 is bid 2, which the open report must carry together with the list's pid.
  NoticeModule::shared().currentBanner = 1;
  server_.reply(ScriptedReply::text("OK"));
  NoticeNetModule::create()->onBannerOpened();
  ASSERT_TRUE(settle());
  auto seen = server_.requests().back();
  EXPECT_EQ(seen.target, "/common/promotion/open.ovn");
  EXPECT_EQ(seen.body, std::string(R"({"appid":")") + kAppId + R"(","udid":")" + kUdid + R"(","pid":10,"bid":2})");
  EXPECT_TRUE(logged("Report open OK"));
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0}));

  // "NOFAILURES" contains FAIL, which posts -5 and drops both banners.
  server_.reply(ScriptedReply::text("NOFAILURES"));
  NoticeNetModule::create()->onBannerOpened();
  ASSERT_TRUE(settle());
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0, -5}));
  EXPECT_EQ(NoticeModule::shared().bannerCount, 0u);
}

TEST_F(NoticeTest, AcknowledgedClickSavesAndOpensTheTouchedBanner) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1), entry(2, 10, 2)})));
  auto& m = NoticeModule::shared();
  // The bid and pid of the touched banner are what the click report sends and what the
  // acknowledgement opens.
  m.touchedPid = 10;
  m.touchedBid = 1;
  server_.reply(ScriptedReply::text("OK"));
  NoticeNetModule::create()->onPromoTouched(false);
  // The click report and the opened address still follow touchedBid 1, not the rotation's new
  // current banner.
  m.currentBanner = 1;  // the rotation moves on before the acknowledgement arrives
  ASSERT_TRUE(settle());
  auto seen = server_.requests().back();
  EXPECT_EQ(seen.target, "/common/promotion/action.ovn");
  EXPECT_EQ(seen.body,
            std::string(R"({"appid":")") + kAppId + R"(","udid":")" + kUdid + R"(","pid":10,"bid":1,"type":1})");
  EXPECT_TRUE(logged("Promo click OK"));
  EXPECT_EQ(device::openedURLs(), (std::vector<std::string>{"http://example.org/down/1"}));
  EXPECT_EQ(m.noticeData->getClickedBid(), 1u);
  EXPECT_NE(savedFile().find(R"("lastClick":"1")"), std::string::npos);
  // The acknowledged click posts event 1 after the 0 from loading the list.
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0, 1}));

  // Type 0 when the banner had opened by itself; a failed connection is -4.
  ScriptedReply dead;
  dead.closeWithoutReply = true;
  // This route closes without replying, so the second click's report fails with event -4.
  server_.route("/common/promotion/action.ovn", dead);
  NoticeNetModule::create()->onPromoTouched(true);
  ASSERT_TRUE(settle());
  EXPECT_NE(server_.requests().back().body.find(R"("type":0})"), std::string::npos);
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0, 1, -4}));
}

TEST_F(NoticeTest, ClickOnAnAddressTheSystemCannotOpenIsStillSaved) {
  // The downurl is an address the system refuses to open.
  server_.reply(ScriptedReply::text(
      R"J({"delay":5,"banner":[{"bid":4,"pid":10,"priority":1,"downurl":"javascript:alert(1)","imageurl_hor":")J" +
      baseURL() + R"(/img/hor.png"}]})"));
  OV_hlpNoticeModuleInitialize(1, 4, recordEvent, 30);
  ASSERT_TRUE(settle());
  auto& m = NoticeModule::shared();
  m.touchedPid = 10;
  m.touchedBid = 4;
  server_.reply(ScriptedReply::text("OK"));
  NoticeNetModule::create()->onPromoTouched(false);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(logged("Cannot open URL"));
  EXPECT_TRUE(device::openedURLs().empty());
  // The click is saved and event 1 is posted even though the address was not opened.
  EXPECT_EQ(m.noticeData->getClickedBid(), 4u);
  EXPECT_EQ(gEvents, (std::vector<int32_t>{0, 1}));
}

// ---- Plain functions -----------------------------------------------------------------------

TEST_F(NoticeTest, VersionWordIsOnePointFourPointThree) {
  // The version word packs the major version in the top byte, the minor in the next byte and the
  // patch in the low 16 bits.
  const uint32_t word = OV_hlpNoticeModuleGetVersion();
  EXPECT_EQ(word, 0x01040003u);
  EXPECT_EQ(word >> 24, 1u);
  EXPECT_EQ((word >> 16) & 0xff, 4u);
  EXPECT_EQ(word & 0xffff, 3u);
}

TEST_F(NoticeTest, InitializeWithoutCallbackSendsNothing) {
  // Without a callback the module logs an error, keeps no callback and sends no request.
  OV_hlpNoticeModuleInitialize(1, 4, nullptr, 30);
  EXPECT_TRUE(logged("Error: Cannot initialize without Callback function"));
  EXPECT_EQ(URLConnection::activeCount(), 0u);
  EXPECT_EQ(NoticeModule::shared().eventCallback, nullptr);
}

TEST_F(NoticeTest, InitializeSetsThePositionAndClearsTheMarkers) {
  // Position types 0 to 9, each mapped to a left/bottom side. With types 2 and 4 the offset of -5
  // comes back as 0, while types 5 and 8 keep their negative offsets.
  const struct {
    int32_t type, offset;
    bool left, bottom;
    float edge;
  } cases[] = {
      {0, 30, false, false, 30}, {1, 30, false, true, 30},  {2, -5, true, false, 0},  {3, 30, true, true, 30},
      {4, -5, false, false, 0},  {5, -5, false, false, -5}, {6, 30, true, false, 30}, {7, 30, false, true, 30},
      {8, -7, false, true, -7},  {9, 30, true, true, 30},
  };
  for (const auto& c : cases) {
    NoticeModule::shared().resetForTests();
    // The three marker files are written before each initialize, which deletes every one of them.
    for (const char* name : {"Ovn_Notice", "Ovn_Notice2", "Ovn_Notice3"}) dir_.write(std::string("Documents/") + name, "");
    // An empty reply changes no banner, so only the position fields are checked.
    server_.reply(ScriptedReply::text(""));
    OV_hlpNoticeModuleInitialize(1, c.type, recordEvent, c.offset);
    ASSERT_TRUE(settle());
    const auto& m = NoticeModule::shared();
    EXPECT_EQ(m.positionType, uint32_t(c.type));
    EXPECT_EQ(m.leftSide, c.left) << c.type;
    EXPECT_EQ(m.bottomSide, c.bottom) << c.type;
    EXPECT_FLOAT_EQ(m.edgeOffset, c.edge) << c.type;
    for (const char* name : {"Ovn_Notice", "Ovn_Notice2", "Ovn_Notice3"})
      EXPECT_FALSE(std::filesystem::exists(dir_.documents() / name)) << name;
  }
}

TEST_F(NoticeTest, InitializeWithAViewOnlyOpensIt) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
  const size_t requests = server_.requestCount();
  // A second initialize while a view exists only shows it. The new orientation, position type,
  // callback and offset are ignored, and no request is sent.
  OV_hlpNoticeModuleInitialize(2, 9, nullptr, -40);
  const auto& m = NoticeModule::shared();
  EXPECT_EQ(view()->calls, (std::vector<std::string>{"show"}));
  EXPECT_EQ(m.positionType, 4u);
  EXPECT_EQ(m.eventCallback, &recordEvent);
  EXPECT_EQ(m.orientationCode, 1);
  EXPECT_EQ(URLConnection::activeCount(), 0u);
  EXPECT_EQ(server_.requestCount(), requests);
}

TEST_F(NoticeTest, ShowHideRequestOpenAndOrientation) {
  // The saved open flag is NO for the same promotion, so the first Show shows only the tab.
  writeSaved(R"({"pidDate":"2026-12-14","pidCount":"1","pidPid":"10","lastClick":"0","blnOpen":"NO"})");
  startWith(ScriptedReply::text(list({entry(1, 10, 1), entry(2, 10, 2)})));
  auto first = view();
  OV_hlpNoticeModuleShow();
  EXPECT_EQ(first->calls, (std::vector<std::string>{"showTab"}));
  OV_hlpNoticeModuleHide();
  EXPECT_EQ(first->calls.back(), "hideModule");
  // Hide drops the view completely and does not just hide it.
  EXPECT_FALSE(NoticeModule::shared().noticeView);

  dir_.write("Documents/Ovn_Notice2", "");
  // RequestOpen deletes the Ovn_Notice2 marker and marks the banner visible, so the next Show
  // builds a new view that opens fully.
  OV_hlpNoticeModuleRequestOpen();
  EXPECT_FALSE(std::filesystem::exists(dir_.documents() / "Ovn_Notice2"));
  EXPECT_TRUE(NoticeModule::shared().viewVisible);
  OV_hlpNoticeModuleShow();
  auto second = view();
  ASSERT_TRUE(second && second != first);
  EXPECT_EQ(second->calls, (std::vector<std::string>{"show"}));

  // Changing the orientation removes the old view and builds one in the new orientation, shown as
  // a tab.
  OV_hlpNoticeModuleSetOrientation(4);
  EXPECT_EQ(second->calls.back(), "removeViews");
  auto third = view();
  ASSERT_TRUE(third && third != second);
  EXPECT_EQ(third->orientation, 4);
  EXPECT_EQ(third->calls, (std::vector<std::string>{"showTab"}));
}

TEST_F(NoticeTest, WithoutBannersShowHideAndOrientationDoNothing) {
  // After FAIL there are no banners, so no view is ever built, although the orientation is still
  // stored.
  startWith(ScriptedReply::text("FAIL"));
  OV_hlpNoticeModuleShow();
  OV_hlpNoticeModuleHide();
  OV_hlpNoticeModuleSetOrientation(4);
  EXPECT_TRUE(views_.empty());
  EXPECT_EQ(NoticeModule::shared().orientationCode, 4);
}

TEST_F(NoticeTest, DailyReloadAcrossTheSeoulMidnight) {
  startWith(ScriptedReply::text(list({entry(1, 10, 1)})));
  OV_hlpNoticeModuleShow();
  auto shown = view();
  // Same Seoul day: nothing.
  OV_hlpNoticeModuleSuspend();
  // Suspending and resuming on the same Seoul day neither reloads nor replaces the view.
  OV_hlpNoticeModuleResume();
  EXPECT_FALSE(NoticeModule::shared().reloadPending);
  EXPECT_EQ(URLConnection::activeCount(), 0u);
  EXPECT_EQ(view(), shown);

  // Ten seconds takes the clock to Seoul midnight, so the next suspend marks a reload and hides
  // the view.
  clock_->advance(10);  // 00:00:00 in Seoul
  OV_hlpNoticeModuleSuspend();
  EXPECT_TRUE(NoticeModule::shared().reloadPending);
  EXPECT_FALSE(NoticeModule::shared().noticeView);
  EXPECT_EQ(shown->calls.back(), "hideModule");
  gEvents.clear();
  server_.reply(ScriptedReply::text(list({entry(1, 10, 1)})));
  OV_hlpNoticeModuleResume();
  EXPECT_TRUE(logged("Reloading Promotion"));
  ASSERT_TRUE(settle());
  // The resumed reload posts the reload event instead of the ready event, and the saved date moves
  // to the new Seoul day.
  EXPECT_EQ(gEvents, (std::vector<int32_t>{POST_NOTICE_SUCCESS_RELOAD}));
  EXPECT_FALSE(NoticeModule::shared().reloadPending);
  EXPECT_NE(savedFile().find("2026-12-15"), std::string::npos);
  OV_hlpNoticeModuleSuspend();
  // The saved date is now today, so another suspend does not mark a reload.
  EXPECT_FALSE(NoticeModule::shared().reloadPending);
}

TEST_F(NoticeTest, FinalizeKeepsAnOpenBannerOpeningAndLeavesNoBanners) {
  writeSaved(R"({"pidDate":"2026-12-14","pidCount":"1","pidPid":"10","lastClick":"0","blnOpen":"NO"})");
  startWith(ScriptedReply::text(list({entry(1, 10, 1), entry(2, 10, 2)})));
  // autoOpen together with a shown view is the open state that finalize writes to the file as
  // "YES".
  NoticeModule::shared().autoOpen = true;
  OV_hlpNoticeModuleShow();
  OV_hlpNoticeModuleFinalize();
  EXPECT_NE(savedFile().find("\"YES\""), std::string::npos);
  const auto& m = NoticeModule::shared();
  EXPECT_FALSE(m.noticeView);
  EXPECT_FALSE(m.noticeData);
  EXPECT_TRUE(m.banners.empty());
  EXPECT_EQ(m.bannerCount, 0u);
  const size_t made = views_.size();
  // After finalize no banner is left, so Show builds no view.
  OV_hlpNoticeModuleShow();  // no banner left to show
  EXPECT_EQ(views_.size(), made);
}

}  // namespace
