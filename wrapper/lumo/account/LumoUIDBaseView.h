#pragma once
// The screens of the account window's top strip share one base: a title bar, a red error text, a
// bottom rule, and a delegate (the account window) that receives their buttons. The screens only
// collect and forward; the window checks, sends and shows the outcome in the error text.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "wrapper/lumo/account/LumoUIDTitleView.h"
#include "wrapper/lumo/core/LumoWidgets.h"

namespace lumo {

class LumoUIDBaseView;

// The buttons of the strip screens, each with the screen that sends it. Every operation is
// optional: one left out does nothing.
class LumoUIDButtonActionsDelegate {
 public:
  virtual ~LumoUIDButtonActionsDelegate() = default;
  virtual void onNext(LumoUIDBaseView&) {}
  virtual void onBack(LumoUIDBaseView&) {}
  virtual void onClose(LumoUIDBaseView&) {}
  virtual void onDone(LumoUIDBaseView&) {}
  virtual void onAgreement(LumoUIDBaseView&) {}
  virtual void onForgotPassword(LumoUIDBaseView&) {}
  virtual void onJoin(LumoUIDBaseView&) {}
  virtual void onLogin(LumoUIDBaseView&) {}
};

// What a screen with input offers the window.
class LumoUIDValidation {
 public:
  virtual ~LumoUIDValidation() = default;
  // Whether the screen's input is complete (else the screen says what is missing).
  virtual bool checkValidation() = 0;
  virtual void hideKeyboard() {}
};

class LumoUIDBaseView : public ui::View, public FocusToFirstView {
 public:
  static constexpr float kTitleHeight = 29;

  explicit LumoUIDBaseView(const ui::Rect& frame) : ui::View(frame) {}
  ~LumoUIDBaseView() override;

  // Puts the keyboard focus on the screen's first field, when it has one.
  void focusToFirstView() override;
  // No copy, paste or selection menu on the account screens: the shared edit menu is put away
  // and every edit action refused.
  bool canPerformAction_withSender(const std::string& action, ui::View* sender) override;
  // Both halves of the bottom rule shown or hidden.
  void showBottomDecoration(bool shown);
  virtual void setErrorMessage(const std::string& text);
  // The title bar's close button: forwarded to the delegate.
  void onClose(ui::Control& sender);

  const std::shared_ptr<LumoUIDTitleView>& titleView() const { return title_; }
  const std::shared_ptr<ui::Label>& errorLabel() const { return error_; }
  const std::shared_ptr<ui::Label>& bottomLeftDecoration() const { return bottomLeft_; }
  const std::shared_ptr<ui::Label>& bottomRightDecoration() const { return bottomRight_; }
  ui::View* firstView() const { return firstView_; }

 protected:
  // `initWithFrame:title:delegate:`'s steps; call once the screen is held by a shared_ptr.
  void initBase(const std::optional<std::string>& title, std::weak_ptr<LumoUIDButtonActionsDelegate> delegate);
  std::shared_ptr<LumoUIDButtonActionsDelegate> delegate() const { return delegate_.lock(); }
  void setFirstView(ui::View* view) { firstView_ = view; }

 private:
  std::weak_ptr<LumoUIDButtonActionsDelegate> delegate_;
  ui::View* firstView_ = nullptr;
  std::shared_ptr<LumoUIDTitleView> title_;
  std::shared_ptr<ui::Label> error_;
  std::shared_ptr<ui::Label> bottomLeft_, bottomRight_;
};

}  // namespace lumo
