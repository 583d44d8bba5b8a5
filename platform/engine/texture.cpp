#include "platform/engine/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "platform/engine/picture_decoder.h"
#include "platform/foundation/background_work.h"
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

std::atomic<size_t> filesDecodedCount{0};
std::atomic<size_t> decodesHeldCount{0};

// Takes ownership of `surface`; gives it as 32-bit ARGB (null when it cannot be converted, the
// reason in SDL_GetError).
SDL_Surface* convertToArgb(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  if (surface->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_HasColorKey(surface) && !SDL_MUSTLOCK(surface) &&
      !(surface->flags & (SDL_PREALLOC | SDL_DONTFREE)) && surface->refcount == 1) {
    // What the PNG decoder gives a picture with alpha: the same pixels with red and blue swapped.
    // A plain loop swaps them where they lie, several times faster than the general conversion,
    // and the buffer passes to a surface of the ARGB format (freed with it, as the library frees
    // its own): no second picture's worth of memory is taken and touched.
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32,
                                                           surface->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (argb) {
      for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
          const uint32_t p = row[x];
          row[x] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
        }
      }
      argb->flags = (argb->flags & ~Uint32(SDL_PREALLOC)) | (surface->flags & SDL_SIMD_ALIGNED);
      surface->flags |= SDL_PREALLOC;
      SDL_FreeSurface(surface);
      return argb;
    }
  }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  return converted;
}

// The same, with a log line naming `key` when the conversion fails.
SDL_Surface* toArgb(SDL_Surface* surface, const std::string& key) {
  SDL_Surface* converted = convertToArgb(surface);
  if (surface && !converted) FLOG("cannot convert image %s: %s", key.c_str(), SDL_GetError());
  return converted;
}

// Decodes a picture file as 32-bit ARGB; null with the reason in `why` when it cannot.
SDL_Surface* loadArgb(const std::filesystem::path& file, std::string& why) {
  ++filesDecodedCount;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    why = IMG_GetError();
    return nullptr;
  }
  SDL_Surface* s = convertToArgb(loaded);
  if (!s) {
    why = "cannot convert it: ";
    why += SDL_GetError();
  }
  return s;
}

// Each row's runs of fully opaque pixels of an ARGB surface (see Texture::rowRuns_), and whether
// every pixel is opaque (the runs are left empty then: one answer for every region).
struct OpaqueRuns {
  bool opaque = false;
  std::vector<uint32_t> rowRuns;
  std::vector<std::pair<int, int>> runs;
};

OpaqueRuns scanOpaqueRuns(const SDL_Surface* surface) {
  OpaqueRuns r;
  if (SDL_HasColorKey(const_cast<SDL_Surface*>(surface))) return r;
  // The converted pixels are what gets drawn, so they decide (a file without alpha converts to
  // all-opaque pixels).
  r.rowRuns.assign(size_t(surface->h) + 1, 0);
  bool all = true;
  for (int y = 0; y < surface->h; ++y) {
    r.rowRuns[size_t(y)] = uint32_t(r.runs.size());
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w;) {
      if (row[x] < 0xFF000000u) {
        all = false;
        ++x;
        continue;
      }
      const int start = x;
      while (x < surface->w && row[x] >= 0xFF000000u) ++x;
      r.runs.emplace_back(start, x);
    }
  }
  r.rowRuns[size_t(surface->h)] = uint32_t(r.runs.size());
  r.opaque = all;
  if (r.opaque) {
    r.rowRuns.clear();
    r.runs.clear();
  }
  r.rowRuns.shrink_to_fit();
  r.runs.shrink_to_fit();
  return r;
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
  // Read on the main thread while a screen is built: only the header's bytes, with no read-ahead
  // of the rest of the file (a worker reads it all when it decodes the picture).
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  unsigned char h[24];
  const ssize_t n = ::read(fd, h, sizeof h);
  ::close(fd);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n != ssize_t(sizeof h) || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
  auto be32 = [](const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  const uint32_t w = be32(h + 16), hgt = be32(h + 20);
  // Pictures beyond this are decoded at once, as they always were: a header must not make the
  // stand-in of a picture that fails to decode larger than any picture of the game.
  constexpr uint32_t kMostDeferred = 4096;
  if (w == 0 || hgt == 0 || w > kMostDeferred || hgt > kMostDeferred) return std::nullopt;
  return std::make_pair(int(w), int(hgt));
}

}  // namespace

// What decoding a waiting picture gives: its ARGB pixels at the size its header gave and their
// opaque runs, or, when the file does not decode to that, the stand-in and the reason.
struct DecodedPicture {
  SDL_Surface* surface = nullptr;  // null only when not even the stand-in could be made
  std::string failure;             // empty: the file's own pixels
  OpaqueRuns runs;

  DecodedPicture() { ++decodesHeldCount; }
  DecodedPicture(const DecodedPicture&) = delete;
  DecodedPicture& operator=(const DecodedPicture&) = delete;
  ~DecodedPicture() {
    if (surface) SDL_FreeSurface(surface);
    --decodesHeldCount;
  }
};

namespace {

// Safe on any thread: touches nothing but the file and what it makes.
std::unique_ptr<DecodedPicture> decodeWaitingPicture(const std::filesystem::path& file, int width, int height) {
  auto d = std::make_unique<DecodedPicture>();
  SDL_Surface* s = loadArgb(file, d->failure);
  if (s && (s->w != width || s->h != height)) {
    d->failure = "its size differs from its header";
    SDL_FreeSurface(s);
    s = nullptr;
  }
  if (!s) s = checkerboard(width, height);
  d->surface = s;
  if (s) d->runs = scanOpaqueRuns(s);
  return d;
}

}  // namespace

// A waiting picture's decode, shared by its texture and the worker's job. Whoever begins it (the
// worker, or the main thread when it needs the pixels before any worker has begun) decodes it;
// anyone else waits for that result.
class PictureDecode {
 public:
  PictureDecode(std::filesystem::path file, int width, int height)
      : file_(std::move(file)), width_(width), height_(height) {}

  // Decodes, unless the decode has been begun already.
  void run() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (state_ != State::Waiting) return;
      state_ = State::Running;
    }
    auto result = decodeWaitingPicture(file_, width_, height_);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      result_ = std::move(result);
      state_ = State::Finished;
    }
    finished_.notify_all();
  }

  bool finished() {
    std::lock_guard<std::mutex> hold(mutex_);
    return state_ == State::Finished;
  }

  // The result, once (null afterwards): decoded here when nobody has begun, else waited for.
  std::unique_ptr<DecodedPicture> take() {
    run();
    std::unique_lock<std::mutex> hold(mutex_);
    finished_.wait(hold, [this] { return state_ == State::Finished; });
    return std::move(result_);
  }

 private:
  enum class State { Waiting, Running, Finished };
  const std::filesystem::path file_;
  const int width_, height_;
  std::mutex mutex_;
  std::condition_variable finished_;
  State state_ = State::Waiting;
  std::unique_ptr<DecodedPicture> result_;
};

void Texture::adoptPixels(SDL_Surface* surface) const {
  surface_ = surface;
  OpaqueRuns r = scanOpaqueRuns(surface);
  opaque_ = r.opaque;
  rowRuns_ = std::move(r.rowRuns);
  runs_ = std::move(r.runs);
}

bool Texture::adoptDecoded(DecodedPicture* decoded) const {
  waiting_ = false;
  decode_.reset();
  if (!decoded) return false;  // not met: a decode's result goes to its texture alone
  if (!decoded->failure.empty()) {
    FLOG("cannot decode image %s: %s", file_.c_str(), decoded->failure.c_str());
    file_.clear();  // nothing to decode again: keep the stand-in
  }
  if (!decoded->surface) return false;
  surface_ = std::exchange(decoded->surface, nullptr);
  opaque_ = decoded->runs.opaque;
  rowRuns_ = std::move(decoded->runs.rowRuns);
  runs_ = std::move(decoded->runs.runs);
  return true;
}

bool Texture::adoptIfDecoded() const {
  if (!waiting_ || !decode_ || !decode_->finished()) return false;
  adoptDecoded(decode_->take().get());
  return true;
}

size_t Texture::filesDecoded() { return filesDecodedCount.load(); }
size_t Texture::decodesHeld() { return decodesHeldCount.load(); }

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
  ++filesDecodedCount;
  auto t = createWithSurface(IMG_Load(file.c_str()), std::move(key));
  if (t) t->file_ = file;
  return t;
}

std::shared_ptr<Texture> Texture::createWithPngFileDecodedLater(const std::filesystem::path& file, std::string key,
                                                                Decode where) {
  auto size = pngSize(file);
  if (!size) return nullptr;
  std::shared_ptr<Texture> t(new Texture);
  t->width_ = size->first;
  t->height_ = size->second;
  t->key_ = std::move(key);
  t->file_ = file;
  t->waiting_ = true;
  if (where == Decode::OnWorker) {
    preparePictureDecoding();  // the decoders are set up here, before a worker uses them
    t->decode_ = std::make_shared<PictureDecode>(file, t->width_, t->height_);
    // The job holds the decode only while it runs: a texture gone before a worker begins costs
    // nothing, and one gone before the delivery frees the result with the job.
    std::weak_ptr<PictureDecode> weakDecode = t->decode_;
    std::weak_ptr<Texture> weakTexture = t;
    foundation::background::run([weakDecode, weakTexture]() -> foundation::background::Delivery {
      auto decode = weakDecode.lock();
      if (!decode) return nullptr;
      decode->run();
      return [weakTexture] {
        if (auto texture = weakTexture.lock()) texture->adoptIfDecoded();
      };
    });
  }
  return t;
}

bool Texture::restorePixels() const {
  if (surface_) return true;
  if (waiting_) {
    auto decoded = decode_ ? decode_->take() : decodeWaitingPicture(file_, width_, height_);
    return adoptDecoded(decoded.get());
  }
  if (file_.empty()) return false;
  // Let go of after an upload: the same pixels again (their opaque runs are kept).
  std::string why;
  SDL_Surface* s = loadArgb(file_, why);
  if (s && (s->w != width_ || s->h != height_)) {
    why = "its size changed";
    SDL_FreeSurface(s);
    s = nullptr;
  }
  if (!s) {
    FLOG("cannot decode image %s again: %s", file_.c_str(), why.c_str());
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
        texture = Texture::createWithPngFileDecodedLater(
            *path, fileName, decodeOnWorkers_ ? Texture::Decode::OnWorker : Texture::Decode::OnMainThread);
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
  bool first = true, budgetSpent = false;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    auto texture = it->texture.lock();
    if (!texture || !texture->isWaitingToDecode()) {
      it = waiting_.erase(it);
      continue;
    }
    if (texture->isDecodingOnWorker()) {
      // Taking over a worker's pixels costs next to nothing, whenever they were asked for; one
      // still being decoded is not waited for.
      it = texture->adoptIfDecoded() ? waiting_.erase(it) : std::next(it);
      continue;
    }
    if (budgetSpent || it->turn >= turn_) {
      ++it;
      continue;
    }
    // Checked before a picture is started: two large sheets must not land in one frame.
    const size_t its = size_t(texture->pixelsWide()) * size_t(texture->pixelsHigh());
    if (!first && done + its > pixels) {
      budgetSpent = true;
      ++it;
      continue;
    }
    it = waiting_.erase(it);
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
