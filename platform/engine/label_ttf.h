#pragma once
// Text in a system font, drawn with SDL2_ttf. The font name is looked up as "<name>.ttf" in the
// bundle, then among the machine's DejaVu faces. Helvetica and Helvetica Neue are drawn in
// Liberation Sans (Helvetica's widths) and Georgia in Liberation Serif where the machine has them;
// those and any other name fall back to DejaVu Sans, or DejaVu Serif for Georgia (bold and italic
// or oblique names keep their style). The machine's font folder is /usr/share/fonts, or the one
// GRULKBAND_FONTS names. The text is drawn white and tinted by
// the node's colour; the label is a sprite showing its own texture, anchored at its centre.
#include <memory>
#include <string>

#include "platform/engine/sprite.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextAlignment { Left, Center, Right };

class LabelTTF : public Sprite {
 public:
  static std::shared_ptr<LabelTTF> create(const std::string& text, const std::string& fontName, float fontSize);
  // Text wrapped to the width of `dimensions` (a zero width: only at line breaks) and aligned; the
  // label's content size is `dimensions` when it is not zero.
  static std::shared_ptr<LabelTTF> create(const std::string& text, const std::string& fontName, float fontSize,
                                          Size dimensions, TextAlignment alignment);

  void setString(const std::string& text);
  const std::string& string() const { return text_; }
  const std::string& fontName() const { return fontName_; }
  float fontSize() const { return fontSize_; }

  // The size the text takes in that font (points), without drawing it.
  static Size measure(const std::string& text, const std::string& fontName, float fontSize);
  // The font file a name resolves to.
  static const std::string& fontPath(const std::string& fontName);
  // The font a name resolves to at a size (points, one pixel each, rounded to a quarter), opened
  // once for the life of the process; null when it cannot be opened.
  static TTF_Font* openFont(const std::string& fontName, float size);
  // Whether openFont holds the font of a name at a size, and closing it: its memory goes, and the
  // next text in it opens it anew (for faces only a passing page asked for).
  static bool isFontOpen(const std::string& fontName, float size);
  static void closeFont(const std::string& fontName, float size);
  // Opens a font ahead of its first text and lays out and draws a sample of the usual letters,
  // digits and signs in it, so that the face's tables, its shaping plan and those glyphs are ready
  // when a screen first shows text in it (the first text in a face costs far more than the rest).
  // Once per font and size; returns whether this call did the work.
  static bool prepareFont(const std::string& fontName, float size);

 private:
  void render();
  std::string text_, fontName_;
  float fontSize_ = 12;
  Size dimensions_;
  TextAlignment alignment_ = TextAlignment::Center;
};

}  // namespace engine
