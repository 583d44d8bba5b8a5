#pragma once
// The rules of song select, apart from its drawing: the song lists, the carousel's wrap-around
// and drag thresholds, best grades, the bonus-song locks with their one-time announcement, the
// review prompt's counter rule and the hand-over file for the play screen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace game {

inline constexpr const char* kClassicSongList = "songdata_pack1.plist";
inline constexpr const char* kItemSongList = "songdata_item_pack1.plist";
inline constexpr const char* kCheckLockFile = "check_lock.plist";

// Title keys of "song_images".
inline constexpr const char* kTitleYes = "select_yes";
inline constexpr const char* kTitleNo = "select_no";
inline constexpr const char* kTitleLock = "select_lock";

const char* songListFileName(bool classicSelectFlag);
// The mode's song list from the bundle; empty (with a log line) when it is missing or not an array.
foundation::Array loadSongList(bool classicSelectFlag);

// The index of the last song, N: the first entry's "song_number", kept within the list. A missing
// or out-of-range value gives the list's own last index; an empty list gives -1.
int32_t lastSongIndex(const foundation::Array& songList);
// A song number read from the game-wide state, brought within 0..last: out of range gives 0.
int32_t songWithin(int32_t song, int32_t last);

// Carousel wrap-around over the songs 0..last.
int32_t nextSong(int32_t song, int32_t last);      // last -> 0
int32_t previousSong(int32_t song, int32_t last);  // 0 -> last
// The index `song + offset` taken modulo last + 1 (always within 0..last).
int32_t wrapSong(int32_t song, int32_t offset, int32_t last);

// A drag of dx = currentX - downX, truncated towards zero: 51 or more to the left turns to the
// next song (+1), 51 or more to the right to the previous one (-1), anything less turns nothing (0).
int32_t dragTurn(float downX, float currentX);
inline constexpr int32_t kDragThreshold = 51;
// A touch that went down strictly within 20 points of the centre title (in x and in y) starts it.
bool touchStartsSong(float downX, float downY, float titleX, float titleY);

// The bonus songs and their colours.
enum class Bonus { Red, Green, Black };
inline constexpr int32_t kRedSong = 10, kGreenSong = 11, kBlackSong = 12;
const char* bonusColour(Bonus bonus);

struct BonusLocks {
  bool red_Open = false, green_Open = false, black_Open = false;
  bool isOpen(Bonus bonus) const;
  bool operator==(const BonusLocks&) const = default;
};

// The level record of a song for a difficulty: "song_level"[levelFlag]; a level index outside the
// array takes the first record; null when the song or its records are missing.
const foundation::Value& levelRecordOf(const foundation::Array& songList, int32_t song, int32_t levelFlag);
// The best grade shown for a song: "judgmentStr" of its chart's best-grade file for the difficulty
// (the level record's "data" without ".plist" + "_High_Info.plist"); empty when there is none or the
// file could not be read this time (the song then opens no bonus song, and nothing is stored of it).
std::string returnJudgment(const foundation::Array& songList, int32_t song, int32_t levelFlag);

// Which bonus songs the best grades open: songs 0-2 all B or better open red, 3-5 green, 6-9 black.
BonusLocks openLocks(const foundation::Array& songList, int32_t levelFlag);

// The title key of a song at the centre (select_yes) or beside it (select_no); select_lock for a
// closed bonus song.
const char* checkLockPop(int32_t song, const BonusLocks& locks);
const char* checkLockAround(int32_t song, const BonusLocks& locks);

// The unlock file's key of a bonus song: colour + mode digit + difficulty digit ("red10").
std::string lockKey(Bonus bonus, bool classicSelectFlag, int32_t levelFlag);
// Stores "yes" under the keys of the open bonus songs.
void markOpenLocks(foundation::Dictionary& checkLock, const BonusLocks& locks, bool classicSelectFlag,
                   int32_t levelFlag);
// The bonus songs found open but not yet announced, in the order red, green, black; each is marked
// "finish" under its key + "1" so that it is announced only once per mode and difficulty.
std::vector<Bonus> takeAnnouncements(foundation::Dictionary& checkLock, bool classicSelectFlag, int32_t levelFlag);

// The review prompt is due at 5 plays, then at 25, 45, 65 and so on.
bool reviewPromptDue(int32_t reviewNum);
// The review address (setting "ReviewURL").
std::string reviewAddress();

// Writes the level record, whole and unchanged, to Documents/"selectsong.plist" (kept in memory for
// the play when the folder cannot take it). False only when there is no level record.
bool writeSelectSong(const foundation::Value& levelRecord);

}  // namespace game
