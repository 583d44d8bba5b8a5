/*
 * Runs the sound settings screen. init reads the volume file through openDB, turns the record into
 * two knob x positions and applies them, so the knobs and the engine's volumes agree from the
 * start. A drag inside a slider's band moves that knob and sets its volume at once, and a touch in
 * the reset zone restores both defaults. Leaving by the back arrow saves the knob positions
 * through closeDB, stops the setting music and returns to the options.
 */
#include "game/side/SoundScene.h"

#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "game/side/SideRules.h"
#include "game/side/SideScreenParts.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/foundation/paths.h"

namespace game {

namespace {

audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

// The touch a set of touches stands for (the platform's "any object").
const engine::Touch* anyTouch(const engine::TouchSet& touches) {
  // Only the first touch of the set is used; an empty set gives null, which every handler checks
  // before reading a location.
  return touches.empty() ? nullptr : touches.front().get();
}

}  // namespace

std::shared_ptr<SoundScene> SoundScene::create() { return initialized(std::make_shared<SoundScene>()); }

SoundScene::~SoundScene() { engine::TextureCache::shared().removeAllTextures(); }

bool SoundScene::init() {
  iSize = engine::Director::shared().winSize();
  setTouchEnabled(true);
  // Must come before the knobs are read: openDB fills allSoundLevelDic (empty when no record came
  // back) and sets volumesUnread.
  openDB();
  // Without a file the effects knob stands at half the screen width and the music knob at full.
  KnobPositions knobs = knobsFromRecord(allSoundLevelDic);
  effectMoveTo = knobs.effect;
  soundMoveTo = knobs.music;
  applyKnobs();
  addChild(backgroundSprite("background_image.png"), 0);
  addChild(spriteAt("board_image_2.png", engine::Point(iSize.width / 2, iSize.height / 2)), 1);
  makeButton();
  return true;
}

void SoundScene::onEnter() {
  engine::Layer::onEnter();
  sound().playBackgroundMusic("Setting_Music.mp3", true);
}

void SoundScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  const engine::Touch* touch = anyTouch(touches);
  // A reset counts as the player's setting: clearing volumesUnread lets closeDB write the defaults
  // even when the file could not be read.
  if (!touch || !inResetZone(touch->location())) return;
  volumesUnread = false;
  effectMoveTo = kEffectKnobDefault;
  soundMoveTo = kMusicKnobDefault;
  applyKnobs();
}

void SoundScene::touchesMoved_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  const engine::Touch* touch = anyTouch(touches);
  if (!touch) return;
  userTouchLocation = touch->location();
  // Each band is tested on its own, and the knob sprite and the volume take the same clamped x, so
  // what is shown matches what plays.
  if (inEffectsBand(userTouchLocation.y)) {
    volumesUnread = false;
    effectMoveTo = clampKnob(userTouchLocation.x);
    onEffectButton(effectMoveTo);
    volumeEffects(effectMoveTo);
  }
  if (inMusicBand(userTouchLocation.y)) {
    volumesUnread = false;
    soundMoveTo = clampKnob(userTouchLocation.x);
    onSoundButton(soundMoveTo);
    volumeSounds(soundMoveTo);
  }
}

// Reads the location last stored by touchesMoved, not the ended touches.
void SoundScene::touchesEnded_withEvent(const engine::TouchSet&, const engine::TouchEvent*) {
  // The player hears the effects volume just set.
  if (inEffectsBand(userTouchLocation.y)) sound().playEffect("Percu_Circus_Right.wav");
}

void SoundScene::applyKnobs() {
  onEffectButton(effectMoveTo);
  onSoundButton(soundMoveTo);
  volumeEffects(effectMoveTo);
  volumeSounds(soundMoveTo);
}

void SoundScene::applySavedVolumes() {
  const auto record = readVolumeFile();
  if (!record || record->empty()) return;  // never set, or not known now: the engine's own volumes stand
  const KnobPositions knobs = knobsFromRecord(*record);
  sound().setEffectsVolume(volumeForKnob(knobs.effect));
  sound().setBackgroundMusicVolume(volumeForKnob(knobs.music));
}

void SoundScene::volumeEffects(float x) { sound().setEffectsVolume(volumeForKnob(x)); }
void SoundScene::volumeSounds(float x) { sound().setBackgroundMusicVolume(volumeForKnob(x)); }

void SoundScene::onEffectButton(float x) {
  // Removing the old sprite before adding the new one keeps one effects knob on screen; the first
  // call finds none to remove.
  if (effectButtonSprite) removeChild(effectButtonSprite, true);
  effectButtonSprite = spriteAt("sound_button.png", engine::Point(x, kEffectKnobY));
  addChild(effectButtonSprite, 2);
}

void SoundScene::onSoundButton(float x) {
  if (soundButtonSprite) removeChild(soundButtonSprite, true);
  soundButtonSprite = spriteAt("sound_button.png", engine::Point(x, kMusicKnobY));
  addChild(soundButtonSprite, 2);
}

void SoundScene::makeButton() { addChild(backArrowMenu(screenAction(*this, &SoundScene::onBackLobyScene)), 2); }

void SoundScene::onBackLobyScene(MenuItem*) {
  // closeDB saves from effectMoveTo and soundMoveTo before the screen is left, and the music
  // started in onEnter is stopped.
  engine::TextureCache::shared().removeUnusedTextures();
  closeDB();
  sound().stopBackgroundMusic();
  leaveByControl(ScreenId::Option);
}

void SoundScene::openDB() {
  // A file that could not be read shows the defaults, as a missing one does.
  auto record = readVolumeFile();
  // volumesUnread follows whether readVolumeFile gave a record; without one, the empty dictionary
  // makes the knobs show their defaults.
  volumesUnread = !record;
  allSoundLevelDic = record.value_or(foundation::Dictionary{});
}

void SoundScene::closeDB() {
  if (volumesUnread) return;
  // The record is rebuilt from the live knob positions alone, replacing what the file held rather
  // than merging with it.
  allSoundLevelDic = volumeRecord(KnobPositions{effectMoveTo, soundMoveTo});
  writeVolumeFile(allSoundLevelDic);
}

std::filesystem::path SoundScene::dataFilePath() {
  return foundation::paths::documentPath(kVolumeFile).value_or(std::filesystem::path());
}

}  // namespace game
