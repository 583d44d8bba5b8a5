#pragma once
// The base of the account window's full pages (sign-up, additional information, the terms page):
// the field being edited and a busy overlay over the whole page. The keyboard bar serves only
// these pages.
#include <memory>

#include "platform/ui/view.h"
#include "wrapper/lumo/core/LumoWidgets.h"

namespace lumo {

class LumoUIDJoinBaseView : public ui::View {
 public:
  explicit LumoUIDJoinBaseView(const ui::Rect& frame) : ui::View(frame) {}

  // The text field being edited (set by the pages when editing begins); not held.
  ui::View* currentResponder() const { return currentResponder_; }
  void setCurrentResponder(ui::View* view) { currentResponder_ = view; }
  // The busy overlay, made hidden by initJoinBase().
  const std::shared_ptr<LumoProgressView>& progressView() const { return progressView_; }

 protected:
  // The page's common parts; call once the page is held by a shared_ptr.
  void initJoinBase();

 private:
  ui::View* currentResponder_ = nullptr;
  std::shared_ptr<LumoProgressView> progressView_;
};

}  // namespace lumo
