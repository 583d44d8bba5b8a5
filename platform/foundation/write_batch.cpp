#include "platform/foundation/write_batch.h"

#include <unistd.h>

#include <algorithm>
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
  new (&renaming_) std::mutex();
  new (&wake_) std::condition_variable();
  new (&idle_) std::condition_variable();
  new (&writer_) std::thread();
  writing_.clear();
  placed_.clear();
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
  if (auto it = writing_.find(key); it != writing_.end()) return it->second.bytes;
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
    writing_[path] = Entry{entry.bytes, entry.mode, {}};
    lock.unlock();
    const auto temporary = files::writeTemporary(path, entry.bytes, entry.mode, /*sync=*/true);
    if (beforeRename_) beforeRename_(path);
    bool dropped = false, written = false;
    {
      // A put in place of the file (putInPlace) and this rename come one after the other: bytes put
      // in place before it are not replaced by these older ones.
      std::lock_guard renaming(renaming_);
      lock.lock();
      dropped = placed_.erase(path) > 0;
      lock.unlock();
      if (!dropped) written = temporary && files::renameTemporary(*temporary, path);
    }
    if (dropped && temporary) ::unlink(temporary->c_str());
    lock.lock();
    writing_.erase(path);
    if (dropped || placed_.erase(path) > 0) {
      // Put in place meanwhile, and queued again: told with that write.
      auto& later = queued_[path].done;
      for (auto& done : entry.done) later.push_back(std::move(done));
    } else {
      for (auto& done : entry.done) over_.emplace_back(std::move(done), written);
    }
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

bool WriteBatch::putInPlace(const std::filesystem::path& path) {
  forgetParentsWriter();
  const std::string key = path.string();
  std::string bytes;
  mode_t mode = 0600;
  {
    std::unique_lock lock(mutex_);
    auto queued = queued_.find(key);
    const auto underWay = writing_.find(key);
    if (queued == queued_.end()) {
      if (underWay == writing_.end()) return true;  // nothing on its way: the file has the last bytes
      queued = queued_.emplace(key, Entry{underWay->second.bytes, underWay->second.mode, {}}).first;
    } else {
      order_.erase(std::find(order_.begin(), order_.end(), key));  // the writer leaves it meanwhile
    }
    if (underWay != writing_.end()) placed_.insert(key);
    bytes = queued->second.bytes;
    mode = queued->second.mode;
  }
  // Not flushed to the disk: renamed in, the bytes are the system's, which a killed program cannot
  // take back with it.
  const auto temporary = files::writeTemporary(path, bytes, mode, /*sync=*/false);
  bool placed = false;
  if (temporary) {
    std::lock_guard renaming(renaming_);
    placed = files::renameTemporary(*temporary, path);
  }
  {
    std::unique_lock lock(mutex_);
    order_.push_front(key);  // written again, flushed to the disk, next
    startWriterIfNeeded(lock);
  }
  wake_.notify_one();
  return placed;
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
