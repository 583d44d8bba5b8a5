/*
 * Counts vibration requests in one global counter, which tests read and reset.
 */
#include "platform/device/vibration.h"

namespace device {

namespace {
uint64_t gVibrations = 0;
}

void Vibration::vibrate() { ++gVibrations; }
uint64_t Vibration::count() { return gVibrations; }
void Vibration::resetCount() { gVibrations = 0; }

}  // namespace device
