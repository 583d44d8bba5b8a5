/*
 * Builds the account screens' title bar in create: one logo button, three coloured bars, a title
 * label and a close button, each added as a subview. setLogoView then picks the layout by hiding
 * one group and showing the other, so the same bar serves the login strip and the titled screens.
 * The close button has no receiver until setCloseTarget_action attaches one, which it holds only
 * weakly. setTitleLabel can later replace the label that setTitle and setTitleFont act on.
 */
#include "wrapper/lumo/account/LumoUIDTitleView.h"

namespace lumo {

// The label carries no text, so only its background colour shows; a frame one point high draws a
// rule.
std::shared_ptr<ui::Label> colouredBar(const ui::Rect& frame, ui::Color colour) {
  auto bar = ui::Label::create(frame);
  bar->setBackgroundColor(colour);
  return bar;
}

std::shared_ptr<LumoUIDTitleView> LumoUIDTitleView::create(const ui::Rect& frame, bool isLogoView,
                                                           const std::optional<std::string>& title) {
  auto bar = std::make_shared<LumoUIDTitleView>(frame);
  // The logo is a picture, not a control: it takes its image's size and ignores touches.
  bar->logo_ = utilities::ImageButton::create("", std::nullopt, {}, nullptr, ui::Rect(6, 5, 0, 0), ui::Size(-1, -1),
                                              std::nullopt, 0xFF000000, std::string("lumo_logo.png"), std::nullopt,
                                              std::string("lumo_logo.png"), false);
  bar->addSubview(bar->logo_);
  // The two rules meet at x 155 and together cover 0 to 320, one point high at y 30, under the
  // logo.
  bar->decorationH1_ = colouredBar(ui::Rect(0, 30, 155, 1), kAccountRed);
  bar->decorationH2_ = colouredBar(ui::Rect(155, 30, 165, 1), kAccountRuleGrey);
  bar->decorationV_ = colouredBar(ui::Rect(5, 5, 2, 19), kAccountRed);
  bar->addSubview(bar->decorationH1_);
  bar->addSubview(bar->decorationH2_);
  bar->addSubview(bar->decorationV_);
  bar->title_ = ui::Label::create(ui::Rect(12, 0, 270, 24), title.value_or(""));
  bar->title_->setTextColor(ui::Color{255, 255, 255, 255});
  bar->title_->setFont("Helvetica", 24);
  bar->title_->setTextAlignment(ui::TextAlignment::Left);
  bar->title_->setBackgroundColor(ui::kClearColor);
  bar->addSubview(bar->title_);
  // A zero size with Size(-1, -1) is passed like the logo's, so the button is drawn at its image's
  // size from x 290.
  bar->close_ = utilities::ImageButton::create("", std::nullopt, {}, nullptr, ui::Rect(290, 1, 0, 0), ui::Size(-1, -1),
                                               std::nullopt, 0xFF000000, std::string("btn_close.png"), std::nullopt,
                                               std::nullopt, true);
  bar->addSubview(bar->close_);
  // Runs last because it touches every member set above.
  bar->setLogoView(isLogoView);
  return bar;
}

void LumoUIDTitleView::setLogoView(bool isLogoView) {
  logo_->setHidden(!isLogoView);
  decorationH1_->setHidden(!isLogoView);
  decorationH2_->setHidden(!isLogoView);
  decorationV_->setHidden(isLogoView);
  title_->setHidden(isLogoView);
}

void LumoUIDTitleView::setTitle(const std::string& title) { title_->setText(title); }

void LumoUIDTitleView::setTitleFont(const ui::Font& font) { title_->setFont(font); }

void LumoUIDTitleView::setCloseTarget_action(utilities::ActionTarget target, utilities::ActionSelector selector) {
  // The receiver is not held: once it is gone, the touch sends nothing.
  const void* identity = target.lock().get();
  // The target's raw pointer at registration goes along as its identity; if the target has already
  // expired, that identity is null.
  close_->addTarget_action_forControlEvents(
      identity,
      [target = std::move(target), selector = std::move(selector)](ui::Control& sender) {
        // The selector is checked as well as the receiver, so an empty selector also makes the
        // touch do nothing.
        if (auto receiver = target.lock(); receiver && selector) selector(receiver.get(), sender);
      },
      ui::ControlEvent::TouchUpInside);
}

void LumoUIDTitleView::setTitleLabel(std::shared_ptr<ui::Label> label) {
  // A null label or the current one changes nothing; otherwise the old label leaves the view
  // before the new one joins, so only one title label is ever a subview.
  if (!label || label == title_) return;
  title_->removeFromSuperview();
  title_ = std::move(label);
  // The new label keeps its own frame, colours and font; none of the styling from create is
  // applied to it.
  addSubview(title_);
}

}  // namespace lumo
