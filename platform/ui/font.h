#pragma once
// Fonts and deterministic text layout. Text is measured and drawn with SDL2_ttf in the faces
// engine::LabelTTF picks for a name (Helvetica, Helvetica Neue and the system font in a face with
// Helvetica's widths, DejaVu Sans where the machine lacks it), one pixel per point, so a layout is
// the same on every machine with the same fonts.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/types.h"

namespace engine {
class Texture;
}

namespace ui {

struct Font {
  std::string name = "Helvetica";
  float pointSize = 17;

  static Font fontWithName_size(const std::string& name, float size) { return Font{name, size}; }
  static Font systemFontOfSize(float size) { return Font{"Helvetica", size}; }
  static Font boldSystemFontOfSize(float size) { return Font{"Helvetica-Bold", size}; }
  // The distance from one line's top to the next one's.
  float lineHeight() const;
  // The distance from a line's top to its baseline.
  float ascender() const;
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right };

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

// Opens a font ahead of the first screen that shows it, with the usual glyphs laid out and drawn
// (engine::LabelTTF::prepareFont): that screen's first frame is then spared the font's set-up.
void prepareFont(const Font& font);

// Width of one line of text (no wrapping).
float textWidth(const std::string& text, const Font& font);

// Whether a line of text is no wider than `width`; a long text is measured only as far as it can
// fit.
bool textFits(const std::string& text, const Font& font, float width);

// Text broken into lines for a width: at explicit line breaks, and between words (or, for
// CharacterWrap, anywhere) where a line would be wider than `width` (0: no limit). With
// `numberOfLines` > 0 at most that many lines are kept; the last one is truncated as the mode says
// when text is left over (or too wide).
struct TextLayout {
  std::vector<std::string> lines;
  float width = 0;       // widest line
  float height = 0;      // lines x line height
  float lineHeight = 0;
};
TextLayout layoutText(const std::string& text, const Font& font, float width, int numberOfLines,
                      LineBreakMode mode = LineBreakMode::WordWrap);

// The size a text takes (the platform's sizeWithFont:constrainedToSize:lineBreakMode:): wrapped to
// the constraint's width, at most as many lines as fit its height (0 in either: no limit).
engine::Size sizeWithFont(const std::string& text, const Font& font, engine::Size constraint = engine::Size(),
                          LineBreakMode mode = LineBreakMode::WordWrap);

// One line rendered white (to be tinted), or null for empty text.
std::shared_ptr<engine::Texture> renderTextLine(const std::string& line, const Font& font);

struct DrawContext;

// Draws one line of text in `rect` (view points), aligned across and centred up and down,
// truncated as the mode says. Rendered lines are cached.
void drawTextLine(const DrawContext& context, const std::string& text, const Font& font, const engine::Rect& rect,
                  engine::Color4B color, TextAlignment alignment, LineBreakMode mode = LineBreakMode::TailTruncation);

}  // namespace ui
