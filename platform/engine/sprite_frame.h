#pragma once
// Sprite frames: named rectangles of an atlas image, and the one shared frame cache filled from
// sprite-frame lists (XML property lists: "frames" maps each name to its rectangle, offset,
// rotation flag and original size; "metadata" names the atlas image beside the list).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/types.h"

namespace engine {

class Texture;

struct SpriteFrame {
  std::shared_ptr<Texture> texture;
  // The frame's rectangle in the atlas, in pixels, origin top-left; its size is the frame as
  // shown (when `rotated`, the atlas holds it turned 90 degrees clockwise, `height` x `width`).
  Rect rect;
  bool rotated = false;
  // Offset of the trimmed rectangle's centre from the original image's centre (y up).
  Point offset;
  // Size of the original (untrimmed) image.
  Size originalSize;
  // Whether every pixel of the rectangle is fully opaque, so that it can be drawn as a plain copy
  // (found out when first asked, and kept).
  bool isOpaque() const;

  static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture> texture, Rect rect, bool rotated = false,
                                             Point offset = {}, Size originalSize = {});
  // The whole texture as one frame.
  static std::shared_ptr<SpriteFrame> createWithTexture(std::shared_ptr<Texture> texture);

 private:
  mutable signed char opaque_ = -1;  // not asked yet
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache& shared();

  // Loads a frame list of the bundle (or an absolute path) with the atlas it names (or, when it
  // names none, the list's name with ".png"). A frame name already cached is replaced: the later
  // list wins. False (with a log line) when the list cannot be read.
  bool addSpriteFramesWithFile(const std::string& plist);
  // The same with the atlas given.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  void addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name);
  // The frame, or null (with a log line) when no list loaded it. A frame that
  // removeUnusedSpriteFrames let go of is loaded again from its list (with its atlas) when asked
  // for: screens load their lists once and then ask by name for as long as they run.
  std::shared_ptr<SpriteFrame> spriteFrameByName(const std::string& name);
  // Whether the frame is in the cache now (one let go of and not asked for since is not).
  bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

  void removeSpriteFrames();
  // Drops the frames nothing else holds; they come back from their lists when asked for.
  void removeUnusedSpriteFrames();
  void removeSpriteFrameByName(const std::string& name);
  size_t count() const { return frames_.size(); }

 private:
  // A list a frame came from: what load() was given.
  struct Source {
    std::string plist;
    std::optional<std::string> textureFile;
    bool operator==(const Source&) const = default;
  };
  // `onlyMissing`: adds only the frames of this list that are missing and that no later list has
  // given since (a reload must not undo a later list, nor replace the frames that stayed).
  bool load(const std::string& plist, const std::string* textureFile, bool onlyMissing = false);
  std::map<std::string, std::shared_ptr<SpriteFrame>> frames_;
  // Each frame loaded from a list: the index of that list in `sources_` (frames added one by one,
  // or removed on purpose, have none: nothing brings them back).
  std::map<std::string, size_t> sourceOf_;
  std::vector<Source> sources_;
};

// Parses "{x,y}" / "{{x,y},{w,h}}" geometry strings; missing numbers read as 0.
Point pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

}  // namespace engine
