#pragma once
// Particle emitters loaded from particle property lists (emitter settings, colours, sizes, life,
// gravity or radial mode, blend, and the texture as a file name or embedded as base64 of gzip or
// zlib data). The node's position starts at the file's source position; particles live in the
// node's space around it and move on engine time (the node's per-frame update). Random variances
// come from the emitter's own seeded generator, so runs repeat exactly.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/node.h"
#include "platform/engine/renderer.h"
#include "platform/foundation/value.h"

namespace engine {

class Texture;

struct ParticleConfig {
  enum class Mode { Gravity = 0, Radius = 1 };
  // At most kMostParticles: a file may ask for more than a screen can show.
  static constexpr int kMostParticles = 4096;
  int maxParticles = 0;
  float duration = -1;  // -1: forever
  Mode mode = Mode::Gravity;
  float angle = 0, angleVar = 0;
  float life = 0, lifeVar = 0;
  float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize -1: as the start
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  Point sourcePosition, posVar;
  float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
  float endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {0, 0, 0, 0};
  // gravity mode
  Point gravity;
  float speed = 0, speedVar = 0;
  float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
  // radius mode
  float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
  float rotatePerSecond = 0, rotatePerSecondVar = 0;
  BlendMode blend = BlendMode::Normal;
  std::string textureFileName;

  // Reads the settings of a particle dictionary (missing keys keep the defaults above).
  static ParticleConfig fromDictionary(const foundation::Dictionary& d);
};

class ParticleSystem : public Node {
 public:
  // A system from a particle file of the bundle; null (with a log line) when the file cannot be read.
  static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
  static std::shared_ptr<ParticleSystem> createWithDictionary(const foundation::Dictionary& dictionary,
                                                              const std::string& name = "");
  ParticleSystem();

  const ParticleConfig& config() const { return config_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  float emissionRate() const { return emissionRate_; }
  size_t particleCount() const { return particles_.size(); }
  bool isActive() const { return active_; }
  // Starts emitting anew (all particles gone); stops emitting (live particles run out).
  void resetSystem();
  void stopSystem();
  // Remove the node from its parent once it has stopped and its last particle died.
  void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
  bool autoRemoveOnFinish() const { return autoRemove_; }

  void update(float dt) override;
  void draw(Renderer& renderer) const override;

 private:
  struct Particle {
    Point pos, dir;
    float color[4], deltaColor[4];
    float size, deltaSize, rotation, deltaRotation, timeToLive;
    float radialAccel, tangentialAccel;
    float angle, degreesPerSecond, radius, deltaRadius;
  };
  bool init(const foundation::Dictionary& dictionary, const std::string& name);
  void addParticle();
  float random11();  // uniform in [-1, 1]

  ParticleConfig config_;
  std::shared_ptr<Texture> texture_;
  std::vector<Particle> particles_;
  float emissionRate_ = 0, emitCounter_ = 0, elapsed_ = 0;
  bool active_ = true;
  bool autoRemove_ = false;
  std::minstd_rand random_{20240611u};
};

}  // namespace engine
