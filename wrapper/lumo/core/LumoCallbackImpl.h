#pragma once
// The base of every service module: the game's result callback and a table of parameters by
// request type. Slot i of the table belongs to type code (first type code + i); slot 0 is never
// used, so the first type code itself has no parameter.
#include <cstdint>
#include <vector>

#include "wrapper/lumo/core/LumoAPI.h"

class LumoCallbackImpl {
 public:
  // `initWithCallbackCount:callbackBase:`: `count` zero-filled parameter slots from `base`.
  LumoCallbackImpl(uint32_t callbackCount, int32_t callbackBase);
  virtual ~LumoCallbackImpl() = default;
  LumoCallbackImpl(const LumoCallbackImpl&) = delete;
  LumoCallbackImpl& operator=(const LumoCallbackImpl&) = delete;

  LumoCallback callback() const { return callback_; }
  void setCallback(LumoCallback callback) { callback_ = callback; }

  // None for a type without a slot; a store to such a type is ignored.
  void* getCallbackParam(int32_t type) const;
  void setCallbackParam_param(int32_t type, void* param);
  void resetCallbackParams();

  uint32_t callbackCount() const { return static_cast<uint32_t>(params_.size()); }
  int32_t callbackBase() const { return base_; }

 private:
  bool slotOf(int32_t type, uint32_t* index) const;
  LumoCallback callback_ = nullptr;
  std::vector<void*> params_;
  int32_t base_;
};
