/*
 * Parses geometry strings, builds sprite frames and runs the shared frame cache. load reads a
 * property list, gets the atlas through the texture cache, records which source list each frame
 * came from and stores the frames. removeUnusedSpriteFrames drops frames that only the cache holds
 * but keeps their source records. spriteFrameByName then reloads the missing frames of a dropped
 * frame's list when that frame is requested again.
 */
#include "platform/engine/sprite_frame.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"

namespace engine {
namespace {

// Collects up to `count` numbers and skips every other character, so braces and commas do not
// matter. A sign or dot that strtof cannot read is stepped over; for example, "{5,-2}" gives 5 and
// -2.
std::vector<float> numbersIn(const std::string& text, size_t count) {
  std::vector<float> out;
  const char* p = text.c_str();
  while (*p && out.size() < count) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      char* end = nullptr;
      float v = std::strtof(p, &end);
      if (end == p) {
        ++p;
        continue;
      }
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  // Short input is padded with zeros: "{7}" read for two numbers gives 7 and 0.
  out.resize(count, 0.0f);
  return out;
}

}  // namespace

Point pointFromString(const std::string& text) {
  auto n = numbersIn(text, 2);
  return Point(n[0], n[1]);
}
Size sizeFromString(const std::string& text) {
  auto n = numbersIn(text, 2);
  return Size(n[0], n[1]);
}
Rect rectFromString(const std::string& text) {
  auto n = numbersIn(text, 4);
  return Rect(n[0], n[1], n[2], n[3]);
}

std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture> texture, Rect rect, bool rotated,
                                                 Point offset, Size originalSize) {
  auto f = std::make_shared<SpriteFrame>();
  f->texture = std::move(texture);
  f->rect = rect;
  f->rotated = rotated;
  f->offset = offset;
  // A zero or negative original size falls back to the rectangle's size, so untrimmed frames need
  // none.
  f->originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
  return f;
}

bool SpriteFrame::isOpaque() const {
  // opaque_ stays -1 until the first call, then holds 0 or 1; being mutable lets this const query
  // store the answer.
  if (opaque_ < 0) {
    // The atlas holds a rotated frame turned, so its region there is the rectangle turned too.
    Rect region = rotated ? Rect(rect.origin.x, rect.origin.y, rect.size.height, rect.size.width) : rect;
    // Example: a rotated 30 x 50 frame is tested as a 50 x 30 region at the same origin. A frame
    // without a texture counts as not opaque.
    opaque_ = texture && texture->isOpaqueRegion(region) ? 1 : 0;
  }
  return opaque_ == 1;
}

std::shared_ptr<SpriteFrame> SpriteFrame::createWithTexture(std::shared_ptr<Texture> texture) {
  // A null texture gives an empty rectangle at the origin.
  Size s = texture ? texture->contentSize() : Size();
  return create(std::move(texture), Rect(Point(), s));
}

SpriteFrameCache& SpriteFrameCache::shared() {
  static SpriteFrameCache cache;
  return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return load(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  return load(plist, &textureFile);
}

bool SpriteFrameCache::load(const std::string& plist, const std::string* textureFile, bool onlyMissing) {
  auto path = resourceFile(plist);
  if (!path) {
    FLOG("sprite-frame list not found: %s", plist.c_str());
    return false;
  }
  auto root = foundation::plist::readDictionary(*path, foundation::plist::kBundleListBounds, true);
  if (!root) {
    FLOG("sprite-frame list cannot be read: %s", plist.c_str());
    return false;
  }
  const foundation::Value& frames = (*root)["frames"];
  const foundation::Value& metadata = (*root)["metadata"];
  if (!frames.isDictionary()) {
    FLOG("sprite-frame list without frames: %s", plist.c_str());
    return false;
  }

  // The atlas sits beside the list; a name read from the list must be a plain file name.
  std::string atlas;
  // An atlas passed in by the caller is used as given, without the file-name check.
  if (textureFile) {
    atlas = *textureFile;
  } else {
    std::string named = metadata["textureFileName"].stringValue();
    // A name that isSafeFileName rejects fails the whole load before any frame is cached.
    if (!named.empty() && !foundation::files::isSafeFileName(named)) {
      FLOG("sprite-frame list %s names an unsafe atlas: %s", plist.c_str(), named.c_str());
      return false;
    }
    // Example: plist "ui/menu.plist" with no name resolves to an atlas of "ui/menu.png".
    if (named.empty()) named = path->stem().string() + ".png";
    std::filesystem::path listName(plist);
    atlas = listName.has_parent_path() ? (listName.parent_path() / named).string() : named;
  }
  // All frames of the list share this one texture, which is loaded before any entry is parsed.
  auto texture = TextureCache::shared().addImage(atlas);

  // The atlas argument is part of a source's identity, so one list loaded with two different
  // atlases gives two sources; a known source keeps its index.
  const Source source{plist, textureFile ? std::optional<std::string>(*textureFile) : std::nullopt};
  auto known = std::find(sources_.begin(), sources_.end(), source);
  const size_t sourceIndex = size_t(known - sources_.begin());
  if (known == sources_.end()) sources_.push_back(source);

  int format = metadata["format"].intValue();
  for (const auto& [name, entry] : *frames.asDictionary()) {
    // A reload skips any name that is still cached, has no source record, or was last given by a
    // different list.
    if (onlyMissing) {
      auto from = sourceOf_.find(name);
      if (frames_.count(name) || from == sourceOf_.end() || from->second != sourceIndex) continue;
    }
    std::shared_ptr<SpriteFrame> frame;
    // Entries with "frame" use geometry strings; otherwise the numeric keys are read when the
    // format is 0 or 1, or when the entry has "width".
    if (entry.has("frame")) {
      frame = SpriteFrame::create(texture, rectFromString(entry["frame"].stringValue()),
                                  entry["rotated"].boolValue(), pointFromString(entry["offset"].stringValue()),
                                  sizeFromString(entry["sourceSize"].stringValue()));
    } else if (format == 0 || format == 1 || entry.has("width")) {
      Rect rect(entry["x"].floatValue(), entry["y"].floatValue(), entry["width"].floatValue(),
                entry["height"].floatValue());
      // Original sizes are taken as absolute values, and this form never marks a frame as rotated.
      Size original(std::abs(entry["originalWidth"].floatValue()), std::abs(entry["originalHeight"].floatValue()));
      frame = SpriteFrame::create(texture, rect, false,
                                  Point(entry["offsetX"].floatValue(), entry["offsetY"].floatValue()), original);
    } else {
      FLOG("sprite-frame list %s: frame %s has no rectangle", plist.c_str(), name.c_str());
      continue;
    }
    // An existing name is overwritten, so the later list wins; its record now points to this list,
    // so reloading an earlier list skips it.
    frames_[name] = std::move(frame);
    sourceOf_[name] = sourceIndex;
  }
  return true;
}

void SpriteFrameCache::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name) {
  if (!frame) return;
  frames_[name] = std::move(frame);
  // Dropping the source record means a frame added by hand is never replaced by a list reload.
  sourceOf_.erase(name);
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::spriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  if (it == frames_.end()) {
    // Let go of on a memory warning: its list brings it back, with its neighbours that went too.
    if (auto from = sourceOf_.find(name); from != sourceOf_.end()) {
      const Source source = sources_[from->second];
      // After the reload the name is looked up again; if the list did not give it back, the lookup
      // falls through to null with a log line.
      load(source.plist, source.textureFile ? &*source.textureFile : nullptr, true);
      it = frames_.find(name);
    }
  }
  if (it == frames_.end()) {
    FLOG("sprite frame not found: %s", name.c_str());
    return nullptr;
  }
  return it->second;
}

// Clearing the source records as well means nothing removed here comes back on request.
void SpriteFrameCache::removeSpriteFrames() {
  frames_.clear();
  sourceOf_.clear();
  sources_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  for (auto it = frames_.begin(); it != frames_.end();) {
    // A use count of 1 means only the cache holds the frame. Its source record is kept, so
    // spriteFrameByName can reload it.
    if (it->second.use_count() == 1) {
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  // The source record goes too, so this frame is not brought back by a later request.
  frames_.erase(name);
  sourceOf_.erase(name);
}

}  // namespace engine
