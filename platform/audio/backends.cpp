/*
 * Implements both audio backends on SDL2_mixer. The device backend owns a MixerSession for the
 * whole run and caches decoded effects and music by path. The silent backend opens a session on
 * SDL's dummy driver only when it must measure a track. gSession points to whichever session is
 * open, and decodedDuration gives nothing without one. The silent backend models playback as a
 * start time and a length on the monotonic clock.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <map>

#include "platform/audio/backend.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"

namespace audio {
namespace {

// An open SDL2_mixer device, closed when the session ends. `driver` null: the system's choice.
class MixerSession {
 public:
  static std::unique_ptr<MixerSession> open(const char* driver) {
    if (driver) {
      // Override priority makes the chosen driver win over an SDL_AUDIODRIVER setting in the
      // environment.
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    } else {
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the environment's or the system's choice
    }
    // Restarting the audio subsystem makes the new driver hint take effect when audio was already
    // initialised.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      FLOG("audio subsystem: %s", SDL_GetError());
      return nullptr;
    }
    // 44100 Hz, the default sample format, two channels and a 1024-sample buffer; on failure the
    // subsystem is shut again so nothing stays half open.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      FLOG("cannot open the sound device (%s): %s", driver ? driver : "default", Mix_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Sixteen mixing channels; a play when none is free fails and gives id 0.
    Mix_AllocateChannels(16);
    return std::unique_ptr<MixerSession>(new MixerSession);
  }
  ~MixerSession() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  MixerSession() = default;
};

// Set by DeviceBackend and by the silent backend's decoder session, cleared by their destructors;
// decodedDuration reads it.
MixerSession* gSession = nullptr;  // the open session, if any

// Maps 0..1 onto 0..MIX_MAX_VOLUME with rounding: 0.5 gives int(64.5) = 64, 1.0 gives 128.
int mixVolume(float v) { return int(v * MIX_MAX_VOLUME + 0.5f); }

class DeviceBackend : public Backend {
 public:
  explicit DeviceBackend(std::unique_ptr<MixerSession> session) : session_(std::move(session)) {
    gSession = session_.get();
  }
  ~DeviceBackend() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music are freed here, before session_ is destroyed after this body and closes the
    // device.
    for (auto& [path, chunk] : effects_) Mix_FreeChunk(chunk);
    for (auto& [path, music] : music_) Mix_FreeMusic(music);
    gSession = nullptr;
  }
  bool isSilent() const override { return false; }

  bool preloadEffect(const std::filesystem::path& path) override { return chunk(path) != nullptr; }
  unsigned playEffect(const std::filesystem::path& path, float volume) override {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    int channel = Mix_PlayChannel(-1, c, 0);
    if (channel < 0) return 0;
    Mix_Volume(channel, mixVolume(volume));
    // Channel + 1, so channel 0 gives id 1 and 0 still means failure.
    return unsigned(channel) + 1;
  }
  void unloadEffect(const std::filesystem::path& path) override {
    auto it = effects_.find(path);
    if (it == effects_.end()) return;
    // Every channel still playing this chunk is halted before the chunk is freed.
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
      if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    }
    Mix_FreeChunk(it->second);
    effects_.erase(it);
  }
  void stopAllEffects() override { Mix_HaltChannel(-1); }

  bool preloadMusic(const std::filesystem::path& path) override { return music(path) != nullptr; }
  bool playMusic(const std::filesystem::path& path, bool loop, float volume) override {
    Mix_Music* m = music(path);
    if (!m) return false;
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
      FLOG("cannot play %s: %s", path.c_str(), Mix_GetError());
      return false;
    }
    // Only the track playing and the one preloaded stay decoded.
    for (auto it = music_.begin(); it != music_.end();) {
      // Other cached tracks are freed only after the new one started, so a failed play leaves the
      // cache as it was.
      if (it->second != m) {
        Mix_FreeMusic(it->second);
        it = music_.erase(it);
      } else {
        ++it;
      }
    }
    return true;
  }
  void stopMusic() override { Mix_HaltMusic(); }
  void pauseMusic() override {
    if (Mix_PlayingMusic() && !Mix_PausedMusic()) Mix_PauseMusic();
  }
  void resumeMusic() override {
    if (Mix_PlayingMusic() && Mix_PausedMusic()) Mix_ResumeMusic();
  }
  bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
  void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(volume)); }

 private:
  // Decodes on first use and caches by path; a failed decode is not cached, so it is tried again
  // next time.
  Mix_Chunk* chunk(const std::filesystem::path& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
      FLOG("cannot decode effect %s: %s", path.c_str(), Mix_GetError());
      return nullptr;
    }
    effects_[path] = c;
    return c;
  }
  Mix_Music* music(const std::filesystem::path& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) {
      FLOG("cannot decode music %s: %s", path.c_str(), Mix_GetError());
      return nullptr;
    }
    music_[path] = m;
    return m;
  }

  std::unique_ptr<MixerSession> session_;
  std::map<std::filesystem::path, Mix_Chunk*> effects_;
  std::map<std::filesystem::path, Mix_Music*> music_;
};

// Keeps the state a device would have, on the monotonic clock.
class SilentBackend : public Backend {
 public:
  // Clears gSession before decoder_ is destroyed and closes the dummy session.
  ~SilentBackend() override { gSession = nullptr; }
  bool isSilent() const override { return true; }

  bool preloadEffect(const std::filesystem::path& path) override { return exists(path); }
  // Ids count up from 1, leaving 0 for a missing file.
  unsigned playEffect(const std::filesystem::path& path, float) override { return exists(path) ? ++nextId_ : 0; }
  void unloadEffect(const std::filesystem::path&) override {}
  void stopAllEffects() override {}

  bool preloadMusic(const std::filesystem::path& path) override { return duration(path).has_value(); }
  bool playMusic(const std::filesystem::path& path, bool loop, float) override {
    auto d = duration(path);
    if (!d) {
      // A track that cannot be measured leaves the music stopped.
      state_ = State::Stopped;
      return false;
    }
    state_ = State::Playing;
    length_ = *d;
    loop_ = loop;
    startedAt_ = now();
    return true;
  }
  void stopMusic() override { state_ = State::Stopped; }
  void pauseMusic() override {
    if (!isMusicPlaying()) return;
    state_ = State::Paused;
    // A track started at 50 and paused at 62 keeps 12. Resumed at 100, startedAt_ becomes 88, so
    // it goes on from 12 s.
    elapsed_ = now() - startedAt_;
  }
  void resumeMusic() override {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    startedAt_ = now() - elapsed_;
  }
  bool isMusicPlaying() const override {
    // A track of length 30 started at 100 reads as playing at 125 and not at 131; a looping track
    // plays until stopped.
    return state_ == State::Playing && (loop_ || now() - startedAt_ < length_);
  }
  void setMusicVolume(float) override {}

 private:
  enum class State { Stopped, Playing, Paused };
  static double now() { return foundation::Clocks::monotonic().now(); }
  static bool exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  }
  std::optional<double> duration(const std::filesystem::path& path) {
    auto it = durations_.find(path);
    // Failures are cached too, as nullopt, so each path is decoded at most once.
    if (it != durations_.end()) return it->second;
    if (!gSession) {
      // Decoding needs an open mixer: SDL's dummy driver, which never plays a sound.
      decoder_ = MixerSession::open("dummy");
      gSession = decoder_.get();
    }
    auto d = decodedDuration(path);
    durations_[path] = d;
    return d;
  }

  State state_ = State::Stopped;
  double length_ = 0, startedAt_ = 0, elapsed_ = 0;
  bool loop_ = false;
  unsigned nextId_ = 0;
  std::map<std::filesystem::path, std::optional<double>> durations_;
  std::unique_ptr<MixerSession> decoder_;
};

}  // namespace

std::unique_ptr<Backend> makeDeviceBackend() {
  auto session = MixerSession::open(nullptr);
  if (!session) return nullptr;
  return std::make_unique<DeviceBackend>(std::move(session));
}

std::unique_ptr<Backend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

std::optional<double> decodedDuration(const std::filesystem::path& path) {
  if (!gSession) return std::nullopt;
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) {
    FLOG("cannot decode music %s: %s", path.c_str(), Mix_GetError());
    return std::nullopt;
  }
  double d = Mix_MusicDuration(m);
  Mix_FreeMusic(m);
  // A negative length means SDL_mixer could not tell it.
  if (d < 0) {
    FLOG("music %s has no known length", path.c_str());
    return std::nullopt;
  }
  return d;
}

}  // namespace audio
