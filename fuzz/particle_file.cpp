// Particle files: read, emitting for a few frames and drawn.
#include "fuzz/fuzz_support.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/renderer.h"
#include "platform/engine/texture.h"
#include "platform/foundation/plist.h"

// Each input is read as a property list, and only a dictionary that builds a particle system goes
// on to be updated and drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  // The static renderer is one 480 by 320 software target shared by every run; if it cannot be
  // made, inputs are still parsed and updated but not drawn.
  static auto renderer = engine::Renderer::createSoftware(engine::Size(480, 320), 1.0f);
  auto value = foundation::plist::parse(std::string(fuzz::text(data, size)), foundation::plist::kBundleListBounds);
  if (!value || !value->isDictionary()) return 0;
  auto system = engine::ParticleSystem::createWithDictionary(*value->asDictionary(), "fuzz.plist");
  if (!system) return 0;
  // Ten updates of a sixtieth of a second each give a sixth of a second of emission.
  for (int i = 0; i < 10; ++i) system->update(1.0f / 60);
  if (renderer) renderer->visit(*system);
  // Textures loaded for one input are dropped so the cache does not grow across runs.
  engine::TextureCache::shared().removeAllTextures();
  return 0;
}
