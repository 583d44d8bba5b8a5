#include "tools/bundlegen/art.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace bundlegen {

namespace {

// One pixel, in the byte order put writes and SDL_PIXELFORMAT_RGBA32 stores.
struct Rgba {
  uint8_t r, g, b, a;
};

// FNV-1a: a stable colour for every name.
uint32_t hashOf(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Hue is in degrees and must be below 360 for the sector chain; saturation and value are in 0..1.
// c is the chroma, x the middle component and m the lift added to all three. Example: h=0, s=1,
// v=1 gives c=1, x=0, m=0, which is (255,0,0,255).
Rgba hsv(float h, float s, float v) {
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (h < 60) r = c, g = x;
  else if (h < 120) r = x, g = c;
  else if (h < 180) g = c, b = x;
  else if (h < 240) g = x, b = c;
  else if (h < 300) r = x, b = c;
  else r = c, b = x;
  auto to8 = [&](float f) { return uint8_t(std::lround((f + m) * 255)); };
  return {to8(r), to8(g), to8(b), 255};
}

// Truncates rather than clamps; every factor passed here is below 1, so the products stay in
// 0..255. Alpha is kept.
Rgba darker(Rgba c, float f) { return {uint8_t(c.r * f), uint8_t(c.g * f), uint8_t(c.b * f), c.a}; }

// Assumes 4 bytes per pixel in RGBA order, as newSurface makes. Coordinates off the surface are
// dropped, so shapes may run past the edges.
void put(SDL_Surface* s, int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
  auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

// Half-open rectangle [x0,x1)×[y0,y1), clipped to the surface; nothing is drawn when x1<=x0 or
// y1<=y0.
void fillRect(SDL_Surface* s, int x0, int y0, int x1, int y1, Rgba c) {
  for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) put(s, x, y, c);
}

// Four strips of thickness t inside the rectangle; the corners are painted twice with the same
// colour.
void outline(SDL_Surface* s, int x0, int y0, int x1, int y1, int t, Rgba c) {
  fillRect(s, x0, y0, x1, y0 + t, c);
  fillRect(s, x0, y1 - t, x1, y1, c);
  fillRect(s, x0, y0, x0 + t, y1, c);
  fillRect(s, x1 - t, y0, x1, y1, c);
}

// Fills every pixel whose centre `inside` accepts, with a border of `border` pixels drawn darker:
// a pixel is on the border when it is inside but a pixel `border` away is not.
template <class Inside>
void fillShape(SDL_Surface* s, int x0, int y0, int w, int h, Rgba c, int border, Inside inside) {
  Rgba edge = darker(c, 0.55f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Tests pixel centres, so a shape edge on a pixel boundary includes or excludes whole pixels
      // consistently.
      if (!inside(x + 0.5f, y + 0.5f)) continue;
      bool onEdge = !inside(x + 0.5f - border, y + 0.5f) || !inside(x + 0.5f + border, y + 0.5f) ||
                    !inside(x + 0.5f, y + 0.5f - border) || !inside(x + 0.5f, y + 0.5f + border);
      put(s, x0 + x, y0 + y, onEdge ? edge : c);
    }
}

// An ellipse inscribed in the w×h box at (x0,y0); the predicate scales each axis so the ellipse
// becomes the unit circle.
void ellipse(SDL_Surface* s, int x0, int y0, int w, int h, Rgba c, int border) {
  float rx = w / 2.0f, ry = h / 2.0f;
  fillShape(s, x0, y0, w, h, c, border, [=](float x, float y) {
    float dx = (x - rx) / rx, dy = (y - ry) / ry;
    return dx * dx + dy * dy <= 1.0f;
  });
}

// A weighted channel sum with weights totalling 1000, so 128000 means a brightness of about 128
// out of 255.
bool isDark(Rgba c) { return c.r * 299 + c.g * 587 + c.b * 114 < 128000; }

// Unlike darker, this clamps, so factors above 1 brighten safely: 200×1.3=260 becomes 255.
Rgba scaled(Rgba c, float f) {
  auto ch = [&](uint8_t v) { return uint8_t(std::clamp(std::lround(v * f), 0l, 255l)); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// The colour a plain piece's name suggests; the service's dark grey for a name that suggests none.
Rgba suggestedColour(const std::string& name) {
  // The first match wins, so "red_header" gives the red, not the header grey.
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  if (has("red") || has("Red")) return {186, 24, 32, 255};
  // The contacts login panel carries dark captions: a light panel.
  if (has("white") || has("bubble") || has("inner") || has("google_login")) return {236, 236, 236, 255};
  if (has("yellow")) return {236, 200, 40, 255};
  if (has("gray") || has("grey")) return {92, 92, 96, 255};
  if (has("black") || has("fade")) return {0, 0, 0, 255};
  if (has("header") || has("gradation")) return {64, 64, 66, 255};
  return {52, 52, 54, 255};
}

// A vertical gradient from `top` to `bottom` over the rows inside the shape.
template <class Inside>
void shade(SDL_Surface* s, Rgba top, Rgba bottom, Inside inside) {
  for (int y = 0; y < s->h; ++y) {
    // t runs from 0 on the top row to 1 on the bottom row of the whole surface, not of the shape;
    // a one-row surface takes the top colour.
    float t = s->h > 1 ? float(y) / float(s->h - 1) : 0;
    // Alpha is interpolated too, which is what lets Fade go from clear to partly opaque.
    Rgba c{uint8_t(std::lround(top.r + (bottom.r - top.r) * t)), uint8_t(std::lround(top.g + (bottom.g - top.g) * t)),
           uint8_t(std::lround(top.b + (bottom.b - top.b) * t)), uint8_t(std::lround(top.a + (bottom.a - top.a) * t))};
    for (int x = 0; x < s->w; ++x)
      if (inside(x + 0.5f, y + 0.5f)) put(s, x, y, c);
  }
}

// Inside a rounded rectangle (x0, y0)-(x1, y1) of corner radius r.
bool inRounded(float x, float y, float x0, float y0, float x1, float y1, float r) {
  // Outside the box is rejected first. dx and dy are the distances past the nearest corner
  // circle's centre and are 0 along the straight sides. Example: x0=0, x1=10, r=3, x=5 gives
  // dx=max(-2,-2,0)=0.
  if (x < x0 || y < y0 || x > x1 || y > y1) return false;
  float dx = std::max({x0 + r - x, x - (x1 - r), 0.0f}), dy = std::max({y0 + r - y, y - (y1 - r), 0.0f});
  return dx * dx + dy * dy <= r * r;
}

// The rim of a shape: pixels inside whose neighbour `t` away is outside.
template <class Inside>
void rim(SDL_Surface* s, Rgba c, int t, Inside inside) {
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      if (!inside(px, py)) continue;
      // A pixel is rim when any of its four neighbours t pixels away falls outside, so the rim is
      // about t pixels thick.
      if (!inside(px - t, py) || !inside(px + t, py) || !inside(px, py - t) || !inside(px, py + t)) put(s, x, y, c);
    }
}

}  // namespace

// Zero-filled, so unpainted pixels are fully transparent. Returns null when SDL cannot create the
// surface.
SDL_Surface* newSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) SDL_FillRect(s, nullptr, 0);
  return s;
}

void copyInto(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
  // With no blending, src pixels including their alpha replace dst pixels. The blend mode stays
  // set on src afterwards.
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_Rect r{x, y, src->w, src->h};
  SDL_BlitSurface(src, nullptr, dst, &r);
}

bool savePng(SDL_Surface* s, const std::filesystem::path& path) {
  // IMG_SavePNG returns 0 on success.
  return IMG_SavePNG(s, path.string().c_str()) == 0;
}

Painter::~Painter() {
  // Failed opens are cached as null, so they are skipped here.
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* Painter::font(const std::string& face, int size) {
  auto key = std::make_pair(face, size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // A failed open is stored as null as well, so later calls for the same face and size return null
  // without retrying.
  TTF_Font* f = TTF_OpenFont((fontDir_ / face).string().c_str(), size);
  fonts_[key] = f;
  return f;
}

// Opens the two faces at the size drawWord uses; writeName opens other sizes of the regular face
// on demand.
bool Painter::ready() { return font("DejaVuSans.ttf", 12) && font("DejaVuSans-Bold.ttf", 12); }

// Writes `text` centred in the box, in lines broken at underscores, at the largest size (up to
// maxSize) that fits; when it does not fit at 6 pixels it is not written.
void Painter::writeName(SDL_Surface* s, const std::string& text, int bx, int by, int bw, int bh, bool dark,
                        int maxSize) {
  std::vector<std::string> words;
  size_t start = 0;
  // The <= makes empty text, or text ending in an underscore, yield a last empty word. Each word
  // keeps its underscore: "a_b" becomes "a_" and "b".
  while (start <= text.size()) {
    size_t u = text.find('_', start);
    if (u == std::string::npos) u = text.size();
    words.push_back(text.substr(start, u - start) + (u < text.size() ? "_" : ""));
    start = u + 1;
  }
  std::vector<std::string> lines;
  int size = maxSize, lineH = 0;
  // Sizes are tried from maxSize downward, and the first that fits in both width and height is
  // kept.
  for (; size >= 6; --size) {
    TTF_Font* f = font("DejaVuSans.ttf", size);
    lines.clear();
    int widest = 0;
    std::string line;
    for (const auto& w : words) {
      std::string tryLine = line + w;
      int tw = 0, th = 0;
      TTF_SizeUTF8(f, tryLine.c_str(), &tw, &th);
      // A word wider than bw on its own still starts its own line; the width check below then
      // rejects this size.
      if (!line.empty() && tw > bw) {
        lines.push_back(line);
        line = w;
      } else {
        line = tryLine;
      }
    }
    if (!line.empty()) lines.push_back(line);
    for (const auto& l : lines) {
      int tw = 0, th = 0;
      TTF_SizeUTF8(f, l.c_str(), &tw, &th);
      widest = std::max(widest, tw);
    }
    lineH = TTF_FontLineSkip(f);
    // On success, size keeps the fitting value. Otherwise the loop ends with size at 5.
    if (widest <= bw && lineH * int(lines.size()) <= bh) break;
  }
  // A cut name reads as something else ("Resources/close"): a picture too small for it goes without.
  if (size < 6) return;
  TTF_Font* f = font("DejaVuSans.ttf", size);
  SDL_Color col = dark ? SDL_Color{255, 255, 255, 255} : SDL_Color{20, 20, 20, 255};
  // Centres the block of lines vertically in the box.
  int y = by + (bh - lineH * int(lines.size())) / 2;
  for (const auto& l : lines) {
    // A line that fails to render leaves a gap, because y still advances.
    SDL_Surface* t = TTF_RenderUTF8_Blended(f, l.c_str(), col);
    if (t) {
      SDL_Rect r{bx + (bw - t->w) / 2, y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, s, &r);
      SDL_FreeSurface(t);
    }
    y += lineH;
  }
}

// Always bold at 12 pixels, centred and not shrunk; SDL_BlitSurface clips whatever overhangs the
// surface.
void Painter::drawWord(SDL_Surface* s, const std::string& word, const SDL_Color& color) {
  TTF_Font* f = font("DejaVuSans-Bold.ttf", 12);
  if (!f || word.empty()) return;
  if (SDL_Surface* t = TTF_RenderUTF8_Blended(f, word.c_str(), color)) {
    SDL_Rect r{(s->w - t->w) / 2, (s->h - t->h) / 2, t->w, t->h};
    SDL_BlitSurface(t, nullptr, s, &r);
    SDL_FreeSurface(t);
  }
}

// The plain pieces: shapes in the colour their name suggests, never with the name on them.
SDL_Surface* Painter::drawPlain(const Art& a) {
  SDL_Surface* s = newSurface(a.w, a.h);
  if (!s) return nullptr;
  const Rgba c = suggestedColour(a.name);
  const float W = float(a.w), H = float(a.h);
  auto all = [](float, float) { return true; };
  switch (a.shape) {
    case Shape::Band: {
      // Limiting r to half of each side keeps the corner arcs from overlapping.
      const float r = std::min({float(a.param), W / 2, H / 2});  // 0: square corners
      shade(s, scaled(c, 1.3f), scaled(c, 0.75f), [&](float x, float y) { return inRounded(x, y, 0, 0, W, H, r); });
      break;
    }
    case Shape::Fade: {
      Rgba clear{c.r, c.g, c.b, 0}, solid{c.r, c.g, c.b, 170};
      // With param 0 the fade runs from clear at the top to solid at the bottom; any other value
      // reverses it.
      if (a.param == 0) shade(s, clear, solid, all);
      else shade(s, solid, clear, all);
      break;
    }
    case Shape::Button: {
      // Corners within the 4-pixel caps, so that the face stretches cleanly.
      const float r = std::min({3.5f, W / 2, H / 2});
      auto inside = [&](float x, float y) { return inRounded(x, y, 0, 0, W, H, r); };
      shade(s, scaled(c, 1.35f), scaled(c, 0.8f), inside);
      // Dark colours get a stronger darkening for the rim, so it still shows.
      rim(s, scaled(c, isDark(c) ? 0.45f : 0.7f), 1, inside);
      if (!a.word.empty())
        drawWord(s, a.word, isDark(c) ? SDL_Color{255, 255, 255, 255} : SDL_Color{20, 20, 20, 255});
      break;
    }
    case Shape::Tab: {
      // The size check keeps the compare within the name.
      const bool chosen = a.name.size() > 6 && a.name.compare(a.name.size() - 6, 6, "On.png") == 0;
      shade(s, chosen ? Rgba{86, 86, 90, 255} : Rgba{34, 34, 36, 255}, chosen ? Rgba{46, 46, 50, 255} : Rgba{8, 8, 8, 255},
            all);
      fillRect(s, 0, 0, a.w, 1, {70, 70, 74, 255});
      fillRect(s, a.w - 1, 0, a.w, a.h, {16, 16, 16, 255});
      if (chosen) fillRect(s, 8, 0, a.w - 8, 2, {186, 24, 32, 255});
      // The tab's word, as the tab's own art carries it: "tab_friendOn.png" -> "Friend".
      std::string word = a.name.substr(a.name.rfind("tab_") + 4);
      // Strips 6 characters for a chosen tab and 7 otherwise, leaving the word between "tab_" and
      // that suffix.
      word = word.substr(0, word.size() - (chosen ? 6 : 7));
      if (!word.empty()) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
      drawWord(s, word, chosen ? SDL_Color{255, 255, 255, 255} : SDL_Color{140, 140, 140, 255});
      break;
    }
    case Shape::Bubble: {
      // The body over the top four fifths; the tail points down from a fifth of the way in.
      const float bodyH = std::max(1.0f, H - std::max(6.0f, H / 5)), r = std::min(8.0f, bodyH / 3);
      // With param 0 the tip sits a fifth of the width from the left; any other value puts it four
      // fifths across.
      const float tipX = a.param == 0 ? W * 0.2f : W * 0.8f;
      auto inside = [&](float x, float y) {
        if (inRounded(x, y, 0, 0, W, bodyH, r)) return true;
        // The tail starts one pixel inside the body, so the two join without a gap.
        if (y < bodyH - 1 || y > H) return false;
        // The half-width is 7 at the body's bottom and shrinks to 0 at H. With H=40 and bodyH=32,
        // y=36 gives 7×4/8=3.5.
        float half = 7 * (H - y) / std::max(1.0f, H - bodyH);
        return std::fabs(x - tipX) <= half;
      };
      shade(s, c, scaled(c, 0.88f), inside);
      rim(s, scaled(c, 0.6f), 1, inside);
      break;
    }
    case Shape::Panel: {
      const float r = std::min(8.0f, W);
      auto inside = [&](float x, float y) {
        if (a.param == 1) return true;
        // Param 0 pushes the right corners past the picture, so only the left side is rounded.
        // Param 2 pushes the left corners out instead. Param 1 fills the whole rectangle.
        const float x0 = a.param == 0 ? 0 : -r, x1 = a.param == 0 ? W + r : W;
        return inRounded(x, y, x0, 0, x1, H, r);
      };
      shade(s, scaled(c, 1.1f), scaled(c, 0.9f), inside);
      const Rgba edge = isDark(c) ? Rgba{120, 120, 124, 255} : Rgba{150, 150, 150, 255};
      fillRect(s, 0, 0, a.w, 1, edge);
      fillRect(s, 0, a.h - 1, a.w, a.h, edge);
      if (a.param != 1) {
        auto outside = [&](float x, float y) { return !inside(x, y); };
        for (int y = 0; y < a.h; ++y)
          for (int x = 0; x < a.w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Besides the top and bottom, only the rounded side gets a side edge: left for param
            // 0, right for param 2.
            if (inside(px, py) && ((outside(px - 1, py) && a.param == 0) || (outside(px + 1, py) && a.param == 2) ||
                                   outside(px, py - 1) || outside(px, py + 1)))
              put(s, x, y, edge);
          }
      }
      break;
    }
    case Shape::Dots:
      // Every other row is grey; the rows between stay transparent.
      for (int y = 0; y < a.h; y += 2) fillRect(s, 0, y, a.w, y + 1, {110, 110, 110, 255});
      break;
    case Shape::Cross: {
      const float cx = W / 2, cy = H / 2, r = std::min(W, H) / 2;
      auto face = [&](float x, float y) { return std::hypot(x - cx, y - cy) <= r; };
      shade(s, scaled(c, 1.5f), scaled(c, 0.9f), face);
      // The rim is an eighth of the radius thick, but never less than one pixel.
      rim(s, {200, 200, 204, 255}, std::max(1, int(r / 8)), face);
      // Two bars across the middle half of the face.
      const float arm = r * 0.45f, half = std::max(1.0f, r * 0.12f);
      auto bars = [&](float x, float y) {
        const float u = x - cx, v = y - cy;
        if (std::fabs(u) > arm + half || std::fabs(v) > arm + half) return false;
        // The perpendicular distance from the diagonal u=v is |u−v|/√2, so |u−v|≤half×1.414 keeps
        // pixels within about half of either diagonal.
        return std::fabs(u - v) <= half * 1.414f || std::fabs(u + v) <= half * 1.414f;
      };
      for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
          if (bars(x + 0.5f, y + 0.5f)) put(s, x, y, {245, 245, 245, 255});
      break;
    }
    case Shape::Arrow: {
      // A triangle pointing along the picture; the short pictures make a flat one.
      auto inside = [&](float x, float y) {
        float along = 0, across = 0, length = 0, width = 0;  // along from the base to the tip
        // Param 0 points right, 1 left, 2 down (rows grow downward) and any other value up.
        switch (a.param) {
          case 0: along = x, across = y - H / 2, length = W, width = H; break;
          case 1: along = W - x, across = y - H / 2, length = W, width = H; break;
          case 2: along = y, across = x - W / 2, length = H, width = W; break;
          default: along = H - y, across = x - W / 2, length = H, width = W; break;
        }
        // The width narrows linearly from full at the base to 0 at the tip; halfway along, the
        // half-width is width/4.
        return along >= 0 && along <= length && std::fabs(across) <= (width / 2) * (1 - along / length);
      };
      const Rgba grey{150, 150, 154, 255};
      shade(s, scaled(grey, 1.2f), scaled(grey, 0.85f), inside);
      // The rim is drawn only when both sides are at least 16 pixels.
      if (std::min(a.w, a.h) >= 16) rim(s, scaled(grey, 0.5f), 1, inside);
      break;
    }
    default:
      break;
  }
  // With no blending, later blits copy these pixels and their alpha as they are.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

SDL_Surface* Painter::draw(const Art& a) {
  // These nine shapes are drawn by drawPlain; the rest fall through to the hashed-colour drawing
  // below.
  switch (a.shape) {
    case Shape::Band:
    case Shape::Fade:
    case Shape::Button:
    case Shape::Tab:
    case Shape::Bubble:
    case Shape::Panel:
    case Shape::Dots:
    case Shape::Cross:
    case Shape::Arrow:
      return drawPlain(a);
    default:
      break;
  }
  SDL_Surface* s = newSurface(a.w, a.h);
  if (!s) return nullptr;
  // With no '.' or no '/', rfind gives npos: substr(0, npos) keeps the whole name, and npos+1
  // wraps to 0. Example: "ui/a_b.png" gives "a_b".
  std::string label = a.name.substr(0, a.name.rfind('.'));
  label = label.substr(label.rfind('/') + 1);  // the folder is no part of what the picture is
  uint32_t h = hashOf(a.name);
  // The hue is h mod 360, the saturation 0.55–0.84 from higher bits and the value 0.9, so each
  // name gets the same colour every run.
  Rgba c = hsv(float(h % 360), 0.55f + float((h >> 9) % 30) / 100.0f, 0.9f);
  // The border is a twentieth of the shorter side, at least 1 pixel; pad keeps the name clear of
  // it.
  int border = std::max(1, std::min(a.w, a.h) / 20);
  int pad = border + 1;
  bool dark = isDark(c);
  switch (a.shape) {
    case Shape::Box:
      fillRect(s, 0, 0, a.w, a.h, c);
      outline(s, 0, 0, a.w, a.h, border, darker(c, 0.55f));
      break;
    case Shape::Round: {
      float r = std::min(a.w, a.h) * 0.3f;
      fillShape(s, 0, 0, a.w, a.h, c, border, [&](float x, float y) {
        float dx = std::max({r - x, x - (a.w - r), 0.0f}), dy = std::max({r - y, y - (a.h - r), 0.0f});
        return dx * dx + dy * dy <= r * r;
      });
      break;
    }
    case Shape::Circle:
      // param is the inset on every side.
      ellipse(s, a.param, a.param, a.w - 2 * a.param, a.h - 2 * a.param, c, border);
      pad = std::max(a.w, a.h) / 7;
      break;
    case Shape::Ring: {
      // The band keeps the normalised distance between 1−t/rx and 1. Example: w=64 gives rx=32,
      // t=8, so the band is d in 0.75..1.
      float rx = a.w / 2.0f, ry = a.h / 2.0f, t = std::max(3.0f, a.w / 8.0f);
      fillShape(s, 0, 0, a.w, a.h, c, 1, [&](float x, float y) {
        float d = std::hypot((x - rx) / rx, (y - ry) / ry);
        return d <= 1.0f && d >= 1.0f - t / rx;
      });
      pad = int(t) + 1;
      // The name is written in the dark caption colour whatever c is.
      dark = false;
      break;
    }
    case Shape::Diamond:
      fillShape(s, 0, 0, a.w, a.h, c, border, [&](float x, float y) {
        return std::fabs(x - a.w / 2.0f) / (a.w / 2.0f) + std::fabs(y - a.h / 2.0f) / (a.h / 2.0f) <= 1.0f;
      });
      pad = std::min(a.w, a.h) / 5;
      break;
    case Shape::Backdrop: {
      Rgba bg = darker(c, 0.45f);
      fillRect(s, 0, 0, a.w, a.h, bg);
      Rgba grid = darker(c, 0.6f);
      for (int x = 0; x < a.w; x += 40) fillRect(s, x, 0, x + 1, a.h, grid);
      for (int y = 0; y < a.h; y += 40) fillRect(s, 0, y, a.w, y + 1, grid);
      outline(s, 0, 0, a.w, a.h, 3, c);
      for (const Zone& z : a.zones) {
        // game points (origin bottom left) to picture rows (origin top left)
        int x0 = z.x0, x1 = z.x1, y0 = a.h - z.y1, y1 = a.h - z.y0;
        fillRect(s, x0, y0, x1, y1, darker(c, 0.8f));
        outline(s, x0, y0, x1, y1, 2, {255, 255, 255, 255});
        // The name is inset 3 and 2 pixels, keeping it inside the 2-pixel white outline.
        writeName(s, z.label, x0 + 3, y0 + 2, x1 - x0 - 6, y1 - y0 - 4, true, 14);
      }
      if (a.h > a.w) {  // a tall scrolling picture: rulers every 100 pixels
        for (int y = 100; y < a.h; y += 100) {
          fillRect(s, 0, y, a.w, y + 2, c);
          writeName(s, std::to_string(y), 4, y - 22, 60, 20, true, 14);
        }
      }
      // A background the screens write their own texts over goes without its name.
      if (a.param != 1) writeName(s, label, 10, a.h / 2 - 30, a.w - 20, 60, true, 26);
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      return s;
    }
    case Shape::Skulls: {
      // n skulls `pitch` apart, the last one whole within the picture's width.
      const int n = std::max(1, a.param), pitch = std::max(2, (a.w - 2) / n), d = std::min(a.h - 4, pitch - 2);
      for (int i = 0; i < n; ++i) {
        const int x = 2 + i * pitch, y = (a.h - d) / 2;
        ellipse(s, x, y, d, d, {235, 235, 225, 255}, 1);
        fillRect(s, x + d / 4, y + d / 3, x + d / 4 + d / 5, y + d / 3 + d / 5, {0, 0, 0, 255});
        fillRect(s, x + d * 3 / 5, y + d / 3, x + d * 3 / 5 + d / 5, y + d / 3 + d / 5, {0, 0, 0, 255});
      }
      return s;
    }
    case Shape::Burst: {
      // The animation uses the region x 0..256, y h-256..h (rows from the top): draw there.
      float cx = 128, cy = a.h - 128.0f, r = 20.0f + a.param * 4.0f;
      for (int k = 0; k < 16; ++k) {
        // The 16 rays are π/8 apart, and the whole burst turns 0.05 rad per step of param.
        float ang = float(k) * 3.14159265f / 8 + a.param * 0.05f;
        Rgba ray = hsv(float((h + k * 40) % 360), 0.7f, 1.0f);
        // Each ray runs from 0.3r to r in half-pixel steps, three pixels wide horizontally, ending
        // in a small dot.
        for (float t = r * 0.3f; t < r; t += 0.5f)
          for (int dx = -1; dx <= 1; ++dx)
            put(s, int(cx + t * std::cos(ang)) + dx, int(cy + t * std::sin(ang)), ray);
        ellipse(s, int(cx + r * std::cos(ang)) - 4, int(cy + r * std::sin(ang)) - 4, 8, 8, ray, 1);
      }
      writeName(s, label, 0, a.h - 30, 256, 28, true, 14);
      return s;
    }
    case Shape::Dot: {
      float rx = a.w / 2.0f;
      for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
          // rx is used for both axes, so the dot is centred at (w/2, w/2). Alpha falls with the
          // square of 1−d: 255 at the centre and 64 at half the radius.
          float d = std::hypot(x + 0.5f - rx, y + 0.5f - rx) / rx;
          if (d < 1.0f) put(s, x, y, {255, 255, 255, uint8_t(std::lround(255 * (1 - d) * (1 - d)))});
        }
      return s;
    }
    default:  // the plain pieces are drawn above
      break;
  }
  // The name is kept pad pixels inside each side.
  writeName(s, label, pad, pad, a.w - 2 * pad, a.h - 2 * pad, dark, 14);
  return s;
}

}  // namespace bundlegen
