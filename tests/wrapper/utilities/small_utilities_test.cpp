/*
 * Checks several small utilities: the recursive mutex and its timed-wait answers, the file-mapping
 * makers, the time texts, splitting by a set of characters, and the aspect-fill image helpers.
 * onOtherThread runs a probe on a fresh thread, so ownership checks see a thread that does not
 * hold the lock. The time test swaps in manual clocks and a fixed TZ, then restores both at its
 * end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>

#include "platform/foundation/clock.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/image_extras.h"
#include "wrapper/utilities/mmapped_file.h"
#include "wrapper/utilities/mutex.h"
#include "wrapper/utilities/string_folding.h"
#include "wrapper/utilities/time_texts.h"

namespace {

// Runs `f` on another thread and waits for its answer.
template <typename F>
auto onOtherThread(F f) {
  // launch::async forces a new thread, and get() blocks until it finishes, so each probe has run
  // before the next check.
  return std::async(std::launch::async, f).get();
}

TEST(MutexTest, TryWaitIsRecursiveForTheHolderAndAnswers258Elsewhere) {
  auto mutex = utilities::Mutex::initWithName("registry");
  ASSERT_TRUE(mutex);
  // Wait(0) tries without blocking, and 0 means the lock was taken.
  EXPECT_EQ(mutex->Wait(0), 0u);
  EXPECT_EQ(mutex->Wait(0), 0u);  // the holder takes it again
  // While this thread holds the lock, a try from another thread gets 258.
  EXPECT_EQ(onOtherThread([&] { return mutex->Wait(0); }), 258u);

  // Two takes and one release: still held here.
  EXPECT_EQ(mutex->Release(), 1);
  // One take is still outstanding, so the other thread is still refused.
  EXPECT_EQ(onOtherThread([&] { return mutex->Wait(0); }), 258u);
  // The second release frees the lock.
  EXPECT_EQ(mutex->Release(), 1);
  // The other thread can now take it, and it releases the lock again so the mutex ends free.
  EXPECT_EQ(onOtherThread([&] {
              uint32_t r = mutex->Wait(0);
              if (r == 0) mutex->Release();
              return r;
            }),
            0u);
}

TEST(MutexTest, UnboundedWaitTakesTheLockOnceItIsFree) {
  auto mutex = utilities::Mutex::create();
  // 0xFFFFFFFF waits without a time limit.
  EXPECT_EQ(mutex->Wait(0xFFFFFFFFu), 0u);
  std::promise<void> started;
  auto other = std::async(std::launch::async, [&] {
    // This signals before waiting. The main thread's release then lets the wait return 0 whether
    // it has begun blocking yet or not.
    started.set_value();
    uint32_t r = mutex->Wait(0xFFFFFFFFu);  // blocks until the release below
    mutex->Release();
    return r;
  });
  started.get_future().wait();
  mutex->Release();
  // The blocked wait returned 0, so it took the lock once it was freed.
  EXPECT_EQ(other.get(), 0u);
}

TEST(MutexTest, ReleaseWithoutATakeIsIgnored) {
  auto mutex = utilities::Mutex::create();
  // Release answers 1 here just as after a real take, and the mutex can still be taken afterwards.
  EXPECT_EQ(mutex->Release(), 1);
  EXPECT_EQ(mutex->Wait(0), 0u);
  mutex->Release();
}

// Nothing can map a file through it: both makers give no object.
TEST(MMappedFileTest, MakersYieldNoObject) {
  // Both makers return null, with or without a name, offset and length.
  EXPECT_EQ(utilities::MMappedFile::init(), nullptr);
  EXPECT_EQ(utilities::MMappedFile::initWithName_offset_length_readOnly("Documents/app.conf", 0, 4096, 1), nullptr);
}

TEST(TimeTextTest, FormatsTheWallClockInUtcAndInTheLocalZone) {
  auto clocks = foundation::Clocks::useManual(1331111100.75);  // 2012-03-07 09:05:00.75 UTC
  {
    testing_support::ScopedEnv tz("TZ", "KST-9");  // a fixed UTC+9 zone
    // tzset applies the new TZ before the texts are made.
    tzset();
    // The fractional second is dropped, so the text shows whole seconds.
    EXPECT_EQ(utilities::CTime::getGMTTime(), "2012-03-07 09:05:00");
    EXPECT_EQ(utilities::CTime::getLocalTime(), "2012-03-07 18:05:00");
    clocks.advance(15 * 3600);
    // 15 hours later the local text has crossed midnight into the next day.
    EXPECT_EQ(utilities::CTime::getLocalTime(), "2012-03-08 09:05:00");
  }
  // The ScopedEnv has already put TZ back, and tzset rereads it.
  tzset();
  foundation::Clocks::reset();
}

TEST(StringFoldingTest, SplitsAtAnyCharacterOfTheSetWithoutEmptyPieces) {
  struct Case {
    const char* text;
    const char* set;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b,", ",", {"a", "b"}},
      {"", ".", {}},
      {"...", ".", {}},
      {"whole", ".", {"whole"}},
      {"btn_ok.png", ".", {"btn_ok", "png"}},
      {"a b;c", " ;", {"a", "b", "c"}},
      {"x\xC2\xB7y", "\xC2\xB7", {"x", "y"}},  // a separator outside ASCII
  };
  // Runs of separators and leading or trailing separators make no empty pieces. A text of only
  // separators therefore yields none.
  for (const Case& c : cases) EXPECT_EQ(utilities::foldStringWithCharacterSet(c.text, c.set), c.pieces) << c.text;
}

TEST(ImageScalingTest, CoversTheTargetAndCentresTheOverflow) {
  struct Case {
    float w, h, tw, th;
    utilities::ImageDrawRect expected;
  } cases[] = {
      {200, 100, 100, 100, {-50, 0, 200, 100}},
      {100, 200, 100, 100, {0, -50, 100, 200}},
      {100, 100, 100, 100, {0, 0, 100, 100}},
      {50, 50, 100, 100, {0, 0, 100, 100}},
      {40, 20, 60, 60, {-30, 0, 120, 60}},
  };
  // The scale is the larger of target width over width and target height over height, so the
  // picture covers the target, and the overflow is split evenly as a negative origin. For example,
  // 40x20 into 60x60 takes scale 3, giving 120x60 and x = (60 - 120) / 2 = -30.
  for (const Case& c : cases) {
    utilities::ImageDrawRect r = utilities::aspectFillRect(c.w, c.h, c.tw, c.th);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
}

TEST(ImageScalingTest, KeepsTheCentreSquareOfAWidePicture) {
  // 200 x 100: left quarter red, middle half green, right quarter blue.
  utilities::RgbaImage wide(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      uint8_t* p = wide.at(x, y);
      // The channel is chosen by column: 0 (red) below x 50, 1 (green) from 50 to 149, and 2
      // (blue) beyond. Alpha is always 255.
      p[x < 50 ? 0 : x < 150 ? 1 : 2] = 255;
      p[3] = 255;
    }
  // The scale is 100 / 100 = 1, so the kept 100-wide centre is columns 50 to 149, all green.
  utilities::RgbaImage out = utilities::imageByScalingAndCroppingForSize(wide, 100, 100);
  ASSERT_EQ(out.width, 100);
  ASSERT_EQ(out.height, 100);
  // Corner, edge and centre samples all have to be pure green.
  for (int y : {0, 50, 99})
    for (int x : {0, 50, 99}) {
      const uint8_t* p = out.at(x, y);
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[1], 255);
      EXPECT_EQ(p[2], 0);
      EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageScalingTest, HalvesAPictureIntoTheTarget) {
  utilities::RgbaImage square(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) square.at(x, y)[0] = uint8_t(x < 2 ? 0 : 200);
  // Halving maps each 2x2 block to one pixel, so each output column keeps its half's value.
  utilities::RgbaImage out = utilities::imageByScalingAndCroppingForSize(square, 2, 2);
  ASSERT_EQ(out.width, 2);
  EXPECT_EQ(out.at(0, 0)[0], 0);
  EXPECT_EQ(out.at(1, 1)[0], 200);
  // An empty source still gives a full 3x2 RGBA buffer, at four bytes a pixel.
  EXPECT_EQ(utilities::imageByScalingAndCroppingForSize(utilities::RgbaImage(), 3, 2).pixels.size(), 3u * 2u * 4u);
}

}  // namespace
