/*
 * Draws a label's text from a layout cached by width. Setters that change the text's shape reset
 * the cache, and layout() then rebuilds it with the fitted font. drawRect() renders each laid-out
 * line to a texture once per layout and draws it aligned, over an optional shadow. Colour,
 * highlight, enabled, alignment and shadow setters leave the cache alone, since they apply only at
 * draw time.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"

namespace ui {

std::shared_ptr<Label> Label::create(const Rect& frame, const std::string& text) {
  auto label = std::make_shared<Label>(frame);
  label->setText(text);
  return label;
}

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  invalidate();
}

void Label::setFont(const Font& font) {
  font_ = font;
  invalidate();
}

void Label::setNumberOfLines(int n) {
  // Negative counts become 0, which means as many lines as the text needs.
  lines_ = std::max(0, n);
  invalidate();
}

void Label::setLineBreakMode(LineBreakMode m) {
  mode_ = m;
  invalidate();
}

void Label::setAdjustsFontSizeToFitWidth(bool a) {
  adjusts_ = a;
  invalidate();
}

void Label::setMinimumFontSize(float s) {
  minimumFontSize_ = s;
  invalidate();
}

// A label of more than one line breaks its text between words whatever its truncation mode: the
// mode says only how the last line ends when text is left over.
LineBreakMode Label::breakMode() const {
  const bool truncates = mode_ == LineBreakMode::HeadTruncation || mode_ == LineBreakMode::TailTruncation ||
                         mode_ == LineBreakMode::MiddleTruncation;
  return lines_ != 1 && truncates ? LineBreakMode::WordWrap : mode_;
}

Font Label::fittedFont() const {
  Font f = font_;
  if (!adjusts_ || lines_ != 1 || bounds().size.width <= 0) return f;
  // Shrinks one point at a time down to a floor of at least 1: 17 with a minimum of 12 tries 16,
  // 15 and so on, and stops at 12 even if the text still does not fit.
  float floor = std::max(1.0f, minimumFontSize_);
  while (f.pointSize > floor && !textFits(text_, f, bounds().size.width)) f.pointSize = std::max(floor, f.pointSize - 1);
  return f;
}

const TextLayout& Label::layout() const {
  float width = bounds().size.width;
  // After invalidate() the stored -1 differs from the bounds width, so any change or new width
  // lays out again.
  if (laidOutWidth_ != width) {
    laidOutFont_ = fittedFont();
    layout_ = layoutText(text_, laidOutFont_, width, lines_, breakMode());
    laidOutWidth_ = width;
    rendered_.clear();
  }
  return layout_;
}

std::vector<std::string> Label::displayedLines() const { return layout().lines; }

float Label::heightForWidth(float width) const {
  if (text_.empty()) return 0;
  // Measures with the unfitted font and leaves the cached layout alone.
  return std::ceil(layoutText(text_, font_, width, lines_, breakMode()).height);
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return Size();
  TextLayout l = layoutText(text_, font_, size.width, lines_, breakMode());
  return Size(std::ceil(l.width), std::ceil(l.height));
}

Rect Label::textRectForBounds(const Rect& b) const {
  const TextLayout& l = layout();
  // Example: a 44-point-high bounds and a 21-point layout put the text 12 points down, as 11.5
  // rounds away from zero.
  float h = l.height;
  // More lines than fit are cut at the bottom; the text is centred up and down.
  return Rect(b.minX(), b.minY() + std::round((b.size.height - h) / 2), b.size.width, h);
}

void Label::drawRect(const DrawContext& c, const Rect& rect) const {
  if (text_.empty()) return;
  const TextLayout& l = layout();
  if (rendered_.empty())
    for (const auto& line : l.lines) rendered_.push_back(renderTextLine(line, laidOutFont_));
  Rect box = textRectForBounds(rect);
  Color color = highlighted_ ? highlightedTextColor_ : textColor_;
  if (!enabled_) color.a = uint8_t(color.a / 2);
  for (size_t i = 0; i < rendered_.size(); ++i) {
    const auto& texture = rendered_[i];
    // A line without a texture is skipped but keeps its slot, so later lines stay at their line
    // heights.
    if (!texture) continue;
    Size s = texture->contentSize();
    float x = alignment_ == TextAlignment::Left    ? rect.minX()
              : alignment_ == TextAlignment::Right ? rect.maxX() - s.width
                                                   : rect.minX() + std::round((rect.size.width - s.width) / 2);
    Rect line(x, box.minY() + l.lineHeight * float(i), s.width, s.height);
    Image image(texture);
    // The shadow goes first so the text covers it; the default offset (0, -1) puts it one point
    // lower.
    if (shadowColor_.a != 0) {
      // The shadow offset is given the platform's way (y up in its old drawing).
      Rect shadow(line.minX() + shadowOffset_.width, line.minY() - shadowOffset_.height, s.width, s.height);
      c.drawImage(image, shadow, shadowColor_);
    }
    c.drawImage(image, line, color);
  }
}

}  // namespace ui
