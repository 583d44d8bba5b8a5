/*
 * Chooses which picture an image view shows and where it lands: the highlighted image replaces the
 * plain one only while the view is highlighted and one is set, imageRectForBounds() places it by
 * content mode, and drawRect() draws it there with the tint.
 */
#include "platform/ui/image_view.h"

#include <algorithm>

namespace ui {

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<Image> image) {
  // A null image gives a zero-sized frame.
  Size s = image ? image->size() : Size();
  return create(Rect(Point(), s), std::move(image));
}

std::shared_ptr<ImageView> ImageView::create(const Rect& frame, std::shared_ptr<Image> image) {
  auto view = std::make_shared<ImageView>(frame);
  view->setImage(std::move(image));
  return view;
}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size(); }

std::string ImageView::visibleText() const { return image_ ? image_->name() : ""; }

Rect ImageView::imageRectForBounds(const Rect& r) const {
  const auto& image = isHighlighted_ && highlighted_ ? highlighted_ : image_;
  if (!image) return Rect();
  Size s = image->size();
  // An image with no area has no place, which also keeps the scale divisions below from dividing
  // by zero.
  if (s.width <= 0 || s.height <= 0) return Rect();
  switch (mode_) {
    case ContentMode::ScaleToFill: return r;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // Example: a 100×50 image in a 200×200 rect gives kx 2 and ky 4; fit takes 2 for a centred
      // 200×100, while fill takes 4 for a centred 400×200 that overhangs the rect by 100 on each
      // side.
      float kx = r.size.width / s.width, ky = r.size.height / s.height;
      float k = mode_ == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
      Size d(s.width * k, s.height * k);
      return Rect(r.midX() - d.width / 2, r.midY() - d.height / 2, d.width, d.height);
    }
    case ContentMode::Center: return Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height);
    case ContentMode::Top: return Rect(r.midX() - s.width / 2, r.minY(), s.width, s.height);
    case ContentMode::Bottom: return Rect(r.midX() - s.width / 2, r.maxY() - s.height, s.width, s.height);
    case ContentMode::Left: return Rect(r.minX(), r.midY() - s.height / 2, s.width, s.height);
    case ContentMode::Right: return Rect(r.maxX() - s.width, r.midY() - s.height / 2, s.width, s.height);
    case ContentMode::TopLeft: return Rect(r.origin, s);
  }
  // Reached only for a mode value outside the listed enumerators.
  return r;
}

void ImageView::drawRect(const DrawContext& c, const Rect& rect) const {
  const auto& image = isHighlighted_ && highlighted_ ? highlighted_ : image_;
  if (image) c.drawImage(*image, imageRectForBounds(rect), tint_);
}

}  // namespace ui
