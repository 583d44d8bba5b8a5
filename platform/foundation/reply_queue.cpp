#include "platform/foundation/reply_queue.h"

#include <deque>
#include <memory>
#include <utility>

#include "platform/foundation/background_work.h"

namespace foundation::replies {

namespace {

// What a reply's reading or application holds is let go on a worker (a value tree of hundreds of
// thousands of values takes tens of milliseconds to free).
template <typename Held>
void letGo(Held&& held) {
  background::letGo(std::forward<Held>(held), background::Lane::Replies);
}

struct Entry {
  Id id = 0;
  std::function<Apply()> read;  // until its reading starts
  Apply apply;
  std::shared_ptr<void> keep;   // let go here, on the main thread
  size_t weight = 0;            // its share of the read-ahead bound
  bool started = false;         // handed to the workers
  bool ready = false;           // read; waiting for its turn or being applied

  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    letGo(std::move(read));
    letGo(std::move(apply));
  }
};

// Main thread only, like everything the entries' applications touch.
struct Queue {
  std::deque<std::shared_ptr<Entry>> entries;
  Id nextId = 1;
  bool applying = false;
  double slice = kSliceSeconds;
  size_t readAhead = kReadAheadBytes;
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

void startReading(const std::shared_ptr<Entry>& entry) {
  entry->started = true;
  // The worker holds no entry (which the main thread owns): the delivery finds it again, unless it
  // was dropped meanwhile.
  std::weak_ptr<Entry> weak = entry;
  background::run(
      [read = std::exchange(entry->read, nullptr), weak]() -> background::Delivery {
        Apply apply = read ? read() : Apply{};
        // the turn's share of the replies follows the deliveries (RunLoop::runOnce)
        return [weak, apply = std::move(apply)]() mutable {
          auto entry = weak.lock();
          if (!entry) return letGo(std::move(apply));
          entry->apply = apply ? std::move(apply) : Apply([](Deadline) { return true; });
          entry->ready = true;
        };
      },
      background::Lane::Replies);
}

// Starts the readings the bound has room for, in the order the replies were added. The reply the
// main thread is at (the first) is always read; one beyond it when nothing else is read ahead, or
// when it fits in what the bound has left.
void startReadings() {
  Queue& q = queue();
  size_t ahead = 0;
  bool first = true;
  for (size_t i = 0; i < q.entries.size(); ++i) {
    const std::shared_ptr<Entry>& entry = q.entries[i];
    if (!entry->started) {
      if (!first && ahead > 0 && ahead + entry->weight > q.readAhead) return;
      startReading(entry);
    }
    if (!first) ahead += entry->weight;
    first = false;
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
    startReadings();  // the bound has room again
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  q.applying = false;
  return ran;
}

Id add(std::function<Apply()> read, std::shared_ptr<void> keep, size_t bytes) {
  Queue& q = queue();
  auto entry = std::make_shared<Entry>();
  entry->id = q.nextId++;
  entry->keep = std::move(keep);
  entry->read = std::move(read);
  entry->weight = bytes;
  q.entries.push_back(entry);
  startReadings();
  return entry->id;
}

Id addRead(Apply apply, std::shared_ptr<void> keep) {
  Queue& q = queue();
  auto entry = std::make_shared<Entry>();
  entry->id = q.nextId++;
  entry->keep = std::move(keep);
  entry->apply = apply ? std::move(apply) : Apply([](Deadline) { return true; });
  entry->started = entry->ready = true;
  q.entries.push_back(entry);
  return entry->id;
}

void drop(Id id) {
  if (id == 0) return;
  for (const auto& entry : queue().entries)
    if (entry->id == id) {
      erase(std::shared_ptr<Entry>(entry));
      startReadings();
      return;
    }
}

size_t pending() { return queue().entries.size(); }

void setSliceSeconds(double seconds) { queue().slice = seconds > 0 ? seconds : 0; }

void setReadAheadBytes(size_t bytes) {
  queue().readAhead = bytes;
  startReadings();
}

size_t readAheadBytes() {
  const Queue& q = queue();
  size_t ahead = 0;
  for (size_t i = 1; i < q.entries.size() && q.entries[i]->started; ++i) ahead += q.entries[i]->weight;
  return ahead;
}

}  // namespace foundation::replies
