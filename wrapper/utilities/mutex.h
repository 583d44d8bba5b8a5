#pragma once
// The recursive lock that guards the shared registries of the service client.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <atomic>

namespace utilities {

class Mutex {
 public:
  // The answer of Wait(0) while another thread holds the lock.
  static constexpr uint32_t kTimeout = 258;

  Mutex() = default;
  explicit Mutex(std::string name) : name_(std::move(name)) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  static std::shared_ptr<Mutex> create() { return std::make_shared<Mutex>(); }
  // `initWithName:`: the name is a debugging label only.
  static std::shared_ptr<Mutex> initWithName(const std::string& name) { return std::make_shared<Mutex>(name); }

  // timeout 0: one attempt, 0 when taken, kTimeout while held elsewhere. Any other value waits
  // without bound and answers 0 (there is no timed wait). The holder may take it again.
  uint32_t Wait(uint32_t timeout);
  // Gives up one take; answers 1. A release by a thread that holds no take is logged and ignored.
  int Release();

  const std::string& name() const { return name_; }

 private:
  std::recursive_mutex lock_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // takes by the owner; touched only while holding lock_
  std::string name_;
};

// Holds a Mutex for one scope: a blocking take, given up when the scope ends.
class MutexHold {
 public:
  explicit MutexHold(Mutex& mutex) : mutex_(mutex) { mutex_.Wait(UINT32_MAX); }
  ~MutexHold() { mutex_.Release(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace utilities
