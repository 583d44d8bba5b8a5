#include "platform/foundation/reply_queue.h"

#include <deque>
#include <memory>

#include "platform/foundation/background_work.h"
#include "platform/foundation/runloop.h"

namespace foundation::replies {

namespace {

struct Entry {
  Id id = 0;
  Apply apply;
  bool ready = false;  // read; waiting for its turn or being applied
};

// Main thread only, like everything the entries' applications touch.
struct Queue {
  std::deque<std::shared_ptr<Entry>> entries;
  Id nextId = 1;
  TimerId nextTurn = 0;
  bool applying = false;
  double slice = kSliceSeconds;
};

Queue& queue() {
  static Queue* q = new Queue;  // never taken down, as the workers that report into it
  return *q;
}

void erase(const std::shared_ptr<Entry>& entry) {
  auto& entries = queue().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (*it == entry) {
      entries.erase(it);
      return;
    }
}

void pump();

void goOnNextTurn() {
  Queue& q = queue();
  if (q.nextTurn && RunLoop::main().isValid(q.nextTurn)) return;
  q.nextTurn = RunLoop::main().post([] {
    queue().nextTurn = 0;
    pump();
  });
}

void pump() {
  Queue& q = queue();
  if (q.applying) return;  // an application that lets the loop run a turn: the outer call goes on
  q.applying = true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(q.slice));
  while (!q.entries.empty()) {
    std::shared_ptr<Entry> entry = q.entries.front();  // kept while it runs, even if it drops itself
    if (!entry->ready) break;  // its reading's delivery pumps again
    const bool done = entry->apply(deadline);
    if (!done && !q.entries.empty() && q.entries.front() == entry) {
      goOnNextTurn();
      break;
    }
    erase(entry);
    if (std::chrono::steady_clock::now() >= deadline) {
      if (!q.entries.empty() && q.entries.front()->ready) goOnNextTurn();
      break;
    }
  }
  q.applying = false;
}

}  // namespace

Id add(std::function<Apply()> read) {
  Queue& q = queue();
  auto entry = std::make_shared<Entry>();
  entry->id = q.nextId++;
  q.entries.push_back(entry);
  // The worker holds no entry (which the main thread owns): the delivery finds it again, unless it
  // was dropped meanwhile.
  std::weak_ptr<Entry> weak = entry;
  background::run([read = std::move(read), weak]() -> background::Delivery {
    Apply apply = read ? read() : Apply{};
    return [weak, apply = std::move(apply)]() mutable {
      auto entry = weak.lock();
      if (!entry) return;
      entry->apply = apply ? std::move(apply) : Apply([](Deadline) { return true; });
      entry->ready = true;
      // A reply already going on at the next turn has had this turn's share.
      if (!queue().nextTurn || !RunLoop::main().isValid(queue().nextTurn)) pump();
    };
  });
  return entry->id;
}

void drop(Id id) {
  if (id == 0) return;
  for (const auto& entry : queue().entries)
    if (entry->id == id) {
      erase(std::shared_ptr<Entry>(entry));
      // the replies behind it may have been waiting for it alone
      Queue& q = queue();
      if (!q.applying && !q.entries.empty() && q.entries.front()->ready) goOnNextTurn();
      return;
    }
}

size_t pending() { return queue().entries.size(); }

void setSliceSeconds(double seconds) { queue().slice = seconds > 0 ? seconds : 0; }

}  // namespace foundation::replies
