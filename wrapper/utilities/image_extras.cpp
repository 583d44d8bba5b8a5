/*
 * Resizes pictures to a target size by aspect fill. aspectFillRect works out where the scaled
 * source lands in the target. The RgbaImage overload then samples the source bilinearly through
 * that rectangle into a new buffer of exactly the target size. The ui::Image overload copies a
 * texture's pixels into an RgbaImage and runs the same resize. It then packs the result into an
 * ARGB SDL surface and builds a new texture and image from that surface.
 */
#include "wrapper/utilities/image_extras.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"

namespace utilities {

ImageDrawRect aspectFillRect(float w, float h, float tw, float th) {
  // Equal sizes return the identity rectangle before any division is done.
  if (w == tw && h == th) return {0, 0, tw, th};
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  const float fw = tw / w, fh = th / h;
  // The larger factor makes the picture cover both sides. For example, 200x100 into 100x100 gives
  // fw 0.5, fh 1 and s 1, so the rectangle is 200x100 with x = (100 - 200) / 2 = -50.
  const float s = fw > fh ? fw : fh;
  ImageDrawRect r{0, 0, w * s, h * s};
  if (fw > fh) {
    r.y = (th - r.height) * 0.5f;
  } else if (fw < fh) {
    r.x = (tw - r.width) * 0.5f;
  }
  return r;
}

RgbaImage imageByScalingAndCroppingForSize(const RgbaImage& image, float targetWidth, float targetHeight) {
  // The target size is rounded to whole pixels, and negative sizes become 0.
  const int tw = std::max(0, int(std::lround(targetWidth)));
  const int th = std::max(0, int(std::lround(targetHeight)));
  RgbaImage out(tw, th);
  if (image.width <= 0 || image.height <= 0 || tw == 0 || th == 0) return out;
  const ImageDrawRect r = aspectFillRect(float(image.width), float(image.height), targetWidth, targetHeight);
  if (r.width <= 0 || r.height <= 0) return out;
  // These are source pixels per target pixel along each axis, used to map target centres back into
  // the source.
  const float sx = float(image.width) / r.width, sy = float(image.height) / r.height;
  // Bilinear sampling at each target pixel's centre, clamped to the source's edges.
  for (int y = 0; y < th; ++y) {
    // Maps the row centre back into source space, subtracting r.y to undo the centring offset. The
    // clamp keeps y0 and y1 inside the source even where the mapping lands past an edge.
    const float fy = std::clamp((float(y) + 0.5f - r.y) * sy - 0.5f, 0.0f, float(image.height - 1));
    const int y0 = int(fy), y1 = std::min(y0 + 1, image.height - 1);
    const float ay = fy - float(y0);
    for (int x = 0; x < tw; ++x) {
      const float fx = std::clamp((float(x) + 0.5f - r.x) * sx - 0.5f, 0.0f, float(image.width - 1));
      const int x0 = int(fx), x1 = std::min(x0 + 1, image.width - 1);
      const float ax = fx - float(x0);
      uint8_t* d = out.at(x, y);
      for (int c = 0; c < 4; ++c) {
        const float top = image.at(x0, y0)[c] * (1 - ax) + image.at(x1, y0)[c] * ax;
        const float bottom = image.at(x0, y1)[c] * (1 - ax) + image.at(x1, y1)[c] * ax;
        // Each channel, alpha included, is interpolated on its own and rounded to the nearest
        // byte.
        d[c] = uint8_t(std::lround(top * (1 - ay) + bottom * ay));
      }
    }
  }
  return out;
}

std::shared_ptr<ui::Image> imageByScalingAndCroppingForSize(const std::shared_ptr<ui::Image>& image,
                                                            float targetWidth, float targetHeight) {
  if (!image || !image->texture()) return nullptr;
  const engine::Texture& texture = *image->texture();
  // The texture is read pixel by pixel into a tightly packed RGBA buffer so the shared resize code
  // can work on it.
  RgbaImage source(texture.pixelsWide(), texture.pixelsHigh());
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      const engine::Color4B c = texture.pixelAt(x, y);
      uint8_t* p = source.at(x, y);
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  const RgbaImage scaled = imageByScalingAndCroppingForSize(source, targetWidth, targetHeight);
  // Both sizes are raised to at least 1, so an empty result still gives a 1x1 surface, which the
  // FillRect below clears to 0.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(scaled.width, 1), std::max(scaled.height, 1), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  for (int y = 0; y < scaled.height; ++y) {
    // Rows are addressed through the surface pitch, which can be larger than width times 4.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < scaled.width; ++x) {
      const uint8_t* p = scaled.at(x, y);
      // ARGB8888 holds alpha in the top byte, then red, green and blue, packed as one native
      // 32-bit value.
      row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
  }
  auto scaledTexture = engine::Texture::createWithSurface(surface);
  return scaledTexture ? std::make_shared<ui::Image>(scaledTexture) : nullptr;
}

}  // namespace utilities
