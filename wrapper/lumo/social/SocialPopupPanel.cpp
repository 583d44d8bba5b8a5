/*
 * Implements the shared pop-up panel. Showing it puts it on the delegate's host view, resets the
 * form, gives the first field the keyboard, and starts the bounce. The bounce is a chain of
 * scaleTo calls, and each step names the step to run when its animation completes. Hiding it fades
 * alpha to zero, and postDismissCleanup then takes it off its superview. The completion handlers
 * hold the panel weakly, so a panel released during an animation ends the chain there.
 */
#include "wrapper/lumo/social/SocialPopupPanel.h"

namespace lumo {

SocialPopupPanel::SocialPopupPanel(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate,
                                   PanelSelector cancelSelector)
    : ui::View(frame), delegate_(std::move(delegate)), cancelSelector_(std::move(cancelSelector)) {
  setBackgroundColor(ui::kClearColor);
}

void SocialPopupPanel::perform(const PanelSelector& selector) {
  // Nothing happens when the screen has gone or the selector is empty.
  if (auto d = delegate_.lock(); d && selector) selector(*d);
}

void SocialPopupPanel::scaleTo(float scale, double seconds, void (SocialPopupPanel::*next)()) {
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::View::animateWithDuration(
      seconds, [this, scale] { setTransform(ui::makeScale(scale, scale)); },
      [weak, next](bool) {
        // The last step passes a null next, which ends the chain.
        if (auto self = weak.lock(); self && next) (static_cast<SocialPopupPanel*>(self.get())->*next)();
      });
}

void SocialPopupPanel::show(bool shown) {
  if (shown == isShowing_) return;
  isShowing_ = shown;
  auto delegate = delegate_.lock();
  if (shown) {
    if (delegate) {
      if (auto host = delegate->panelHostView()) host->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
      delegate->panelShown(true);
    }
    resetform();
    // It is brought to the front after resetform and before the keyboard is handed over.
    if (superview()) superview()->bringSubviewToFront(this);
    if (auto* field = firstField()) field->becomeFirstResponder();
    setAlpha(1);
    setTransform(ui::makeScale(0.001f, 0.001f));
    scaleTo(1.1f, 0.2, &SocialPopupPanel::bounce1AnimationStopped);
    return;
  }
  // The screen hears of the hiding before the fade starts, so tabs and scrolling come back at
  // once.
  if (delegate) delegate->panelShown(false);
  endEditing(true);
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::View::animateWithDuration(
      0.3, [this] { setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) static_cast<SocialPopupPanel*>(self.get())->postDismissCleanup();
      });
}

void SocialPopupPanel::bounce1AnimationStopped() { scaleTo(0.9f, 0.15, &SocialPopupPanel::bounce2AnimationStopped); }

void SocialPopupPanel::bounce2AnimationStopped() { scaleTo(1.0f, 0.15, nullptr); }

// This runs when the 0.3 s fade ends.
void SocialPopupPanel::postDismissCleanup() {
  // A panel shown again before its fade-out ended stays up.
  if (!isShowing_) removeFromSuperview();
}

}  // namespace lumo
