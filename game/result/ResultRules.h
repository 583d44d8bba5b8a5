#pragma once
// The record keeping of the result screen, apart from its drawing: judgment percentages and grade,
// the per-chart best-grade file, the per-song best-score file, the four score totals with their
// leaderboards, and the play counter. Every file is an XML property list in Documents, read whole
// and written whole and atomically.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/records/DocumentFiles.h"
#include "game/records/ResultRecord.h"
#include "platform/foundation/value.h"

namespace game {

inline constexpr const char* kPlayCounterFile = "check_EXE.plist";
inline constexpr const char* kBestGradeSuffix = "_High_Info.plist";
inline constexpr const char* kBestScoreSuffix = "_High_Score.plist";

// Grade images, best first.
inline constexpr const char* kGradeSA = "sa_image.png";
inline constexpr const char* kGradeA = "a_image.png";
inline constexpr const char* kGradeB = "b_image.png";
inline constexpr const char* kGradeC = "c_image.png";
inline constexpr const char* kGradeD = "d_image.png";

struct JudgmentPercentages {
  int32_t perfect = 0, good = 0, poor = 0, miss = 0;
  int32_t combo = 0;  // takes no part in the correction
  bool operator==(const JudgmentPercentages&) const = default;
};

// Each percentage is count / notes x 100 in single precision, truncated towards zero; PERFECT
// then absorbs whatever keeps the four from summing to exactly 100. A record without notes
// counts every percentage as 0 before the correction (so PERFECT is 100).
JudgmentPercentages judgmentPercentages(const PlayResult& result);

// The grade image for a combo percentage: 99-100 SA, 95-98 A, 90-94 B, 85-89 C, anything else D.
const char* gradeImageForCombo(int32_t comboPercent);
// The order of a grade image: SA 4, A 3, B 2, C 1, D 0; no grade or any other name -1.
int32_t compareRank(const std::string& gradeImage);

// The documents names of a chart's best-grade file and a song's best-score file; nullopt (with a
// log line) when the name from the record is empty or would not be a single path component.
std::optional<std::string> bestGradeFileName(const std::string& songtitle);
std::optional<std::string> bestScoreFileName(const std::string& songname);

// The leaderboards: one total file and one identifier suffix each.
enum class Leaderboard { Total, Basic, Remix, Pack };
const char* totalFileName(Leaderboard board);
const char* leaderboardSuffix(Leaderboard board);
// The configured prefix (setting "LeaderboardPrefix") followed by the board's suffix.
std::string leaderboardIdentifier(Leaderboard board);
// The category of a song by its number: 9 or lower basic, 10 to 12 remix, 13 and higher pack.
Leaderboard songCategory(int32_t songNumber);

// A total file's "score" as an integer (missing file or key: 0); nullopt when the file could not be
// read this time.
std::optional<int32_t> readTotal(Leaderboard board);
// Writes {"score": "%d"}. The result screen's files are written by the writer thread (see
// writeDocumentDictionaryLater), so the frame that opens it does not wait for the disk.
bool writeTotal(Leaderboard board, int32_t total);

// The play counter "ReviewNum" of "check_EXE.plist" (missing file or key: 0); nullopt when the file
// could not be read this time.
std::optional<int32_t> readPlayCounter();
// Rewrites the file with "ReviewNum" alone, one higher than before (the first-run "EXE" entry goes).
// A counter that could not be read is left as it is (false): counted from nothing, it would bring
// the review prompt back after a handful of plays.
bool incrementPlayCounter();

// Sends one leaderboard report (identifier, value).
using ScoreReporter = std::function<void(const std::string& identifier, int64_t value)>;

// Writes a chart's best-grade file {"totalScore": the play's score object, "judgmentStr": grade}.
bool closeDB_Info(const std::string& fileName, const foundation::Value& scoreObject, const std::string& grade);
// A new best score: writes the song's best-score file {"totalScore": score object} and, only when
// Game Center can be used, moves the total and the song's category total by (new - old) and
// reports both. The best and the totals move together or not at all, so that each total stays the
// sum of the bests: with Game Center, a total that could not be read leaves the best unwritten, and
// a best the folder refused moves no total. True when the best-score file was written.
bool closeDB_songScore(const std::string& fileName, const foundation::Value& scoreObject, int32_t oldBest,
                       int32_t nowSongNumber, bool gameCenter, const ScoreReporter& report);

// What the record keeping of one result did.
struct RecordOutcome {
  JudgmentPercentages percentages;
  std::string judgmentStr;      // this play's grade image
  bool recordAccepted = false;  // the names in the record make safe file names
  bool newBestGrade = false;    // the best-grade file was written
  bool newRecord = false;       // "New Record!!": the best-score file was written
  foundation::Dictionary songs_High_Info_Dic;  // best-grade record after the update (empty: none or unread)
  foundation::Dictionary song_High_Score_Dic;  // best-score record after the update (empty: none or unread)
};

// The result screen's record keeping for one play, in its order: grade the play; write the
// best-grade file when the grade is strictly better than the stored one; when the score is
// strictly higher than the stored best, write the best-score file and, only when Game Center can
// be used, move the total and the song's category total by (new - old) and report both. A record
// whose names are unsafe touches no file. A best-grade or best-score file that could not be read
// this time is no missing one: its record is neither compared nor written this play (the play is
// still graded for display). The play counter is not part of this (see incrementPlayCounter).
RecordOutcome keepRecords(const foundation::Dictionary& resultDataDic, int32_t nowSongNumber, bool gameCenter,
                          const ScoreReporter& report);

}  // namespace game
