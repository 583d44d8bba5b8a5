/*
 * Supplies the system wall and monotonic clocks and keeps one replaceable process-wide clock of
 * each kind, which Clocks::wall and Clocks::monotonic read. Setting null puts the system clock
 * back. useManual installs two manual clocks and returns them, so a caller can move both forward
 * together.
 */
#include "platform/foundation/clock.h"

#include <chrono>

namespace foundation {

double SystemWallClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemMonotonicClock::now() const {
  using namespace std::chrono;
  // Captured on the first call in the process, so the first reading is near 0 and later readings
  // count seconds from that call.
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

namespace {
std::shared_ptr<Clock>& wallSlot() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemWallClock>();
  return c;
}
std::shared_ptr<Clock>& monoSlot() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemMonotonicClock>();
  return c;
}
}  // namespace

Clock& Clocks::wall() { return *wallSlot(); }
Clock& Clocks::monotonic() { return *monoSlot(); }

void Clocks::setWall(std::shared_ptr<Clock> clock) {
  // A null argument builds a fresh system clock, so the slot is never empty and wall() can
  // dereference it without a check.
  wallSlot() = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}
void Clocks::setMonotonic(std::shared_ptr<Clock> clock) {
  monoSlot() = clock ? std::move(clock) : std::make_shared<SystemMonotonicClock>();
}

Clocks::ManualPair Clocks::useManual(double wallStart) {
  ManualPair pair{std::make_shared<ManualClock>(wallStart), std::make_shared<ManualClock>(0)};
  setWall(pair.wall);
  setMonotonic(pair.monotonic);
  return pair;
}

void Clocks::reset() {
  setWall(nullptr);
  setMonotonic(nullptr);
}

}  // namespace foundation
