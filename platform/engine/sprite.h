#pragma once
// A node that shows a rectangle of a texture: a whole image file, a frame of the shared sprite-frame
// cache, or a texture and rectangle; frame animations (Animate) show their frames on it. Its content size is the frame's original size, its anchor the
// centre, so its position is its centre.
#include <memory>
#include <string>

#include "platform/engine/animation.h"
#include "platform/engine/node.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sprite_frame.h"

namespace engine {

class Texture;

class Sprite : public Node, public FrameDisplayTarget {
 public:
  // The whole image (through the texture cache; a missing image shows the placeholder).
  static std::shared_ptr<Sprite> create(const std::string& file);
  // A rectangle of the image (pixels, origin top-left).
  static std::shared_ptr<Sprite> create(const std::string& file, const Rect& rect);
  // A frame of the shared frame cache; a name no list loaded shows the placeholder (with a log line).
  static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& name);
  static std::shared_ptr<Sprite> createWithSpriteFrame(const std::shared_ptr<SpriteFrame>& frame);
  static std::shared_ptr<Sprite> createWithTexture(const std::shared_ptr<Texture>& texture);
  static std::shared_ptr<Sprite> createWithTexture(const std::shared_ptr<Texture>& texture, const Rect& rect);
  Sprite();

  // Shows another frame (also its texture); the content size becomes the frame's original size.
  void setDisplayFrame(std::shared_ptr<SpriteFrame> frame) override;
  std::shared_ptr<SpriteFrame> displayFrame() const override { return frame_; }
  bool isFrameDisplayed(const std::shared_ptr<SpriteFrame>& frame) const;
  const std::shared_ptr<Texture>& texture() const { return frame_->texture; }
  // Shows the rectangle (pixels, origin top-left) of the current texture.
  void setTextureRect(const Rect& rect);
  const Rect& textureRect() const { return frame_->rect; }

  bool flipX() const { return flipX_; }
  bool flipY() const { return flipY_; }
  void setFlipX(bool f) { flipX_ = f; }
  void setFlipY(bool f) { flipY_ = f; }
  BlendMode blendMode() const { return blend_; }
  void setBlendMode(BlendMode b) { blend_ = b; }

  void draw(Renderer& renderer) const override;

 private:
  std::shared_ptr<SpriteFrame> frame_;
  bool flipX_ = false, flipY_ = false;
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
