#include <gtest/gtest.h>

#include "game/records/ResultRecord.h"
#include "GameTestSupport.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"

using namespace game;

TEST(ResultRecord, RemovesExtensionsWithoutRegardToCase) {
  struct Case {
    const char* text;
    const char* what;
    const char* out;
  } cases[] = {
      {"Acacia.mp3", ".mp3", "Acacia"},
      {"Acacia.MP3", ".mp3", "Acacia"},
      {"a.mp3b.Mp3", ".mp3", "ab"},
      {"song_casual.plist", ".plist", "song_casual"},
      {"x.PLIST.plist", ".plist", "x"},
      {"nothing", ".mp3", "nothing"},
      {".mp.mp33", ".mp3", ".mp3"},  // one pass: pieces that meet are not removed again
  };
  for (const auto& c : cases) EXPECT_EQ(removingOccurrences(c.text, c.what), c.out) << c.text;
}

TEST(ResultRecord, WritesExactlyTheRecordKeys) {
  gametest::TempDataDir data;
  PlayResult result = makePlayResult("Acacia.mp3", "acacia_casual.plist");
  result.totalNoteNumber = 12;
  result.totalScore = 450;
  result.totalCombo = 12;
  result.perfectScore = 10;
  result.goodScore = 1;
  result.poorScore = 1;
  result.missScore = 0;
  ASSERT_TRUE(writeResultRecord(result));

  auto bytes = foundation::files::read(data.documents() / "ResultData.plist");
  ASSERT_TRUE(bytes);
  auto value = foundation::plist::parse(*bytes);
  ASSERT_TRUE(value);
  foundation::Dictionary expected{
      {"songname", "Acacia"},     {"songtitle", "acacia_casual"}, {"totalNoteNumber", 12},
      {"totalScore", 450},        {"totalCombo", 12},             {"perfectScore", 10},
      {"goodScore", 1},           {"poorScore", 1},               {"missScore", 0},
  };
  EXPECT_EQ(*value, foundation::Value(expected));
  // counts are property-list integers
  EXPECT_NE(bytes->find("<integer>450</integer>"), std::string::npos);

  auto back = readResultRecord();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, result);
}

TEST(ResultRecord, MissingRecordReadsAsNothing) {
  gametest::TempDataDir data;
  EXPECT_FALSE(readResultRecord());
}
