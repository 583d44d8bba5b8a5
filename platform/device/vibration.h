#pragma once
// The vibrate system sound. This machine has no motor: a vibration is only counted, so that tests
// can see that the game asked for one.
#include <cstdint>

namespace device {

struct Vibration {
  static void vibrate();
  static uint64_t count();  // vibrations asked for since start (or the last reset)
  static void resetCount();
};

}  // namespace device
