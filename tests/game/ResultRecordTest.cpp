#include <gtest/gtest.h>

#include "game/records/DocumentFiles.h"
#include "game/records/ResultRecord.h"
#include "GameTestSupport.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"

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
  // Written by the writer thread: reads see the record before it is on the disk.
  auto queued = readResultRecord();
  ASSERT_TRUE(queued);
  EXPECT_EQ(*queued, result);
  finishDocumentWrites();

  auto bytes = foundation::files::read(data.documents() / "ResultData.plist");
  ASSERT_TRUE(bytes);
  auto value = foundation::plist::parse(*bytes, foundation::stored::kGameDocuments.bounds);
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

// A record the data folder cannot take (Documents is a file here: the tests run as root, whom
// permissions do not stop) is kept in memory for the rest of the run once the writer finds out,
// and the player is told in the alert.
TEST(ResultRecord, ARecordTheFolderCannotTakeIsKeptAndThePlayerTold) {
  gametest::TempDataDir data;
  resetUnsavedDocuments();
  ui::Window::shared().reset();
  ASSERT_TRUE(foundation::files::writeAtomically(data.documents(), "a file where the folder should be"));
  PlayResult result = makePlayResult("Acacia.mp3", "acacia_casual.plist");
  result.totalScore = 77;
  {
    foundation::log::Capture log;
    writeResultRecord(result);
    finishDocumentWrites();
    EXPECT_TRUE(log.contains("could not write ResultData.plist"));
  }
  auto kept = readResultRecord();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, result);
  auto* alert = dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), kCannotSaveMessage);
  EXPECT_TRUE(std::filesystem::is_regular_file(data.documents()));
  ui::Window::shared().reset();
  resetUnsavedDocuments();
}
