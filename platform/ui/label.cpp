#include "platform/ui/label.h"

#include <cmath>

#include "platform/engine/renderer.h"

namespace ui {

namespace {
engine::TextAlignment engineAlignment(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left: return engine::TextAlignment::Left;
    case TextAlignment::Center: return engine::TextAlignment::Center;
    case TextAlignment::Right: return engine::TextAlignment::Right;
  }
  return engine::TextAlignment::Left;
}
}  // namespace

std::shared_ptr<Label> Label::create(const Rect& frame, const std::string& text) {
  auto label = std::make_shared<Label>(frame);
  label->setText(text);
  return label;
}

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  rendered_.reset();
}

void Label::setFont(const std::string& name, float size) {
  fontName_ = name;
  fontSize_ = size;
  rendered_.reset();
}

void Label::setTextAlignment(TextAlignment a) {
  alignment_ = a;
  rendered_.reset();
}

float Label::heightForWidth(float width) const {
  if (text_.empty()) return 0;
  auto probe = engine::LabelTTF::create(text_, fontName_, fontSize_, Size(width, 0), engineAlignment(alignment_));
  return probe ? std::ceil(probe->contentSize().height) : 0;
}

void Label::draw(const DrawContext& context, const Rect& windowFrame) const {
  if (text_.empty()) return;
  if (!rendered_) {
    rendered_ = engine::LabelTTF::create(text_, fontName_, fontSize_, Size(frame().size.width, 0),
                                         engineAlignment(alignment_));
    if (!rendered_) return;
  }
  // The text block is aligned across the label and centred up and down.
  Rect target = context.toRenderer(windowFrame);
  float half = rendered_->contentSize().width / 2;
  float x = alignment_ == TextAlignment::Left    ? target.minX() + half
            : alignment_ == TextAlignment::Right ? target.maxX() - half
                                                 : target.midX();
  rendered_->setColor(engine::Color3B{textColor_.r, textColor_.g, textColor_.b});
  rendered_->setOpacity(textColor_.a);
  rendered_->setPosition(x, target.midY());
  context.renderer.visit(*rendered_);
}

}  // namespace ui
