#pragma once
// Sprite frames: named rectangles of an atlas image, and the one shared frame cache filled from
// sprite-frame lists (XML property lists: "frames" maps each name to its rectangle, offset,
// rotation flag and original size; "metadata" names the atlas image beside the list).
#include <map>
#include <memory>
#include <string>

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
  // The frame, or null (with a log line) when no list loaded it.
  std::shared_ptr<SpriteFrame> spriteFrameByName(const std::string& name) const;
  bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

  void removeSpriteFrames();
  // Drops the frames nothing else holds.
  void removeUnusedSpriteFrames();
  void removeSpriteFrameByName(const std::string& name);
  size_t count() const { return frames_.size(); }

 private:
  bool load(const std::string& plist, const std::string* textureFile);
  std::map<std::string, std::shared_ptr<SpriteFrame>> frames_;
};

// Parses "{x,y}" / "{{x,y},{w,h}}" geometry strings; missing numbers read as 0.
Point pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

}  // namespace engine
