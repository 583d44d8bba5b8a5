#include "platform/foundation/write_batch.h"

#include <unistd.h>

#include <new>

#include "platform/foundation/files.h"
#include "platform/foundation/runloop.h"

namespace foundation {

WriteBatch& WriteBatch::shared() {
  // Made on first use, so it ends before what it uses (the log) and writes what is left first.
  static WriteBatch batch;
  return batch;
}

// The main loop is made first, so that it outlives the batch that adds a source to it.
WriteBatch::WriteBatch() { RunLoop::main(); }

WriteBatch::~WriteBatch() {
  forgetParentsWriter();
  RunLoop::main().removeSource(source_);
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void WriteBatch::startWriterIfNeeded(std::unique_lock<std::mutex>&) {
  if (writer_.joinable() || order_.empty()) return;
  writerProcess_ = ::getpid();
  writer_ = std::thread([this] { run(); });
}

void WriteBatch::forgetParentsWriter() const {
  // A child made by fork has the parent's batch but not its writer thread, whose waits are still
  // written in the lock and the conditions: those are made anew (over the old ones, which must not
  // be destroyed: their waiter is in the other process), the thread's handle is forgotten (neither
  // joined nor detached; it holds nothing of its own to free), and the write the parent had under
  // way is the parent's to finish. The child starts a writer of its own when it writes.
  if (writerProcess_ == 0 || writerProcess_ == ::getpid()) return;
  new (&mutex_) std::mutex();
  new (&wake_) std::condition_variable();
  new (&idle_) std::condition_variable();
  new (&writer_) std::thread();
  writing_.clear();
  writerProcess_ = 0;
}

void WriteBatch::write(const std::filesystem::path& path, std::string bytes, Done done, mode_t mode) {
  forgetParentsWriter();
  {
    std::unique_lock lock(mutex_);
    const std::string key = path.string();
    auto [it, fresh] = queued_.try_emplace(key);
    if (fresh) order_.push_back(key);
    it->second.bytes = std::move(bytes);
    it->second.mode = mode;
    it->second.done.push_back(std::move(done));
    ++untold_;
    startWriterIfNeeded(lock);
  }
  wake_.notify_one();
  // The outcome is told by a turn of the main loop; made again with each write, since the loop may
  // have been emptied (tests) since the last one.
  auto& loop = RunLoop::main();
  loop.removeSource(source_);
  source_ = loop.addSource([this] { deliver(); });
}

std::optional<std::string> WriteBatch::pending(const std::filesystem::path& path) const {
  forgetParentsWriter();
  std::unique_lock lock(mutex_);
  const std::string key = path.string();
  if (auto it = queued_.find(key); it != queued_.end()) return it->second.bytes;
  if (auto it = writing_.find(key); it != writing_.end()) return it->second;
  return std::nullopt;
}

bool WriteBatch::busy() const {
  forgetParentsWriter();
  std::unique_lock lock(mutex_);
  return untold_ > 0;
}

void WriteBatch::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !order_.empty(); });
    if (order_.empty()) return;  // stopping, and nothing is left to write
    const std::string path = order_.front();
    order_.pop_front();
    Entry entry = std::move(queued_[path]);
    queued_.erase(path);
    writing_[path] = entry.bytes;
    lock.unlock();
    const bool written = files::writeAtomically(path, entry.bytes, entry.mode);
    lock.lock();
    writing_.erase(path);
    for (auto& done : entry.done) over_.emplace_back(std::move(done), written);
    idle_.notify_all();
  }
}

void WriteBatch::deliver() {
  forgetParentsWriter();
  std::vector<std::pair<Done, bool>> over;
  {
    std::unique_lock lock(mutex_);
    over.swap(over_);
    untold_ -= over.size();
    if (untold_ == 0) {
      RunLoop::main().removeSource(source_);
      source_ = 0;
    }
  }
  for (auto& [done, written] : over)
    if (done) done(written);
}

void WriteBatch::flush() {
  forgetParentsWriter();
  {
    std::unique_lock lock(mutex_);
    startWriterIfNeeded(lock);
    idle_.wait(lock, [this] { return order_.empty() && writing_.empty(); });
  }
  deliver();
}

}  // namespace foundation
