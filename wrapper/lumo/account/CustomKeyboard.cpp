/*
 * Shrinks a join page's scrolling area while the phone's keyboard is up and shows a Prev/Next/Done
 * bar above it. The four keyboard notifications drive it in a fixed order: will-show shrinks the
 * view and creates or places the bar hidden and disabled, did-show reveals the bar unless the
 * input language hides it, will-hide grows the view back and parks the bar, and did-hide enables
 * the bar again. The delegate is held weakly and may take over showing or hiding, name the view to
 * resize, or supply its own bar. From system 5.0 an input-mode observer lives from did-show to
 * did-hide and re-checks the language on each change.
 */
#include "wrapper/lumo/account/CustomKeyboard.h"

#include "platform/device/profile.h"
#include "platform/ui/button.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

bool isTablet() { return device::DeviceProfile::current().isPad(); }
// Version branches of the platform the keyboard bar follows.
bool systemAtLeast(const char* version) {
  // True when the device's system version is equal to or above the given one; for example, "3.2"
  // against "3.2" counts as at least.
  return utilities::compareSystemVersions(device::DeviceProfile::current().systemVersion, version) >= 0;
}

}  // namespace

bool CustomKeyboard::doesNotSupportLanguage(const std::string& language) {
  // Only exact tags match: "ja" or "zh" alone keep the bar.
  return language == "zh-Hant" || language == "zh-Hans" || language == "ja-JP";
}

std::unique_ptr<CustomKeyboard> CustomKeyboard::initWithTargetView(ui::View* view) {
  // No observers are registered for a refused view, so nothing else is set up for it.
  if (isTablet() || !dynamic_cast<LumoUIDJoinBaseView*>(view)) return nullptr;
  std::unique_ptr<CustomKeyboard> keyboard(new CustomKeyboard(view));
  auto& centre = foundation::NotificationCenter::defaultCenter();
  CustomKeyboard* self = keyboard.get();
  // Each observer is registered with the keyboard bar as owner, so the destructor's single
  // removeObserversFor call drops all four together with the input-mode one.
  centre.addObserver(ui::UIKeyboardWillShowNotification, [self](const auto& n) { self->keyboardWillShow(n); }, self);
  centre.addObserver(ui::UIKeyboardDidShowNotification, [self](const auto& n) { self->keyboardDidShow(n); }, self);
  centre.addObserver(ui::UIKeyboardWillHideNotification, [self](const auto& n) { self->keyboardWillHide(n); }, self);
  centre.addObserver(ui::UIKeyboardDidHideNotification, [self](const auto& n) { self->keyboardDidHide(n); }, self);
  return keyboard;
}

CustomKeyboard::~CustomKeyboard() {
  // Removing the observers first means no notification can reach the raw self captured by the
  // handlers once destruction has begun.
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  // Emptying the items takes the Prev/Next and Done controls, whose actions call into this object,
  // off the bar.
  if (keyboardToolbar_) keyboardToolbar_->setItems_animated({}, false);
  segmentedControl_ = nullptr;
}

float CustomKeyboard::liftFor(const foundation::Notification& n) {
  // Worked numbers: before 3.2 the lift is 216; from 3.2 a starting frame 216 high gives 241, and
  // a notification without that key gives 25.
  if (!systemAtLeast("3.2")) return kOldKeyboardLift;
  auto it = n.userInfo.find(ui::UIKeyboardFrameBeginUserInfoKey);
  float height = it == n.userInfo.end() ? 0 : ui::rectFromString(it->second.stringValue()).size.height;
  return height + kLiftOverKeyboard;
}

// The view the delegate named last wins over the target view; the hiding step grows this same view
// back.
ui::View* CustomKeyboard::resizedView() { return subView_ ? subView_ : targetView_; }

void CustomKeyboard::setBarShown(bool shown) {
  if (!keyboardToolbar_) return;
  keyboardToolbar_->setHidden(!shown);
}

void CustomKeyboard::keyboardWillShow(const foundation::Notification& n) {
  if (isTablet()) return;
  // The bar is disabled and hidden before the delegate is asked, so a delegate that takes over
  // still finds the bar out of the way.
  if (keyboardToolbar_) {
    keyboardToolbar_->setUserInteractionEnabled(false);
    keyboardToolbar_->setHidden(true);
  }
  auto delegate = delegate_.lock();
  if (delegate && delegate->willShowKeyboard(n)) return;
  auto curve = n.userInfo.find(ui::UIKeyboardAnimationCurveUserInfoKey);
  auto duration = n.userInfo.find(ui::UIKeyboardAnimationDurationUserInfoKey);
  double seconds = duration == n.userInfo.end() ? 0 : duration->second.doubleValue();
  // A missing or zero duration becomes 0.25 s, and that value is also what keyboardTimerinterval()
  // reports.
  if (seconds == 0) seconds = kDefaultShowSeconds;
  keyboardTimerinterval_ = seconds;
  const float lift = liftFor(n);
  ui::View::beginAnimations("showKeyboardAnimation");
  if (curve != n.userInfo.end()) ui::View::setAnimationCurve(ui::AnimationCurve(curve->second.intValue()));
  ui::View::setAnimationDuration(seconds);
  // An answered view replaces subView_ even when it is null, and then nothing is resized; only an
  // unanswered call shrinks the target view.
  std::optional<ui::View*> answered = delegate ? delegate->setSubView() : std::nullopt;
  if (answered) {
    subView_ = *answered;
    if (subView_) {
      ui::Rect f = subView_->frame();
      // From system 5.0 the page's scrolling area is set to what the keyboard leaves of the screen.
      subView_->setFrame(systemAtLeast("5.0") ? ui::Rect(0, 0, 320, 239)
                                              : ui::Rect(f.origin.x, f.origin.y, f.size.width, f.size.height - lift));
    }
  } else if (targetView_) {
    ui::Rect f = targetView_->frame();
    targetView_->setFrame(ui::Rect(f.origin.x, f.origin.y, f.size.width, f.size.height - lift));
  }
  if (systemAtLeast("3.2")) {
    if (!keyboardToolbar_) {
      // The bar is made once and kept for every later show; the delegate's bar, if any, is used as
      // it is.
      keyboardToolbar_ = delegate ? delegate->setToolbarItems() : nullptr;
      if (!keyboardToolbar_) keyboardToolbar_ = standardBar();
      // A bar made now is like one made earlier: hidden and deaf until the keyboard is fully up.
      keyboardToolbar_->setUserInteractionEnabled(false);
      keyboardToolbar_->setHidden(true);
    }
    // Moving the bar to y 220 is inside the keyboard's animation, so it slides up with the
    // keyboard and keeps its own size.
    keyboardToolbar_->setFrame(ui::Rect(ui::Point(0, kBarY), keyboardToolbar_->frame().size));
  }
  ui::View::commitAnimations();
}

std::shared_ptr<ui::Toolbar> CustomKeyboard::standardBar() {
  // The standard bar is created parked at y 480, at the full width of the target view, and added
  // to that view at the end.
  auto bar = ui::Toolbar::create(ui::Rect(0, kParkedBarY, targetView_->bounds().size.width, ui::Toolbar::kHeight));
  bar->setBarStyle(ui::BarStyle::Black);
  bar->setTranslucent(true);
  bar->setTintColor(ui::Color{0, 0, 0, 255});
  auto done = ui::Button::buttonWithType(ui::ButtonType::Custom);
  done->setFrame(ui::Rect(0, 0, 56, 34));
  done->setBackgroundImage_forState(LumoImage::imageNamed(std::string("home_keyboard_icon.png")),
                                    ui::ControlStates::Normal);
  done->addTarget_action_forControlEvents(this, [this](ui::Control&) { onDoneButton(); },
                                          ui::ControlEvent::TouchUpInside);
  auto prevNext = ui::SegmentedControl::create({"Prev", "Next"});
  prevNext->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
  prevNext->setTintColor(ui::Color{85, 85, 85, 255});
  // A momentary control fires ValueChanged on each touch without keeping a selection, so Prev and
  // Next can be touched again and again.
  prevNext->setMomentary(true);
  // Made without a frame, the pair would be no wider than nothing in the bar: it takes the width
  // its two titles need before the bar lays it out.
  prevNext->sizeToFit();
  ui::SegmentedControl* control = prevNext.get();
  prevNext->addTarget_action_forControlEvents(this, [this, control](ui::Control&) { onSegmentedControl(*control); },
                                              ui::ControlEvent::ValueChanged);
  // The raw pointer refers to the control held by the bar's item and is only valid while the bar
  // keeps that item.
  segmentedControl_ = control;
  bar->setItems_animated({ui::BarButtonItem::createWithCustomView(prevNext),
                          ui::BarButtonItem::createWithSystemItem(ui::BarButtonSystemItem::FlexibleSpace, nullptr),
                          ui::BarButtonItem::createWithCustomView(done)},
                         false);
  targetView_->addSubview(bar);
  return bar;
}

void CustomKeyboard::keyboardDidShow(const foundation::Notification&) {
  const bool watchesInputMode = systemAtLeast("5.0");
  // The guard prevents a second registration when the keyboard shows again before it has been
  // hidden.
  if (watchesInputMode && !inputModeObserver_) {
    inputModeObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::UITextInputCurrentInputModeDidChangeNotification, [this](const auto&) { willChangeKeyboardLanguage(); },
        this);
  }
  // Before 5.0 the input method cannot be asked: the bar shows.
  setBarShown(!watchesInputMode || !doesNotSupportLanguage(ui::Window::shared().keyboard().primaryLanguage()));
  // The bar is enabled even when it stays hidden for an unsupported language.
  if (keyboardToolbar_) keyboardToolbar_->setUserInteractionEnabled(true);
}

void CustomKeyboard::willChangeKeyboardLanguage() {
  // The bar is never created here; a language change before the first show does nothing.
  if (!systemAtLeast("5.0") || !keyboardToolbar_) return;
  const bool supported = !doesNotSupportLanguage(ui::Window::shared().keyboard().primaryLanguage());
  keyboardToolbar_->setUserInteractionEnabled(supported);
  keyboardToolbar_->setHidden(!supported);
}

void CustomKeyboard::keyboardWillHide(const foundation::Notification& n) {
  if (isTablet()) return;
  // Only interaction is cut at this point; the bar stays visible until the second animation below.
  if (keyboardToolbar_) keyboardToolbar_->setUserInteractionEnabled(false);
  auto delegate = delegate_.lock();
  if (delegate && delegate->willHideKeyboard(n)) return;
  auto durationIt = n.userInfo.find(ui::UIKeyboardAnimationDurationUserInfoKey);
  // Unlike showing, a missing duration stays 0 here, so the view snaps back at once.
  const double seconds = durationIt == n.userInfo.end() ? 0 : durationIt->second.doubleValue();
  const float lift = liftFor(n);
  ui::View::beginAnimations();
  ui::View::setAnimationDuration(seconds);
  // Starting from the current state lets the growth interrupt a show animation that is still
  // running.
  ui::View::setAnimationBeginsFromCurrentState(true);
  if (ui::View* resized = resizedView()) {
    ui::Rect f = resized->frame();
    resized->setFrame(ui::Rect(f.origin.x, f.origin.y, f.size.width, f.size.height + lift));
  }
  ui::View::commitAnimations();
  // Before 3.2 there is no bar to park, so the method ends after the view has grown.
  if (!systemAtLeast("3.2") || !keyboardToolbar_) return;
  ui::View::beginAnimations("hideKeyboardAnimation");
  auto curve = n.userInfo.find(ui::UIKeyboardAnimationCurveUserInfoKey);
  if (curve != n.userInfo.end()) ui::View::setAnimationCurve(ui::AnimationCurve(curve->second.intValue()));
  ui::View::setAnimationDuration(seconds);
  // Parking at y 480 and hiding in one animation block returns the bar to where standardBar
  // created it.
  keyboardToolbar_->setFrame(ui::Rect(ui::Point(0, kParkedBarY), keyboardToolbar_->frame().size));
  keyboardToolbar_->setHidden(true);
  ui::View::commitAnimations();
}

void CustomKeyboard::keyboardDidHide(const foundation::Notification&) {
  if (keyboardToolbar_) keyboardToolbar_->setUserInteractionEnabled(true);
  // The input-mode observer is dropped and reset to 0, so the next did-show registers a fresh one.
  if (systemAtLeast("5.0") && inputModeObserver_) {
    foundation::NotificationCenter::defaultCenter().removeObserver(inputModeObserver_);
    inputModeObserver_ = 0;
  }
}

void CustomKeyboard::onDoneButton() {
  // With the delegate gone, Done does nothing.
  if (auto delegate = delegate_.lock()) delegate->onDoneButton();
}

void CustomKeyboard::onSegmentedControl(ui::SegmentedControl& control) {
  if (auto delegate = delegate_.lock()) delegate->onSegmentedControl(control);
}

void alignToTop(ui::Label& label) {
  ui::Rect f = label.frame();
  // The text is measured within the label's current size, so the height can shrink but never
  // exceeds the present frame, e.g. one line of text in a three-line label.
  ui::Size text = ui::sizeWithFont(label.text(), label.font(), f.size, label.lineBreakMode());
  label.setFrame(ui::Rect(f.origin.x, f.origin.y, f.size.width, text.height));
}

}  // namespace lumo
