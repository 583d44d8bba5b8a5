#include "platform/ui/button.h"

#include "platform/engine/renderer.h"

namespace ui {

std::shared_ptr<Button> Button::create(const Rect& frame, const std::string& title) {
  auto button = std::make_shared<Button>(frame);
  button->addSubview(button->titleLabel_);
  button->setTitle(title);
  return button;
}

Button::Button(const Rect& frame) : View(frame), titleLabel_(Label::create(Rect(Point(), frame.size))) {
  titleLabel_->setTextAlignment(TextAlignment::Center);
}

void Button::layoutSubviews() { titleLabel_->setFrame(bounds()); }

View* Button::hitTest(Point local) {
  // The button takes its touches itself; its title is only drawn.
  if (!enabled_ || isHidden() || !isUserInteractionEnabled() || !bounds().containsPoint(local)) return nullptr;
  return this;
}

void Button::touchBegan(Point local) { highlighted_ = true; }

void Button::touchMoved(Point local) { highlighted_ = bounds().containsPoint(local); }

void Button::touchEnded(Point local) {
  bool inside = bounds().containsPoint(local);
  highlighted_ = false;
  if (inside && enabled_ && action_) {
    auto keep = shared_from_this();  // the action may remove the button
    auto action = action_;
    action();
  }
}

void Button::draw(const DrawContext& context, const Rect& windowFrame) const {
  if (highlighted_)
    context.renderer.fillRect(context.toRenderer(windowFrame), engine::AffineTransform::identity(),
                              highlightedBackground_);
}

}  // namespace ui
