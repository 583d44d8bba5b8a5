/*
 * Implements song select's rules as free functions over a song list (an array of song
 * dictionaries) and the unlock dictionary, with no screen state of their own. The kBonuses table
 * ties each bonus colour to its song index and to the range of songs whose best grades open it.
 * openLocks reads each graded song's best-grade file through returnJudgment. The resulting
 * BonusLocks then picks the title keys and feeds markOpenLocks, whose "yes" marks
 * takeAnnouncements compares with the stored "finish" marks. The wrap and drag helpers work on
 * indices alone, and writeSelectSong queues the chosen level record for the play screen.
 */
#include "game/select/SelectRules.h"

#include "game/records/DocumentFiles.h"
#include "game/records/ResultRecord.h"
#include "game/result/ResultRules.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/settings.h"

namespace game {

namespace {

// One row per bonus song; the rows must stay in the order of the Bonus enumerators, because
// bonusColour indexes the table by the enumerator's value.
struct BonusInfo {
  Bonus bonus;
  const char* colour;
  int32_t song;
  int32_t firstGraded, lastGraded;  // the songs whose grades open it
};
// Order Red, Green, Black as in the enum: Bonus::Green has value 1 and so reads row 1, "green".
constexpr BonusInfo kBonuses[] = {
    {Bonus::Red, "red", kRedSong, 0, 2},
    {Bonus::Green, "green", kGreenSong, 3, 5},
    {Bonus::Black, "black", kBlackSong, 6, 9},
};

// A linear search; any song that is not a bonus song gives null, which the lock checks read as
// never locked.
const BonusInfo* bonusOfSong(int32_t song) {
  for (const auto& b : kBonuses)
    if (b.song == song) return &b;
  return nullptr;
}

// Only SA, A and B count; an empty grade (no file, or one that could not be read) fails, so an
// ungraded song keeps its bonus closed.
bool gradeOpens(const std::string& grade) { return grade == kGradeSA || grade == kGradeA || grade == kGradeB; }

}  // namespace

const char* songListFileName(bool classicSelectFlag) { return classicSelectFlag ? kClassicSongList : kItemSongList; }

foundation::Array loadSongList(bool classicSelectFlag) {
  const char* name = songListFileName(classicSelectFlag);
  auto path = foundation::paths::resource(name);
  if (!path) {
    FLOG("song list %s is missing from the bundle", name);
    return {};
  }
  // Only an array root is accepted; the array is returned by value.
  auto root = foundation::plist::readFile(*path, foundation::plist::kBundleListBounds, true);
  if (!root || !root->isArray()) {
    FLOG("song list %s is not an array", name);
    return {};
  }
  return *root->asArray();
}

// Example: a list of 13 entries gives last = 12; a first entry stating 12 gives 12, and one
// stating 20 is logged and gives 12. The empty check must come first, because songList[0] is read
// after it.
int32_t lastSongIndex(const foundation::Array& songList) {
  int32_t last = static_cast<int32_t>(songList.size()) - 1;
  if (last < 0) return -1;
  const foundation::Value& number = songList[0]["song_number"];
  int32_t stated = number.intValue();
  // A value that is neither a number nor a string falls back to the list's last index, even when
  // its intValue happens to lie in range.
  if (!(number.isNumber() || number.isString()) || stated < 0 || stated > last) {
    FLOG("song list's song_number \"%s\" is outside the list; using %d", number.stringValue().c_str(), last);
    return last;
  }
  return stated;
}

// Example with last = 12: 14 gives 0 and 5 gives 5; with last = -1 (an empty list) every song
// gives 0.
int32_t songWithin(int32_t song, int32_t last) { return song < 0 || song > last ? 0 : song; }

// Works in 64 bits so that song + offset cannot overflow. C++ % keeps the dividend's sign, so a
// negative remainder is moved up by count. Example with last = 12: song 0 and offset -1 give -1 %
// 13 = -1, then 12; song 12 and offset +1 give 13 % 13 = 0.
int32_t wrapSong(int32_t song, int32_t offset, int32_t last) {
  // An empty list has no count to divide by; it gives song 0.
  if (last < 0) return 0;
  int64_t count = int64_t(last) + 1;
  int64_t index = (int64_t(song) + offset) % count;
  if (index < 0) index += count;
  return static_cast<int32_t>(index);
}

int32_t nextSong(int32_t song, int32_t last) { return wrapSong(song, 1, last); }
int32_t previousSong(int32_t song, int32_t last) { return wrapSong(song, -1, last); }

// Example: down at 200 and now at 140 gives dx = -60, so steps = -60 <= -51 and the result is +1.
// A dx of 50.9 truncates to 50 and gives 0.
int32_t dragTurn(float downX, float currentX) {
  float dx = currentX - downX;
  // Every comparison with NaN is false, so NaN lands here too; the bound also keeps the cast to
  // int32 in range.
  if (!(dx > -1e9f && dx < 1e9f)) return 0;  // NaN or absurd: no turn
  int32_t steps = static_cast<int32_t>(dx);
  if (steps <= -kDragThreshold) return 1;
  if (steps >= kDragThreshold) return -1;
  return 0;
}

bool touchStartsSong(float downX, float downY, float titleX, float titleY) {
  // The bounds are strict: a touch exactly 20 points off in either axis does not start the song.
  return downX > titleX - 20 && downX < titleX + 20 && downY > titleY - 20 && downY < titleY + 20;
}

// Indexes kBonuses by the enumerator's value, which relies on the table's order.
const char* bonusColour(Bonus bonus) { return kBonuses[static_cast<int>(bonus)].colour; }

bool BonusLocks::isOpen(Bonus bonus) const {
  switch (bonus) {
    case Bonus::Red: return red_Open;
    case Bonus::Green: return green_Open;
    case Bonus::Black: return black_Open;
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

const foundation::Value& levelRecordOf(const foundation::Array& songList, int32_t song, int32_t levelFlag) {
  if (song < 0 || static_cast<size_t>(song) >= songList.size()) return foundation::Value::null();
  const foundation::Value& levels = songList[song]["song_level"];
  // A difficulty beyond the song's records takes record 0: levelFlag 2 with two records reads the
  // first.
  if (levelFlag < 0 || static_cast<size_t>(levelFlag) >= levels.size()) return levels.at(0);
  return levels.at(levelFlag);
}

// Example: a level record with data "song01.plist" becomes "song01" after ".plist" is removed, and
// bestGradeFileName turns that into the file name. A missing name yields an empty grade.
std::string returnJudgment(const foundation::Array& songList, int32_t song, int32_t levelFlag) {
  const foundation::Value& level = levelRecordOf(songList, song, levelFlag);
  std::string data = level["data"].stringValue();
  if (data.empty()) return {};
  auto name = bestGradeFileName(removingOccurrences(data, ".plist"));
  if (!name) return {};
  // A file that could not be read shows no grade, and opens no bonus song this time.
  auto record = readDocumentDictionary(*name);
  return record ? foundation::Value(*record)["judgmentStr"].stringValue() : std::string();
}

// Every lock starts closed. The inner loop stops at the first grade that fails, so later files are
// not read: for black (songs 6 to 9), a C on song 7 leaves songs 8 and 9 unread and black closed.
BonusLocks openLocks(const foundation::Array& songList, int32_t levelFlag) {
  BonusLocks locks;
  for (const auto& b : kBonuses) {
    bool open = true;
    for (int32_t song = b.firstGraded; song <= b.lastGraded && open; ++song)
      open = gradeOpens(returnJudgment(songList, song, levelFlag));
    switch (b.bonus) {
      case Bonus::Red: locks.red_Open = open; break;
      case Bonus::Green: locks.green_Open = open; break;
      case Bonus::Black: locks.black_Open = open; break;
    }
  }
  return locks;
}

// The centre key: select_lock for a closed bonus song, otherwise select_yes (any non-bonus song,
// or a bonus song that is open).
const char* checkLockPop(int32_t song, const BonusLocks& locks) {
  const BonusInfo* b = bonusOfSong(song);
  return b && !locks.isOpen(b->bonus) ? kTitleLock : kTitleYes;
}

// Same rule for the side slabs, with select_no in place of select_yes.
const char* checkLockAround(int32_t song, const BonusLocks& locks) {
  const BonusInfo* b = bonusOfSong(song);
  return b && !locks.isOpen(b->bonus) ? kTitleLock : kTitleNo;
}

std::string lockKey(Bonus bonus, bool classicSelectFlag, int32_t levelFlag) {
  // Example: Green in classic mode at levelFlag 1 gives "green11".
  return std::string(bonusColour(bonus)) + std::to_string(classicSelectFlag ? 1 : 0) + std::to_string(levelFlag);
}

// Never clears a key, so a "yes" stored on an earlier visit stays in the dictionary.
void markOpenLocks(foundation::Dictionary& checkLock, const BonusLocks& locks, bool classicSelectFlag,
                   int32_t levelFlag) {
  for (const auto& b : kBonuses)
    if (locks.isOpen(b.bonus)) checkLock[lockKey(b.bonus, classicSelectFlag, levelFlag)] = "yes";
}

// Example: "red10" holding "yes" with no "red101" yields Red and stores "red101" = "finish". The
// caller must write the dictionary back, or the once-only rule is lost.
std::vector<Bonus> takeAnnouncements(foundation::Dictionary& checkLock, bool classicSelectFlag, int32_t levelFlag) {
  std::vector<Bonus> shown;
  for (const auto& b : kBonuses) {
    std::string key = lockKey(b.bonus, classicSelectFlag, levelFlag);
    auto found = checkLock.find(key);
    auto done = checkLock.find(key + "1");
    bool isYes = found != checkLock.end() && found->second.stringValue() == "yes";
    bool announced = done != checkLock.end() && done->second.stringValue() == "finish";
    if (isYes && !announced) {
      shown.push_back(b.bonus);
      checkLock[key + "1"] = "finish";
    }
  }
  return shown;
}

// 5, 25, 45 and 65 are due; 15 is not. The >= 25 guard also stops negative counts such as -15,
// where (-15 - 5) % 20 is 0.
bool reviewPromptDue(int32_t reviewNum) { return reviewNum == 5 || (reviewNum >= 25 && (reviewNum - 5) % 20 == 0); }

// The scene treats an empty result as no configured address.
std::string reviewAddress() { return foundation::Settings::shared().string("ReviewURL"); }

bool writeSelectSong(const foundation::Value& levelRecord) {
  // Only a dictionary passes; the null that levelRecordOf gives for a missing song is refused
  // here.
  if (!levelRecord.isDictionary()) {
    FLOG("the chosen song has no level record; %s is not written", kHandOverFile);
    return false;
  }
  // A record the folder cannot take is handed over in memory: the play reads it all the same.
  // Written by the writer thread: the play's screen is built in the same frame.
  writeDocumentDictionaryLater(kHandOverFile, *levelRecord.asDictionary());
  // True once the write is queued; the outcome of the queued write is not reported here.
  return true;
}

}  // namespace game
