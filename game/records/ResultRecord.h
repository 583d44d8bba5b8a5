#pragma once
// The play result record "ResultData.plist" in Documents: written whole and atomically by the play
// screen when a song is completed, read by the result screen. Counts are property-list integers.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace game {

inline constexpr const char* kResultRecordFile = "ResultData.plist";

struct PlayResult {
  std::string songname;   // the music file without ".mp3"
  std::string songtitle;  // the chart file without ".plist"
  int32_t totalNoteNumber = 0;
  int32_t totalScore = 0;
  int32_t totalCombo = 0;
  int32_t perfectScore = 0;
  int32_t goodScore = 0;
  int32_t poorScore = 0;
  int32_t missScore = 0;

  bool operator==(const PlayResult&) const = default;
};

// `text` with every occurrence of `what` removed, compared without regard to ASCII case, in one
// left-to-right pass (pieces that meet after a removal are not removed again).
std::string removingOccurrences(const std::string& text, const std::string& what);

// The record for a play of music file `musicTitle` and chart file `musicData`.
PlayResult makePlayResult(const std::string& musicTitle, const std::string& musicData);

foundation::Dictionary resultRecordDictionary(const PlayResult& result);
// Reads a record dictionary; missing or non-numeric counts read as 0.
PlayResult playResultFromDictionary(const foundation::Dictionary& record);

// Writes Documents/"ResultData.plist", replacing any earlier record, by the writer thread (see
// writeDocumentDictionaryLater): the play's last frame does not wait for the disk.
bool writeResultRecord(const PlayResult& result);
// Reads Documents/"ResultData.plist"; nullopt when it is missing or broken.
std::optional<PlayResult> readResultRecord();

}  // namespace game
