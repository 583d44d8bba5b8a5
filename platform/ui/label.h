#pragma once
// A view that shows text in one font and colour: wrapped to its width over at most
// numberOfLines() lines (0: as many as the text needs; 1 by default, as on the platform), between
// words unless the mode breaks anywhere (CharacterWrap) or only at line breaks (Clip); text left
// over ends the last line with an ellipsis (a one-line label truncates as lineBreakMode() says);
// aligned left, centred or right and centred up and down.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace engine {
class Texture;
}

namespace ui {

inline constexpr const char* kSystemFont = "Helvetica";
inline constexpr const char* kBoldSystemFont = "Helvetica-Bold";

class Label : public View {
 public:
  static std::shared_ptr<Label> create(const Rect& frame, const std::string& text = "");
  explicit Label(const Rect& frame = Rect());

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  void setFont(const std::string& name, float size) { setFont(Font{name, size}); }
  const std::string& fontName() const { return font_.name; }
  float fontSize() const { return font_.pointSize; }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  Color highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(Color c) { highlightedTextColor_ = c; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return mode_; }
  void setLineBreakMode(LineBreakMode m);
  // Single-line text too wide for the label shrinks down to the minimum font size.
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool a);
  float minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(float s);
  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(Color c) { shadowColor_ = c; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; }

  // The height the text takes when wrapped to `width` in this label's font and line rules.
  float heightForWidth(float width) const;
  // The lines as they are drawn now (for tests).
  std::vector<std::string> displayedLines() const;
  // The text's size within `size` (a zero width: unlimited).
  Size sizeThatFits(Size size) const override;
  // The text's rectangle within `bounds`, as drawn.
  Rect textRectForBounds(const Rect& bounds) const;

  std::string visibleText() const override { return text_; }
  void drawRect(const DrawContext& context, const Rect& rect) const override;
  void layoutSubviews() override { invalidate(); }

 private:
  void invalidate() { laidOutWidth_ = -1; }
  LineBreakMode breakMode() const;
  const TextLayout& layout() const;
  Font fittedFont() const;

  std::string text_;
  Font font_{kSystemFont, 17};
  Color textColor_{0, 0, 0, 255};
  Color highlightedTextColor_{255, 255, 255, 255};
  Color shadowColor_ = kClearColor;
  Size shadowOffset_{0, -1};
  bool highlighted_ = false;
  bool enabled_ = true;
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode mode_ = LineBreakMode::TailTruncation;
  bool adjusts_ = false;
  float minimumFontSize_ = 0;
  // The layout and the rendered lines, made again after a change.
  mutable float laidOutWidth_ = -1;
  mutable TextLayout layout_;
  mutable Font laidOutFont_;
  mutable std::vector<std::shared_ptr<engine::Texture>> rendered_;
};

}  // namespace ui
