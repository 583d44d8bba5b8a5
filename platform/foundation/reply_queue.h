#pragma once
// Replies read on a background worker and applied on the main thread, in the order they arrived.
// A reply's reading (parsing its bytes) runs on a worker (background_work.h, the replies' lane)
// and returns the reply's application, which the main thread runs at a later run-loop turn
// (RunLoop::runOnce, after the background deliveries): replies strictly in the order they were
// added, one whose reading is done waiting for those before it. Each turn gives the applications a
// slice of real time; one with more to do than its slice allows returns false and goes on at the
// next turn, so that a large reply is applied over several frames, not in one.
//
//   foundation::replies::add([bytes] {
//     auto value = foundation::json::parse(bytes);          // on a worker
//     return foundation::replies::Apply([value](auto) { use(value); return true; });
//   });
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace foundation::replies {

using Deadline = std::chrono::steady_clock::time_point;
// Applies the reply, or the next part of it: true when it is all applied. It should return by
// `deadline` (it always gets some work done, however late the turn is).
using Apply = std::function<bool(Deadline deadline)>;
using Id = uint64_t;  // 0 is never an id

// Hands a reply's reading to the workers; what it returns is applied at later turns. The reading
// touches nothing the main thread uses. `keep` (what the application needs alive, such as the
// request it reports to) is held on the main thread until the reply is applied or dropped.
Id add(std::function<Apply()> read, std::shared_ptr<void> keep = {});
// Drops a reply: its application never runs, or never goes on. Safe for an unknown or finished
// id, and from inside the reply's own application. Main thread only.
void drop(Id id);
// Replies added whose application has not finished.
size_t pending();

// Runs the turn's share of the applications (RunLoop::runOnce calls it). Main thread only.
// Returns how many ran.
size_t applyTurn();

// The real time the applications of one turn share. 0 gives each turn the least work there is
// (tests that step through a reply turn by turn).
inline constexpr double kSliceSeconds = 0.004;
void setSliceSeconds(double seconds);

}  // namespace foundation::replies
