/*
 * Turns a particle property-list dictionary into a ParticleConfig and a node that emits, moves and
 * draws particles from it. create reads the bundle file, createWithDictionary runs init and then
 * schedules per-frame updates. init picks the texture from embedded compressed data, the texture
 * cache or a named file, falling back to a placeholder. Each update emits new particles from an
 * accumulated time counter, ages and moves the live ones in gravity or radius mode, and may remove
 * the finished node. draw renders each particle as the texture scaled, rotated and tinted in the
 * node's space.
 */
#include "platform/engine/particle_system.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/picture_decoder.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/text.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
float radians(float degrees) { return degrees * kPi / 180.0f; }

// Inflates gzip or zlib data (told apart by their headers); at most 16 MB.
std::optional<std::string> inflateAny(const std::string& in) {
  z_stream z{};
  // Window bits 15 plus 32 make zlib detect a gzip or a zlib header by itself.
  if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  std::string out;
  char chunk[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
    // Past 16 MB of output the loop ends with an error, so the result is refused rather than grown
    // further.
    if (out.size() > (16u << 20)) rc = Z_MEM_ERROR;
    // All input is used and the output chunk is not full, yet the stream has not ended: the data
    // is cut short, so the loop stops here instead of calling inflate again.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;
  }
  inflateEnd(&z);
  // Only a stream read through to its end is returned; any other code gives nullopt.
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// Base64 decodes, then inflates, then decodes the picture; a failed base64 or inflate step gives
// null before any picture decoding is tried.
std::shared_ptr<Texture> textureFromEmbedded(const std::string& base64, const std::string& key) {
  auto packed = foundation::base64Decoded(base64);
  auto png = packed ? inflateAny(*packed) : std::nullopt;
  if (!png) return nullptr;
  return Texture::createWithSurface(decodePicture(png->data(), png->size(), "a particle file's picture"), key);
}

// Missing keys and values that are neither numbers nor strings give the fallback; strings are read
// through floatValue.
float f(const foundation::Dictionary& d, const char* key, float fallback) {
  auto it = d.find(key);
  if (it == d.end() || (!it->second.isNumber() && !it->second.isString())) return fallback;
  return it->second.floatValue();
}

// Whole numbers (counts, kinds, blend factors) read as numbers, clamped rather than converted.
int whole(const foundation::Dictionary& d, const char* key, int fallback) {
  return int(foundation::clampedInteger(f(d, key, float(fallback)), INT32_MIN, INT32_MAX));
}

// A colour channel of 0-1 as a byte of 0-`full`.
uint8_t channel(float v, float full = 255) { return uint8_t(foundation::clampedInteger(v * full, 0, 255)); }

}  // namespace

ParticleConfig ParticleConfig::fromDictionary(const foundation::Dictionary& d) {
  ParticleConfig c;
  // More than a screen can show only costs frames and memory.
  c.maxParticles = std::clamp(whole(d, "maxParticles", 0), 0, ParticleConfig::kMostParticles);
  // -1 means the emitter never stops on its own (see update).
  c.duration = f(d, "duration", -1);
  // Only 1 selects radius mode; every other value, including a missing key, is gravity mode.
  c.mode = whole(d, "emitterType", 0) == 1 ? Mode::Radius : Mode::Gravity;
  c.angle = f(d, "angle", 0);
  c.angleVar = f(d, "angleVariance", 0);
  c.life = f(d, "particleLifespan", 0);
  c.lifeVar = f(d, "particleLifespanVariance", 0);
  c.startSize = f(d, "startParticleSize", 0);
  c.startSizeVar = f(d, "startParticleSizeVariance", 0);
  // -1 is kept as a marker that addParticle checks: particles then keep their start size.
  c.endSize = f(d, "finishParticleSize", -1);
  c.endSizeVar = f(d, "finishParticleSizeVariance", 0);
  c.startSpin = f(d, "rotationStart", 0);
  c.startSpinVar = f(d, "rotationStartVariance", 0);
  c.endSpin = f(d, "rotationEnd", 0);
  c.endSpinVar = f(d, "rotationEndVariance", 0);
  c.sourcePosition = Point(f(d, "sourcePositionx", 0), f(d, "sourcePositiony", 0));
  c.posVar = Point(f(d, "sourcePositionVariancex", 0), f(d, "sourcePositionVariancey", 0));
  static const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
  for (int i = 0; i < 4; ++i) {
    std::string ch = channels[i];
    // Missing channels keep the struct's defaults, so a file without colours fades from opaque
    // white to clear white.
    c.startColor[i] = f(d, ("startColor" + ch).c_str(), c.startColor[i]);
    c.startColorVar[i] = f(d, ("startColorVariance" + ch).c_str(), 0);
    c.endColor[i] = f(d, ("finishColor" + ch).c_str(), c.endColor[i]);
    c.endColorVar[i] = f(d, ("finishColorVariance" + ch).c_str(), 0);
  }
  c.gravity = Point(f(d, "gravityx", 0), f(d, "gravityy", 0));
  c.speed = f(d, "speed", 0);
  c.speedVar = f(d, "speedVariance", 0);
  c.radialAccel = f(d, "radialAcceleration", 0);
  c.radialAccelVar = f(d, "radialAccelVariance", 0);
  c.tangentialAccel = f(d, "tangentialAcceleration", 0);
  c.tangentialAccelVar = f(d, "tangentialAccelVariance", 0);
  c.startRadius = f(d, "maxRadius", 0);
  c.startRadiusVar = f(d, "maxRadiusVariance", 0);
  c.endRadius = f(d, "minRadius", 0);
  c.endRadiusVar = f(d, "minRadiusVariance", 0);
  c.rotatePerSecond = f(d, "rotatePerSecond", 0);
  c.rotatePerSecondVar = f(d, "rotatePerSecondVariance", 0);
  int src = whole(d, "blendFuncSource", 770), dst = whole(d, "blendFuncDestination", 771);
  // Additive only for a destination factor of 1 with a source of 770 or 1; the defaults 770 and
  // 771 and every other pair draw normally.
  c.blend = (dst == 1 && (src == 770 || src == 1)) ? BlendMode::Additive : BlendMode::Normal;
  auto tex = d.find("textureFileName");
  if (tex != d.end()) c.textureFileName = tex->second.stringValue();
  return c;
}

ParticleSystem::ParticleSystem() = default;

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  auto path = resourceFile(plistFile);
  auto dictionary = path ? foundation::plist::readDictionary(*path, foundation::plist::kBundleListBounds, true) : std::nullopt;
  if (!dictionary) {
    FLOG("particle file cannot be read: %s", plistFile.c_str());
    return nullptr;
  }
  return createWithDictionary(*dictionary, plistFile);
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithDictionary(const foundation::Dictionary& dictionary,
                                                                     const std::string& name) {
  auto system = std::make_shared<ParticleSystem>();
  if (!system->init(dictionary, name)) return nullptr;
  system->scheduleUpdate();
  return system;
}

bool ParticleSystem::init(const foundation::Dictionary& d, const std::string& name) {
  config_ = ParticleConfig::fromDictionary(d);
  particles_.reserve(size_t(config_.maxParticles));
  // Enough emission to refill the pool once per lifespan: 100 particles living 2 s give 50 per
  // second. A life of zero or less gives 0, and update then never emits.
  emissionRate_ = config_.life > 0 ? float(config_.maxParticles) / config_.life : 0;
  // Particles are placed relative to the node, so the node itself carries the file's source
  // position.
  setPosition(config_.sourcePosition);

  // The texture: embedded data first (cached under its file name), else the named file.
  const std::string& key = config_.textureFileName;
  auto embedded = d.find("textureImageData");
  // An empty embedded string is treated as absent, and the named file is tried instead.
  if (embedded != d.end() && !embedded->second.stringValue().empty()) {
    // Without a file name there is no cache key, so embedded data is decoded for every system that
    // uses it.
    texture_ = key.empty() ? nullptr : TextureCache::shared().textureForKey(key);
    if (!texture_) {
      texture_ = textureFromEmbedded(embedded->second.stringValue(), key);
      if (!texture_) FLOG("particle file %s: embedded texture cannot be decoded", name.c_str());
      if (texture_ && !key.empty()) TextureCache::shared().addTexture(key, texture_);
    }
  }
  if (!texture_ && !key.empty()) {
    // A name that fails the file-name check is only logged; the placeholder below is used instead.
    if (foundation::files::isSafeFileName(key)) {
      texture_ = TextureCache::shared().addImage(key);
    } else {
      FLOG("particle file %s names an unsafe texture: %s", name.c_str(), key.c_str());
    }
  }
  // After this texture_ is never null, and init succeeds even when no picture could be had.
  if (!texture_) texture_ = Texture::createPlaceholder(key);
  return true;
}

float ParticleSystem::random11() {
  return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_);
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = config_.duration;
  emitCounter_ = 0;
}

void ParticleSystem::addParticle() {
  const ParticleConfig& c = config_;
  Particle p{};
  // Life is floored at 0; `live` keeps the per-second deltas below from dividing by zero.
  p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());
  p.pos = Point(c.posVar.x * random11(), c.posVar.y * random11());
  float live = std::max(p.timeToLive, 1e-6f);
  for (int i = 0; i < 4; ++i) {
    float start = std::clamp(c.startColor[i] + c.startColorVar[i] * random11(), 0.0f, 1.0f);
    float end = std::clamp(c.endColor[i] + c.endColorVar[i] * random11(), 0.0f, 1.0f);
    p.color[i] = start;
    // Each delta spreads the change over the particle's life, so the end value is reached just as
    // it dies.
    p.deltaColor[i] = (end - start) / live;
  }
  p.size = std::max(0.0f, c.startSize + c.startSizeVar * random11());
  if (c.endSize == -1) {
    p.deltaSize = 0;
  } else {
    float end = std::max(0.0f, c.endSize + c.endSizeVar * random11());
    p.deltaSize = (end - p.size) / live;
  }
  float startSpin = c.startSpin + c.startSpinVar * random11();
  float endSpin = c.endSpin + c.endSpinVar * random11();
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) / live;
  // Angles in the file are degrees, while cos and sin take radians.
  float a = radians(c.angle + c.angleVar * random11());
  if (c.mode == ParticleConfig::Mode::Gravity) {
    float speed = c.speed + c.speedVar * random11();
    p.dir = Point(std::cos(a) * speed, std::sin(a) * speed);
    p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
  } else {
    // In radius mode the particle starts at the file's maxRadius and moves toward minRadius over
    // its life.
    p.radius = c.startRadius + c.startRadiusVar * random11();
    float endRadius = c.endRadius + c.endRadiusVar * random11();
    p.deltaRadius = (endRadius - p.radius) / live;
    p.angle = a;
    // Stored in radians, because update adds it straight to `angle`, which goes to cos and sin.
    p.degreesPerSecond = radians(c.rotatePerSecond + c.rotatePerSecondVar * random11());
  }
  particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
  if (active_ && emissionRate_ > 0) {
    // With 50 per second the interval is 0.02 s; a frame of 0.05 s emits two particles (0.05 and
    // then 0.03 both exceed it) and carries 0.01 s over.
    const float interval = 1.0f / emissionRate_;
    emitCounter_ += dt;
    while (particles_.size() < size_t(config_.maxParticles) && emitCounter_ > interval) {
      addParticle();
      emitCounter_ -= interval;
    }
    // When the pool is full, the carried time is capped at one interval, so particles that die
    // later are not replaced in a sudden burst.
    if (particles_.size() >= size_t(config_.maxParticles)) emitCounter_ = std::min(emitCounter_, interval);
    elapsed_ += dt;
    // stopSystem clears active_, so live particles run out but no new ones appear.
    if (config_.duration != -1 && elapsed_ > config_.duration) stopSystem();
  }

  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // Swap-removal: the last particle takes this slot and i is not advanced, so it is still aged
      // this frame. Particle order is not kept.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    if (config_.mode == ParticleConfig::Mode::Gravity) {
      Point radial;
      float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
      // A particle exactly at the node's origin skips the division, so no radial direction is
      // computed for it.
      if (len > 0) radial = Point(p.pos.x / len, p.pos.y / len);
      // The tangential direction is the radial one turned a quarter turn.
      Point tangential(-radial.y, radial.x);
      Point accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
      p.dir = p.dir + accel * dt;
      p.pos = p.pos + p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      // The position is recomputed each frame from angle and radius, never integrated, so the
      // particle stays on its spiral.
      p.pos = Point(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    for (int k = 0; k < 4; ++k) p.color[k] = std::clamp(p.color[k] + p.deltaColor[k] * dt, 0.0f, 1.0f);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  // Removal happens only once emission has stopped and the last particle has died, and only when
  // auto-remove is set and the node has a parent.
  if (!active_ && particles_.empty() && autoRemove_ && parent()) {
    auto self = shared_from_this();  // lives to the end of this call
    removeFromParent(true);
  }
}

void ParticleSystem::draw(Renderer& renderer) const {
  if (!texture_ || particles_.empty()) return;
  const AffineTransform& world = nodeToWorldTransform();
  // The whole texture is the source rectangle of every particle.
  const Rect source(Point(), texture_->contentSize());
  const uint8_t nodeAlpha = opacity();
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    float half = p.size / 2;
    // Each particle: its texture scaled to its size, turned clockwise by its rotation.
    float r = -radians(p.rotation), cs = std::cos(r), sn = std::sin(r);
    // Rotation about the particle's centre, then translation to its position; then() appends the
    // node's world transform.
    AffineTransform local{cs, sn, -sn, cs, p.pos.x, p.pos.y};
    Color4B tint{channel(p.color[0]), channel(p.color[1]), channel(p.color[2]),
                 channel(p.color[3], float(nodeAlpha))};
    renderer.drawTexture(*texture_, source, false, Rect(-half, -half, p.size, p.size), local.then(world), tint,
                         config_.blend);
  }
}

}  // namespace engine
