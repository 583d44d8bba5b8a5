#pragma once
// Text in a bitmap font: a text ".fnt" file (info, common, page, chars, char and kerning lines of
// key=value pairs) and its atlas image. The label lays its glyphs out on the font's lines and draws
// them itself; its content size is the laid-out text (the widest line's advance, the line height
// times the lines), anchored at its centre, tinted by the node's colour.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/node.h"
#include "platform/engine/renderer.h"

namespace engine {

class Texture;

struct BMFontConfiguration {
  struct Glyph {
    Rect rect;  // in the atlas, pixels, origin top-left
    float xOffset = 0, yOffset = 0, xAdvance = 0;
  };
  float lineHeight = 0;
  float base = 0;
  std::string atlasFile;  // page 0, beside the .fnt file
  std::map<uint32_t, Glyph> glyphs;
  std::map<uint64_t, float> kernings;  // (first << 32 | second) -> amount

  // Parses the text of a .fnt file; nullopt when it has no common line or no page.
  static std::optional<BMFontConfiguration> parse(const std::string& text);
  // Loads (once; cached by name) a .fnt file of the bundle; null with a log line when it cannot.
  static std::shared_ptr<const BMFontConfiguration> load(const std::string& fntFile);
  float kerning(uint32_t first, uint32_t second) const;
};

class LabelBMFont : public Node {
 public:
  // Null (with a log line) when the font cannot be loaded.
  static std::shared_ptr<LabelBMFont> create(const std::string& text, const std::string& fntFile);
  LabelBMFont();

  void setString(const std::string& text);
  const std::string& string() const { return text_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const BMFontConfiguration& configuration() const { return *config_; }

  struct PlacedGlyph {
    Rect source;  // atlas pixels
    Rect local;   // points in the label's space, y up
  };
  const std::vector<PlacedGlyph>& glyphs() const { return placed_; }

  void draw(Renderer& renderer) const override;

 private:
  void layout();
  std::string text_;
  std::shared_ptr<const BMFontConfiguration> config_;
  std::shared_ptr<Texture> texture_;
  std::vector<PlacedGlyph> placed_;
};

}  // namespace engine
