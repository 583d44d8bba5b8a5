#pragma once
// A view that shows an image (or, while highlighted, its highlighted image) fitted to its bounds
// as its content mode says.
#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right, TopLeft };

class ImageView : public View {
 public:
  static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image);  // frame: the image's size
  static std::shared_ptr<ImageView> create(const Rect& frame, std::shared_ptr<Image> image = nullptr);
  explicit ImageView(const Rect& frame = Rect());

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  const std::shared_ptr<Image>& highlightedImage() const { return highlighted_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlighted_ = std::move(image); }
  bool isHighlighted() const { return isHighlighted_; }
  void setHighlighted(bool h) { isHighlighted_ = h; }
  ContentMode contentMode() const { return mode_; }
  void setContentMode(ContentMode m) { mode_ = m; }
  // A tint over the picture (white: none).
  void setTint(Color c) { tint_ = c; }

  Size sizeThatFits(Size size) const override;
  std::string visibleText() const override;
  // Where the picture lands inside `rect`.
  Rect imageRectForBounds(const Rect& rect) const;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  std::shared_ptr<Image> image_, highlighted_;
  bool isHighlighted_ = false;
  ContentMode mode_ = ContentMode::ScaleToFill;
  Color tint_{255, 255, 255, 255};
};

}  // namespace ui
