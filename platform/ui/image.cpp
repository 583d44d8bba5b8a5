#include "platform/ui/image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/engine/picture_decoder.h"
#include "platform/engine/texture.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/paths.h"
#include "platform/host/host.h"

namespace ui {

namespace {

// The bundle's pictures as views asked for them by name, decoded once a run: the bundle does not
// change while the game runs, and the service's windows ask for the same pictures again with
// every view they build. A memory warning lets them all go (views that show one keep it).
std::map<std::string, std::shared_ptr<Image>>& namedPictures() {
  // Never destroyed: views built while the program ends (by the service's own ending) still ask.
  static auto* pictures = new std::map<std::string, std::shared_ptr<Image>>;
  return *pictures;
}

void keepNamedPicture(const std::string& key, const std::shared_ptr<Image>& image) {
  if (!image) return;
  // Observed again with each picture kept: the notification centre may have been emptied (tests)
  // since the last one.
  auto& center = foundation::NotificationCenter::defaultCenter();
  const void* owner = &namedPictures();
  center.removeObserversFor(owner);
  center.addObserver(
      host::UIApplicationDidReceiveMemoryWarningNotification,
      [](const foundation::Notification&) { namedPictures().clear(); }, owner);
  namedPictures()[key] = image;
}

std::shared_ptr<Image> namedPicture(const std::string& key) {
  auto it = namedPictures().find(key);
  return it == namedPictures().end() ? nullptr : it->second;
}

// A picture of a bundle folder. A PNG's size is read from its header now and its pixels are decoded
// off the main thread from this moment (or when first needed), so that asking for a large picture
// ahead of its use (a sheet to cut from) costs the frame little; a PNG whose pixels then fail to
// decode shows the checkerboard stand-in. Any other file is decoded now, and one that is no picture
// gives none.
std::shared_ptr<Image> bundlePicture(const std::string& path) {
  if (auto texture = engine::Texture::createWithPngFileDecodedLater(path, path))
    return std::make_shared<Image>(texture, path);
  return Image::imageWithContentsOfFile(path);
}

}  // namespace

Image::Image(std::shared_ptr<engine::Texture> texture, std::string name)
    : texture_(std::move(texture)), name_(std::move(name)) {}

std::shared_ptr<Image> Image::imageNamedInResourceBundle(const std::string& name, const std::string& bundle) {
  if (name.empty()) return nullptr;
  std::vector<std::string> pieces;
  for (size_t start = 0; start <= name.size();) {
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    if (dot > start) pieces.push_back(name.substr(start, dot - start));
    start = dot + 1;
  }
  if (!pieces.empty()) {
    std::string type;
    if (pieces.size() >= 2) {
      type = pieces.back();
      pieces.pop_back();
    }
    std::string resource;
    for (const auto& piece : pieces) resource += piece;
    // A picture kept from an earlier ask is found without looking at the disk (views ask again
    // with every frame that lays them out); the bundle folder is part of the key.
    const std::string asked = foundation::paths::bundleDir().string() + '\n' + bundle + '\n' + resource + '.' + type;
    if (auto kept = namedPicture(asked)) return kept;
    // The lookup takes plain file names only, so a name cannot lead out of the bundle.
    if (auto path = foundation::paths::pathForResource(resource, type, bundle)) {
      auto image = bundlePicture(path->string());
      keepNamedPicture(asked, image);
      return image;
    }
  }
  return imageNamed(name);
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string asked = foundation::paths::bundleDir().string() + '\n' + name;
  if (auto kept = namedPicture(asked)) return kept;
  std::string file = name;
  auto path = foundation::paths::resource(file);
  if (!path) {
    file = name + ".png";
    if (name.find('.') != std::string::npos || !(path = foundation::paths::resource(file))) return nullptr;
  }
  // Shared with the engine's cache under the same name.
  auto texture = engine::TextureCache::shared().addImage(file);
  if (!texture || texture->isPlaceholder()) return nullptr;
  auto image = std::make_shared<Image>(texture, name);
  keepNamedPicture(asked, image);
  return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  // Files may be downloads kept in a cache: their structure is checked like any picture's bytes.
  auto bytes = foundation::files::read(path);
  if (!bytes) {
    FLOG("cannot read the picture %s", path.c_str());
    return nullptr;
  }
  const std::string what = "the picture " + path;
  auto texture = engine::Texture::createWithSurface(engine::decodePicture(bytes->data(), bytes->size(), what.c_str()), path);
  return texture ? std::make_shared<Image>(texture, path) : nullptr;
}

std::shared_ptr<Image> Image::imageWithData(const foundation::Data& data) { return imageWithData(data, 0); }

std::shared_ptr<Image> Image::imageWithData(const foundation::Data& data, int maxSide) {
  if (data.empty()) return nullptr;
  // Bytes come from downloads: their structure and size are checked before anything is decoded.
  SDL_Surface* surface = engine::decodePicture(data.data(), data.size(), "a picture from data");
  if (maxSide > 0) surface = engine::fitPicture(surface, maxSide);
  auto texture = engine::Texture::createWithSurface(surface, "");
  return texture ? std::make_shared<Image>(texture) : nullptr;
}

namespace {

// The texture is made on the worker too (its conversion and its scan of the opaque pixels touch
// every pixel): the main thread only hands it on. Not yet drawn, it is tied to no renderer, and
// frees its pixels should the delivery never run. The bytes are freed on the worker as soon as
// they are decoded.
template <typename Bytes>
void decodeInBackground(Bytes bytes, int maxSide, std::function<void(std::shared_ptr<Image>)> done) {
  engine::preparePictureDecoding();
  foundation::background::run([bytes = std::move(bytes), maxSide, done = std::move(done)]() mutable {
    SDL_Surface* surface =
        bytes.empty() ? nullptr : engine::decodePicture(bytes.data(), bytes.size(), "a picture from data");
    Bytes().swap(bytes);
    if (maxSide > 0) surface = engine::fitPicture(surface, maxSide);
    auto texture = engine::Texture::createWithSurface(surface, "");
    return [texture = std::move(texture), done = std::move(done)] {
      if (done) done(texture ? std::make_shared<Image>(texture) : nullptr);
    };
  });
}

}  // namespace

void Image::imageWithDataInBackground(foundation::Data data, int maxSide,
                                      std::function<void(std::shared_ptr<Image>)> done) {
  decodeInBackground(std::move(data), maxSide, std::move(done));
}

void Image::imageWithDataInBackground(std::string bytes, int maxSide,
                                      std::function<void(std::shared_ptr<Image>)> done) {
  decodeInBackground(std::move(bytes), maxSide, std::move(done));
}

std::shared_ptr<Image> Image::imageWithTexture(std::shared_ptr<engine::Texture> texture) {
  return texture ? std::make_shared<Image>(std::move(texture)) : nullptr;
}

engine::Size Image::size() const { return texture_ ? texture_->contentSize() : engine::Size(); }

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidth_topCapHeight(int left, int top) const {
  auto copy = std::make_shared<Image>(texture_, name_);
  copy->leftCap_ = std::max(0, left);
  copy->topCap_ = std::max(0, top);
  return copy;
}

namespace {

// An SDL write stream that appends to a byte vector, so an encoder can write into memory.
size_t appendWrite(SDL_RWops* rw, const void* bytes, size_t size, size_t count) {
  auto* out = static_cast<foundation::Data*>(rw->hidden.unknown.data1);
  const auto* begin = static_cast<const uint8_t*>(bytes);
  out->insert(out->end(), begin, begin + size * count);
  return count;
}
Sint64 appendSize(SDL_RWops* rw) { return Sint64(static_cast<foundation::Data*>(rw->hidden.unknown.data1)->size()); }
Sint64 appendSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  // Encoders only ask where they are; the stream is append-only.
  return (offset == 0 && whence != RW_SEEK_SET) ? appendSize(rw) : -1;
}
size_t appendRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int appendClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

std::optional<foundation::Data> Image::jpegRepresentation(double quality) const {
  if (!texture_ || !texture_->surface() || texture_->pixelsWide() <= 0 || texture_->pixelsHigh() <= 0)
    return std::nullopt;
  foundation::Data out;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return std::nullopt;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = appendSize;
  rw->seek = appendSeek;
  rw->read = appendRead;
  rw->write = appendWrite;
  rw->close = appendClose;
  const int q = int(std::lround(std::clamp(std::isnan(quality) ? 0.0 : quality, 0.0, 1.0) * 100.0));
  if (IMG_SaveJPG_RW(texture_->surface(), rw, 1, q) != 0 || out.empty()) {
    FLOG("cannot encode the picture as JPEG: %s", IMG_GetError());
    return std::nullopt;
  }
  return out;
}

}  // namespace ui
