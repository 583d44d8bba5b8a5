#include "platform/engine/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/value.h"

namespace engine {
namespace {

uint64_t gNextRendererId = 1;

SDL_BlendMode sdlBlend(BlendMode mode) {
  return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createSoftware(Size points, float scale) {
  std::unique_ptr<Renderer> r(new Renderer);
  r->points_ = points;
  r->scale_ = scale > 0 ? scale : 1;
  r->widthPx_ = int(std::lround(points.width * r->scale_));
  r->heightPx_ = int(std::lround(points.height * r->scale_));
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, r->widthPx_, r->heightPx_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!r->target_) {
    FLOG("cannot make the frame surface: %s", SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (!r->renderer_) {
    FLOG("cannot make the software renderer: %s", SDL_GetError());
    return nullptr;
  }
  r->id_ = gNextRendererId++;
  Texture::rendererStarted(r->id_);
  return r;
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, Size points) {
  if (!window) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (w <= 0 || h <= 0 || points.width <= 0) {
    FLOG("cannot make the window renderer: the window has no size");
    return nullptr;
  }
  // The frame is drawn in memory, as the headless host's is, and copied to the window when shown:
  // both hosts draw the same pixels by the same path.
  auto r = createSoftware(points, float(w) / points.width);
  if (!r) return nullptr;
  r->window_ = window;
  return r;
}

Renderer::~Renderer() {
  if (id_) Texture::rendererEnded(id_);
  if (renderer_) SDL_DestroyRenderer(renderer_);  // frees the textures uploaded to it
  if (target_) SDL_FreeSurface(target_);
}

void Renderer::clear(Color4B color) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderClear(renderer_);
  drawCalls_ = 0;
}

void Renderer::visit(const Node& node) {
  if (!node.visible()) return;
  const auto& children = node.children();
  size_t i = 0;
  for (; i < children.size() && children[i]->zOrder() < 0; ++i) visit(*children[i]);
  node.draw(*this);
  for (; i < children.size(); ++i) visit(*children[i]);
}

void Renderer::prepare(const Node& node, size_t pixels) {
  size_t done = 0;
  bool first = true, full = false;
  auto walk = [&](const Node& n, auto& self) -> void {
    if (auto* sprite = dynamic_cast<const Sprite*>(&n); sprite && sprite->displayFrame()) {
      const Texture* texture = sprite->displayFrame()->texture.get();
      if (texture && !texture->isUploadedTo(id_) && (!texture->isWaitingToDecode() || texture->adoptIfDecoded())) {
        const size_t its = size_t(texture->pixelsWide()) * size_t(texture->pixelsHigh());
        if (!first && done + its > pixels) {
          full = true;
          return;
        }
        texture->uploaded(renderer_, id_);
        done += its;
        first = false;
      }
    }
    for (const auto& child : n.children()) {
      if (full) return;
      if (child->visible()) self(*child, self);
    }
  };
  walk(node, walk);
}

void Renderer::present() {
  if (!window_) return;
  SDL_RenderFlush(renderer_);
  SDL_SetSurfaceBlendMode(target_, SDL_BLENDMODE_NONE);  // a copy of the frame, not laid over the last one
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  if (!shown || SDL_BlitSurface(target_, nullptr, shown, nullptr) != 0 || SDL_UpdateWindowSurface(window_) != 0)
    FLOG("cannot show the frame: %s", SDL_GetError());
}

void Renderer::drawTexture(const Texture& texture, const Rect& source, bool rotated, const Rect& local,
                           const AffineTransform& world, Color4B tint, BlendMode blend, bool opaqueSource) {
  if (tint.a == 0 || local.size.width == 0 || local.size.height == 0) return;
  SDL_Texture* t = texture.uploaded(renderer_, id_);
  if (!t) return;
  ++drawCalls_;
  SDL_SetTextureScaleMode(t, texture.isAntiAliased() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const float s = scale_, h = points_.height;

  if (!rotated && world.b == 0 && world.c == 0) {
    // Axis-aligned: a plain (possibly mirrored) copy.
    float x0 = world.a * local.minX() + world.tx, x1 = world.a * local.maxX() + world.tx;
    float yTop = world.d * local.maxY() + world.ty, yBottom = world.d * local.minY() + world.ty;
    int flip = SDL_FLIP_NONE;
    if (x1 < x0) {
      std::swap(x0, x1);
      flip |= SDL_FLIP_HORIZONTAL;
    }
    if (yTop < yBottom) {
      std::swap(yTop, yBottom);
      flip |= SDL_FLIP_VERTICAL;
    }
    // Rectangles come from sprite sheets: far-out values are clamped, not converted; the drawing
    // library clips the rectangle to the texture anyway.
    auto pixels = [](float v) { return int(foundation::clampedInteger(v, -(1 << 24), 1 << 24)); };
    SDL_Rect src{pixels(source.origin.x), pixels(source.origin.y), pixels(source.size.width),
                 pixels(source.size.height)};
    SDL_FRect dst{x0 * s, (h - yTop) * s, (x1 - x0) * s, (yTop - yBottom) * s};
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    // Blending a fully opaque picture gives exactly its own pixels: copy them, at a tenth of the cost.
    const bool copy = blend == BlendMode::Normal && tint.a == 255 && (opaqueSource || texture.isOpaque());
    SDL_SetTextureBlendMode(t, copy ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    if (!copy && blend == BlendMode::Normal && tint.a == 255 && flip == SDL_FLIP_NONE &&
        copyOpaqueRows(texture, t, src, dst)) {
      return;
    }
    if (flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(renderer_, t, &src, &dst);
    } else {
      SDL_RenderCopyExF(renderer_, t, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    }
    return;
  }

  // Any other transform: two textured triangles.
  const float tw = float(texture.pixelsWide()), th = float(texture.pixelsHigh());
  const float sx = source.origin.x, sy = source.origin.y;
  const float aw = rotated ? source.size.height : source.size.width;   // region in the atlas
  const float ah = rotated ? source.size.width : source.size.height;
  const float u0 = sx / tw, u1 = (sx + aw) / tw, v0 = sy / th, v1 = (sy + ah) / th;
  // Corners of the shown image: top-left, top-right, bottom-right, bottom-left.
  const Point corners[4] = {{local.minX(), local.maxY()}, {local.maxX(), local.maxY()},
                            {local.maxX(), local.minY()}, {local.minX(), local.minY()}};
  SDL_FPoint uv[4];
  if (!rotated) {
    uv[0] = {u0, v0};
    uv[1] = {u1, v0};
    uv[2] = {u1, v1};
    uv[3] = {u0, v1};
  } else {
    // Turned clockwise in the atlas: the image's top-left corner lies at the region's top-right.
    uv[0] = {u1, v0};
    uv[1] = {u1, v1};
    uv[2] = {u0, v1};
    uv[3] = {u0, v0};
  }
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    Point p = world.apply(corners[i]);
    v[i].position = {p.x * s, (h - p.y) * s};
    v[i].color = {tint.r, tint.g, tint.b, tint.a};
    v[i].tex_coord = uv[i];
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureBlendMode(t, sdlBlend(blend));
  SDL_RenderGeometry(renderer_, t, v, 4, indices, 6);
}

bool Renderer::copyOpaqueRows(const Texture& texture, SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst) {
  // Blending costs by the pixel: small pictures are not worth looking at row by row.
  constexpr int kLeastPixels = 128 * 128;
  if (src.w <= 0 || src.h <= 0 || int64_t(src.w) * src.h < kLeastPixels) return false;
  // Only a draw pixel for pixel can be cut into bands that give the same pixels as one draw.
  if (dst.w != float(src.w) || dst.h != float(src.h) || dst.x != std::floor(dst.x) || dst.y != std::floor(dst.y))
    return false;
  if (src.x < 0 || src.y < 0 || src.x + src.w > texture.pixelsWide() || src.y + src.h > texture.pixelsHigh()) return false;
  int opaqueRows = 0;
  for (int y = src.y; y < src.y + src.h; ++y) opaqueRows += texture.isOpaqueRow(y, src.x, src.w) ? 1 : 0;
  if (opaqueRows < src.h / 4) return false;  // not worth the extra draws
  // Bands of rows that are all opaque are copied, the others blended.
  for (int y = src.y; y < src.y + src.h;) {
    const bool opaque = texture.isOpaqueRow(y, src.x, src.w);
    int end = y + 1;
    while (end < src.y + src.h && texture.isOpaqueRow(end, src.x, src.w) == opaque) ++end;
    const SDL_Rect bandSrc{src.x, y, src.w, end - y};
    const SDL_Rect bandDst{int(dst.x), int(dst.y) + (y - src.y), src.w, end - y};
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, t, &bandSrc, &bandDst);
    y = end;
  }
  return true;
}

void Renderer::fillRect(const Rect& local, const AffineTransform& world, Color4B color) {
  if (color.a == 0) return;
  ++drawCalls_;
  const float s = scale_, h = points_.height;
  if (world.b == 0 && world.c == 0) {
    float x0 = world.a * local.minX() + world.tx, x1 = world.a * local.maxX() + world.tx;
    float y0 = world.d * local.minY() + world.ty, y1 = world.d * local.maxY() + world.ty;
    SDL_FRect r{std::min(x0, x1) * s, (h - std::max(y0, y1)) * s, std::fabs(x1 - x0) * s, std::fabs(y1 - y0) * s};
    if (color.a != 255 && blendFillPixels(r, color)) return;
    // Blending an opaque colour gives exactly that colour: a plain fill, at a fraction of the cost.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  const Point corners[4] = {{local.minX(), local.maxY()}, {local.maxX(), local.maxY()},
                            {local.maxX(), local.minY()}, {local.minX(), local.minY()}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    Point p = world.apply(corners[i]);
    v[i].position = {p.x * s, (h - p.y) * s};
    v[i].color = {color.r, color.g, color.b, color.a};
    v[i].tex_coord = {0, 0};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  // Untextured triangles take the draw blend mode, which a plain fill may have left switched off.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
}

bool Renderer::blendFillPixels(const SDL_FRect& rect, Color4B color) {
  // Only the memory frame is written here, and only a rectangle the library would not round.
  if (!target_ || target_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  if (rect.x != std::floor(rect.x) || rect.y != std::floor(rect.y) || rect.w != std::floor(rect.w) ||
      rect.h != std::floor(rect.h) || rect.w < 1 || rect.h < 1 || !(std::fabs(rect.x) < 1e6f) || !(std::fabs(rect.y) < 1e6f) ||
      !(rect.w < 1e6f) || !(rect.h < 1e6f))
    return false;
  SDL_Rect area{int(rect.x), int(rect.y), int(rect.w), int(rect.h)};
  SDL_Rect bounds{0, 0, target_->w, target_->h};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return true;  // nothing shows
  }
  if (!SDL_IntersectRect(&area, &bounds, &area)) return true;
  SDL_RenderFlush(renderer_);  // anything the library still holds is drawn first
  // The library's blend, pixel for pixel: each channel becomes d * (255 - a) / 255 (rounded down)
  // plus the colour's channel premultiplied the same way (alpha: plus a). v / 255 for
  // v <= 255 * 255 is (v + 1 + (v >> 8)) >> 8, worked out on four pixels at once in 16-bit lanes
  // (the dim behind a service window covers the whole frame, every frame), the rest one by one
  // with two channels to a 32-bit multiply.
  const uint32_t inverse = 255u - color.a;
  const uint32_t a = color.a;
  const uint32_t add = a << 24 | (uint32_t(color.r) * a / 255) << 16 | (uint32_t(color.g) * a / 255) << 8 |
                       (uint32_t(color.b) * a / 255);
  auto* base = static_cast<uint8_t*>(target_->pixels);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i times = _mm_set1_epi16(short(inverse));
  const __m128i one = _mm_set1_epi16(1);
  const __m128i plus = _mm_set1_epi32(int(add));
  auto scaled = [&](__m128i v) {  // 8 channels of 16 bits: v * (255 - a) / 255
    v = _mm_mullo_epi16(v, times);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
#endif
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(target_->pitch)) + area.x;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= area.w; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i kept = _mm_packus_epi16(scaled(_mm_unpacklo_epi8(d, zero)), scaled(_mm_unpackhi_epi8(d, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi8(kept, plus));  // no channel carries
    }
#endif
    for (; x < area.w; ++x) {
      const uint32_t d = row[x];
      uint32_t even = (d & 0x00FF00FFu) * inverse;          // blue and red, 16 bits apiece
      uint32_t odd = ((d >> 8) & 0x00FF00FFu) * inverse;    // green and alpha
      even = ((even + 0x00010001u + ((even >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      odd = ((odd + 0x00010001u + ((odd >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      row[x] = (even | odd << 8) + add;  // no channel carries: d * (255 - a) / 255 + c * a / 255 <= 255
    }
  }
  return true;
}

SDL_Surface* Renderer::copyFrame() const {
  if (target_) return SDL_ConvertSurfaceFormat(target_, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, widthPx_, heightPx_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!frame) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame->pixels, frame->pitch) != 0) {
    FLOG("cannot read the frame: %s", SDL_GetError());
    SDL_FreeSurface(frame);
    return nullptr;
  }
  return frame;
}

Color4B Renderer::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= widthPx_ || y >= heightPx_) return Color4B{0, 0, 0, 0};
  if (target_) {
    return argbToColor(
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target_->pixels) + y * target_->pitch)[x]);
  }
  uint32_t p = 0;
  SDL_Rect r{x, y, 1, 1};
  SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
  return argbToColor(p);
}

Color4B Renderer::pixelAtPoint(Point p) const {
  return pixelAt(int(std::floor(p.x * scale_)), int(std::floor((points_.height - p.y) * scale_)));
}

bool Renderer::saveScreenshot(const std::filesystem::path& file) const {
  SDL_Surface* frame = copyFrame();
  if (!frame) return false;
  bool ok = IMG_SavePNG(frame, file.c_str()) == 0;
  if (!ok) FLOG("cannot save screenshot %s: %s", file.c_str(), IMG_GetError());
  SDL_FreeSurface(frame);
  return ok;
}

}  // namespace engine
