#pragma once
// A play screen on the test host, for the tests of balloons, shakes, the coffin and items: a data
// folder with the hand-over file, a bundle with the test's chart, silent sound and helpers that put
// a sprite at a chosen place and hold it there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/vibration.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/foundation/random.h"

namespace gametest {

class PlayTest : public ::testing::Test {
 protected:
  PlayTest() {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    audio::AudioEngine::shared().clearPlayedEffects();
  }
  ~PlayTest() override {
    layer.reset();
    audio::AudioEngine::end();
    foundation::Random::setUniform(nullptr);
  }

  // The default chart is one long rest: the play runs on (and no ending comes) for ten minutes.
  void start(const foundation::Array& chart = {"", 600.0},
             foundation::Dictionary record = handOver("test_chart.plist")) {
    bundle.writeChart("test_chart.plist", chart);
    ASSERT_TRUE(writeHandOver(record));
    layer = game::GameScene::create();
    ASSERT_TRUE(layer);
    host.runScene(engine::sceneWith(layer));
    host.step();  // a play started after another takes over the screen at the next frame
    audio::AudioEngine::shared().clearPlayedEffects();
  }

  // Holds `sprite` still at (x, y).
  static void holdAt(const std::shared_ptr<engine::Sprite>& sprite, float x, float y) {
    sprite->stopAllActions();
    sprite->setPosition(x, y);
  }

  std::shared_ptr<engine::Sprite> balloonAt(float x) {
    layer->makeBalloon();
    holdAt(layer->events.balloonArr.back(), x, game::kMiddleLineY);
    return layer->events.balloonArr.back();
  }

  std::shared_ptr<engine::Sprite> shakeTargetAt(float x) {
    layer->makeShake();
    holdAt(layer->events.shakeArr.back(), x, game::kMiddleLineY);
    return layer->events.shakeArr.back();
  }

  std::shared_ptr<engine::Sprite> noteAt(float x, bool upper = true) {
    upper ? layer->makeUpNote() : layer->makeDownNote();
    auto note = upper ? layer->upNoteArr.back() : layer->downNoteArr.back();
    holdAt(note, x, upper ? game::kUpperLaneY : game::kLowerLaneY);
    return note;
  }

  std::shared_ptr<engine::Sprite> itemAt(float x, bool upper = true) {
    upper ? layer->makeUpItemNote() : layer->makeDownItemNote();
    auto item = upper ? layer->upNoteArr.back() : layer->downNoteArr.back();
    holdAt(item, x, upper ? game::kUpperLaneY : game::kLowerLaneY);
    return item;
  }

  static bool played(const std::string& effect) {
    const auto& all = audio::AudioEngine::shared().playedEffects();
    return std::find(all.begin(), all.end(), effect) != all.end();
  }
  static size_t playedCount(const std::string& effect) {
    const auto& all = audio::AudioEngine::shared().playedEffects();
    return size_t(std::count(all.begin(), all.end(), effect));
  }
  static void clearPlayed() { audio::AudioEngine::shared().clearPlayedEffects(); }

  TempDataDir data;
  OverlayBundle bundle;
  engine::TestHost host;
  game::GrulkBandAppDelegate app;
  std::shared_ptr<game::GameScene> layer;
};

}  // namespace gametest
