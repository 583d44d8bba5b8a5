/*
 * Converts a play's counts to and from the result record dictionary and moves the record through
 * the documents files. Song names lose their file extensions on the way in. The integer fields
 * travel through one key table, so writing and reading use the same names.
 */
#include "game/records/ResultRecord.h"

#include <cctype>

#include "game/records/DocumentFiles.h"
#include "platform/foundation/log.h"

namespace game {

namespace {

// Does a case-insensitive ASCII test. Bytes go through unsigned char because std::tolower is
// undefined for negative values other than EOF.
bool matchesAt(const std::string& text, size_t at, const std::string& what) {
  if (at + what.size() > text.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(what[i])))
      return false;
  return true;
}

// The record's integer keys with their fields, in the record's order.
struct CountKey {
  const char* key;
  int32_t PlayResult::*field;
};
// Writing and reading both walk this table, so a key added here is handled in both directions.
constexpr CountKey kCounts[] = {
    {"totalNoteNumber", &PlayResult::totalNoteNumber}, {"totalScore", &PlayResult::totalScore},
    {"totalCombo", &PlayResult::totalCombo},           {"perfectScore", &PlayResult::perfectScore},
    {"goodScore", &PlayResult::goodScore},             {"poorScore", &PlayResult::poorScore},
    {"missScore", &PlayResult::missScore},
};

}  // namespace

std::string removingOccurrences(const std::string& text, const std::string& what) {
  // An empty pattern would never advance i, so the text comes back as it is.
  if (what.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  // Works in one pass: removing ".mp3" from "x.mp.mp33" skips the match at index 4 and leaves
  // "x.mp3", which is not scanned again.
  while (i < text.size()) {
    if (matchesAt(text, i, what)) {
      i += what.size();
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

PlayResult makePlayResult(const std::string& musicTitle, const std::string& musicData) {
  PlayResult result;
  result.songname = removingOccurrences(musicTitle, ".mp3");
  result.songtitle = removingOccurrences(musicData, ".plist");
  return result;
}

foundation::Dictionary resultRecordDictionary(const PlayResult& result) {
  foundation::Dictionary record;
  record["songname"] = result.songname;
  record["songtitle"] = result.songtitle;
  for (const auto& count : kCounts) record[count.key] = result.*count.field;
  return record;
}

PlayResult playResultFromDictionary(const foundation::Dictionary& record) {
  PlayResult result;
  foundation::Value root(record);
  result.songname = root["songname"].stringValue();
  result.songtitle = root["songtitle"].stringValue();
  for (const auto& count : kCounts) result.*count.field = root[count.key].intValue();
  return result;
}

bool writeResultRecord(const PlayResult& result) {
  return writeDocumentDictionaryLater(kResultRecordFile, resultRecordDictionary(result), "record");
}

std::optional<PlayResult> readResultRecord() {
  // Keys absent from the file read as 0 in the returned record.
  auto record = readDocument(kResultRecordFile);
  if (!record) return std::nullopt;
  return playResultFromDictionary(*record);
}

}  // namespace game
