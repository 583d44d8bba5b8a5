#pragma once
// The sound settings: two sliders, effects above and music below, whose knobs set the audio
// engine's volumes as they are dragged. The corner at the lower right puts both back to their
// defaults; the back arrow keeps the knob positions in "sound_volume_data.plist" and returns to the
// options. The stored volumes take effect at launch (applySavedVolumes) and when this screen is
// made.
#include <filesystem>
#include <memory>

#include "platform/engine/scene.h"
#include "platform/foundation/value.h"

namespace engine {
class Sprite;
}

namespace game {

class MenuItem;

class SoundScene : public engine::Layer {
 public:
  static std::shared_ptr<SoundScene> create();
  ~SoundScene() override;

  bool init();
  void onEnter() override;

  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  void touchesMoved_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  void touchesEnded_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  void touchesCancelled_withEvent(const engine::TouchSet&, const engine::TouchEvent*) override {}

  void volumeEffects(float x);
  void volumeSounds(float x);
  void onEffectButton(float x);
  void onSoundButton(float x);
  void makeButton();
  void onBackLobyScene(MenuItem* sender);
  void openDB();
  // Writes the volume file with both knob positions; the record becomes the one written. A file
  // that could not be read is written only with what the player set here, never with the defaults
  // shown in its place.
  void closeDB();
  // The volume file's full path (empty when the documents folder cannot be found).
  static std::filesystem::path dataFilePath();
  // Sets the audio engine's volumes from the volume file, when there is one, so that a restart
  // plays at the player's volumes before the sound screen is ever opened.
  static void applySavedVolumes();

  // ---- fields ----
  engine::Size iSize;
  engine::Point userTouchLocation;
  float effectMoveTo = 0;
  float soundMoveTo = 0;
  std::shared_ptr<engine::Sprite> effectButtonSprite, soundButtonSprite;
  foundation::Dictionary allSoundLevelDic;
  // The volume file could not be read and the player has set no knob since.
  bool volumesUnread = false;

  SoundScene() = default;

 private:
  // Both knobs shown at their positions and both volumes set from them.
  void applyKnobs();
};

}  // namespace game
