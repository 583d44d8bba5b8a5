/*
 * Reads a bitmap font's text description into glyph rectangles and kerning amounts, and lays UTF-8
 * strings out with it. load parses each font once per name and shares it const, with the atlas
 * path beside the font file; create takes that configuration and the atlas texture and lays the
 * string out. Layout gives each code point an atlas source rectangle and a label-space rectangle,
 * which draw renders with the node's transform and tint.
 */
#include "platform/engine/label_bmfont.h"

#include <sstream>

#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace engine {
namespace {

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string, std::string> pairsOf(const std::string& line) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t keyStart = i;
    while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
    std::string key = line.substr(keyStart, i - keyStart);
    // A word with no '=' is dropped, and scanning resumes at the whitespace after it.
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) end = line.size();
      value = line.substr(i + 1, end - i - 1);
      // An unclosed quote takes the rest of the line, and i passes the end, ending the loop.
      i = end + 1;
    } else {
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      value = line.substr(start, i - start);
    }
    // A repeated key keeps its last value: x=1 x=2 gives x=2.
    out[key] = value;
  }
  return out;
}

float num(const std::map<std::string, std::string>& p, const char* key) {
  auto it = p.find(key);
  // A missing key, or a value atof cannot read, gives 0.
  return it == p.end() ? 0.0f : float(std::atof(it->second.c_str()));
}

// A character number (glyph or kerning pair); nullopt for one no text can hold.
std::optional<uint32_t> character(const std::map<std::string, std::string>& p, const char* key) {
  const float v = num(p, key);
  // Written negated so that NaN is rejected too; a fraction such as 65.7 truncates to 65.
  if (!(v >= 0 && v <= 0x10FFFF)) return std::nullopt;
  return uint32_t(v);
}

// Next code point of UTF-8 text; malformed bytes read as themselves.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  // The leading byte sets how many continuation bytes follow: C3 A9 gives (0x03 << 6) | 0x29 =
  // 0xE9. A sequence cut off by the end of the string stops early. Requires i < s.size().
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

}  // namespace

std::optional<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text) {
  BMFontConfiguration config;
  bool haveCommon = false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t space = line.find_first_of(" \t");
    std::string tag = line.substr(0, space);
    // The first word is the tag; a line without whitespace has a tag and no pairs.
    auto p = pairsOf(space == std::string::npos ? "" : line.substr(space));
    if (tag == "common") {
      config.lineHeight = num(p, "lineHeight");
      config.base = num(p, "base");
      haveCommon = true;
    } else if (tag == "page") {
      // A page line without an id reads as 0 and counts as page 0; a later page 0 line replaces an
      // earlier one.
      if (num(p, "id") == 0) config.atlasFile = p["file"];
    } else if (tag == "char") {
      Glyph g;
      g.rect = Rect(num(p, "x"), num(p, "y"), num(p, "width"), num(p, "height"));
      g.xOffset = num(p, "xoffset");
      g.yOffset = num(p, "yoffset");
      g.xAdvance = num(p, "xadvance");
      // A char whose id is out of range is dropped.
      if (auto id = character(p, "id")) config.glyphs[*id] = g;
    } else if (tag == "kerning") {
      auto first = character(p, "first"), second = character(p, "second");
      if (first && second) config.kernings[(uint64_t(*first) << 32) | *second] = num(p, "amount");
    }
  }
  // An empty file= value fails here just like a missing page line.
  if (!haveCommon || config.atlasFile.empty()) return std::nullopt;
  return config;
}

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
  // Keyed by the name as given; failures are not stored, so they are retried and logged on every
  // call.
  static std::map<std::string, std::shared_ptr<const BMFontConfiguration>> cache;
  auto it = cache.find(fntFile);
  if (it != cache.end()) return it->second;
  auto path = resourceFile(fntFile);
  auto text = path ? foundation::files::read(*path) : std::nullopt;
  if (!text) {
    FLOG("bitmap font not found: %s", fntFile.c_str());
    return nullptr;
  }
  auto config = parse(*text);
  if (!config) {
    FLOG("bitmap font cannot be read: %s", fntFile.c_str());
    return nullptr;
  }
  if (!foundation::files::isSafeFileName(config->atlasFile)) {
    FLOG("bitmap font %s names an unsafe atlas: %s", fntFile.c_str(), config->atlasFile.c_str());
    return nullptr;
  }
  // The atlas sits beside the font file.
  config->atlasFile = (path->parent_path() / config->atlasFile).string();
  // Stored const so that every label using this name shares it unchanged.
  auto shared = std::make_shared<const BMFontConfiguration>(std::move(*config));
  cache[fntFile] = shared;
  return shared;
}

float BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
  auto it = kernings.find((uint64_t(first) << 32) | second);
  return it == kernings.end() ? 0.0f : it->second;
}

LabelBMFont::LabelBMFont() { setAnchorPoint(Point(0.5f, 0.5f)); }

std::shared_ptr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile) {
  auto config = BMFontConfiguration::load(fntFile);
  if (!config) return nullptr;
  auto label = std::make_shared<LabelBMFont>();
  label->config_ = config;
  label->texture_ = TextureCache::shared().addImage(config->atlasFile);
  label->text_ = text;
  label->layout();
  return label;
}

void LabelBMFont::setString(const std::string& text) {
  // The same text keeps the current layout and does not log missing glyphs again.
  if (text == text_) return;
  text_ = text;
  layout();
}

void LabelBMFont::layout() {
  placed_.clear();
  const BMFontConfiguration& c = *config_;
  // First pass on lines: count them so the glyphs can be placed from the top.
  size_t lines = 1;
  // Counting bytes is enough, since no UTF-8 multibyte sequence contains the byte '\n'.
  for (char ch : text_) lines += ch == '\n';
  const float height = c.lineHeight * float(lines);
  // y grows upward, so the first line's top is the full height: with lineHeight 32 and two lines
  // it starts at 64, then 32.
  float x = 0, widest = 0, lineTop = height;
  uint32_t previous = 0;
  for (size_t i = 0; i < text_.size();) {
    uint32_t cp = nextCodePoint(text_, i);
    if (cp == '\n') {
      widest = std::max(widest, x);
      x = 0;
      lineTop -= c.lineHeight;
      previous = 0;
      continue;
    }
    auto g = c.glyphs.find(cp);
    if (g == c.glyphs.end()) {
      FLOG("bitmap font has no glyph %u", unsigned(cp));
      // A missing glyph neither advances x nor updates previous, so kerning pairs across it with
      // the glyph before.
      continue;
    }
    x += c.kerning(previous, cp);
    const auto& glyph = g->second;
    // Glyphs with no area, such as a space, are not placed but still advance.
    if (glyph.rect.size.width > 0 && glyph.rect.size.height > 0) {
      // Atlas y goes down and label y goes up: with lineTop 64, yOffset 4 and height 20, the glyph
      // spans y 40 to 60.
      Rect local(x + glyph.xOffset, lineTop - glyph.yOffset - glyph.rect.size.height, glyph.rect.size.width,
                 glyph.rect.size.height);
      placed_.push_back({glyph.rect, local});
    }
    x += glyph.xAdvance;
    previous = cp;
  }
  widest = std::max(widest, x);
  // Empty text has height 0 even though lines is 1; text made only of unknown glyphs keeps a full
  // line height and width 0.
  setContentSize(Size(widest, text_.empty() ? 0 : height));
}

void LabelBMFont::draw(Renderer& renderer) const {
  // With no texture, nothing is drawn.
  if (!texture_) return;
  const AffineTransform& world = nodeToWorldTransform();
  Color3B c = color();
  Color4B tint{c.r, c.g, c.b, opacity()};
  for (const auto& g : placed_) renderer.drawTexture(*texture_, g.source, false, g.local, world, tint);
}

}  // namespace engine
