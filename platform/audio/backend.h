#pragma once
// The audio engine's backends (internal to the audio library).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace audio {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool isSilent() const = 0;

  virtual bool preloadEffect(const std::filesystem::path& path) = 0;
  virtual unsigned playEffect(const std::filesystem::path& path, float volume) = 0;
  virtual void unloadEffect(const std::filesystem::path& path) = 0;
  virtual void stopAllEffects() = 0;

  virtual bool preloadMusic(const std::filesystem::path& path) = 0;
  virtual bool playMusic(const std::filesystem::path& path, bool loop, float volume) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual bool isMusicPlaying() const = 0;
  virtual void setMusicVolume(float volume) = 0;
};

// The sound device through SDL2_mixer; null when no device can be opened.
std::unique_ptr<Backend> makeDeviceBackend();
// Plays nothing, keeps the state.
std::unique_ptr<Backend> makeSilentBackend();

// Decoded length of a sound file in seconds; nullopt when it cannot be decoded. Opens SDL's
// dummy audio driver for decoding when no device is open.
std::optional<double> decodedDuration(const std::filesystem::path& path);

}  // namespace audio
