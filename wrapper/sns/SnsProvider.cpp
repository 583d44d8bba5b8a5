#include "wrapper/sns/SnsProvider.h"

#include "wrapper/sns/SNSManager.h"

namespace sns {

void SnsProvider::sendEvent(int32_t code, int32_t error, const char* message) {
  if (!snsCB_) return;
  // The callback may tear this provider or its manager down; both go only after it returns.
  std::shared_ptr<ui::ViewController> keepSelf = weak_from_this().lock();
  std::shared_ptr<SNSManager> keepManager = _SNSmgr ? _SNSmgr->weak_from_this().lock() : nullptr;
  snsCB_(code, error, message ? message : "");
}

}  // namespace sns
