#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"

namespace lumo {

void LumoUIDJoinBaseView::initJoinBase() {
  progressView_ = LumoProgressView::create(bounds(), shared_from_this());
  if (!progressView_) return;
  progressView_->setHidden(true);
  addSubview(progressView_);
}

}  // namespace lumo
