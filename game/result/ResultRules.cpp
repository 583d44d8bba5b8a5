/*
 * Works out the result screen's judgment percentages and grade from a play record. It then keeps
 * the per-song best grade and best score files, the leaderboard totals and the play counter.
 * keepRecords drives the path: it parses the record, names and reads both best files, and queues
 * the grade file when the grade is strictly better and the score file when the score is strictly
 * higher. Writing the score then moves the overall and category totals by the gain. A file that
 * cannot be read stops the writes that depend on it.
 */
#include "game/result/ResultRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/records/DocumentFiles.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

namespace game {

namespace {

// Truncates towards zero into the 32-bit range; not-a-number counts 0. A plain cast of a float
// outside the range would be undefined.
int32_t truncateToInt(float value) {
  // 2147483647.0f is 2^31 as a float, so >= catches every value too big for int32_t.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t clampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Zero notes gives 0 rather than a division; otherwise the share is truncated, so 7 perfect of 9
// notes is 77.7… and gives 77.
int32_t percentOf(int32_t count, int32_t notes) {
  if (notes == 0) return 0;
  return truncateToInt(static_cast<float>(count) / static_cast<float>(notes) * 100.0f);
}

std::string decimalText(int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return text;
}

std::optional<std::string> documentNameFor(const std::string& stem, const char* suffix, const char* what) {
  std::string name = stem + suffix;
  if (stem.empty() || !foundation::files::isSafeFileName(name)) {
    FLOG("refused the play record: its %s \"%s\" does not make a plain file name", what, stem.c_str());
    return std::nullopt;
  }
  return name;
}

struct BoardInfo {
  const char* file;
  const char* suffix;
};
constexpr BoardInfo kBoards[] = {
    {"total_score.plist", ".TotalScore"},
    {"total_basic.plist", ".BasicSongs"},
    {"total_remix.plist", ".RemixSongs"},
    {"total_pack.plist", ".MusicPack"},
};

const BoardInfo& boardInfo(Leaderboard board) { return kBoards[static_cast<int>(board)]; }

// Moves one total, as read, by (new - old) and reports the result.
void moveTotal(Leaderboard board, int32_t stored, int32_t newBest, int32_t oldBest, const ScoreReporter& report) {
  // Sums in 64 bits before clamping: stored 5000, new best 1200 and old best 900 give 5300. The
  // total is reported whatever the queued write's later outcome.
  int32_t total = clampToInt(int64_t(stored) + newBest - oldBest);
  writeTotal(board, total);
  if (report) report(leaderboardIdentifier(board), total);
}

}  // namespace

JudgmentPercentages judgmentPercentages(const PlayResult& result) {
  JudgmentPercentages out;
  int32_t notes = result.totalNoteNumber;
  out.perfect = percentOf(result.perfectScore, notes);
  out.good = percentOf(result.goodScore, notes);
  out.poor = percentOf(result.poorScore, notes);
  out.miss = percentOf(result.missScore, notes);
  out.combo = percentOf(result.totalCombo, notes);
  // Truncation can leave the four shares short of 100, and the gap goes to perfect: 3 notes, one
  // of each, give 33 apiece, a sum of 99 and perfect 34. With no notes, perfect becomes 100. Combo
  // stays out of the sum.
  int64_t sum = int64_t(out.perfect) + out.good + out.poor + out.miss;
  if (sum != 100) out.perfect = clampToInt(int64_t(out.perfect) + 100 - sum);
  return out;
}

// c is the combo percentage; below 85, or outside every listed band, gives D.
const char* gradeImageForCombo(int32_t c) {
  if (c == 99 || c == 100) return kGradeSA;
  if (c >= 95 && c <= 98) return kGradeA;
  if (c >= 90 && c <= 94) return kGradeB;
  if (c >= 85 && c <= 89) return kGradeC;
  return kGradeD;
}

// An unknown or empty grade ranks -1, so any known grade beats a file that has none.
int32_t compareRank(const std::string& gradeImage) {
  static const char* const kOrder[] = {kGradeD, kGradeC, kGradeB, kGradeA, kGradeSA};
  for (int32_t i = 0; i < 5; ++i)
    if (gradeImage == kOrder[i]) return i;
  return -1;
}

std::optional<std::string> bestGradeFileName(const std::string& songtitle) {
  return documentNameFor(songtitle, kBestGradeSuffix, "chart name");
}

std::optional<std::string> bestScoreFileName(const std::string& songname) {
  return documentNameFor(songname, kBestScoreSuffix, "music name");
}

const char* totalFileName(Leaderboard board) { return boardInfo(board).file; }
const char* leaderboardSuffix(Leaderboard board) { return boardInfo(board).suffix; }

std::string leaderboardIdentifier(Leaderboard board) {
  return foundation::Settings::shared().string("LeaderboardPrefix") + leaderboardSuffix(board);
}

// Numbers up to 9, including 0 and negatives, are Basic; 10 to 12 are Remix; the rest are Pack.
Leaderboard songCategory(int32_t songNumber) {
  if (songNumber <= 9) return Leaderboard::Basic;
  if (songNumber <= 12) return Leaderboard::Remix;
  return Leaderboard::Pack;
}

// A missing file comes back from readDocumentDictionary as an empty dictionary. Only an unreadable
// one gives nullopt, which closeDB_songScore takes as "write nothing".
std::optional<int32_t> readTotal(Leaderboard board) {
  auto file = readDocumentDictionary(totalFileName(board));
  if (!file) return std::nullopt;
  return foundation::Value(*file)["score"].intValue();
}

bool writeTotal(Leaderboard board, int32_t total) {
  return writeDocumentDictionaryLater(totalFileName(board), {{"score", decimalText(total)}});
}

std::optional<int32_t> readPlayCounter() {
  auto file = readDocumentDictionary(kPlayCounterFile);
  if (!file) return std::nullopt;
  return foundation::Value(*file)["ReviewNum"].intValue();
}

bool incrementPlayCounter() {
  auto counter = readPlayCounter();
  // An unreadable counter is left alone rather than restarted; a missing one reads as 0 and
  // becomes 1.
  if (!counter) {
    FLOG("%s could not be read; this play is not counted", kPlayCounterFile);
    return false;
  }
  int32_t next = clampToInt(int64_t(*counter) + 1);
  return writeDocumentDictionaryLater(kPlayCounterFile, {{"ReviewNum", decimalText(next)}});
}

bool closeDB_Info(const std::string& fileName, const foundation::Value& scoreObject, const std::string& grade) {
  return writeDocumentDictionaryLater(fileName, {{"totalScore", scoreObject}, {"judgmentStr", grade}});
}

bool closeDB_songScore(const std::string& fileName, const foundation::Value& scoreObject, int32_t oldBest,
                       int32_t nowSongNumber, bool gameCenter, const ScoreReporter& report) {
  const Leaderboard category = songCategory(nowSongNumber);
  std::optional<int32_t> total, categoryTotal;
  // Both totals are read before anything is written. If either is unreadable, the score file stays
  // as it is too, so the best score and the totals cannot drift apart.
  if (gameCenter) {
    total = readTotal(Leaderboard::Total);
    categoryTotal = readTotal(category);
    if (!total || !categoryTotal) {
      FLOG("a score total could not be read; %s and the totals stay as they are", fileName.c_str());
      return false;
    }
  }
  // The totals move only once the score file is queued; without gameCenter they are never touched.
  if (!writeDocumentDictionaryLater(fileName, {{"totalScore", scoreObject}})) return false;
  if (gameCenter) {
    int32_t newBest = scoreObject.intValue();
    moveTotal(Leaderboard::Total, *total, newBest, oldBest, report);
    moveTotal(category, *categoryTotal, newBest, oldBest, report);
  }
  return true;
}

RecordOutcome keepRecords(const foundation::Dictionary& resultDataDic, int32_t nowSongNumber, bool gameCenter,
                          const ScoreReporter& report) {
  RecordOutcome out;
  foundation::Value record(resultDataDic);
  PlayResult result = playResultFromDictionary(resultDataDic);
  out.percentages = judgmentPercentages(result);
  out.judgmentStr = gradeImageForCombo(out.percentages.combo);

  auto gradeFile = bestGradeFileName(result.songtitle);
  auto scoreFile = bestScoreFileName(result.songname);
  // The percentages and grade are still returned when a name is refused, with recordAccepted left
  // false and nothing read or written.
  if (!gradeFile || !scoreFile) return out;
  out.recordAccepted = true;
  const auto storedGradeRecord = readDocumentDictionary(*gradeFile);
  const auto storedScoreRecord = readDocumentDictionary(*scoreFile);
  out.songs_High_Info_Dic = storedGradeRecord.value_or(foundation::Dictionary{});
  out.song_High_Score_Dic = storedScoreRecord.value_or(foundation::Dictionary{});

  // The score object is stored as the record holds it (a property-list integer).
  foundation::Value scoreObject = record["totalScore"].isNumber() ? record["totalScore"] : foundation::Value(result.totalScore);

  // Best grade: strictly better only; the file then holds this play's score, even a lower one.
  std::string storedGrade = foundation::Value(out.songs_High_Info_Dic)["judgmentStr"].stringValue();
  // A missing grade file reads as empty, so only an unreadable one lands here. An empty stored
  // grade ranks -1, and any grade beats it.
  if (!storedGradeRecord) {
    FLOG("%s could not be read; the best grade stays as it is", gradeFile->c_str());
  } else if (compareRank(out.judgmentStr) > compareRank(storedGrade) &&
             closeDB_Info(*gradeFile, scoreObject, out.judgmentStr)) {
    out.songs_High_Info_Dic = {{"totalScore", scoreObject}, {"judgmentStr", out.judgmentStr}};
    out.newBestGrade = true;
  }

  // Best score: strictly higher only (compared as floats, as the record's numbers are read).
  if (!storedScoreRecord) {
    FLOG("%s could not be read; the best score and the totals stay as they are", scoreFile->c_str());
    return out;
  }
  foundation::Value storedScore = foundation::Value(out.song_High_Score_Dic)["totalScore"];
  // newRecord follows the comparison alone; the held dictionary changes only when
  // closeDB_songScore succeeds. For example, 1500 over a stored 1200 moves each total by 300.
  if (scoreObject.floatValue() > storedScore.floatValue()) {
    out.newRecord = true;
    if (closeDB_songScore(*scoreFile, scoreObject, storedScore.intValue(), nowSongNumber, gameCenter, report))
      out.song_High_Score_Dic = {{"totalScore", scoreObject}};
  }
  return out;
}

}  // namespace game
