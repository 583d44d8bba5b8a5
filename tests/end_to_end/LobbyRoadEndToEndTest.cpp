// The whole road of a first start, driven headless with scripted touches: logos, agreement, intro,
// tutorial, lobby, classic mode, song select, a play of the first song on the beat, the result
// screen and back to the lobby. The same script is the README's headless run
// (scripts/headless-road.txt); this test also makes sure that file still fits the charts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "game/play/Chart.h"
#include "game/result/ResultRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/host/host.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr double kFrame = 1.0 / 60;
// When the song select's start button is touched: the play screen is made then.
constexpr double kPlayStart = 15.0;
// The same when the carousel is first turned to another song.
constexpr double kPlayStartAfterTurns = 17.0;

std::filesystem::path repoRoot() { return std::filesystem::path(GRULK_FIXTURES_DIR).parent_path().parent_path(); }

std::string format(double t, const char* rest) {
  char line[64];
  std::snprintf(line, sizeof line, "%.3f %s\n", t, rest);
  return line;
}

// A classic song's casual level record and chart, from the bundle.
struct Song {
  std::string name;
  Dictionary level;
  Array chart;
};

Song songAt(size_t index) {
  Song song;
  auto songs = foundation::plist::readFile(foundation::paths::bundleDir() / "songdata_pack1.plist",
                                           foundation::plist::kBundleListBounds);
  if (!songs || !songs->isArray()) return song;
  song.level = *songs->at(index)["song_level"].at(0).asDictionary();
  song.name = Value(song.level)["title"].stringValue();
  if (song.name.size() > 4) song.name.resize(song.name.size() - 4);  // without ".mp3"
  auto chart = foundation::plist::readFile(foundation::paths::bundleDir() / Value(song.level)["data"].stringValue(),
                                           foundation::plist::kBundleListBounds);
  if (chart && chart->isArray()) song.chart = *chart->asArray();
  return song;
}

Song firstSong() { return songAt(0); }

// The road's script: the front screens' touches; for a song other than the first, one drag of the
// carousel to the left for each song to pass and a picture of song select; then a drum touch
// (key F or J) in the frame where each note stands nearest the middle of its PERFECT window, a
// shake while each shake event waits, and at the result screen the home button.
std::string roadScript(int* notes, double* resultAt, size_t songIndex = 0) {
  Song song = songAt(songIndex);
  const double playStart = songIndex == 0 ? kPlayStart : kPlayStartAfterTurns;
  std::ostringstream s;
  if (songIndex == 0) {
    s << "# The headless road of a first start (see the README): agreement, intro, tutorial, lobby,\n"
         "# classic mode, song select, a play of the first song with the F and J keys, result, lobby.\n";
  }
  s << format(8.0, "tap 400 30");    // agree
  s << format(9.0, "tap 240 160");   // intro page: first start, the tutorial
  s << format(11.0, "tap 420 300");  // tutorial: to the lobby
  s << format(13.0, "tap 95 258");   // classic mode
  // Song select is up by 14 s. A finger beside the centre title moved 120 points to the left
  // turns to the next song; the next drag waits for the half-second slide to end.
  for (size_t k = 0; k < songIndex; ++k) s << format(14.5 + double(k), "drag 400 172 280 172 0.3");
  if (songIndex > 0) s << format(playStart - 0.5, "shot select-song");
  s << format(playStart, "tap 433 34");  // song select: start

  Value level(song.level);
  const float interval = level["interval"].floatValue();
  const float duration = level["duration"].floatValue();
  const double speed = (500.0 + gametest::noteImageWidth(song.level) / 2) / duration;
  const double stepsToTarget = (500.0 - 72.5) / (speed * kFrame);
  const long startFrame = std::lround(playStart / kFrame);
  double due = game::firstDueTime(0.0, interval, song.chart);
  *notes = 0;
  for (size_t k = 0; 2 * k < song.chart.size(); ++k) {
    if (k > 0) due += double(game::chartDelayAt(song.chart, int32_t(2 * k + 1)));
    long spawnFrame = long(std::floor(due / kFrame)) + 1;
    if (double(spawnFrame - 1) * kFrame > due) spawnFrame -= 1;
    const long tapFrame = startFrame + spawnFrame + 1 + std::lround(stepsToTarget);
    const double at = double(tapFrame) * kFrame - 0.001;
    const std::string kind = song.chart[2 * k].stringValue();
    if (kind == "1" || kind == "12") {
      s << format(at, "key F");
      ++*notes;
    }
    if (kind == "2" || kind == "12") {
      s << format(at, "key J");
      ++*notes;
    }
    if (kind == "3") s << format(playStart + due + 1.0, "shake");
  }
  double chartSeconds = 0;
  for (size_t i = 1; i < song.chart.size(); i += 2) chartSeconds += song.chart[i].doubleValue();
  // The result screen comes after the lead-in, the chart and the ending time.
  *resultAt = playStart + 1.0 + interval + chartSeconds + level["ending_time"].doubleValue() + 3.0;
  s << format(std::ceil(*resultAt), "tap 88 37");  // result: home
  return s.str();
}

std::set<std::string> documentsFiles(const std::filesystem::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

Dictionary readDictionary(const std::filesystem::path& file) {
  auto d = foundation::plist::readDictionary(file, foundation::stored::kGameDocuments.bounds);
  return d ? *d : Dictionary{};
}

// The screens of the road, as the headless host names them.
const char* const kRoadScreens =
    "screen LogoScene1\nscreen IntroScene\nscreen TutorialScene\nscreen LobyScene\nscreen SelectScene\n"
    "screen GameScene\nscreen ResultScene\nscreen LobyScene\n";

// Runs the game headless on a road's script until 3 s past the result screen, with screenshots in
// the "shots" folder of `data`; what the host printed, or a failure note when it did not run to
// the end.
std::string runRoad(const gametest::TempDataDir& data, const std::string& script, double resultAt,
                    const std::string& frameLog = "") {
  const auto scriptFile = data.path() / "road.txt";
  std::ofstream(scriptFile) << script;
  host::Options options;
  options.headless = true;
  options.seconds = std::ceil(resultAt) + 3.0;
  options.scriptFile = scriptFile.string();
  options.screenshotDir = (data.path() / "shots").string();
  options.frameLog = frameLog;
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  game::GrulkBandAppDelegate app;
  if (headless.run(app) != 0) return "the headless run failed";
  return out.str();
}

TEST(LobbyRoad, ReadmeScriptFitsTheCharts) {
  int notes = 0;
  double resultAt = 0;
  const std::string script = roadScript(&notes, &resultAt);
  const auto file = repoRoot() / "scripts" / "headless-road.txt";
  // GRULK_WRITE_ROAD_SCRIPT=1 rewrites the file after a change of the charts or the road.
  if (std::getenv("GRULK_WRITE_ROAD_SCRIPT")) foundation::files::writeAtomically(file, script);
  auto committed = foundation::files::read(file);
  ASSERT_TRUE(committed) << "scripts/headless-road.txt is missing";
  EXPECT_EQ(*committed, script) << "rewrite it: GRULK_WRITE_ROAD_SCRIPT=1 end_to_end_tests";
}

TEST(LobbyRoad, FirstStartToAPlayAndBackToTheLobby) {
  gametest::TempDataDir data;
  int notes = 0;
  double resultAt = 0;
  const std::string script = roadScript(&notes, &resultAt);
  ASSERT_GT(notes, 40);
  const auto shots = data.path() / "shots";
  const std::string printed = runRoad(data, script, resultAt);
  EXPECT_EQ(printed, kRoadScreens);
  // The road taps near the service icon as it leaves the tutorial, but no window of the view
  // toolkit ever opens over the game.
  EXPECT_EQ(printed.find("overlay"), std::string::npos) << printed;
  // One picture a screen, and one at the end.
  EXPECT_EQ(documentsFiles(shots).size(), 9u);
  for (const auto& name : documentsFiles(shots)) EXPECT_GT(std::filesystem::file_size(shots / name), 1000u) << name;

  const auto docs = data.documents();
  // Every file the road writes.
  const std::set<std::string> expected{
      "check_EXE.plist",  "check_lock.plist",  "selectsong.plist",  "ResultData.plist", "Acacia_casual_High_Info.plist",
      "Acacia_High_Score.plist", "total_score.plist", "total_basic.plist"};
  std::set<std::string> written = documentsFiles(docs);
  written.erase("device_id");  // the device profile's, outside the game's files
  EXPECT_EQ(written, expected);

  // The first start's mark became the play counter after the song.
  EXPECT_EQ(Value(readDictionary(docs / "check_EXE.plist")), Value(Dictionary{{"ReviewNum", "1"}}));
  // Song select handed over the first song's casual level.
  EXPECT_EQ(Value(readDictionary(docs / "selectsong.plist")), Value(firstSong().level));
  // The play: every note PERFECT.
  Dictionary record = readDictionary(docs / "ResultData.plist");
  Value r(record);
  EXPECT_EQ(r["songname"].stringValue(), "Acacia");
  EXPECT_EQ(r["songtitle"].stringValue(), "Acacia_casual");
  EXPECT_EQ(r["totalNoteNumber"].intValue(), notes);
  EXPECT_EQ(r["perfectScore"].intValue(), notes);
  EXPECT_EQ(r["missScore"].intValue(), 0);
  const int64_t score = r["totalScore"].intValue();
  EXPECT_GT(score, 0);
  // The result screen's records: the best score and grade of the song, and the totals.
  EXPECT_EQ(Value(readDictionary(docs / "Acacia_High_Score.plist"))["totalScore"].intValue(), score);
  EXPECT_FALSE(Value(readDictionary(docs / "Acacia_casual_High_Info.plist"))["judgmentStr"].stringValue().empty());
  // The first song counts among the basic songs.
  EXPECT_EQ(game::readTotal(game::Leaderboard::Total), score);
  EXPECT_EQ(game::readTotal(game::Leaderboard::Basic), score);
  // Song select's lock marks: nothing unlocked by one casual play.
  EXPECT_TRUE(std::filesystem::exists(docs / "check_lock.plist"));
}

// The carousel driven as a finger drives it: two drags to the left bring the third song to the
// centre, and the start button plays that song to the end.
TEST(LobbyRoad, DraggingTheCarouselPicksTheThirdSongAndPlaysIt) {
  gametest::TempDataDir data;
  int notes = 0;
  double resultAt = 0;
  const std::string script = roadScript(&notes, &resultAt, 2);
  const Song third = songAt(2);
  ASSERT_FALSE(third.chart.empty());
  const auto shots = data.path() / "shots";
  EXPECT_EQ(runRoad(data, script, resultAt), kRoadScreens);
  EXPECT_GT(std::filesystem::file_size(shots / "select-song.png"), 1000u);
  const auto docs = data.documents();
  EXPECT_EQ(Value(readDictionary(docs / "selectsong.plist")), Value(third.level));
  Value r(readDictionary(docs / "ResultData.plist"));
  EXPECT_EQ(r["songname"].stringValue(), third.name);
  EXPECT_EQ(r["totalNoteNumber"].intValue(), notes);
  EXPECT_EQ(r["perfectScore"].intValue(), notes);
  EXPECT_TRUE(std::filesystem::exists(docs / (third.name + "_High_Score.plist")));
}

}  // namespace

namespace {

// The pixel digest of each frame from `first` on, from a headless frame log.
std::vector<std::string> digestsFrom(const std::filesystem::path& log, long first) {
  std::vector<std::string> digests;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string frame, ms, digest;
    fields >> frame >> ms >> digest;
    if (frame.empty() || frame.find_first_not_of("0123456789") != std::string::npos) continue;  // screen lines
    if (std::stol(frame) >= first) digests.push_back(frame + " " + digest);
  }
  return digests;
}

}  // namespace

// A memory warning on the play screen, before its first note, lets go of every sprite frame and
// picture nothing shows at that moment; what the screen asks for afterwards (the notes, the knots,
// the judgments, the combo) comes back from the files, so from the next second on every frame is
// drawn as on a road without the warning.
TEST(MemoryWarningRoad, AWarningBeforeTheFirstNoteChangesNoFrameOfThePlay) {
  int notes = 0;
  double resultAt = 0;
  const std::string script = roadScript(&notes, &resultAt);
  std::string warned;
  std::istringstream lines(script);
  bool inserted = false;
  for (std::string line; std::getline(lines, line);) {
    if (!inserted && !line.empty() && line[0] != '#' && std::stod(line) > 18.0) {
      warned += "18.000 memory\n";
      inserted = true;
    }
    warned += line + "\n";
  }
  ASSERT_TRUE(inserted);

  std::vector<std::string> runs[2];
  for (int run = 0; run < 2; ++run) {
    gametest::TempDataDir data;
    const auto frameLog = data.path() / "frames.log";
    foundation::log::Capture log;
    ASSERT_EQ(runRoad(data, run == 0 ? script : warned, resultAt, frameLog.string()), kRoadScreens);
    EXPECT_FALSE(log.contains("sprite frame not found")) << "run " << run;
    runs[run] = digestsFrom(frameLog, std::lround(19.0 / kFrame));
  }
  ASSERT_FALSE(runs[0].empty());
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i)
    ASSERT_EQ(runs[1][i], runs[0][i]) << "the first frame drawn differently after the warning";
}
