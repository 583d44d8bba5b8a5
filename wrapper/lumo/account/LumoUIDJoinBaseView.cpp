#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"

namespace lumo {

void LumoUIDJoinBaseView::initJoinBase(std::weak_ptr<LumoUIDJoinActionDelegate> delegate) {
  joinADelegate_ = std::move(delegate);
  setBackgroundColor(ui::kClearColor);
  progressView_ = LumoProgressView::create(ui::Rect(0, 0, 320, 480), shared_from_this());
  if (!progressView_) return;
  progressView_->setUserInteractionEnabled(true);
  progressView_->setHidden(true);
  addSubview(progressView_);
}

}  // namespace lumo
