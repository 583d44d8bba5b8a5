/*
 * Sets up the state that all join pages share, and makes their caption labels and text fields with
 * one common look.
 */
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"

namespace lumo {

void LumoUIDJoinBaseView::initJoinBase(std::weak_ptr<LumoUIDJoinActionDelegate> delegate) {
  joinADelegate_ = std::move(delegate);
  setBackgroundColor(ui::kClearColor);
  // The overlay needs the page as a shared_ptr. If the overlay cannot be made, progressView()
  // stays null, and the pages check for that before using it.
  progressView_ = LumoProgressView::create(ui::Rect(0, 0, 320, 480), shared_from_this());
  if (!progressView_) return;
  // The overlay stays hidden until it is needed, and with interaction enabled it takes the touches
  // meant for the page while it is shown.
  progressView_->setUserInteractionEnabled(true);
  progressView_->setHidden(true);
  addSubview(progressView_);
}

std::shared_ptr<ui::Label> LumoUIDJoinBaseView::createDesc(const ui::Rect& frame, const std::string& text) {
  auto label = ui::Label::create(frame, text);
  label->setFont("Helvetica", 17);
  label->setTextColor(ui::Color{204, 204, 204, 255});
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setBackgroundColor(ui::kClearColor);
  return label;
}

std::shared_ptr<utilities::RoundedRectTextField> LumoUIDJoinBaseView::createTextField(
    const ui::Rect& frame, std::weak_ptr<utilities::RoundedRectTextFieldDelegate> d) {
  auto field = utilities::RoundedRectTextField::create(frame, std::move(d), 4, 0xFFFFFFFF, 0xFF666666, 0xFF666666,
                                                       0xFF1F1F1F, 0xFF181818);
  field->setFont(ui::Font{"Helvetica", 12});
  // The flexible width lets the field stretch when its page is widened.
  field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  field->setReturnKeyType(ui::ReturnKeyType::Next);
  field->setKeyboardType(ui::KeyboardType::EmailAddress);
  field->setAutocapitalizationType(ui::AutocapitalizationType::None);
  field->setEnablesReturnKeyAutomatically(true);
  return field;
}

}  // namespace lumo
