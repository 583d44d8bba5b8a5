#pragma once
// Aspect-fill resizing of pictures (the public avatars use it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class Image;
}

namespace utilities {

// A picture in memory: width x height pixels, 4 bytes each (R, G, B, A), rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * 4, 0) {}
  uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Where the source is drawn in the target: origin and size, in target pixels.
struct ImageDrawRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The rectangle that covers a target of tw x th with a w x h picture, keeping its aspect ratio and
// centring the overflow (offsets 0 when the sizes agree or the factors are equal).
ImageDrawRect aspectFillRect(float w, float h, float tw, float th);

// A new picture of exactly the target size (rounded to whole pixels), filled by `image` drawn into
// aspectFillRect; what falls outside is cut off. An empty source or target gives an empty picture
// of the target size.
RgbaImage imageByScalingAndCroppingForSize(const RgbaImage& image, float targetWidth, float targetHeight);

// The same for a picture of the view toolkit (the public avatars' thumbnails); null for none.
std::shared_ptr<ui::Image> imageByScalingAndCroppingForSize(const std::shared_ptr<ui::Image>& image,
                                                            float targetWidth, float targetHeight);

}  // namespace utilities
