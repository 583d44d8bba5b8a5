#include "wrapper/utilities/mutex.h"

#include "platform/foundation/log.h"

namespace utilities {

uint32_t Mutex::Wait(uint32_t timeout) {
  if (timeout == 0) {
    if (!lock_.try_lock()) return kTimeout;
  } else {
    lock_.lock();
  }
  // Relaxed is enough: only a thread that holds the lock compares the field with itself, and a
  // thread sees its own writes in order (no other thread ever finds its own id there).
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  ++depth_;
  return 0;
}

int Mutex::Release() {
  if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
    // Unlocking a lock this thread does not hold would be undefined; the platform only complained.
    FLOG("Release of mutex '%s' by a thread that does not hold it", name_.c_str());
    return 1;
  }
  if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
  lock_.unlock();
  return 1;
}

}  // namespace utilities
