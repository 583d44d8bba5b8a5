// Rounded rectangles for views that draw their own shape (rounded buttons and fields): the outline
// is a polygon with a few points per corner arc, filled as a fan and stroked as a band of quads.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/renderer.h"
#include "platform/ui/view.h"

namespace ui {

namespace {

constexpr int kArcSteps = 12;  // points per quarter circle

// The outline of `r` with corners of radius `radius`, clockwise on the screen (y down), starting at
// the top-left corner's arc. Every corner has the same number of points, also for a radius of 0.
std::vector<Point> roundedOutline(const Rect& r, float radius) {
  radius = std::max(0.0f, std::min({radius, r.size.width / 2, r.size.height / 2}));
  const Point centres[4] = {{r.minX() + radius, r.minY() + radius},
                            {r.maxX() - radius, r.minY() + radius},
                            {r.maxX() - radius, r.maxY() - radius},
                            {r.minX() + radius, r.maxY() - radius}};
  std::vector<Point> points;
  points.reserve(4 * (kArcSteps + 1));
  for (int corner = 0; corner < 4; ++corner) {
    const float start = float(M_PI) * (1.0f + 0.5f * float(corner));  // 180, 270, 0, 90 degrees
    for (int i = 0; i <= kArcSteps; ++i) {
      float a = start + float(M_PI / 2) * float(i) / float(kArcSteps);
      points.emplace_back(centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a));
    }
  }
  return points;
}

SDL_Vertex vertex(const DrawContext& c, Point viewPoint, Color color) {
  const float s = c.renderer.scale(), h = c.renderer.pointSize().height;
  Point p = c.transform.apply(viewPoint);
  SDL_Vertex v;
  v.position = {p.x * s, (h - p.y) * s};
  v.color = {color.r, color.g, color.b, color.a};
  v.tex_coord = {0, 0};
  return v;
}

void drawTriangles(const DrawContext& c, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
  if (vertices.empty() || indices.empty()) return;
  SDL_SetRenderDrawBlendMode(c.renderer.sdlRenderer(), SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(c.renderer.sdlRenderer(), nullptr, vertices.data(), int(vertices.size()), indices.data(),
                     int(indices.size()));
}

// How many pixels a view point spans, along the axis that spans fewer (the transform may scale
// the two differently).
float pixelsAPoint(const DrawContext& c) {
  const Point o = c.transform.apply(Point(0, 0)), x = c.transform.apply(Point(1, 0)), y = c.transform.apply(Point(0, 1));
  return c.renderer.scale() * std::min(std::hypot(x.x - o.x, x.y - o.y), std::hypot(y.x - o.x, y.y - o.y));
}

// The band's edges run along pixel edges, whole pixels apart: every pixel it crosses is wholly
// inside or outside it, so no side can fall between the pixel centres that decide what is filled.
SDL_Vertex onPixelCorner(SDL_Vertex v) {
  v.position = {std::round(v.position.x), std::round(v.position.y)};
  return v;
}

Color faded(const DrawContext& c, Color color) {
  color.a = uint8_t(std::lround(color.a * std::clamp(c.alpha, 0.0f, 1.0f)));
  return color;
}

}  // namespace

void DrawContext::fillRoundedRect(const Rect& rect, float radius, Color color) const {
  if (radius <= 0) return fillRect(rect, color);
  color = faded(*this, color);
  if (color.a == 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
  auto outline = roundedOutline(rect, radius);
  std::vector<SDL_Vertex> vertices{vertex(*this, Point(rect.midX(), rect.midY()), color)};
  for (Point p : outline) vertices.push_back(vertex(*this, p, color));
  std::vector<int> indices;
  const int n = int(outline.size());
  for (int i = 0; i < n; ++i) {
    indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
  }
  drawTriangles(*this, vertices, indices);
}

void DrawContext::strokeRoundedRect(const Rect& rect, float radius, Color color, float width) const {
  color = faded(*this, color);
  if (color.a == 0 || width <= 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
  radius = std::max(0.0f, std::min({radius, rect.size.width / 2, rect.size.height / 2}));
  // A band narrower than a pixel (a 1-point border at the phone's upright 2/3) could fall between
  // the pixel centres that decide what is filled, and show in broken pieces: it is drawn one pixel
  // wide, so that every side shows whole and as thin as the others. Its outer edge goes to the
  // pixels and its inner edge a whole pixel from there (each rounded on its own, a side whose
  // edges fall either side of a pixel's middle would be two wide).
  const float t = pixelsAPoint(*this);
  const bool hairline = t > 0 && width * t < 1;
  if (hairline) width = 1 / t;
  const float half = width / 2;
  Rect outer(rect.minX() - half, rect.minY() - half, rect.size.width + width, rect.size.height + width);
  Rect inner(rect.minX() + half, rect.minY() + half, std::max(0.0f, rect.size.width - width),
             std::max(0.0f, rect.size.height - width));
  // Square corners stay square; round ones keep the band's width along the arc.
  auto out = roundedOutline(outer, radius > 0 ? radius + half : 0);
  auto in = roundedOutline(inner, std::max(0.0f, radius - half));
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(out.size() * 2);
  const auto same = [](const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y;
  };
  for (size_t i = 0; i < out.size(); ++i) {
    const SDL_Vertex outer = vertex(*this, out[i], color), inner = vertex(*this, in[i], color);
    const SDL_Vertex o = onPixelCorner(outer);
    SDL_Vertex n = onPixelCorner(inner);
    if (hairline)
      n.position = {o.position.x + std::round(inner.position.x - outer.position.x),
                    o.position.y + std::round(inner.position.y - outer.position.y)};
    // A step that moves neither edge (a square corner's points, an arc's within a pixel) would
    // only make triangles of no area.
    if (!vertices.empty() && same(o, vertices[vertices.size() - 2]) && same(n, vertices.back())) continue;
    vertices.push_back(o);
    vertices.push_back(n);
  }
  if (vertices.size() > 2 && same(vertices[0], vertices[vertices.size() - 2]) && same(vertices[1], vertices.back()))
    vertices.resize(vertices.size() - 2);
  std::vector<int> indices;
  const int n = int(vertices.size() / 2);
  for (int i = 0; i < n; ++i) {
    int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = 2 * ((i + 1) % n) + 1;
    indices.insert(indices.end(), {a, b, c, c, b, d});
  }
  drawTriangles(*this, vertices, indices);
}

}  // namespace ui
