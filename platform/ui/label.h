#pragma once
// A view that shows text in a system font, in one colour, wrapped to its width and aligned
// left, centred or right.
#include <memory>
#include <string>

#include "platform/engine/label_ttf.h"
#include "platform/ui/view.h"

namespace ui {

enum class TextAlignment { Left, Center, Right };

inline constexpr const char* kSystemFont = "Helvetica";
inline constexpr const char* kBoldSystemFont = "Helvetica-Bold";

class Label : public View {
 public:
  static std::shared_ptr<Label> create(const Rect& frame, const std::string& text = "");
  explicit Label(const Rect& frame);

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const std::string& fontName() const { return fontName_; }
  float fontSize() const { return fontSize_; }
  void setFont(const std::string& name, float size);
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);

  // The height the text takes when wrapped to `width` in this label's font.
  float heightForWidth(float width) const;

  void draw(const DrawContext& context, const Rect& windowFrame) const override;

 protected:
  void layoutSubviews() override { rendered_.reset(); }

 private:
  std::string text_;
  std::string fontName_ = kSystemFont;
  float fontSize_ = 17;
  Color textColor_{0, 0, 0, 255};
  TextAlignment alignment_ = TextAlignment::Left;
  mutable std::shared_ptr<engine::LabelTTF> rendered_;  // made again after a change
};

}  // namespace ui
