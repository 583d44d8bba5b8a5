#include "platform/engine/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <set>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace engine {
namespace {

std::set<uint64_t>& liveRenderers() {
  static std::set<uint64_t> ids;
  return ids;
}

}  // namespace

std::optional<std::filesystem::path> resourceFile(const std::string& name) {
  std::filesystem::path p(name);
  if (p.is_absolute()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
    return std::nullopt;
  }
  std::string subdir;
  for (auto it = p.begin(); it != p.end(); ++it) {
    if (!foundation::files::isSafeFileName(it->string())) return std::nullopt;
    if (std::next(it) != p.end()) subdir += (subdir.empty() ? "" : "/") + it->string();
  }
  return foundation::paths::pathForResource(p.filename().string(), "", subdir);
}

std::shared_ptr<Texture> Texture::createWithSurface(SDL_Surface* surface, std::string key) {
  if (!surface) return nullptr;
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!converted) {
      FLOG("cannot convert image %s: %s", key.c_str(), SDL_GetError());
      return nullptr;
    }
    surface = converted;
  }
  std::shared_ptr<Texture> t(new Texture);
  t->surface_ = surface;
  t->width_ = surface->w;
  t->height_ = surface->h;
  t->key_ = std::move(key);
  return t;
}

std::shared_ptr<Texture> Texture::createPlaceholder(std::string key) {
  const int n = 32, cell = 8;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < n; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < n; ++x) {
      bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
      row[x] = magenta ? 0xFFFF00FFu : 0xFF000000u;
    }
  }
  auto t = createWithSurface(s, std::move(key));
  if (t) t->placeholder_ = true;
  return t;
}

Texture::~Texture() {
  if (uploaded_ && liveRenderers().count(uploadedFor_)) SDL_DestroyTexture(uploaded_);
  if (surface_) SDL_FreeSurface(surface_);
}

Color4B Texture::pixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
  return argbToColor(
      reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch)[x]);
}

SDL_Texture* Texture::uploaded(SDL_Renderer* renderer, uint64_t rendererId) const {
  if (uploaded_ && uploadedFor_ == rendererId) return uploaded_;
  if (uploaded_ && liveRenderers().count(uploadedFor_)) SDL_DestroyTexture(uploaded_);
  uploaded_ = SDL_CreateTextureFromSurface(renderer, surface_);
  uploadedFor_ = rendererId;
  if (!uploaded_) {
    FLOG("cannot upload texture %s: %s", key_.c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(uploaded_, SDL_BLENDMODE_BLEND);
  return uploaded_;
}

void Texture::rendererStarted(uint64_t rendererId) { liveRenderers().insert(rendererId); }
void Texture::rendererEnded(uint64_t rendererId) { liveRenderers().erase(rendererId); }

TextureCache& TextureCache::shared() {
  static TextureCache cache;
  return cache;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& fileName) {
  auto it = textures_.find(fileName);
  if (it != textures_.end()) return it->second;
  std::shared_ptr<Texture> texture;
  if (auto path = resourceFile(fileName)) {
    texture = Texture::createWithSurface(IMG_Load(path->c_str()), fileName);
    if (!texture) FLOG("cannot decode image %s: %s", fileName.c_str(), IMG_GetError());
  } else {
    FLOG("image not found: %s", fileName.c_str());
  }
  if (!texture) texture = Texture::createPlaceholder(fileName);
  if (texture) textures_[fileName] = texture;
  return texture;
}

void TextureCache::addTexture(const std::string& key, std::shared_ptr<Texture> texture) {
  if (texture) textures_[key] = std::move(texture);
}

std::shared_ptr<Texture> TextureCache::textureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.use_count() == 1) {
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeTexture(const std::shared_ptr<Texture>& texture) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second == texture) {
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

}  // namespace engine
