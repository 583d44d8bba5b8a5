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
//   }, {}, foundation::json::treeBytesAtMost(bytes.size()));
//
// What is read but not yet applied waits in memory, so the workers read ahead of the main thread
// only so far: the replies they have started beyond the one the main thread is at weigh at most
// kReadAheadBytes (each weighs what its reading holds until it is applied, at most, as given to
// add). The reading of the next reply waits until the main thread has applied enough; a reply
// heavier than the whole bound is read when nothing else is ahead. Reads start in the order the
// replies were added.
//
// An application that is done, or dropped, is let go on a worker, so that what it holds (a reply's
// value tree, freed value by value) never costs the main thread a turn: it holds nothing whose
// release must happen on the main thread (what it needs of the main thread's it reaches weakly, or
// through `keep`, which is let go on the main thread).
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

// The weight of a reply added without one: what the largest reply a client takes (4 MiB) holds
// once read into a record of its document's events, with room to spare.
inline constexpr size_t kUnsizedBytes = size_t(32) << 20;
// How much the workers read ahead of the main thread: what the replies read ahead hold, at most.
inline constexpr size_t kReadAheadBytes = size_t(256) << 20;

// Hands a reply's reading to the workers; what it returns is applied at later turns. The reading
// touches nothing the main thread uses. `keep` (what the application needs alive, such as the
// request it reports to) is held on the main thread until the reply is applied or dropped.
// `bytes`: what its reading holds until it is applied, at most: its weight in the read-ahead bound.
Id add(std::function<Apply()> read, std::shared_ptr<void> keep = {}, size_t bytes = kUnsizedBytes);
// A reply with nothing to read (a failure, a reply handed over as bytes): its application takes
// its place behind the replies added before it, as a read one would.
Id addRead(Apply apply, std::shared_ptr<void> keep = {});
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

// The read-ahead bound in bytes (tests; kReadAheadBytes otherwise).
void setReadAheadBytes(size_t bytes);
// The weight of the replies whose reading has started beyond the one the main thread is at.
size_t readAheadBytes();

}  // namespace foundation::replies
