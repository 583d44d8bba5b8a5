#pragma once
// Accelerometer samples (x, y, z in units of g) go to the one delegate that is set. A delegate
// that is destroyed unsets itself, so samples never reach a screen that has gone.
namespace engine {

struct Acceleration {
  double x = 0, y = 0, z = 0;
  double timestamp = 0;
};

class Accelerometer;

class AccelerometerDelegate {
 public:
  virtual ~AccelerometerDelegate();
  virtual void accelerometer_didAccelerate(Accelerometer* accelerometer,
                                           const Acceleration& acceleration) {}
};

class Accelerometer {
 public:
  static Accelerometer& shared();
  // Not owned; null for none.
  void setDelegate(AccelerometerDelegate* delegate) { delegate_ = delegate; }
  AccelerometerDelegate* delegate() const { return delegate_; }
  // Unsets the delegate only when it is `delegate`.
  void clearDelegate(AccelerometerDelegate* delegate) {
    if (delegate_ == delegate) delegate_ = nullptr;
  }
  double updateInterval() const { return interval_; }
  void setUpdateInterval(double seconds) { interval_ = seconds; }
  // A sample from the device (host or test).
  void didAccelerate(const Acceleration& sample);

 private:
  AccelerometerDelegate* delegate_ = nullptr;
  double interval_ = 1.0 / 60;
};

}  // namespace engine
