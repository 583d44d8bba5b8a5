/*
 * Puts one lazily made AudioEngine in front of a Backend. shared() builds it from gKind and falls
 * back to the silent backend when no device opens; end() destroys it so the next shared() builds
 * anew. Effect and music calls first resolve bundle names to paths. The engine keeps the volumes,
 * the current track's name and the recent played effects.
 */
#include "platform/audio/audio_engine.h"

#include <algorithm>

#include "platform/audio/backend.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace audio {
namespace {

AudioEngine::BackendKind gKind = AudioEngine::BackendKind::Automatic;
std::unique_ptr<AudioEngine>& instance() {
  static std::unique_ptr<AudioEngine> engine;
  return engine;
}

std::optional<std::filesystem::path> resolve(const std::string& file) {
  // An empty name is refused without a log; a name missing from the bundle is logged.
  if (file.empty()) return std::nullopt;
  auto path = foundation::paths::resource(file);
  if (!path) FLOG("sound file not found in the bundle: %s", file.c_str());
  return path;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

AudioEngine& AudioEngine::shared() {
  auto& engine = instance();
  if (!engine) {
    std::unique_ptr<Backend> backend;
    if (gKind != BackendKind::Silent) backend = makeDeviceBackend();
    if (!backend) {
      if (gKind == BackendKind::Device) FLOG("no sound device; sounds stay silent");
      backend = makeSilentBackend();
    }
    engine.reset(new AudioEngine(std::move(backend)));
  }
  return *engine;
}

void AudioEngine::setBackendKind(BackendKind kind) {
  // Ending first makes the new kind take effect, since shared() reads gKind only when it has no
  // engine.
  end();
  gKind = kind;
}

void AudioEngine::end() { instance().reset(); }

AudioEngine::AudioEngine(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
AudioEngine::~AudioEngine() = default;

bool AudioEngine::isSilent() const { return backend_->isSilent(); }

void AudioEngine::preloadEffect(const std::string& file) {
  if (auto path = resolve(file)) backend_->preloadEffect(*path);
}

unsigned AudioEngine::playEffect(const std::string& file) {
  auto path = resolve(file);
  if (!path) return 0;
  unsigned id = backend_->playEffect(*path, effectsVolume_);
  if (id != 0) {
    // Only effects the backend started (id not 0) are recorded.
    if (played_.size() >= 256) played_.erase(played_.begin());
    played_.push_back(file);
  }
  return id;
}

void AudioEngine::unloadEffect(const std::string& file) {
  if (auto path = foundation::paths::resource(file)) backend_->unloadEffect(*path);
}

void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
  if (auto path = resolve(file)) backend_->preloadMusic(*path);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  auto path = resolve(file);
  // An unresolved file returns before the backend is called, so a track already playing goes on
  // and currentMusic_ keeps its name.
  if (!path) return;
  if (backend_->playMusic(*path, loop, musicVolume_)) {
    currentMusic_ = file;
  } else {
    currentMusic_.clear();
  }
}

void AudioEngine::stopBackgroundMusic() {
  backend_->stopMusic();
  currentMusic_.clear();
}

void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

// Only stored here; the backend receives it with each playEffect, so effects already sounding keep
// their volume.
void AudioEngine::setEffectsVolume(float volume) { effectsVolume_ = clamp01(volume); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clamp01(volume);
  backend_->setMusicVolume(musicVolume_);
}

}  // namespace audio
