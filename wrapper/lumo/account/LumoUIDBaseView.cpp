/*
 * Builds the parts that all strip screens share and routes the title bar's close button to the
 * delegate. initBase() must run once the screen is owned by a shared_ptr, because the close target
 * is the screen itself.
 */
#include "wrapper/lumo/account/LumoUIDBaseView.h"

#include "platform/ui/menu_controller.h"

namespace lumo {

LumoUIDBaseView::~LumoUIDBaseView() { firstView_ = nullptr; }

void LumoUIDBaseView::initBase(const std::optional<std::string>& title,
                               std::weak_ptr<LumoUIDButtonActionsDelegate> delegate) {
  delegate_ = std::move(delegate);
  // A title that is present but empty counts as no title: the title bar is told it has none, and
  // the bottom rule stays hidden.
  const bool titled = title && !title->empty();
  title_ = LumoUIDTitleView::create(ui::Rect(0, 0, 320, kTitleHeight), !titled, title);
  title_->setCloseTarget_action(std::static_pointer_cast<LumoUIDBaseView>(shared_from_this()),
                                utilities::selectorOf(&LumoUIDBaseView::onClose));
  addSubview(title_);
  // The error label starts with an empty frame and hidden. The base setErrorMessage() only changes
  // its text, so each screen must place the label and show it.
  error_ = ui::Label::create(ui::Rect());
  error_->setTextAlignment(ui::TextAlignment::Center);
  error_->setFont("HelveticaNeue", 12);
  error_->setTextColor(kAccountRed);
  error_->setBackgroundColor(ui::kClearColor);
  error_->setHidden(true);
  addSubview(error_);
  bottomLeft_ = colouredBar(ui::Rect(0, 148, 160, 5), ui::Color{51, 51, 51, 255});
  bottomRight_ = colouredBar(ui::Rect(160, 148, 160, 5), ui::Color{77, 77, 77, 255});
  addSubview(bottomLeft_);
  addSubview(bottomRight_);
  showBottomDecoration(titled);
  setBackgroundColor(ui::kClearColor);
}

void LumoUIDBaseView::focusToFirstView() {
  if (firstView_) firstView_->becomeFirstResponder();
}

bool LumoUIDBaseView::canPerformAction_withSender(const std::string&, ui::View*) {
  ui::MenuController& menu = ui::MenuController::sharedMenuController();
  // On any action query, a visible menu is closed at once without animation.
  if (menu.isMenuVisible()) menu.setMenuVisible_animated(false, false);
  return false;
}

void LumoUIDBaseView::showBottomDecoration(bool shown) {
  bottomLeft_->setHidden(!shown);
  bottomRight_->setHidden(!shown);
}

void LumoUIDBaseView::setErrorMessage(const std::string& text) { error_->setText(text); }

void LumoUIDBaseView::onClose(ui::Control&) {
  // The delegate is not held; once it is gone the button does nothing.
  if (auto d = delegate()) d->onClose(*this);
}

}  // namespace lumo
