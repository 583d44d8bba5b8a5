#pragma once
// Decoded images and the shared texture cache. A texture keeps its pixels in memory as a 32-bit
// ARGB surface (so the software renderer and tests need no window); a renderer uploads it to its
// own SDL texture on first use. Textures are shared by reference: the cache holds one reference and
// every sprite that shows the texture holds another.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "platform/engine/types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// A 32-bit ARGB pixel (the layout of textures and of the software renderer's frame).
inline Color4B argbToColor(uint32_t p) {
  return Color4B{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
}

class Texture {
 public:
  // Takes ownership of `surface` (converted to 32-bit ARGB when it is in another format).
  // Null when the surface is null or cannot be converted.
  static std::shared_ptr<Texture> createWithSurface(SDL_Surface* surface, std::string key = "");
  // A visible stand-in (a magenta and black checkerboard) for an image that cannot be loaded.
  static std::shared_ptr<Texture> createPlaceholder(std::string key = "");
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  // Art is authored at one point per pixel.
  Size contentSize() const { return Size(float(width_), float(height_)); }
  const std::string& key() const { return key_; }
  bool isPlaceholder() const { return placeholder_; }
  SDL_Surface* surface() const { return surface_; }
  // The colour of one pixel (top-left origin); transparent black outside.
  Color4B pixelAt(int x, int y) const;

  // Smoothing when the texture is drawn scaled: on by default; off for pixel-exact fonts.
  void setAliasTexParameters() { antiAliased_ = false; }
  void setAntiAliasTexParameters() { antiAliased_ = true; }
  bool isAntiAliased() const { return antiAliased_; }

  // The renderer's upload of this texture (made on first use, again for another renderer).
  SDL_Texture* uploaded(SDL_Renderer* renderer, uint64_t rendererId) const;
  // Renderers announce their life so that a texture never frees an upload of a dead renderer.
  static void rendererStarted(uint64_t rendererId);
  static void rendererEnded(uint64_t rendererId);

 private:
  Texture() = default;
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  std::string key_;
  bool placeholder_ = false;
  bool antiAliased_ = true;
  mutable SDL_Texture* uploaded_ = nullptr;
  mutable uint64_t uploadedFor_ = 0;
};

// The file a resource name names: an absolute path that exists, or a bundle resource ("name" or
// "folder/name", every part a plain path component). nullopt otherwise.
std::optional<std::filesystem::path> resourceFile(const std::string& name);

class TextureCache {
 public:
  static TextureCache& shared();

  // The texture of an image file of the bundle (a plain file name, or "folder/name"), or of an
  // absolute path; decoded once and shared. Never null: an image that cannot be loaded gives the
  // placeholder texture (cached under the same name) and a log line.
  std::shared_ptr<Texture> addImage(const std::string& fileName);
  // Caches a texture made elsewhere (embedded particle images, generated pictures) under `key`.
  void addTexture(const std::string& key, std::shared_ptr<Texture> texture);
  // The cached texture, or null.
  std::shared_ptr<Texture> textureForKey(const std::string& key) const;

  // Drops the textures that only the cache holds; a texture a sprite still shows stays.
  void removeUnusedTextures();
  // Empties the cache. Textures still held by live sprites live on with them.
  void removeAllTextures();
  void removeTexture(const std::shared_ptr<Texture>& texture);
  void removeTextureForKey(const std::string& key);
  size_t count() const { return textures_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
