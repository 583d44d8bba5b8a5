#include "platform/engine/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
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

// A magenta and black checkerboard of w x h pixels (ARGB), or null.
SDL_Surface* checkerboard(int w, int h) {
  constexpr int kCell = 8;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = ((x / kCell) + (y / kCell)) % 2 == 0 ? 0xFFFF00FFu : 0xFF000000u;
  }
  return s;
}

// Width and height from a PNG file's header, or nullopt when the file does not start with one.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  unsigned char h[24];
  const size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n != sizeof h || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
  auto be32 = [](const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  const uint32_t w = be32(h + 16), hgt = be32(h + 20);
  // Pictures beyond this are decoded at once, as they always were: a header must not make the
  // stand-in of a picture that fails to decode larger than any picture of the game.
  constexpr uint32_t kMostDeferred = 4096;
  if (w == 0 || hgt == 0 || w > kMostDeferred || hgt > kMostDeferred) return std::nullopt;
  return std::make_pair(int(w), int(hgt));
}

}  // namespace

void Texture::adoptPixels(SDL_Surface* surface) const {
  surface_ = surface;
  rowRuns_.clear();
  runs_.clear();
  opaque_ = false;
  if (SDL_HasColorKey(surface)) return;
  // The converted pixels are what gets drawn, so they decide (a file without alpha converts to
  // all-opaque pixels).
  rowRuns_.assign(size_t(surface->h) + 1, 0);
  bool all = true;
  for (int y = 0; y < surface->h; ++y) {
    rowRuns_[size_t(y)] = uint32_t(runs_.size());
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w;) {
      if (row[x] < 0xFF000000u) {
        all = false;
        ++x;
        continue;
      }
      const int start = x;
      while (x < surface->w && row[x] >= 0xFF000000u) ++x;
      runs_.emplace_back(start, x);
    }
  }
  rowRuns_[size_t(surface->h)] = uint32_t(runs_.size());
  opaque_ = all;
  if (opaque_) {  // one answer for every region: no need for the runs
    rowRuns_.clear();
    runs_.clear();
  }
  rowRuns_.shrink_to_fit();
  runs_.shrink_to_fit();
}

std::shared_ptr<Texture> Texture::createWithSurface(SDL_Surface* surface, std::string key) {
  if (!surface) return nullptr;
  surface = toArgb(surface, key);
  if (!surface) return nullptr;
  std::shared_ptr<Texture> t(new Texture);
  t->width_ = surface->w;
  t->height_ = surface->h;
  t->key_ = std::move(key);
  t->adoptPixels(surface);
  return t;
}

std::shared_ptr<Texture> Texture::createWithImageFile(const std::filesystem::path& file, std::string key) {
  auto t = createWithSurface(IMG_Load(file.c_str()), std::move(key));
  if (t) t->file_ = file;
  return t;
}

std::shared_ptr<Texture> Texture::createWithPngFileDecodedLater(const std::filesystem::path& file, std::string key) {
  auto size = pngSize(file);
  if (!size) return nullptr;
  std::shared_ptr<Texture> t(new Texture);
  t->width_ = size->first;
  t->height_ = size->second;
  t->key_ = std::move(key);
  t->file_ = file;
  t->waiting_ = true;
  return t;
}

bool Texture::restorePixels() const {
  if (surface_) return true;
  if (file_.empty()) return false;
  SDL_Surface* s = toArgb(IMG_Load(file_.c_str()), key_);
  const bool fits = s && s->w == width_ && s->h == height_;
  if (waiting_) {
    waiting_ = false;
    if (!fits) {
      FLOG("cannot decode image %s: %s", file_.c_str(), s ? "its size differs from its header" : IMG_GetError());
      if (s) SDL_FreeSurface(s);
      s = checkerboard(width_, height_);
      if (!s) return false;
      file_.clear();  // nothing to decode again: keep the stand-in
    }
    adoptPixels(s);
    return true;
  }
  if (!fits) {
    FLOG("cannot decode image %s again: %s", file_.c_str(), s ? "its size changed" : IMG_GetError());
    if (s) SDL_FreeSurface(s);
    return false;
  }
  surface_ = s;
  return true;
}

size_t Texture::decodeIfWaiting() const {
  if (!waiting_) return 0;
  restorePixels();
  return size_t(width_) * size_t(height_);
}

bool Texture::isOpaque() const {
  decodeIfWaiting();
  return opaque_;
}

bool Texture::isOpaqueRegion(const Rect& region) const {
  if (isOpaque()) return true;
  // Only a region inside the texture converts to whole pixels; any other (far away, not a number)
  // is not converted at all.
  const auto inside = [](float v, int limit) { return v >= 0 && v <= float(limit); };
  if (!inside(region.origin.x, width_) || !inside(region.origin.y, height_) || !inside(region.size.width, width_) ||
      !inside(region.size.height, height_))
    return false;
  const int x = int(region.origin.x), y = int(region.origin.y);
  const int w = int(region.size.width), h = int(region.size.height);
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) return false;
  if (float(x) != region.origin.x || float(y) != region.origin.y || float(w) != region.size.width ||
      float(h) != region.size.height)
    return false;  // a fractional region samples its neighbours' pixels
  for (int row = y; row < y + h; ++row)
    if (!isOpaqueRow(row, x, w)) return false;
  return true;
}

bool Texture::isOpaqueRow(int y, int x, int width) const {
  if (isOpaque()) return true;
  if (rowRuns_.empty()) return false;
  // The run that starts at or before x must reach past the row's right end.
  const auto first = runs_.begin() + rowRuns_[size_t(y)], last = runs_.begin() + rowRuns_[size_t(y) + 1];
  auto after = std::upper_bound(first, last, x, [](int v, const std::pair<int, int>& r) { return v < r.first; });
  return after != first && std::prev(after)->second >= x + width;
}

SDL_Surface* Texture::surface() const {
  keepPixels_ = true;
  return restorePixels() ? surface_ : nullptr;
}

std::shared_ptr<Texture> Texture::createPlaceholder(std::string key) {
  auto t = createWithSurface(checkerboard(32, 32), std::move(key));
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
    // The bundle does not change while the game runs, so a picture of it may be decoded later,
    // let go of once uploaded and decoded again, and found again while a sprite shows it. A file
    // named by its full path (a downloaded picture, say) may change: decoded now and kept.
    const bool bundled = !std::filesystem::path(fileName).is_absolute();
    if (bundled) {
      if (auto alive = alive_.find(path->string()); alive != alive_.end()) texture = alive->second.lock();
      if (!texture) {
        texture = Texture::createWithPngFileDecodedLater(*path, fileName);
        if (texture) waiting_.push_back(Waiting{texture, turn_});
      }
    }
    if (!texture) {
      texture = Texture::createWithImageFile(*path, fileName);
      if (!texture) FLOG("cannot decode image %s: %s", fileName.c_str(), IMG_GetError());
    }
    if (texture && bundled) {
      alive_[path->string()] = texture;
    } else if (texture) {
      texture->keepPixels_ = true;
    }
  } else {
    FLOG("image not found: %s", fileName.c_str());
  }
  if (!texture) texture = Texture::createPlaceholder(fileName);
  if (texture) textures_[fileName] = texture;
  return texture;
}

void TextureCache::decodeWaiting(size_t pixels) {
  size_t done = 0;
  bool first = true;
  while (!waiting_.empty() && waiting_.front().turn < turn_) {
    auto texture = waiting_.front().texture.lock();
    if (!texture || !texture->isWaitingToDecode()) {
      waiting_.pop_front();
      continue;
    }
    // Checked before a picture is started: two large sheets must not land in one frame.
    const size_t its = size_t(texture->pixelsWide()) * size_t(texture->pixelsHigh());
    if (!first && done + its > pixels) break;
    waiting_.pop_front();
    done += texture->decodeIfWaiting();
    first = false;
  }
  ++turn_;
  if (waiting_.empty()) std::erase_if(alive_, [](const auto& entry) { return entry.second.expired(); });
}

size_t TextureCache::waitingCount() const {
  size_t n = 0;
  for (const auto& waiting : waiting_) {
    auto texture = waiting.texture.lock();
    n += texture && texture->isWaitingToDecode() ? 1 : 0;
  }
  return n;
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
  std::erase_if(alive_, [](const auto& entry) { return entry.second.expired(); });
}

void TextureCache::removeAllTextures() {
  textures_.clear();
  std::erase_if(alive_, [](const auto& entry) { return entry.second.expired(); });
}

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
