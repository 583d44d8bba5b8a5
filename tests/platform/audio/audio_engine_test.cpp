/*
 * Exercises the audio engine on its silent backend, where background music keeps time by a
 * manually advanced clock rather than by sound output. Before each test the fixture writes a
 * temporary bundle with two generated WAV files and one file that is not audio, points
 * GRULKBAND_BUNDLE at it, switches the clocks to manual and selects the silent backend. Teardown
 * ends the shared engine, restores automatic backend selection, resets the clocks and deletes the
 * bundle. The tests cover the music state after each step, unplayable music, effects and volume
 * limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"

namespace fs = std::filesystem;
using audio::AudioEngine;

namespace {

// A mono 16-bit WAV file of `seconds` length.
void writeWav(const fs::path& path, double seconds, int rate = 22050) {
  // The count truncates: 1.5 s at 22050 Hz gives 33075 samples, or 66150 data bytes at two bytes
  // each.
  uint32_t samples = uint32_t(seconds * rate);
  uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts everything after these eight bytes: the 36 header bytes that follow plus
  // the samples.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  // A 16-byte fmt chunk: PCM format 1, one channel, the rate, byte rate rate*2, block align 2 and
  // 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  // A quiet sine wave of amplitude 3000; the int16_t cast keeps negative samples as their
  // two's-complement bits.
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(3000 * std::sin(i * 0.05))));
}

class SilentAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's bundles.
    bundle_ = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()));
    fs::create_directories(bundle_);
    writeWav(bundle_ / "song.wav", 1.5);
    writeWav(bundle_ / "hit.wav", 0.1);
    std::ofstream(bundle_ / "broken.mp3") << "not a sound";
    ::setenv("GRULKBAND_BUNDLE", bundle_.c_str(), 1);
    // The engine reads time from these clocks, and the Wait steps move it forward with
    // clocks_.advance.
    clocks_ = foundation::Clocks::useManual();
    AudioEngine::setBackendKind(AudioEngine::BackendKind::Silent);
  }
  void TearDown() override {
    // The engine ends before the backend kind is restored, so the next shared() builds a fresh
    // engine with the kind set then.
    AudioEngine::end();
    AudioEngine::setBackendKind(AudioEngine::BackendKind::Automatic);
    foundation::Clocks::reset();
    fs::remove_all(bundle_);
  }
  fs::path bundle_;
  foundation::Clocks::ManualPair clocks_;
};

// song.wav lasts 1.5 s: after 1.4 s it still plays and after 1.6 s it has ended. With a pause at
// 1.0 s, 0.5 s remain, so 0.4 s after resuming it plays and 0.2 s later it has stopped. In the
// last case 1.2 + 1.2 s passes the length, yet it still plays because the second Play restarts the
// track.
TEST_F(SilentAudio, MusicStateTable) {
  enum Op { Play, PlayLoop, Stop, Pause, Resume, Wait };
  struct Step {
    Op op;
    double arg;  // seconds for Wait
    bool playing;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"once ends after its length", {{Play, 0, true}, {Wait, 1.4, true}, {Wait, 0.2, false}}},
      {"a loop never ends", {{PlayLoop, 0, true}, {Wait, 10, true}}},
      {"pause keeps the position",
       {{Play, 0, true}, {Wait, 1.0, true}, {Pause, 0, false}, {Wait, 30, false}, {Resume, 0, true},
        {Wait, 0.4, true}, {Wait, 0.2, false}}},
      {"stop then resume stays stopped", {{Play, 0, true}, {Stop, 0, false}, {Resume, 0, false}}},
      {"pause and resume with nothing playing do nothing",
       {{Pause, 0, false}, {Resume, 0, false}, {Play, 0, true}, {Wait, 2, false}, {Pause, 0, false},
        {Resume, 0, false}}},
      {"a new track starts from its beginning",
       {{Play, 0, true}, {Wait, 1.2, true}, {Play, 0, true}, {Wait, 1.2, true}}},
  };
  for (const auto& c : cases) {
    // Ending first gives each case a new engine, so no case inherits the previous case's track or
    // position.
    AudioEngine::end();
    auto& engine = AudioEngine::shared();
    ASSERT_TRUE(engine.isSilent());
    int i = 0;
    for (const auto& s : c.steps) {
      switch (s.op) {
        case Play: engine.playBackgroundMusic("song.wav"); break;
        case PlayLoop: engine.playBackgroundMusic("song.wav", true); break;
        case Stop: engine.stopBackgroundMusic(); break;
        case Pause: engine.pauseBackgroundMusic(); break;
        case Resume: engine.resumeBackgroundMusic(); break;
        case Wait: clocks_.advance(s.arg); break;
      }
      EXPECT_EQ(engine.isBackgroundMusicPlaying(), s.playing) << c.name << ", step " << i;
      ++i;
    }
  }
}

// A missing file and a file that is not audio both leave nothing playing, log the file's name and
// leave no current track.
TEST_F(SilentAudio, MissingOrBrokenMusicDoesNotPlayAndLogs) {
  foundation::log::Capture log;
  auto& engine = AudioEngine::shared();
  engine.playBackgroundMusic("nothing.mp3");
  EXPECT_FALSE(engine.isBackgroundMusicPlaying());
  EXPECT_TRUE(log.contains("nothing.mp3"));
  engine.playBackgroundMusic("broken.mp3", true);
  EXPECT_FALSE(engine.isBackgroundMusicPlaying());
  EXPECT_TRUE(log.contains("broken.mp3"));
  EXPECT_EQ(engine.currentBackgroundMusic(), "");
}

TEST_F(SilentAudio, EffectsAndVolumes) {
  foundation::log::Capture log;
  auto& engine = AudioEngine::shared();
  engine.preloadEffect("hit.wav");
  // playEffect returns a nonzero id on success and 0 when the file is absent.
  EXPECT_NE(engine.playEffect("hit.wav"), 0u);
  EXPECT_EQ(engine.playEffect("missing.wav"), 0u);
  engine.unloadEffect("hit.wav");
  // Unloading does not stop a later play: the effect is read again on demand.
  EXPECT_NE(engine.playEffect("hit.wav"), 0u);
  // Only successful plays are recorded, so missing.wav is absent from the list.
  EXPECT_EQ(engine.playedEffects(), (std::vector<std::string>{"hit.wav", "hit.wav"}));

  EXPECT_FLOAT_EQ(engine.effectsVolume(), 1.0f);
  engine.setEffectsVolume(0.25f);
  engine.setBackgroundMusicVolume(1.7f);
  EXPECT_FLOAT_EQ(engine.effectsVolume(), 0.25f);
  // The music volume is held to the range 0 to 1: 1.7 reads back as 1.0 and -1 as 0.0.
  EXPECT_FLOAT_EQ(engine.backgroundMusicVolume(), 1.0f);
  engine.setBackgroundMusicVolume(-1);
  EXPECT_FLOAT_EQ(engine.backgroundMusicVolume(), 0.0f);
}

}  // namespace
