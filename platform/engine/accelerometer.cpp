#include "platform/engine/accelerometer.h"

namespace engine {

AccelerometerDelegate::~AccelerometerDelegate() { Accelerometer::shared().clearDelegate(this); }

Accelerometer& Accelerometer::shared() {
  // Never destroyed: delegates unset themselves from their destructors, also at exit.
  static Accelerometer* instance = new Accelerometer;
  return *instance;
}

void Accelerometer::didAccelerate(const Acceleration& sample) {
  if (delegate_) delegate_->accelerometer_didAccelerate(this, sample);
}

}  // namespace engine
