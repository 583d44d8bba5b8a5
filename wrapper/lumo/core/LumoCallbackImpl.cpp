#include "wrapper/lumo/core/LumoCallbackImpl.h"

LumoCallbackImpl::LumoCallbackImpl(uint32_t callbackCount, int32_t callbackBase)
    : params_(callbackCount, nullptr), base_(callbackBase) {}

bool LumoCallbackImpl::slotOf(int32_t type, uint32_t* index) const {
  // Unsigned difference: a type below the base wraps to a huge index and has no slot.
  uint32_t i = static_cast<uint32_t>(type) - static_cast<uint32_t>(base_);
  if (i >= params_.size() || type == base_) return false;
  *index = i;
  return true;
}

void* LumoCallbackImpl::getCallbackParam(int32_t type) const {
  uint32_t i = 0;
  return slotOf(type, &i) ? params_[i] : nullptr;
}

void LumoCallbackImpl::setCallbackParam_param(int32_t type, void* param) {
  uint32_t i = 0;
  if (slotOf(type, &i)) params_[i] = param;
}

void LumoCallbackImpl::resetCallbackParams() {
  for (auto& p : params_) p = nullptr;
}
