#include "platform/foundation/reply_queue.h"

#include <deque>
#include <memory>

#include "platform/foundation/background_work.h"

namespace foundation::replies {

namespace {

struct Entry {
  Id id = 0;
  Apply apply;
  std::shared_ptr<void> keep;
  bool ready = false;  // read; waiting for its turn or being applied
};

// Main thread only, like everything the entries' applications touch.
struct Queue {
  std::deque<std::shared_ptr<Entry>> entries;
  Id nextId = 1;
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

}  // namespace

size_t applyTurn() {
  Queue& q = queue();
  if (q.applying) return 0;  // an application that lets the loop run a turn: the outer call goes on
  q.applying = true;
  size_t ran = 0;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(q.slice));
  while (!q.entries.empty()) {
    std::shared_ptr<Entry> entry = q.entries.front();  // kept while it runs, even if it drops itself
    if (!entry->ready) break;  // still being read: a later turn applies it
    const bool done = entry->apply(deadline);
    ++ran;
    if (!done && !q.entries.empty() && q.entries.front() == entry) break;  // goes on next turn
    erase(entry);
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  q.applying = false;
  return ran;
}

Id add(std::function<Apply()> read, std::shared_ptr<void> keep) {
  Queue& q = queue();
  auto entry = std::make_shared<Entry>();
  entry->id = q.nextId++;
  entry->keep = std::move(keep);
  q.entries.push_back(entry);
  // The worker holds no entry (which the main thread owns): the delivery finds it again, unless it
  // was dropped meanwhile.
  std::weak_ptr<Entry> weak = entry;
  background::run(
      [read = std::move(read), weak]() -> background::Delivery {
        Apply apply = read ? read() : Apply{};
        // the turn's share of the replies follows the deliveries (RunLoop::runOnce)
        return [weak, apply = std::move(apply)]() mutable {
          auto entry = weak.lock();
          if (!entry) return;
          entry->apply = apply ? std::move(apply) : Apply([](Deadline) { return true; });
          entry->ready = true;
        };
      },
      background::Lane::Replies);
  return entry->id;
}

void drop(Id id) {
  if (id == 0) return;
  for (const auto& entry : queue().entries)
    if (entry->id == id) {
      erase(std::shared_ptr<Entry>(entry));
      return;
    }
}

size_t pending() { return queue().entries.size(); }

void setSliceSeconds(double seconds) { queue().slice = seconds > 0 ? seconds : 0; }

}  // namespace foundation::replies
