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

namespace {

// Takes ownership of `surface`; gives it as 32-bit ARGB (null when it cannot be converted).
SDL_Surface* toArgb(SDL_Surface* surface, const std::string& key) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!converted) FLOG("cannot convert image %s: %s", key.c_str(), SDL_GetError());
  return converted;
}

// Whether every pixel of an ARGB surface is fully opaque. The converted pixels are what gets
// drawn, so they decide (a file without alpha converts to all-opaque pixels); most pictures with
// transparency give up at their first corner pixel.
bool isOpaqueArea(SDL_Surface* surface, int x0, int y0, int w, int h) {
  if (SDL_HasColorKey(surface)) return false;
  for (int y = y0; y < y0 + h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = x0; x < x0 + w; ++x)
      if (row[x] < 0xFF000000u) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Texture> Texture::createWithSurface(SDL_Surface* surface, std::string key) {
  if (!surface) return nullptr;
  surface = toArgb(surface, key);
  if (!surface) return nullptr;
  std::shared_ptr<Texture> t(new Texture);
  t->surface_ = surface;
  t->width_ = surface->w;
  t->height_ = surface->h;
  t->key_ = std::move(key);
  t->opaque_ = isOpaqueArea(surface, 0, 0, surface->w, surface->h);
  return t;
}

std::shared_ptr<Texture> Texture::createWithImageFile(const std::filesystem::path& file, std::string key) {
  auto t = createWithSurface(IMG_Load(file.c_str()), std::move(key));
  if (t) t->file_ = file;
  return t;
}

bool Texture::restorePixels() const {
  if (surface_) return true;
  if (file_.empty()) return false;
  SDL_Surface* s = toArgb(IMG_Load(file_.c_str()), key_);
  if (!s || s->w != width_ || s->h != height_) {
    FLOG("cannot decode image %s again: %s", file_.c_str(), s ? "its size changed" : IMG_GetError());
    if (s) SDL_FreeSurface(s);
    return false;
  }
  surface_ = s;
  return true;
}

bool Texture::isOpaqueRegion(const Rect& region) const {
  if (opaque_) return true;
  const int x = int(region.origin.x), y = int(region.origin.y);
  const int w = int(region.size.width), h = int(region.size.height);
  if (!surface_ || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) return false;
  if (float(x) != region.origin.x || float(y) != region.origin.y || float(w) != region.size.width ||
      float(h) != region.size.height)
    return false;  // a fractional region samples its neighbours' pixels
  return isOpaqueArea(surface_, x, y, w, h);
}

SDL_Surface* Texture::surface() const {
  keepPixels_ = true;
  return restorePixels() ? surface_ : nullptr;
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
  SDL_Surface* pixels = surface();
  if (!pixels || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
  return argbToColor(
      reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch)[x]);
}

SDL_Texture* Texture::uploaded(SDL_Renderer* renderer, uint64_t rendererId) const {
  if (uploaded_ && uploadedFor_ == rendererId) return uploaded_;
  if (uploaded_ && liveRenderers().count(uploadedFor_)) SDL_DestroyTexture(uploaded_);
  uploaded_ = restorePixels() ? SDL_CreateTextureFromSurface(renderer, surface_) : nullptr;
  uploadedFor_ = rendererId;
  if (!uploaded_) {
    FLOG("cannot upload texture %s: %s", key_.c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(uploaded_, SDL_BLENDMODE_BLEND);
  // The renderer holds the picture now; a file's pixels can be decoded again when needed.
  if (!file_.empty() && !keepPixels_) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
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
    texture = Texture::createWithImageFile(*path, fileName);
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
