#pragma once
// The base of the account window's full pages (sign-up, additional information, the terms page):
// the delegate that receives the page's actions, the field being edited and a busy overlay over
// the whole page. The keyboard bar serves only these pages.
#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/utilities/rounded_rect_text_field.h"

namespace lumo {

class LumoUIDJoinBaseView;

// The actions of the join pages, each with the page that raised it (none when the caller is not a
// page, as when the manager closes the join flow). Every operation is optional: one left out does
// nothing. The sign-up page raises onCloseJoin, onContinue and onAgreementWebView; the
// additional-information page onCloseJoin, onSkip and onSave.
class LumoUIDJoinActionDelegate {
 public:
  virtual ~LumoUIDJoinActionDelegate() = default;
  virtual void hideKeyboard() {}
  virtual void onCloseJoin(LumoUIDJoinBaseView*) {}
  virtual void onContinue(LumoUIDJoinBaseView*) {}
  virtual void onSkip(LumoUIDJoinBaseView*) {}
  virtual void onSave(LumoUIDJoinBaseView*) {}
  virtual void onAgeCheck(LumoUIDJoinBaseView*) {}
  virtual void onCheckBox(LumoUIDJoinBaseView*) {}
  virtual void onAgreementWebView(LumoUIDJoinBaseView*) {}
  virtual void requestPublicAvatarList(LumoUIDJoinBaseView*) {}
};

class LumoUIDJoinBaseView : public ui::View {
 public:
  explicit LumoUIDJoinBaseView(const ui::Rect& frame) : ui::View(frame) {}

  // Receives the page's actions; not held.
  std::shared_ptr<LumoUIDJoinActionDelegate> joinADelegate() const { return joinADelegate_.lock(); }
  void setJoinADelegate(std::weak_ptr<LumoUIDJoinActionDelegate> d) { joinADelegate_ = std::move(d); }
  // The text field being edited (set by the pages when editing begins); not held.
  ui::View* currentResponder() const { return currentResponder_; }
  void setCurrentResponder(ui::View* view) { currentResponder_ = view; }
  // The busy overlay (0, 0, 320, 480), made hidden by initJoinBase(). The account module shows it
  // over the page while a join or option-information request runs.
  const std::shared_ptr<LumoProgressView>& progressView() const { return progressView_; }

 protected:
  // `initWithFrame:title:delegate:`'s common steps (delegate, clear background, the busy
  // overlay); call once the page is held by a shared_ptr.
  void initJoinBase(std::weak_ptr<LumoUIDJoinActionDelegate> delegate = {});
  // The join pages' caption (Helvetica 17, light grey, left aligned) and text field (rounded,
  // white text, grey placeholder and border, Helvetica 12, flexible width, return key "Next",
  // e-mail keyboard, no capitals, return enabled only with text); the caller adds them.
  static std::shared_ptr<ui::Label> createDesc(const ui::Rect& frame, const std::string& text);
  static std::shared_ptr<utilities::RoundedRectTextField> createTextField(
      const ui::Rect& frame, std::weak_ptr<utilities::RoundedRectTextFieldDelegate> delegate);

 private:
  std::weak_ptr<LumoUIDJoinActionDelegate> joinADelegate_;
  ui::View* currentResponder_ = nullptr;
  std::shared_ptr<LumoProgressView> progressView_;
};

}  // namespace lumo
