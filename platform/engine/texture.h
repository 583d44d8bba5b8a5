#pragma once
// Decoded images and the shared texture cache. A texture starts with its pixels in memory as a
// 32-bit ARGB surface (so the software renderer and tests need no window); a renderer uploads it to
// its own SDL texture on first use. A picture decoded from a file then lets go of its own pixels,
// so that it is held once, and decodes the file again only when something reads its pixels or
// another renderer needs them. Textures are shared by reference: the cache holds one reference
// and every sprite that shows the texture holds another. A texture's pixels do not change once
// it is made.
//
// A bundle picture is decoded on a background worker (foundation/background_work.h) from the
// moment it is asked for: the worker makes the ARGB pixels and notes their opaque runs, and the
// main thread takes them over when the worker's delivery runs, or earlier when it needs them (it
// then waits for the worker, or decodes the picture itself when no worker has begun it yet; a
// picture is never decoded twice). Textures are used on the main thread only.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// A 32-bit ARGB pixel (the layout of textures and of the software renderer's frame).
inline Color4B argbToColor(uint32_t p) {
  return Color4B{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
}

class PictureDecode;
struct DecodedPicture;

class Texture {
 public:
  // Where a picture decoded later is decoded.
  enum class Decode {
    OnWorker,      // on a background worker, started at once
    OnMainThread,  // on the main thread, at TextureCache::decodeWaiting's turn or when needed
  };

  // Takes ownership of `surface` (converted to 32-bit ARGB when it is in another format).
  // Null when the surface is null or cannot be converted.
  static std::shared_ptr<Texture> createWithSurface(SDL_Surface* surface, std::string key = "");
  // Decodes an image file. Null when it cannot be read or decoded (the reason is in IMG_GetError).
  static std::shared_ptr<Texture> createWithImageFile(const std::filesystem::path& file, std::string key = "");
  // A PNG file whose pixels are decoded later (see above); its size is read from the header now.
  // Null when the file does not start with a PNG header. Should the pixels turn out not to decode,
  // the texture shows the placeholder's checkerboard at the size the header gave.
  static std::shared_ptr<Texture> createWithPngFileDecodedLater(const std::filesystem::path& file,
                                                                 std::string key = "",
                                                                 Decode where = Decode::OnWorker);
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
  // True when every pixel is fully opaque (known once the pixels are decoded): such a picture
  // draws as a plain copy, which gives the same pixels as blending at a fraction of the cost.
  bool isOpaque() const;
  // Whether every pixel of a region (pixels, origin top-left) is fully opaque; false outside the
  // texture or for a region that does not start and end on whole pixels.
  bool isOpaqueRegion(const Rect& region) const;
  // Whether the `width` pixels of row `y` from `x` on are all fully opaque (pixels, origin
  // top-left; the caller keeps them inside the texture).
  bool isOpaqueRow(int y, int x, int width) const;
  // Whether the pixels are still to be decoded, or decoded on a worker and not taken over yet.
  bool isWaitingToDecode() const { return waiting_; }
  // Whether a background worker decodes the waiting pixels (Decode::OnWorker).
  bool isDecodingOnWorker() const { return decode_ != nullptr; }
  // Takes over the pixels a worker has finished decoding; false when nothing was taken (no
  // worker's decode, or it is not finished). Never waits.
  bool adoptIfDecoded() const;
  // Decodes the pixels now if they wait (waiting for a worker that has begun them); gives their
  // number (0 when nothing was waiting).
  size_t decodeIfWaiting() const;
  // How many times a picture file was decoded, on any thread (tests: a picture asked for twice is
  // decoded once).
  static size_t filesDecoded();
  // Results of decodes not taken over by their textures yet (tests: a texture gone frees its own).
  static size_t decodesHeld();
  // The pixels, for reading (null only when a file that was decoded before cannot be decoded
  // again). A texture whose pixels have been asked for keeps them in memory from then on.
  SDL_Surface* surface() const;
  // The colour of one pixel (top-left origin); transparent black outside.
  Color4B pixelAt(int x, int y) const;
  // Whether the texture holds its own copy of the pixels right now (memory accounting, tests).
  bool holdsPixels() const { return surface_ != nullptr; }

  // Smoothing when the texture is drawn scaled: on by default; off for pixel-exact fonts.
  void setAliasTexParameters() { antiAliased_ = false; }
  void setAntiAliasTexParameters() { antiAliased_ = true; }
  bool isAntiAliased() const { return antiAliased_; }

  // The renderer's upload of this texture (made on first use, again for another renderer).
  SDL_Texture* uploaded(SDL_Renderer* renderer, uint64_t rendererId) const;
  // Whether the renderer has its upload already.
  bool isUploadedTo(uint64_t rendererId) const { return uploaded_ && uploadedFor_ == rendererId; }
  // Renderers announce their life so that a texture never frees an upload of a dead renderer.
  static void rendererStarted(uint64_t rendererId);
  static void rendererEnded(uint64_t rendererId);

 private:
  friend class TextureCache;
  Texture() = default;
  // Decodes the file when the pixels wait or were let go of; false when that fails.
  bool restorePixels() const;
  // Takes `surface` (32-bit ARGB) as the pixels and notes which of them are opaque.
  void adoptPixels(SDL_Surface* surface) const;
  // Takes over a decode's result (`decode_`'s, or one made on this thread) as the waiting pixels;
  // false when it gave no pixels at all.
  bool adoptDecoded(DecodedPicture* decoded) const;

  mutable SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  std::string key_;
  mutable std::filesystem::path file_;  // where the pixels can be decoded again; empty: keep them
  mutable bool keepPixels_ = false;  // something reads the pixels
  mutable bool waiting_ = false;     // not decoded yet
  // The decode on a worker while the pixels wait for it (shared with the worker's job).
  mutable std::shared_ptr<PictureDecode> decode_;
  bool placeholder_ = false;
  mutable bool opaque_ = false;
  // Each row's runs of fully opaque pixels, [start, end) pairs: `runs_` from `rowRuns_[y]` up to
  // `rowRuns_[y + 1]`. Kept when the pixels are let go of, so regions can still be asked about.
  mutable std::vector<uint32_t> rowRuns_;
  mutable std::vector<std::pair<int, int>> runs_;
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
  // absolute path; decoded once and shared (a PNG is decoded ahead of its first use, see above).
  // A texture the cache has let go of but a sprite still shows is the one given again. Never null:
  // an image that cannot be loaded gives the placeholder texture (cached under the same name) and
  // a log line.
  std::shared_ptr<Texture> addImage(const std::string& fileName);
  // Takes over the pictures the workers have finished (their deliveries may still wait behind
  // other background work), then decodes the pictures no worker decodes, oldest first: at least
  // one, then each next one only when it keeps the pixels decoded in this call within `pixels`.
  // The director calls it once a frame. Pictures asked for since the last call wait for the next
  // one: the frame that builds a screen does not also decode its pictures.
  void decodeWaiting(size_t pixels);
  // Whether pictures asked for from now on are decoded on the background workers (the default)
  // or only on the main thread, by decodeWaiting and when needed (a host without the workers;
  // tests of that turn).
  void setDecodeOnWorkers(bool on) { decodeOnWorkers_ = on; }
  bool decodesOnWorkers() const { return decodeOnWorkers_; }
  // Pictures still waiting to be decoded.
  size_t waitingCount() const;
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
  // Every picture loaded from a file that is still alive, cached or not: a screen that asks again
  // for a picture its sprites still show gets the same one, neither decoded nor held twice.
  std::map<std::string, std::weak_ptr<Texture>> alive_;
  struct Waiting {
    std::weak_ptr<Texture> texture;
    uint64_t turn;  // the decodeWaiting call it was asked for before
  };
  std::deque<Waiting> waiting_;
  uint64_t turn_ = 0;
  bool decodeOnWorkers_ = true;
};

}  // namespace engine
