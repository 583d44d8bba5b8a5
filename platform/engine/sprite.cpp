/*
 * The factories turn a file, rectangle, cache name or texture into a sprite frame and pass it to
 * setDisplayFrame. draw places the frame's trimmed rectangle inside the original image's box,
 * applies any flip, and hands the result to the renderer with the node's colour and opacity.
 */
#include "platform/engine/sprite.h"

#include "platform/engine/texture.h"

namespace engine {

Sprite::Sprite() {
  setAnchorPoint(Point(0.5f, 0.5f));
  // A frame with no texture keeps frame_ non-null, so the accessors need no check and draw draws
  // nothing.
  frame_ = SpriteFrame::create(nullptr, Rect());
}

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
  return createWithTexture(TextureCache::shared().addImage(file));
}

std::shared_ptr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
  return createWithTexture(TextureCache::shared().addImage(file), rect);
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
  auto frame = SpriteFrameCache::shared().spriteFrameByName(name);
  // A missing name still gives a sprite, showing a placeholder texture made for that name.
  if (!frame) frame = SpriteFrame::createWithTexture(Texture::createPlaceholder(name));
  return createWithSpriteFrame(frame);
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(const std::shared_ptr<SpriteFrame>& frame) {
  auto s = std::make_shared<Sprite>();
  // A null frame leaves the sprite showing its empty frame.
  if (frame) s->setDisplayFrame(frame);
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(const std::shared_ptr<Texture>& texture) {
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture));
}

std::shared_ptr<Sprite> Sprite::createWithTexture(const std::shared_ptr<Texture>& texture, const Rect& rect) {
  return createWithSpriteFrame(SpriteFrame::create(texture, rect));
}

void Sprite::setDisplayFrame(std::shared_ptr<SpriteFrame> frame) {
  if (!frame) return;
  setContentSize(frame->originalSize);
  frame_ = std::move(frame);
}

bool Sprite::isFrameDisplayed(const std::shared_ptr<SpriteFrame>& frame) const {
  // Texture and rectangle are compared rather than the frame objects, so an equal frame rebuilt by
  // a cache reload counts as displayed.
  return frame && frame_->texture == frame->texture && frame_->rect == frame->rect;
}

void Sprite::setTextureRect(const Rect& rect) {
  // Keeps the texture but resets rotation and offset; the original size becomes the rectangle's
  // size.
  frame_ = SpriteFrame::create(frame_->texture, rect);
  setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer) const {
  const SpriteFrame& f = *frame_;
  if (!f.texture) return;
  // Example: original 100 x 80, frame 60 x 40 and offset (5, -3) give a local origin of (20 + 5,
  // 20 - 3) = (25, 17).
  Size original = f.originalSize;
  // A trimmed frame sits inside the original image's box, moved by its offset.
  Rect local((original.width - f.rect.size.width) / 2 + f.offset.x,
             (original.height - f.rect.size.height) / 2 + f.offset.y, f.rect.size.width, f.rect.size.height);
  AffineTransform world = nodeToWorldTransform();
  if (flipX_ || flipY_) {
    // Mirror inside the content box.
    AffineTransform mirror{flipX_ ? -1.0f : 1.0f, 0, 0, flipY_ ? -1.0f : 1.0f, flipX_ ? original.width : 0,
                           flipY_ ? original.height : 0};
    // The mirror acts in node space before the world transform; a flip in x maps x to width - x
    // (10 becomes 90 for width 100), so the image stays inside its content box.
    world = mirror.then(world);
  }
  Color3B c = color();
  // The frame caches isOpaque, so the atlas region is examined only once per frame.
  renderer.drawTexture(*f.texture, f.rect, f.rotated, local, world, Color4B{c.r, c.g, c.b, opacity()}, blend_,
                       f.isOpaque());
}

}  // namespace engine
