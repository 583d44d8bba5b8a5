#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/records/DocumentFiles.h"
#include "game/result/ResultRules.h"
#include "game/select/SelectRules.h"
#include "GameTestSupport.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"

using namespace game;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// A song list of `count` songs; song i's charts are "chart<i>_casual.plist" and "chart<i>_hard.plist".
Array songList(int count, Value songNumber = Value()) {
  Array list;
  for (int i = 0; i < count; ++i) {
    Dictionary song{
        {"song_sample", "sample" + std::to_string(i) + ".mp3"},
        {"song_artist", "Artist " + std::to_string(i)},
        {"song_level", Array{Dictionary{{"data", "chart" + std::to_string(i) + "_casual.plist"}},
                             Dictionary{{"data", "chart" + std::to_string(i) + "_hard.PLIST"}}}},
    };
    list.push_back(song);
  }
  if (count > 0) list[0].mutableDictionary()["song_number"] = songNumber.isNull() ? Value(count - 1) : songNumber;
  return list;
}

void grade(int song, const char* image, bool hard = false) {
  std::string chart = "chart" + std::to_string(song) + (hard ? "_hard" : "_casual");
  writeDocumentDictionary(chart + kBestGradeSuffix, {{"totalScore", 1}, {"judgmentStr", image}});
}

TEST(SelectCarousel, WrapsAroundBothWays) {
  const int32_t last = 13;
  EXPECT_EQ(nextSong(13, last), 0);
  EXPECT_EQ(previousSong(0, last), 13);
  EXPECT_EQ(nextSong(4, last), 5);
  EXPECT_EQ(previousSong(4, last), 3);
  // neighbours of the centre after a turn to the next song from the last one: 0 centred, last left
  EXPECT_EQ(wrapSong(0, -1, last), 13);
  EXPECT_EQ(wrapSong(0, +1, last), 1);
  // the leaving song two away wraps as well
  EXPECT_EQ(wrapSong(1, -2, last), 13);
  EXPECT_EQ(wrapSong(12, +2, last), 0);
  // a one-song list turns onto itself
  EXPECT_EQ(nextSong(0, 0), 0);
  EXPECT_EQ(previousSong(0, 0), 0);
}

TEST(SelectCarousel, NumbersFromFilesStayWithinTheList) {
  foundation::log::Capture capture;
  EXPECT_EQ(lastSongIndex(songList(14)), 13);
  EXPECT_EQ(lastSongIndex(songList(14, Value("12"))), 12);      // decimal text, within the list
  EXPECT_EQ(lastSongIndex(songList(14, Value(40))), 13);        // past the list: the list's own end
  EXPECT_EQ(lastSongIndex(songList(14, Value(-2))), 13);
  EXPECT_EQ(lastSongIndex(songList(14, Value(Dictionary{}))), 13);
  EXPECT_EQ(lastSongIndex({}), -1);
  EXPECT_EQ(songWithin(13, 13), 13);
  EXPECT_EQ(songWithin(14, 13), 0);  // e.g. a number kept from the longer list of the other mode
  EXPECT_EQ(songWithin(-1, 13), 0);

  Array list = songList(3);
  EXPECT_EQ(levelRecordOf(list, 1, 1)["data"].stringValue(), "chart1_hard.PLIST");
  EXPECT_EQ(levelRecordOf(list, 1, 7)["data"].stringValue(), "chart1_casual.plist");  // bad level: first
  EXPECT_EQ(levelRecordOf(list, 1, -1)["data"].stringValue(), "chart1_casual.plist");
  EXPECT_TRUE(levelRecordOf(list, 3, 0).isNull());
  EXPECT_TRUE(levelRecordOf(list, -1, 0).isNull());
  EXPECT_TRUE(levelRecordOf(Array{Value(Dictionary{})}, 0, 0).isNull());
}

TEST(SelectCarousel, DragThresholds) {
  struct Case {
    float down, now;
    int32_t turn;
  };
  const Case cases[] = {
      {300, 250, 0},     // exactly 50 to the left: nothing
      {300, 249, 1},     // 51 to the left: next song
      {300, 249.5f, 0},  // 50.5 truncates to 50
      {300, 248.9f, 1},
      {100, 150, 0},
      {100, 151, -1},  // 51 to the right: previous song
      {100, 151.9f, -1},
      {100, 100, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dragTurn(c.down, c.now), c.turn) << c.down << " -> " << c.now;
}

TEST(SelectCarousel, StartNeedsTheTouchDownNearTheCentreTitle) {
  EXPECT_TRUE(touchStartsSong(242, 172, 242, 172));
  EXPECT_TRUE(touchStartsSong(261.9f, 152.1f, 242, 172));
  EXPECT_FALSE(touchStartsSong(262, 172, 242, 172));  // 20 away is not strictly within
  EXPECT_FALSE(touchStartsSong(242, 152, 242, 172));
}

class SelectFiles : public ::testing::Test {
 protected:
  gametest::TempDataDir docs;
};

TEST_F(SelectFiles, BestGradeOfTheDifficulty) {
  Array list = songList(14);
  EXPECT_EQ(returnJudgment(list, 2, 0), "");
  grade(2, kGradeA);
  grade(2, kGradeC, true);
  EXPECT_EQ(returnJudgment(list, 2, 0), kGradeA);
  EXPECT_EQ(returnJudgment(list, 2, 1), kGradeC);  // ".PLIST" is removed without regard to case
  EXPECT_EQ(returnJudgment(list, 20, 0), "");
}

TEST_F(SelectFiles, LockTableFromGradeFiles) {
  Array list = songList(14);
  EXPECT_EQ(openLocks(list, 0), BonusLocks{});
  for (int s = 0; s <= 2; ++s) grade(s, s == 1 ? kGradeB : kGradeSA);
  EXPECT_EQ(openLocks(list, 0), (BonusLocks{true, false, false}));
  EXPECT_EQ(openLocks(list, 1), BonusLocks{});  // the other difficulty has its own grades
  for (int s = 3; s <= 5; ++s) grade(s, kGradeA);
  grade(4, kGradeC);  // C does not count
  EXPECT_EQ(openLocks(list, 0), (BonusLocks{true, false, false}));
  grade(4, kGradeB);
  EXPECT_EQ(openLocks(list, 0), (BonusLocks{true, true, false}));
  // black needs all of 6 to 9
  for (int s = 6; s <= 8; ++s) grade(s, kGradeSA);
  EXPECT_EQ(openLocks(list, 0), (BonusLocks{true, true, false}));
  grade(9, kGradeD);
  EXPECT_EQ(openLocks(list, 0), (BonusLocks{true, true, false}));
  grade(9, kGradeB);
  EXPECT_EQ(openLocks(list, 0), (BonusLocks{true, true, true}));
  // a short list has no grades for its missing songs
  EXPECT_EQ(openLocks(songList(8), 0), (BonusLocks{true, true, false}));

  BonusLocks redOnly{true, false, false};
  const struct {
    int32_t song;
    const char* pop;
    const char* around;
  } titles[] = {
      {0, kTitleYes, kTitleNo}, {9, kTitleYes, kTitleNo},    {10, kTitleYes, kTitleNo},
      {11, kTitleLock, kTitleLock}, {12, kTitleLock, kTitleLock}, {13, kTitleYes, kTitleNo},
  };
  for (const auto& t : titles) {
    EXPECT_STREQ(checkLockPop(t.song, redOnly), t.pop) << t.song;
    EXPECT_STREQ(checkLockAround(t.song, redOnly), t.around) << t.song;
  }
}

TEST_F(SelectFiles, UnlockAnnouncedOncePerModeAndDifficulty) {
  EXPECT_EQ(lockKey(Bonus::Red, true, 0), "red10");
  EXPECT_EQ(lockKey(Bonus::Green, false, 1), "green01");
  EXPECT_EQ(lockKey(Bonus::Black, true, 1), "black11");

  Dictionary checkLock;
  BonusLocks open{true, false, true};
  markOpenLocks(checkLock, open, true, 0);
  EXPECT_EQ(checkLock, (Dictionary{{"red10", "yes"}, {"black10", "yes"}}));
  EXPECT_EQ(takeAnnouncements(checkLock, true, 0), (std::vector<Bonus>{Bonus::Red, Bonus::Black}));
  EXPECT_EQ(checkLock["red101"], Value("finish"));
  EXPECT_EQ(checkLock["black101"], Value("finish"));
  EXPECT_TRUE(takeAnnouncements(checkLock, true, 0).empty());  // a second entry shows nothing
  // the same songs found open in the other difficulty and mode are announced there once
  markOpenLocks(checkLock, open, true, 1);
  markOpenLocks(checkLock, open, false, 0);
  EXPECT_EQ(takeAnnouncements(checkLock, true, 1), (std::vector<Bonus>{Bonus::Red, Bonus::Black}));
  EXPECT_EQ(takeAnnouncements(checkLock, false, 0), (std::vector<Bonus>{Bonus::Red, Bonus::Black}));
  EXPECT_TRUE(takeAnnouncements(checkLock, false, 1).empty());
}

TEST(SelectReview, CounterRule) {
  for (int32_t n : {5, 25, 45, 65, 105}) EXPECT_TRUE(reviewPromptDue(n)) << n;
  for (int32_t n : {0, 1, 4, 6, 15, 24, 26, 35, 44, -15}) EXPECT_FALSE(reviewPromptDue(n)) << n;
}

TEST_F(SelectFiles, HandOverFileHoldsTheLevelRecordWhole) {
  Dictionary level{
      {"song_section", "red"},
      {"title", "standin01.mp3"},
      {"data", "standin01_casual.plist"},
      {"interval", 1.7538},
      {"duration", "2.0"},
      {"percu", Dictionary{{"percu_left", "Percu_Circus_Left.wav"}, {"percu_right", "Percu_Circus_Right.wav"}}},
      {"balloon", Array{3, 6, 9, 12}},
      {"balloon_time", 4},
      {"shake_time", 3.0},
      {"ending_time", 3.0},
      {"item_time", 8.0},
      {"anything_else", Array{Value(true), Value("kept")}},
  };
  ASSERT_TRUE(writeSelectSong(level));
  EXPECT_EQ(readDocument(kHandOverFile), std::optional<Dictionary>(level)) << "read before the writer is done";
  finishDocumentWrites();
  auto written = foundation::files::read((docs.documents() / kHandOverFile));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, foundation::plist::toXml(Value(level)));
  EXPECT_EQ(foundation::plist::readDictionary(docs.documents() / kHandOverFile, foundation::stored::kGameDocuments.bounds),
            std::optional<Dictionary>(level));

  // a song without a level record writes nothing and keeps the earlier file
  foundation::log::Capture capture;
  EXPECT_FALSE(writeSelectSong(Value()));
  finishDocumentWrites();
  EXPECT_EQ(*foundation::files::read((docs.documents() / kHandOverFile)), *written);
}

}  // namespace
