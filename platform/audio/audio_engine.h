#pragma once
// The game's sound: short effects and one background-music track, each with its own volume.
// Files are bundle resources named by their file name ("menu-select-effect.mp3").
//
// Two backends keep the same state: the device backend plays through SDL2_mixer; the silent
// backend (no sound device, CI, the headless host) plays nothing but keeps the same state, and a
// music track started once ends after its real decoded duration, measured on
// foundation::Clocks::monotonic() so that a manual clock drives it.
#include <memory>
#include <string>
#include <vector>

namespace audio {

class Backend;

class AudioEngine {
 public:
  enum class BackendKind { Automatic, Device, Silent };

  // The one engine; made on first use with the kind chosen by setBackendKind (Automatic: the
  // sound device when it opens, else silent).
  static AudioEngine& shared();
  // Chooses the backend for the next shared(); when an engine exists it is ended first.
  static void setBackendKind(BackendKind kind);
  // Stops everything, unloads every sound and closes the device; the next shared() starts anew
  // (volumes back to 1.0).
  static void end();

  // Effects. playEffect answers an id of the playing sound (0 when the file cannot be played).
  void preloadEffect(const std::string& file);
  unsigned playEffect(const std::string& file);
  void unloadEffect(const std::string& file);
  void stopAllEffects();

  // Background music: one track at a time; a new track replaces the one playing.
  void preloadBackgroundMusic(const std::string& file);
  void playBackgroundMusic(const std::string& file, bool loop = false);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();   // nothing playing: does nothing
  void resumeBackgroundMusic();  // nothing paused: does nothing
  // True while a track plays (not paused, not stopped, not run to its end).
  bool isBackgroundMusicPlaying() const;

  // Volumes from 0.0 to 1.0 (values outside are clamped).
  float effectsVolume() const { return effectsVolume_; }
  void setEffectsVolume(float volume);
  float backgroundMusicVolume() const { return musicVolume_; }
  void setBackgroundMusicVolume(float volume);

  // Observation (tests, logs): which backend runs, the track last started (empty after stop),
  // and the effects played since the last clear, oldest first (at most the last 256).
  bool isSilent() const;
  const std::string& currentBackgroundMusic() const { return currentMusic_; }
  const std::vector<std::string>& playedEffects() const { return played_; }
  void clearPlayedEffects() { played_.clear(); }

  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

 private:
  explicit AudioEngine(std::unique_ptr<Backend> backend);
  std::unique_ptr<Backend> backend_;
  float effectsVolume_ = 1.0f;
  float musicVolume_ = 1.0f;
  std::string currentMusic_;
  std::vector<std::string> played_;
};

}  // namespace audio
